#include "fundreport/regular.h"

#include "data/database.h"
#include "fundreport/outputfolder.h"
#include "fundreport/runrecord.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fileerrors.h"
#include "platform/replaceset.h"

namespace lum::fundreport {

std::optional<QString> resolveOutputFolder(const std::optional<QString> &chosen)
{
    if (!chosen)
        return std::nullopt;
    if (chosen->trimmed().isEmpty())
        return lum::data::workingFolder();
    return *chosen;
}

namespace {

// The one run of both packed reports; they differ only in their kind (which
// sheets, which working table and flag), the period written into the header
// and the note, and the names of their files.
RunResult runPackedReport(ReportKind kind, const QString &first, const QString &last, const QString &reportPeriod,
                          const std::optional<FixedFolder> &outputFolder, const RunFeedback &feedback)
{
    const bool correction = kind == ReportKind::Correction;
    // The correction report tells a failed write by its text alone.
    const FailureNumber failureNumber = correction ? FailureNumber::Hidden : FailureNumber::Shown;
    RunResult result;
    // The sheets held from before the first file until the flags are stored.
    std::optional<SheetLock> sheets;
    // Every way the run ends early: the sheets are let go before the message,
    // which waits for the user while other programs would wait for them.
    auto fail = [&](RunEnd end, int number, const std::function<void()> &tell) {
        sheets.reset();
        tell();
        result.end = end;
        result.number = number;
        return result;
    };

    // The files of a run killed between their names are made one run's first.
    settleKilledRuns();

    // 1. The institution's codes name the files and fill the header.
    std::optional<Institution> institution;
    try {
        institution = readInstitution();
    } catch (const lum::data::DbError &e) {
        return fail(RunEnd::NotRun, numberOf(e), [&] { showRunFailure(e, feedback.parent); });
    }
    const QString wrongField = institution ? fieldWithoutReportForm(*institution) : QString();
    if (!institution || !wrongField.isEmpty()) {
        return fail(RunEnd::NotRun, 0, [&] {
            lum::ui::msgBox(noInstitutionText(wrongField), lum::ui::OkOnly | int(lum::ui::Critical),
                            QStringLiteral("Hiba"), feedback.parent);
        });
    }

    // 2. The sheets' write lock: another program that holds it refuses the
    // run before anything is written.
    try {
        sheets.emplace();
    } catch (const lum::data::DbError &e) {
        return fail(RunEnd::NotRun, numberOf(e), [&] { showRunFailure(e, feedback.parent); });
    }

    // 3. The write test, in the one output folder of the run, where the
    // window showed it: a medium pulled out since is told as such.
    const FixedFolder fixed = outputFolder.value_or(FixedFolder());
    const std::optional<QString> folder =
        resolveOutputFolder(outputFolder ? std::optional<QString>(fixed.path) : std::nullopt);
    const FileResult tested = folder ? createEmptyFileIn(fixed, inFolder(*folder, QStringLiteral("id.txt")))
                                     : FileResult{lum::err::DiskNotReady, 0};
    if (!tested.ok())
        return fail(RunEnd::NotRun, tested.number, [&] {
            if (isMediumGone(tested))
                showWriterFailure(tested, feedback.parent, failureNumber);
            else
                showRunFailure(tested, feedback.parent);
        });

    // 4. The extraction, inside the lock.
    try {
        result.extraction = extractSheets(kind, first, last, feedback.preparing);
    } catch (const ReportError &e) {
        return fail(RunEnd::Failed, e.number, [&] { showRunFailure(e.number, feedback.parent); });
    } catch (const lum::data::DbError &e) {
        return fail(RunEnd::Failed, numberOf(e), [&] { showRunFailure(e, feedback.parent); });
    }
    if (result.extraction.sheets == 0) {
        return fail(RunEnd::NoData, 0, [&] {
            lum::ui::msgBox(noDataMessage(), lum::ui::OkOnly | int(lum::ui::Critical), QStringLiteral("Hiba!"),
                            feedback.parent);
        });
    }

    // 5. Both files whole in memory: every field is checked before a byte is written.
    try {
        result.report = correction
                            ? buildCorrectionReport(*institution, reportPeriod, lum::clock::today(), feedback.writing)
                            : buildRegularReport(*institution, reportPeriod, lum::clock::today(), feedback.writing);
    } catch (const ReportError &e) {
        return fail(RunEnd::Failed, e.number, [&] { showWriterFailure(e.number, feedback.parent, failureNumber); });
    } catch (const lum::data::DbError &e) {
        return fail(RunEnd::Failed, numberOf(e), [&] { showWriterFailure(e, feedback.parent, failureNumber); });
    }
    if (result.report.records == 0) {
        return fail(RunEnd::Failed, 0, [&] {
            lum::ui::msgBox(kNoRows, lum::ui::OkOnly | int(lum::ui::Critical), QStringLiteral("Hiba"), feedback.parent);
        });
    }

    // 6. The marker in the output folder.
    if (feedback.delivering)
        feedback.delivering();
    const FileResult marked =
        createEmptyFileIn(fixed, inFolder(*folder, institution->Kvf_kod.toString() + QStringLiteral(".id")));
    if (!marked.ok())
        return fail(RunEnd::Failed, marked.number,
                    [&] { showWriterFailure(marked, feedback.parent, failureNumber); });

    // 7. Packing and delivery: the archive packed from the report's bytes,
    // then the report, its cover note and the archive in the working folder
    // and the cover note and the archive in the output folder take their names
    // together, the archive (the report itself) last; or none of them does,
    // and both folders keep the earlier report's files.
    if (feedback.packing)
        feedback.packing(kPackingText);
    const QString work = lum::data::workingFolder();
    const QString reportName = result.report.baseName + (correction ? QStringLiteral(".amk") : QStringLiteral(".amb"));
    const QString noteName = correction ? QStringLiteral("kuldo2.txt") : QStringLiteral("kuldo.txt");
    const QString archiveName = result.report.baseName + QStringLiteral(".arj");
    // The archiver runs from the window's thread, which repaints while it waits.
    QByteArray archive;
    FileResult delivered = packArchive(work, result.report.reportFile, reportName, archiveName, archive);
    // The record marks the output folder: only where the medium still is.
    if (delivered.ok())
        delivered = outputFolderThere(fixed);
    // What the run writes and delivers, for the next start should it be
    // killed before the flags are stored; it goes when the run is over.
    std::optional<RunRecord> record;
    if (delivered.ok()) {
        const Delivery delivery{*folder, {inFolder(work, archiveName), inFolder(*folder, archiveName)}, archive, kind,
                                result.extraction.sheetRows};
        record.emplace(correction ? RunKind::Correction : RunKind::Regular,
                       QStringList{inFolder(work, reportName), inFolder(work, noteName), inFolder(work, archiveName),
                                   inFolder(*folder, noteName), inFolder(*folder, archiveName)},
                       &delivery);
    }
    // Written and given their names on a helper thread: an output folder
    // that stops answering meanwhile is told, never waited for, and the
    // abandoned set takes no name once it answers again (its temporary files
    // go with it).
    if (delivered.ok()) {
        const NamedBytes files{{inFolder(work, reportName), result.report.reportFile},
                               {inFolder(work, noteName), result.report.coverNote},
                               {inFolder(work, archiveName), archive},
                               {inFolder(*folder, noteName), result.report.coverNote},
                               {inFolder(*folder, archiveName), archive}};
        delivered = intoOutputFolder(fixed, [&] {
            return withRetry([&] {
                return besideInFolder(*folder, [files, fixed, runId = record ? record->runId() : QByteArray()](
                                                   const std::atomic<bool> &gaveUp) {
                    lum::files::ReplacementSet set = reportFileSet(lum::files::SettleFirst::No, runId);
                    return replaceTogether(set, files,
                                           [&] { return gaveUp ? folderNotAnswering() : outputFolderThere(fixed); });
                });
            }, Attempts::Here);
        });
    }
    if (!delivered.ok()) {
        return fail(RunEnd::Failed, delivered.number, [&] {
            if (feedback.packed)
                feedback.packed(QString(), false);
            showWriterFailure(delivered, feedback.parent, failureNumber);
        });
    }

    // 8. The flags of the delivered report, on the sheets as they went into it.
    try {
        sheets->storeFlags(kind, result.extraction.sheetRows);
    } catch (const lum::data::DbError &e) {
        // The report is in the output folder but its sheets are unreported.
        return fail(RunEnd::Failed, numberOf(e), [&] {
            if (feedback.packed)
                feedback.packed(QString(), false);
            showUnflaggedDelivery(e, feedback.parent, failureNumber);
        });
    }
    if (feedback.packed)
        feedback.packed(correction ? kCorrectionPackedText : kPackedText, true);
    result.end = RunEnd::Delivered;
    return result;
}

} // namespace

RunResult runRegularReport(const QString &first, const QString &last, const std::optional<FixedFolder> &outputFolder,
                           const RunFeedback &feedback)
{
    return runPackedReport(ReportKind::Regular, first, last, first, outputFolder, feedback);
}

RunResult runCorrectionReport(const QString &first, const QString &last, const QString &settlement,
                              const std::optional<FixedFolder> &outputFolder, const RunFeedback &feedback)
{
    return runPackedReport(ReportKind::Correction, first, last, settlement, outputFolder, feedback);
}

} // namespace lum::fundreport
