#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractItemView;
class QKeyEvent;
class QLineEdit;
class QPalette;
class QString;
class QWidget;

// The keys and focus colours that the maintenance windows share.
namespace lum::ui {

// The text-field convention: on focus a white background, text RGB 192,0,0 and
// the whole text selected; on leaving a silver background and text RGB 128,0,0.
struct FocusStyle {
    bool colours = true;       // take the focus colours
    bool selectAll = true;     // select the whole text on focus
    bool leaveColours = true;  // take the leaving colours (false: keep the focus colours)
};
void applyFocusStyle(QWidget *field, FocusStyle style = {});
// The leaving colours, as a field shows them before it had the focus.
void setLeftColours(QWidget *field);
// Selects a text field's whole text (line edits, combo boxes with a line edit).
void Szoveg_Kijelol(QWidget *field);
// After a refused value: the focus back in the field the message was about,
// with its whole text selected, so that the correction is typed over the
// wrong value and not into the field the user was moving to. Call it once the
// message box has closed; it is done again after the events already queued,
// which may still hand the focus to that next field. A field that is hidden
// or disabled is left alone.
void returnFocusTo(QWidget *field);
// Shows a refusal's message in its box, then returns the focus to the field.
void refuseAt(QWidget *field, const QString &message, int style, const QString &title = QString());

// Gives a widget a palette shared by every widget of the same colours. The
// style's painting cache keys its pixmaps by the palette; a palette made
// afresh at every focus change or window opening would leave pixmaps behind
// that are never drawn again. The shared palette has every colour of every
// group set, so the widget keeps it as it is instead of a merge of its own.
void setSharedPalette(QWidget *widget, const QPalette &palette);
// The same for a window and every widget in it, once it is built: a widget
// that inherits its palette from a window of its own colours gets one made
// afresh for every instance of the window.
void shareWidgetPalettes(QWidget *window);

// A numeric field: only digits, the comma and Backspace are typed.
void makeNumeric(QWidget *field);

// Key handling of one field: what Enter, Down and Up do. An empty function
// lets the key have its ordinary meaning in the control; noMove swallows it.
struct FieldKeys {
    std::function<void()> enter;
    std::function<void()> down;
    std::function<void()> up;
    // Any other key press; return true when it was handled.
    std::function<bool(QKeyEvent *)> other;
};
void setFieldKeys(QWidget *field, const FieldKeys &keys);
// A key that does nothing at all (neither moves nor reaches the control).
std::function<void()> noMove();
// Moves the focus to a field.
std::function<void()> focusTo(QWidget *field);

// A list or grid takes Tab as the other controls of its window do: Tab and
// Ctrl+Tab move the focus to the next control, Shift+Tab and Ctrl+Shift+Tab
// to the previous one, so the fields and buttons around it are always
// reached from the keyboard; the arrow keys, Home, End and the page keys move
// between its cells. The form builder gives every list and grid it makes
// this rule.
void tabLeavesList(QAbstractItemView *view);

// Key preview: keys typed anywhere in the window reach the handler first;
// a handler that returns true keeps the key from the control.
void installKeyPreview(QWidget *window, std::function<bool(QKeyEvent *)> handler);

} // namespace lum::ui

