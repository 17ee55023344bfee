#pragma once

#include "data/database.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace lum::data {
class ProgressPump;
}

// Which sick-pay case a closing sheet (codes 3 to 5) closed, for the sheets
// that reach a folder without that link: every sheet of a folder stored
// before the links were kept, every one an earlier version stores or imports
// afterwards, and the sheets that an exchange file of an older workstation
// or a conversion brings.
//
// The links are worked out as the saves made them: per person, the sheets
// in the order they were stored (their rows' order in BETEG), each opening
// sheet opening its case and each closing sheet closing the case that was
// open for its TAJ when it was stored (the first in TAPPENZ's order), or
// nothing when none was. A sheet whose link is kept does what its link says,
// whatever its code is now (a closing stays when its code is taken off), and
// a case that a link gives to a sheet not among them (a deleted sheet's) is
// closed by that sheet, never by another. A closed case that none of them
// closed, and that no link gives to a sheet, was closed by a sheet no longer
// among them (deleted, or its code taken off, where no link was kept)
// before the person's next opening; a sheet without a link that finds a case
// still open in TAPPENZ closed nothing. One that finds a case TAPPENZ holds
// closed closed it where its visit follows the case's last day as closings
// do (that day or within a few days after it); stored later or earlier than
// that, it may as well be a sheet that closed nothing after a sheet no
// longer among them had closed the case: it gets no link, and the case
// stays closed. The result is kept only when it
// agrees with what TAPPENZ holds: every case it leaves closed is closed,
// every other one open, no case opens while the person has one open, every
// case has its opening sheet, and the sheets of one workstation carry
// identifiers that rise with the order of their rows (imports and
// conversions append rows, and an identifier tells when its workstation
// issued it). Where the records cannot tell, the sheets of those persons get
// no link, and a correction of their closing is refused.
//
// A folder is worked out once: the run leaves triggers in the file that note
// every closing-coded sheet stored afterwards without a link, whichever
// program stores it (an earlier version, the table browser, another tool),
// so that a later start works out those sheets only, and a folder with
// nothing to work out costs a look at its schema and at an empty table.
// The start trusts that bookkeeping only where it is exactly as the program
// makes it (its statements in sqlite_master): otherwise it is made again and
// the whole folder worked out. The bookkeeping keeps a mark of the rules
// that worked the folder out: a folder that earlier rules worked out (no
// mark, or a lower one) has its sheets without a link worked out again by
// these rules once; the links kept stay as they are.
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
// none and marks the folder as worked out. One unit inside the caller's
// transaction (a savepoint), or a transaction of its own; throws
// data::DbError.
ZarasLevezetes zarasKapcsolatokLevezetese();
// The same on another connection to a file with lumdata.mdb's tables (a
// conversion's new file before it takes lumdata.mdb's place); with the
// run's pump on that connection the window's events go on between the
// work-out's statements too, and its long single steps run beside.
ZarasLevezetes zarasKapcsolatokLevezetese(QSqlDatabase db, lum::data::ProgressPump *pump = nullptr);

// The sheets an import has just appended to lumdata.mdb, with the cases
// that came with them.
struct ErkezettLapok {
    qint64 utolsoLap = 0;  // BETEG's last row before them
    qint64 utolsoEset = 0; // TAPPENZ's last row before them
    // Those whose link in their file names a case the file does not carry:
    // they closed a case that is not here, and get no link.
    QStringList idegenZarasok;
};
// Works out the links of the closing-coded sheets among them that came
// without one. The sheets that arrive together tell their own history: they
// are replayed with the cases that came with them only. A case stored here
// before never becomes theirs (a closed one was closed by a sheet of this
// folder), and where a sheet closed none of them while its person has a case
// open here, which it may have closed on its own workstation, it gets no
// link. The same unit as above.
ZarasLevezetes erkezettLapokKapcsolatai(QSqlDatabase db, const ErkezettLapok &lapok);

// Before sheets are written into a file with lumdata.mdb's tables, inside
// the writer's transaction: where the program's bookkeeping there is not as
// the program makes it (its table dropped, or made again with other columns,
// by another program or by hand), the triggers that write into it are
// dropped, so that no write of a sheet fails on it; the next start makes it
// again and works the whole folder out. Throws data::DbError.
void zarasJelzokIrasElott(QSqlDatabase db);

// Once per folder, and once per closing sheet stored later without a link:
// works out what is still to be worked out (the whole folder when it was
// never worked out, else the sheets noted since); nothing when nothing is.
// The window stays alive meanwhile. Throws data::DbError.
void zarasKapcsolatokElokeszitese();
// The same without waiting for a file another program holds (not even to
// look whether anything is to be done), and without a word when it cannot
// be done now (it is tried again at the next start, load or export); false
// then, with the reason in `hiba` when it is given.
bool zarasKapcsolatokElokesziteseProba(lum::data::DbError *hiba = nullptr);

// Before a sheet of lumdata.mdb (its BETEG row) is deleted, inside the
// delete's transaction: a closing-coded sheet without a link (noted since
// the last work-out, or of a folder still to be worked out) gets it first,
// with whatever else is to be worked out, so that the case it closed stays
// its closing once it is gone, as a worked-out sheet's does. Nothing for any
// other sheet. Throws data::DbError.
void zarasTorlesElott(qint64 lapSor);

} // namespace lum::sheet
