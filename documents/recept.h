#pragma once

#include "documents/directprint.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The header of a prescription drawn straight onto a pre-printed blank that
// is already in the printer: name, birth date, address, the ENY and EU boxes,
// TAJ, diagnosis, date of issue and the doctor field, each at its place of
// the blank (twips from the printable area's top-left corner) plus the
// prescription offsets.
namespace lum::documents {

// The texts of the prescription window that the blank prints, as the window
// holds them (the masked boxes with their "-").
struct ReceptFields {
    QString RNev, RSzuletesiIdo, RCime, ENy_1, EU_1, RTajSzam, BNO_1, RDatum, RGyOrvos;
};

// Every character followed by two blanks, then the blanks at both ends
// removed: "J01" becomes "J  0  1".
QString spreadText(const QString &text);

// One printed line: its text, its top-left corner in twips with the offsets
// added, and its size in points (every line is bold "Times New Roman CE").
struct BlankLine {
    QString text;
    int x = 0;
    int y = 0;
    double size = 0;
};

// The nine lines in printing order. A place that does not fit a 16-bit
// signed number is no place of a page: such a line comes back with its
// place as computed, and blankRefusal refuses it.
QList<BlankLine> blankLines(const ReceptFields &fields, const PrescriptionOffsets &offsets);

// Why the blank cannot be printed on a drawing area of pageWidth x
// pageHeight twips (every line's text must lie wholly on it, whether empty
// or not); no value when it can. measure gives a line's width and height;
// the message names the offsets the lines were placed with.
struct BlankSize {
    double width = 0;
    double height = 0;
};
std::optional<QString> blankRefusal(const QList<BlankLine> &lines, const PrescriptionOffsets &offsets, double pageWidth,
                                    double pageHeight, const std::function<BlankSize(const BlankLine &)> &measure);

// Prints the blank on the program's printer, portrait, as one print job that
// is ended here (the page goes to the printer). Every place is checked
// against the printable page before anything is drawn, so an official blank
// is never half printed; a refusal or a failure is shown in a message box.
// True when the page was sent.
bool Recept_Nyom(const ReceptFields &fields);

} // namespace lum::documents
