#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

// Which sick-pay case a closing sheet (codes 3 to 5) closed, for the sheets
// that reach a folder without that link: every sheet of a folder stored
// before the links were kept, and the sheets that an exchange file of an
// older workstation or a conversion brings.
//
// The links are worked out as the saves made them: per person, the sheets
// in the order they were stored (their rows' order in BETEG), each opening
// sheet opening its case and each closing sheet closing the case that was
// open for its TAJ when it was stored (the first in TAPPENZ's order), or
// nothing when none was. A sheet whose link is kept does what its link says.
// The result is kept only when it agrees with what TAPPENZ holds: every case
// it leaves closed is closed, every other one open, no case opens while the
// person has one open, every case has its opening sheet, and the sheets of
// one workstation carry identifiers that rise with the order of their rows
// (imports and conversions append rows, and an identifier tells when its
// workstation issued it). Where the records cannot tell, the sheets of those
// persons get no link, and a correction of their closing is refused.
namespace lum::sheet {

// The link table of a database attached under `schema` ("main", "xchg"),
// made when it has none.
QString zarasTablaDdl(const QString &schema);

// What a run worked out.
struct ZarasLevezetes {
    int kapcsolt = 0;       // sheets given a link (a case, or "closed nothing")
    int eldonthetetlen = 0; // sheets the records cannot tell about: no link
};

// Works out the link of every closing-coded sheet of lumdata.mdb that has
// none, or only of those whose rows come after the row `utanaSor` (the
// sheets an import or a conversion has just appended). Makes the link table
// when the folder has none. One unit inside the caller's transaction (a
// savepoint), or a transaction of its own; throws data::DbError.
ZarasLevezetes zarasKapcsolatokLevezetese(std::optional<qint64> utanaSor = std::nullopt);
// The same on another connection to a file with lumdata.mdb's tables (a
// conversion's new file before it takes lumdata.mdb's place).
ZarasLevezetes zarasKapcsolatokLevezetese(QSqlDatabase db, std::optional<qint64> utanaSor = std::nullopt);

// Once per folder: a folder without the link table (stored by an earlier
// version) gets it, with the links of its sheets worked out. A folder that
// has the table is left alone, so this costs one look at the schema.
// Throws data::DbError.
void zarasKapcsolatokElokeszitese();
// The same without waiting for a file another program holds, and without
// a word when it cannot be done now (it is tried again at the next start or
// save); false then.
bool zarasKapcsolatokElokesziteseProba();

} // namespace lum::sheet
