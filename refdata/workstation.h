#pragma once

#include "refdata/outcome.h"

// The workstation identifier (table Gepazonosito, one row): the first three
// characters of every sheet identifier issued at this workstation.
namespace lum::refdata {

// The identifier of the first row, or the empty text when there is none.
QString loadGepazon();

// Checks and stores the identifier as typed. It must be exactly three
// characters, none of them blank, because the sheet identifier reads its
// running number from the fourth character on and the merge compares the
// first three.
Outcome storeGepazon(const QString &typed);

} // namespace lum::refdata
