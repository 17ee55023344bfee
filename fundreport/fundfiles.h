#pragma once

#include "platform/replacefile.h"
#include "platform/replaceset.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QWidget;

namespace lum::data {
class DbError;
}

// The machinery every report to the fund shares: the institution record, the
// files of the working and the output folder, the archiver and the messages
// of a failed run. The regular, correction, EU and sick-pay reports use it.
namespace lum::fundreport {

// Error numbers of the report runs beyond the file errors of platform/fileerrors.h.
namespace errnum {
inline constexpr int TooLong = 5;       // a value longer than its fixed-width field
inline constexpr int TooManyLines = 9;  // more intervention lines than a sheet may report
inline constexpr int NotANumber = 13;   // a quantity that is not a number
inline constexpr int DiskFull = 61;     // the file could not be written whole
inline constexpr int MissingValue = 94; // a missing value where one is required
} // namespace errnum

// A failed step of a report run, told by its error number.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(int number);
    int number;
};

// The institution record as the reports read it; Null columns stay invalid.
struct Institution {
    QVariant Int_nev, Gyogyi_kod, Szakrend_kod, Kvf_kod, Adoig_szam, Bankszamla;
};
// The first row of `intezet`, or nothing when the table is empty.
std::optional<Institution> readInstitution();
// The fund code is four digits, the tax number "########-#-##" and the bank
// account "########-########-########", its third group possibly blanks (a
// 16-digit account, stored so by the institution window's mask): the report
// header cuts them apart by position and the fund code names the files.
// The label of the first field without its form, as the institution window
// shows it; empty when every field has its form.
QString fieldWithoutReportForm(const Institution &institution);
inline const QString kNoInstitution = QStringLiteral("Nincsenek kitöltve az intézeti adatok!");
// The refusal of a report for the institution record: kNoInstitution,
// followed by the field that is wrong when there is a record.
QString noInstitutionText(const QString &field = {});
inline const QString kFundCodeField = QStringLiteral("Az intézet KVF kódja");

// A file of a folder: the folder and the name joined by exactly one "/".
QString inFolder(const QString &folder, const QString &name);

// A file step's outcome: the error number the report handlers test (0 when
// it was done) and the system's error (errno) of the failure where there is
// one, which tells its cause in the user's words (fileErrorReason).
struct FileResult {
    int number = 0;
    int error = 0;
    // Where the earlier files stay that a failed set could not put back
    // under their names (files::ReplacementSet::keptPaths); empty when none.
    QStringList keptAt = {};
    // What a program the step ran said of its failure (the archiver's last
    // lines of its own words); empty when it said nothing or none ran.
    QStringList said = {};
    bool ok() const { return number == 0; }
};
// The number of a failed step of a file written through a temporary file
// (platform/replacefile.h) of size bytes, with its errno: as the ANSI writer
// numbers it, and a write that fails on a volume without room left for its
// bytes is a full disk.
FileResult fileResult(const lum::files::ReplaceResult &result, const QString &path, qsizetype size = 0);
// Creates an empty file (an existing one is emptied).
FileResult createEmptyFile(const QString &path);
// Writes a complete file under a temporary name and renames it only when
// every byte is on the disk: a failed write leaves the previous file (or
// none), never a part.
FileResult writeWholeFile(const QString &path, const QByteArray &bytes);
// Whether a report run gives a file this name: the regular and correction
// reports, their cover notes and archives, the EU report and the weekly
// sick-pay lists and report, whatever the four characters of the fund code.
// A set's journal that names any other file (a database, setup.ini) is
// never acted on.
bool isReportFileName(const QString &name);
// The set of files a report run replaces together (files::ReplacementSet),
// its entries in the working folder: a run killed between the names is
// settled by the next run's first set. A run that settled the killed runs
// at its start (settleKilledRuns) and left no set since gives No: one
// settle for each run. A set given its run's id (RunRecord::runId) keeps
// its entries in the run's record and takes the run's mark in its other
// folders for its marker. (The id, not the record: a set made on a helper
// thread may outlive a run that gave up on a folder that stopped
// answering; its record gone, the set keeps a journal of its own.)
lum::files::ReplacementSet reportFileSet(lum::files::SettleFirst settle = lum::files::SettleFirst::Yes,
                                         const QByteArray &runId = {});
// Settles the sets of a run killed between their names (files::recoverSets
// of the working folder), then removes what runs killed before their names
// left under temporary names in either folder (removeKilledRunFiles of
// fundreport/runrecord.h): every report run does so first. The sets kept for
// a later start (a medium taken out, a journal that cannot be read).
// A folder outside the working folder that the killed runs name is asked
// first, as the windows ask a volume (platform/mounts.h: a helper thread, a
// time limit): one that does not answer waits, as a medium taken out does.
QList<lum::files::WaitingSet> settleKilledRuns();
// The same with the folders already asked (answeringFoldersOfKilledRuns).
QList<lum::files::WaitingSet> settleKilledRuns(const lum::files::Reachable &reachable);
// Asks the folders outside the working folder that the killed runs' sets
// and records name; which of them may be looked at.
lum::files::Reachable answeringFoldersOfKilledRuns();
// Tells the user in one message which report files wait for which folder
// (the medium they were written to, and to make the report again should it
// be lost), which journal cannot be read and which names files no report
// gives; nothing when none does. The start does so once.
void tellWaitingSets(const QList<lum::files::WaitingSet> &waiting);
// Writes the files (path and bytes) into the set in their order and gives
// them their names together; the first failure (the set's failedPath).
// beforeNames, when given, is asked once every file is written and before
// any name is given: its failure gives no name and is the set's.
using NamedBytes = QList<std::pair<QString, QByteArray>>;
FileResult replaceTogether(lum::files::ReplacementSet &set, const NamedBytes &files,
                           const std::function<FileResult()> &beforeNames = {});
