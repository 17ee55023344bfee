#pragma once

#include <QString>

class QWidget;

// Printing a window as it looks (qcPrinter::FormPrint): how its controls are
// named and read.
namespace lum::print {

// A control that belongs to a control array carries its index in this
// dynamic property (an int); the others do not have it.
inline constexpr const char *kControlIndexProperty = "index";

// The control's key: its object name, followed by "/" and its index when it
// is a member of a control array. Containers are keyed alike.
QString controlKey(const QWidget *control);

// The text the control's item shows: a text box's text (a password field as
// the mask it shows), a label's caption, a combo box's displayed text, every
// entry of a list box followed by CR LF, or a check box's glyph (a ticked or
// an empty box of the Wingdings face), two blanks and its caption. What the
// control holds is printed as itself, never read as mark-up. Returns false
// for controls that are not printed on their own (option buttons included).
bool formControlText(const QWidget *control, QString &text);

} // namespace lum::print
