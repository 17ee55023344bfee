#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

// The exchange database osszedata.mdb: the export of a period's sheets with
// everything that hangs on them, its copy into a folder (an export for another
// workstation, or the daily backup), and the import of another workstation's
// export under this workstation's sheet identifiers. No widgets: the exchange
// window calls these and shows their messages.
namespace lum::data {
class DbError;
}

namespace lum::exchange {

inline const QString kExchangeFileName = QStringLiteral("osszedata.mdb");
inline const QString kBackupFolderName = QStringLiteral("Napimentesek");
// The export's steps: eight tables emptied, eight copies, the file copy.
inline constexpr int kExportSteps = 17;

// Called while a run goes on: the bar's value and maximum, and the text of
// `Akt` (a step number, "Beteg", a table name).
using Progress = std::function<void(int value, int maximum, const QString &label)>;

struct ExportCounts {
    int sheets = 0;
    int lines = 0;
    int euSheets = 0;
    int sickPay = 0;
    int prescriptions = 0;
    int patients = 0;
    QString exportId;
};

// Of the database files, the first that another program holds locked now,
// found by taking its write lock for a moment through a connection of its
// own that waits for nothing; empty when none is held (or the hold ended).
// A run refused as in use names the file this way: the database engine
// tells that a file is held, not which.
QString heldDatabase(const QStringList &paths);
// The in-use text for a file another program holds, naming the file.
QString inUseTextFor(const QString &path);
// What a user reads of an export's or import's database failure: the in-use
// text naming the held one of paths where another program holds one of
// them, otherwise data::userReason.
QString reasonNamingHeld(const lum::data::DbError &error, const QStringList &paths);

// Empties the exchange tables of the working folder's osszedata.mdb and fills
// them again (steps 1 to 16): the counters and the workstation, the sheets
// whose visit day (F_datum cut to 11 characters) lies between from and to as
// text, both included, their lines, EU sheets, sick-pay cases they opened,
// prescriptions and patients (each once), and a new export mark. One
// transaction: on failure (a DbError is thrown) the file keeps its former
// content. osszedata.mdb must exist (it is never created here).
ExportCounts fillExchangeDatabase(const QString &from, const QString &to, const Progress &progress = {});

// The copy of a database file (step 17), made with SQLite's backup facility
// from a connection, never by copying the file's bytes: a reader of the source
// gets one consistent state even while another connection writes to it. The
// copy is written beside the target under a temporary name and renamed over
// it, so a failed copy leaves a former target whole. A new copy is readable
// by its owner only (it holds patient data); a target it replaces keeps its
// mode.
struct CopyResult {
    int error = 0;         // 0, or the error number (70 access denied, 76 path not found, 61 disk full, 75 other)
    QString reason;        // the system's or SQLite's text
    QString target;        // the file written
    bool sameFile = false; // the target is the source itself: nothing was copied
    bool inUse = false;    // another program held the source: reason names it (inUseTextFor)
    bool ok() const { return error == 0; }
};
// The copy goes in steps of a few megabytes; progress (when given) is told
// the pages copied and the source's pages after each.
using CopyProgress = std::function<void(int pagesDone, int pages)>;
CopyResult copyDatabaseFile(const QString &sourcePath, const QString &targetPath, const CopyProgress &progress = {});
// The working folder's osszedata.mdb into folder/osszedata.mdb.
CopyResult copyExchangeFile(const QString &folder, const CopyProgress &progress = {});

// The daily backup's folder: Napimentesek/yyyymmdd under base (the working
// folder) for today. When that folder already holds a backup, a second one of
// the same day gets its own folder, yyyymmdd_2, yyyymmdd_3 ... The folders
// are created; error as in CopyResult.
struct BackupFolder {
    QString path;
    int error = 0;
    QString reason;
    QStringList created; // the folders this call made, deepest first
};
QString dailyBackupPath(const QString &base, const QDate &day);
BackupFolder prepareBackupFolder(const QString &proposed);
// After a failed backup: removes the folders prepareBackupFolder made, as
// long as they are empty.
void discardBackupFolder(const BackupFolder &folder);

// The import of an exchange file into lumdata.mdb.
struct ImportResult {
    enum class End {
        Done,
        Unreadable,      // the file is missing or is no database
        NoSourceMark,    // the source has no workstation mark
        SameWorkstation, // the file comes from this workstation
        NoWorkstation,   // this workstation has no (valid) identifier
        AlreadyImported, // the same file was imported before
        Failed,          // a write failed: nothing was stored
    };
    End end = End::Done;
    QString message; // the message of a refusal or failure
    int sheets = 0;
    int patientsAdded = 0;
    int lines = 0;
    int euSheets = 0;
    int sickPay = 0;
    int prescriptions = 0;
    QString firstId, lastId; // the new identifiers given
    // Rows and values that could not be taken, one line each, for the user.
    QStringList notTaken;
    bool done() const { return end == End::Done; }
};

// Merges sourceFile (an osszedata.mdb) into the local data: each sheet gets
// the next identifier of this workstation, its patient is found by the
// sheet's identifier (of any type; an empty one finds none) or added under a
// new patient ID, and its lines, EU sheet, sick-pay case
// and prescriptions follow it under the new identifier. Every check runs
// before anything is written, and the whole import is one transaction.
ImportResult importExchangeFile(const QString &sourceFile, const Progress &progress = {});

// The message the import ends with: "Összemásolás kész!" and, on the lines
// after it, what could not be taken.
QString importDoneText(const ImportResult &result);

} // namespace lum::exchange
