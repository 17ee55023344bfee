#pragma once

#include "sheet/sheetrecord.h"

#include <QString>
#include <optional>

class QWidget;

// Bringing a stored sheet back for correction: its BETEG row, its patient,
// its EU sheet and its sick-pay case read into the entry window's record, in
// correction mode. Only reads; the entry window's save stores the correction.
namespace lum::search {

struct LapBetoltes {
    std::optional<lum::sheet::SheetRecord> lap; // the loaded record
    QString hiba;                               // why it could not be loaded
};

// The record of the stored sheet with this identifier, every field written
// from a cleared record. A sheet that is no longer stored, or a database
// that cannot be read, gives no record and the reason: nothing of another
// sheet is ever returned under the identifier. So does a closing sheet
// whose link to its case waits for a file another program holds: it is not
// shown with a sick-pay frame left empty.
LapBetoltes lapBeolvas(const QString &azonosito);

// Adatlap_Betolt: the chosen sheet into the entry window. An empty
// identifier shows "Nincs kiválasztott beteg!"; a failed read shows why and
// leaves the entry window untouched. Returns true when the window shows the
// sheet.
bool Adatlap_Betolt(const QString &valasztottAzon, QWidget *parent = nullptr);

} // namespace lum::search
