#pragma once

#include "data/database.h"
#include "refdata/outcome.h"

#include <QList>
#include <QString>
#include <functional>

// The nineteen tables of the table browser: where each lives, what the grid
// is called while it shows it, and what New and Modify do for it.
namespace lum::refdata {

// The edit frame that New and Modify open for a table.
enum class EditFrame { None, Irsz, Szakrend, Orvosok, Allampol, Bekuldo, Funkcio, Paciens, Gyogyszer };

// What New and Modify do: open the frame, refuse with a message, or nothing.
enum class EditRule { Frame, RefuseCodeList, RefuseSheets, Nothing };

inline const QString kKodszotarNemModosithato = QStringLiteral("Kódszótár nem módosítható!");
inline const QString kNemModosithato = QStringLiteral("Nem módosítható!");

struct BrowsedTable {
    int index = 0;
    QString listEntry;    // the entry of the table list Combo1
    data::DbFile file;
    QString recordSource; // the table's name as the window opens it
    QString caption;      // the grid's caption, which New and Modify dispatch on
    EditRule rule = EditRule::Nothing;
    EditFrame frame = EditFrame::None;
};

inline constexpr int kBrowsedTableCount = 19;

const QList<BrowsedTable> &browsedTables();
// The table of an index 0 to 18, or nullptr.
const BrowsedTable *browsedTable(int index);
// The table whose grid caption is caption, or nullptr.
const BrowsedTable *browsedTableByCaption(const QString &caption);

// The refusal text of New and Modify for a table (empty when they do not refuse).
QString refusalText(EditRule rule);

// What stands beside the grid (Label13): the gazette number for table 0, the
// drug-list update date for table 16; visible is false for every other table.
QString besideGrid(int index, bool *visible);

// Deletes a row of a browsed table. A patient who has a stored sheet (a
// BETEG row whose SZEM_SZAM is the patient's TAJ) is refused with the
// patient message; a sheet goes together with its intervention lines, its
// sick-pay case, its EU row and its prescriptions, in one transaction; its
// link to the case it closed stays (the case stays that sheet's closing),
// and a closing sheet whose link is still to be worked out gets it first
// (`beforeSheetDelete`). The outcome is the refusal or the database's error.
Outcome deleteBrowsedRow(const BrowsedTable &table, qint64 rowId);
// What runs inside the delete's transaction before a sheet (its BETEG row)
// goes, throwing data::DbError to refuse the delete: the sheet's entry
// window registers the work-out of a closing sheet's link
// (sheet/closinglinks.h). Nothing while none is registered.
std::function<void(qint64 rowId)> &beforeSheetDelete();
inline const QString kPaciensNemTorolheto =
    QStringLiteral("Ez a Páciens nem törölhető, mert kapcsolódik hozzá ambuláns adatlap!");

} // namespace lum::refdata
