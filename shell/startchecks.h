#pragma once

#include <QString>
#include <optional>

// The database reads and writes of the main window's start-up and activation
// checks, apart from the window so that tests can call them directly. Each
// throws lum::data::DbError when its file or table cannot be read.
namespace lum::shell::checks {

// The database-format check: table Tranzakciok of Biztell.mdb must have a
// column named exactly "TAJ".
enum class Format {
    Current,          // the column is there
    NeedsConversion,  // no such column: the user must run the conversion
    BiztellMissing,   // Biztell.mdb is not in the working folder
    Unreadable,       // any other failure: the check ends silently
};
Format databaseFormat();

// Attunes of the first row of EGYEBPAR; true when the table has no row.
bool transparencyOption();
// Writes False into Attunes of the first row of EGYEBPAR (nothing without a row).
void switchTransparencyOff();

// True when the institution table intezet has no row.
bool institutionMissing();
// True when no workstation identifier is stored (table Gepazonosito without a
// row, or its identifier blank): a fresh installation is asked for it after
// the institution record.
bool workstationMissing();

// Elso_inditas of the first row of Beallitasok; nullopt when there is no row.
std::optional<bool> firstStartFlag();
void clearFirstStartFlag();
// True when the doctors' table ORVOSOK or the units' table SZAKREND of
// lummod.mdb has no row.
bool doctorsEmpty();
bool unitsEmpty();
// True when the intervention code list BEAV of beav.mdb or the diagnosis code
// list DIAGNOS of diagnos.mdb has no row: no sheet can be stored without them.
bool interventionsEmpty();
bool diagnosesEmpty();

} // namespace lum::shell::checks