// Repeats a file operation that was refused (error 70) a few times, letting
// the window repaint in between; returns the last result. Each attempt runs
// beside the window (process::runBeside): while a WaitingWhileRunning lives,
// the window repaints during a large file's write and sync. An operation
// that does its file work beside the window itself (besideInFolder) is
// called as it is (Attempts::Here).
enum class Attempts { Beside, Here };
FileResult withRetry(const std::function<FileResult()> &operation, Attempts attempts = Attempts::Beside);
// Whether a folder of the run other than the working folder (the output
// folder, a network share as often as not) answers: asked as the windows ask
// volumes (mounts::askVolume: a helper thread, mounts::kAnswerLimitMs, the
// window's events running meanwhile). One that does not answer gives 68 with
// ETIMEDOUT, told as a folder that does not answer (err::kNoAnswerText), and
// the run stops there instead of holding the window in the kernel.
FileResult folderAnswers(const QString &folder);
// withRetry of an operation in folder, once the folder has answered.
FileResult withRetryIn(const QString &folder, const std::function<FileResult()> &operation);

// The archiver: Debian's ARJ, run in its DOS-compatible mode so that other
// ARJ readers see the file dates as a DOS archiver stored them.
inline const QString kArchiver = QStringLiteral("/usr/bin/arj");
// While the object lives the runs start program (an absolute path) as the
// archiver instead of kArchiver: a test's stand-in that fails in its own words.
class ArchiverStandIn {
public:
    explicit ArchiverStandIn(const QString &program);
    ~ArchiverStandIn();
    ArchiverStandIn(const ArchiverStandIn &) = delete;
    ArchiverStandIn &operator=(const ArchiverStandIn &) = delete;

private:
    QString m_previous;
};
// Packs fileName of folder into archiveName of the same folder: the archiver
// runs there and gets nothing but these two checked names, so no path typed
// by the user ever reaches it. It packs into a temporary archive, which is
// tested and then renamed over the target; the caller copies the archive to
// the output folder. The result's number is 0 or the error number (53 the
// archiver could not be started, 61 it ran out of disk, 75 it failed or its
// archive failed the test); where it failed, what it said (its last lines,
// archiverWords) comes with it.
// The archive is made in a folder of its own inside folder, from a work
// copy of the report's bytes, so that it is ready before the report takes
// its name; it is read into `archive` and the folder goes.
FileResult packArchive(const QString &folder, const QByteArray &report, const QString &fileName,
                       const QString &archiveName, QByteArray &archive);
// The archiver's words of a failure, from all it wrote: its last few lines
// that say something (not its banner, progress or blank lines), each trimmed
// and cut to a length a message box shows on one line.
QStringList archiverWords(const QByteArray &output);
// Removes the work files the archiver leaves in its folder when it is
// killed ("ARJTEMP.$00", one more per killed run) and the packing folders of
// killed runs; packArchive does so before it packs.
void removeArchiverLeftovers(const QString &folder);

// What a user reads of a file error's cause: the system's reason in words
// where its errno tells it (no permission, a read-only file system, a full
// disk: err::reasonOf), otherwise the full-disk text for 61. Empty where
// neither tells the cause: the number then stands alone. For a result with
// earlier files kept aside, a line naming where they are follows.
QString fileErrorReason(int number, int error = 0);
QString fileErrorReason(const FileResult &result);

// The report window's rule for a failed write test or extraction:
// "Nem található az elérési útvonal!" for a drive that is not ready (71),
// otherwise "Hiba történt! Leválogatás nem futtatható" and the number, the
// cause (fileErrorReason) on a line below when the number tells it.
void showRunFailure(int number, QWidget *parent = nullptr);
void showRunFailure(const FileResult &result, QWidget *parent = nullptr);
// The number a run gives a database error: its own, or 75 when it has none.
int numberOf(const lum::data::DbError &error);
// The same messages for a database error, under numberOf, its cause in the
// user's words (data::userReason: a file another program holds, a full disk,
// a read-only file ...) on a line below.
void showRunFailure(const lum::data::DbError &error, QWidget *parent = nullptr);
// The report writers' rule: "A megadott útvonal hibás!" for 71 and 76,
// otherwise "Hiba történt az adatkiírás során!", titled "Hiba mentés
// közben", followed by the number (the regular and EU reports) or alone (the
// correction report); a file error's cause (fileErrorReason) or a database
// error's on a line below, as above.
enum class FailureNumber { Shown, Hidden };
void showWriterFailure(int number, QWidget *parent = nullptr, FailureNumber shown = FailureNumber::Shown);
void showWriterFailure(const FileResult &result, QWidget *parent = nullptr, FailureNumber shown = FailureNumber::Shown);
void showWriterFailure(const lum::data::DbError &error, QWidget *parent = nullptr,
                       FailureNumber shown = FailureNumber::Shown);
// A report delivered whole whose flags could not be stored: the writer's
// failure for the error with its cause, then what became of the report in
// the output folder and what the user must do with it (the sheets stay
// unreported, so a second run reports them again and replaces the delivered
// files).
inline const QString kDeliveredUnflagged =
    QStringLiteral("A jelentés a kimeneti mappában elkészült, de a benne szereplő lapok jelentett jelzése nem "
                   "menthető.\nEzt a jelentést ne küldje el, hanem futtassa újra a leválogatást: az újra elkészíti "
                   "a jelentést és megjelöli a lapokat.");
void showUnflaggedDelivery(const lum::data::DbError &error, QWidget *parent = nullptr,
                           FailureNumber shown = FailureNumber::Shown);

} // namespace lum::fundreport
