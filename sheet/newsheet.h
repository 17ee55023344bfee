#pragma once

#include "sheet/sheetrecord.h"

#include <QString>
#include <optional>

// Preparing a new sheet: start values, the unit and doctor of the last stored
// sheet, the unit's next log number and the next sheet identifier.
namespace lum::sheet {

// The next sheet identifier: the workstation identifier followed by the
// running number of the last issued identifier (characters 4 to 10) plus one,
// seven digits with leading zeros. Fails with the message to show when the
// workstation identifier is not exactly three characters, when the last
// identifier's running number is not a number, or when the running number
// would need an eighth digit.
struct Azonosito {
    QString azonosito;   // UjAzonosito
    qint64 szamlalo = 0; // AzonSzamlalo
    QString hiba;        // message when the identifier cannot be built
};
Azonosito kovetkezoAzonosito(const QString &gepazon, const QString &endAzon);

// The first sheet identifier of the workstation from the running number on
// that no stored sheet (BETEG) holds; the empty text when the running numbers
// are used up. Throws lum::data::DbError.
QString szabadAzonosito(const QString &gepazon, qint64 szamlalo);

// The unit's next log number and last doctor from its DEFAULT row:
// NAPLO + 1 and ORVKOD, or "1" and nullopt when the unit has no row.
struct EgysegAjanlat {
    QString naplo;                // Text14
    std::optional<QString> orvos; // replaces Text13 when the unit has a row
};
EgysegAjanlat egysegAjanlat(const QString &szakrend);

// Uj: a new sheet's record, ready for the entry window. Shows its message and
// returns nullopt when no identifier can be built (the window is not opened).
std::optional<SheetRecord> Uj();

// True when the stored workstation identifier breaks its rule (three
// characters, not all blanks), so that Uj refuses every new sheet: whoever
// opens the entry window then shows the workstation window, where it is set.
bool gepazonHibas();

} // namespace lum::sheet
