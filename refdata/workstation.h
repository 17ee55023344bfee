#pragma once

#include "refdata/outcome.h"

// The workstation identifier (table Gepazonosito, one row): the first three
// characters of every sheet identifier issued at this workstation.
namespace lum::refdata {

// The rule of the identifier, one for the workstation window and the new
// sheet: exactly three characters, not all of them blanks. The sheet
// identifier reads its running number from the fourth character on and the
// merge compares the first three, so a shorter or longer identifier would
// corrupt both; blanks inside are kept as typed.
inline constexpr int kGepazonLength = 3;
enum class GepazonFault { None, Empty, WrongLength };
GepazonFault gepazonFault(const QString &gepazon);
// The message of an identifier that is not blank but not three characters long.
QString gepazonLengthMessage();

// The identifier of the first row, or the empty text when there is none.
QString loadGepazon();

// Checks the identifier as typed by the rule above and stores it.
Outcome storeGepazon(const QString &typed);

} // namespace lum::refdata
