#pragma once

#include "data/database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The extraction: a period's unreported sheets of one kind spread into the
// working table of their report (`Leval_er` for the regular report,
// `Leval_jav` for the correction report), one row per six intervention lines,
// the sheet's and the patient's data on a sheet's first row only.
//
// It sets no report flag: the run flags the sheets (SheetLock::storeFlags)
// only after the report has been delivered, so a failed run leaves every
// sheet unreported and can simply be run again.
namespace lum::fundreport {

enum class ReportKind {
    Regular,    // mode "0": FLOPPY 0 and correction kind "0", into Leval_er
    Correction, // mode "1": FLOPPY2 0 and correction kind "1" or "2", into Leval_jav
};

// The columns of the working tables in their order; `Leval_jav` has the four
// correction columns at the end.
const QStringList &workingColumns(ReportKind kind);
QString workingTable(ReportKind kind);

// A sheet can report at most this many intervention lines (16 rows).
inline constexpr int kMaxLines = 96;

// Progress: called with (0, total) when the sheets are selected, then now
// and then with the number done (every kProgressEveryMs and at the end).
using Progress = std::function<void(int done, int total)>;
// How often a report's long step tells its progress: the window repaints
// then, so the same beat as the event pumps of its statements.
inline constexpr int kProgressEveryMs = 40;

struct Extraction {
    int sheets = 0;          // sheets selected
    QList<qint64> sheetRows; // their row ids in BETEG, in stored order
    qint64 rows = 0;         // rows added to the working table
};

// Empties both working tables, selects the sheets of the months first..last
// (valid "yyyy.mm" texts) and fills the working table of the kind. Throws
// ReportError: 9 for a sheet with more than 96 lines, 94 for a missing visit
// time, partial fee, intervention code or quantity; DbError for the database.
Extraction extractSheets(ReportKind kind, const QString &first, const QString &last, const Progress &progress = {});

// The message of a run that selected nothing.
QString noDataMessage();

// The write lock of lumdata.mdb that a packed report holds from before its
// first file until its flags are stored (BEGIN IMMEDIATE): other programs
// still read the sheets, but none changes, deletes or adds one meanwhile, so
// the flags land on exactly the sheets, in exactly the state, that went into
// the files. The extraction reads inside it. Taking it waits one busy
// time-out for another program's write lock, then throws DbError (70); a
// lumdata.mdb the program may only read (a read-only file or medium) throws
// DbError with SQLite's read-only code (the read-only text).
// Whatever was not stored is rolled back when it goes, which the run lets
// happen before a message that waits for the user. The lock is taken and
// committed beside the window, so a window pumping the connection repaints
// while it waits.
class SheetLock {
public:
    SheetLock();
    // Sets the report flag of the kind (FLOPPY or FLOPPY2) of the sheets and
    // commits: all of them or none. Throws DbError, with nothing stored.
    void storeFlags(ReportKind kind, const QList<qint64> &sheetRows);

private:
    lum::data::Transaction m_tx;
};

} // namespace lum::fundreport
