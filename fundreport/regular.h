#pragma once

#include "fundreport/ambfile.h"
#include "fundreport/extraction.h"
#include "platform/mounts.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// A regular (or correction) report run from the institution check to the report flags: the
// one order in which the monthly report leaves the provider.
//
//   1. the institution record has its forms (fund code, tax number, account);
//   2. the write lock of lumdata.mdb (SheetLock), held until step 8: no
//      other program changes, deletes or adds a sheet meanwhile, and one that
//      holds it refuses the run before anything is written, as does a
//      lumdata.mdb the program may only read (its flags could not be stored);
//   3. the write test "id.txt" in the output folder;
//   4. the extraction of the period's unreported sheets into `Leval_er`;
//   5. the report file and the cover note built whole in memory (every field
//      checked before a byte is written);
//   6. the marker file in the output folder;
//   7. the archive packed from the report, the run's record written (what it
//      delivers and flags, for the next start should the run be killed:
//      fundreport/runrecord.h), then the report, the cover note and
//      the archive in the working folder and the cover note and the archive
//      (last) in the output folder, all taking their names together or none
//      (a failure leaves the earlier report's files in both folders);
//   8. the FLOPPY flags of exactly the sheets extracted, committed with the
//      lock; then the record goes.
//
// Any failure stops the run with one message (a database error's cause on a
// line of its own), the lock let go before it; no flag is set before the
// report is delivered, so a failed run is simply run again. Flags that
// cannot be stored after the delivery are told as such: the delivered
// report must not be sent, and a second run makes it again.
namespace lum::fundreport {

struct RunFeedback {
    std::function<void(int done, int total)> preparing;            // extraction progress
    std::function<void(int done, int total)> writing;              // report file progress
    std::function<void()> delivering;                              // files written and delivered: no count to show
    std::function<void(const QString &text)> packing;              // the message window opens, its OK disabled
    std::function<void(const QString &text, bool success)> packed; // its final text (OK enabled again)
    QWidget *parent = nullptr;                                     // of the message boxes
};

enum class RunEnd {
    NotRun,    // refused before anything was extracted (window stays ready)
    NoData,    // nothing to report (window stays ready)
    Failed,    // stopped on a failure (or delivered, its flags not stored); no flag was set
    Delivered, // delivered and flagged
};

struct RunResult {
    RunEnd end = RunEnd::NotRun;
    int number = 0; // the error number of a failure
    Extraction extraction;
    RegularReport report;
};

inline const QString kPackingText = QStringLiteral("Adatbázis tömörítése...");
inline const QString kCorrectionPackedText = QStringLiteral("Adatbázis tömörítése kész, a jelentés elkészült!");
inline const QString kPackedText =
    kCorrectionPackedText + QStringLiteral("\r\nKérem várjon, amíg a felbukkanó ablak automatikusan bezáródik!");
inline const QString kNoRows = QStringLiteral("Nincs adat![Hiba: ErFl-01]");

// The output folder of a run: the folder chosen (ending with "/"), the
// working folder when it holds only blanks; nothing when there is no folder
// to write to (no removable medium and none picked): the run then fails as
// on a drive that is not ready.
std::optional<QString> resolveOutputFolder(const std::optional<QString> &chosen);

// The run of the regular report for the months first..last (checked by the
// caller), the first one being the report period.
// outputFolder is the folder as the window fixed it (see
// fundreport/outputfolder.h): where a medium was when it was fixed and none
// is mounted there now, the run stops before it writes there.
RunResult runRegularReport(const QString &first, const QString &last,
                           const std::optional<lum::mounts::FixedFolder> &outputFolder, const RunFeedback &feedback);

// The run of the correction report: the same steps over the corrected and
// late sheets of first..last (FLOPPY2 0, correction kind "1" or "2"), into
// `Leval_jav`, "lum" + fund code + ".amk" packed into ".arj", the cover note
// "kuldo2.txt", FLOPPY2 set after delivery. settlement (checked by the
// caller) is the period of the header and the note.
RunResult runCorrectionReport(const QString &first, const QString &last, const QString &settlement,
                              const std::optional<lum::mounts::FixedFolder> &outputFolder, const RunFeedback &feedback);

} // namespace lum::fundreport
