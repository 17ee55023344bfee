/*
 * Checks that a fixed output folder is still mounted and answering, and runs file steps in it so
 * that a failure is reported as the medium going or the folder not answering when that is the
 * cause. Both of these failures share DeviceUnavailable and differ by errno: ENODEV means the
 * medium is gone, ETIMEDOUT means the folder is silent. A step that fails is checked against the
 * folder afterwards. Work that could hang runs on a helper through runWhileAnswering or
 * FolderWork, so a stalled share gives folderNotAnswering instead of blocking.
 * StartedInOutputFolder splits this into a start and a later result().
 */
#include "fundreport/outputfolder.h"

#include "platform/fileerrors.h"
#include "platform/folderwork.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <memory>

namespace lum::fundreport {

FileResult mediumGone()
{
    return FileResult{lum::err::DeviceUnavailable, ENODEV};
}

bool isMediumGone(const FileResult &result)
{
    return result.number == lum::err::DeviceUnavailable && result.error == ENODEV;
}

FileResult outputFolderThere(const FixedFolder &folder)
{
    if (!lum::mounts::stillThere(folder.place))
        return mediumGone();
    // Asked beside the window: a share that does not answer is told, never
    // waited for.
    return folder.path.isEmpty() ? FileResult{} : folderAnswers(folder.path);
}

// Uses an answer already gathered for the volume instead of asking the folder again; an empty path
// skips that answer entirely.
FileResult outputFolderThere(const FixedFolder &folder, const lum::mounts::Volume &answer)
{
    if (!lum::mounts::stillThere(folder.place))
        return mediumGone();
    return folder.path.isEmpty() || answer.answered ? FileResult{} : folderNotAnswering();
}

namespace {

// A step's result; where it failed, whether that was the folder going.
FileResult resultThere(const FixedFolder &folder, const FileResult &result)
{
    if (result.ok())
        return result;
    // When a failed step's folder is gone, the folder's failure is returned, but keptAt is copied
    // from the step so what was kept is still reported.
    if (FileResult there = outputFolderThere(folder); !there.ok()) {
        there.keptAt = result.keptAt;
        return there;
    }
    return result;
}

FileResult stepThere(const FixedFolder &folder, const std::function<FileResult()> &step)
{
    return resultThere(folder, step());
}

} // namespace

FileResult intoOutputFolder(const FixedFolder &folder, const std::function<FileResult()> &step)
{
    // The folder is also checked before the step, so a step never starts in a folder that is
    // already gone or silent.
    if (const FileResult there = outputFolderThere(folder); !there.ok())
        return there;
    return stepThere(folder, step);
}

namespace {

FileResult createEmptyFileAfter(const FixedFolder &folder, const FileResult &there, const QString &path)
{
    if (!there.ok())
        return there;
    // Made on a helper thread: a folder that stops answering meanwhile is
    // told, never waited for.
    const FileResult made = stepThere(folder, [&] {
        return withRetry([&] {
            // With no fixed folder path, the helper asks the file's own directory instead.
            return besideInFolder(folder.path.isEmpty() ? QFileInfo(path).absolutePath() : folder.path,
                                  [path](const std::atomic<bool> &) { return createEmptyFile(path); });
        }, Attempts::Here);
    });
    // The folder answered as the file was made: what is left to ask is
    // whether the medium is still the one there, which the table tells.
    if (made.ok() && !lum::mounts::stillThere(folder.place)) {
        // The mount table now shows a different medium, so the new file is removed to leave
        // nothing on the wrong medium, and the medium is reported gone.
        QFile::remove(path);
        return mediumGone();
    }
    return made;
}

} // namespace

FileResult createEmptyFileIn(const FixedFolder &folder, const QString &path)
{
    return createEmptyFileAfter(folder, outputFolderThere(folder), path);
}

FileResult createEmptyFileIn(const FixedFolder &folder, const lum::mounts::Volume &answer, const QString &path)
{
    return createEmptyFileAfter(folder, outputFolderThere(folder, answer), path);
}

FileResult folderNotAnswering()
{
    return {lum::err::DeviceUnavailable, ETIMEDOUT};
}

bool isNotAnswering(const FileResult &result)
{
    return result.number == lum::err::DeviceUnavailable && result.error == ETIMEDOUT;
}

FileResult besideInFolder(const QString &folder, std::function<FileResult(const std::atomic<bool> &gaveUp)> step)
{
    // Shared with the worker so its write stays valid if the wait gives up and the worker finishes
    // later.
    auto result = std::make_shared<FileResult>();
    const auto end = lum::mounts::runWhileAnswering(
        folder, [result, step = std::move(step)](const std::atomic<bool> &gaveUp) { *result = step(gaveUp); });
    return end == lum::mounts::FolderWork::End::NoAnswer ? folderNotAnswering() : *result;
}

StartedInOutputFolder::StartedInOutputFolder(const FixedFolder &folder, const lum::mounts::Volume *answer,
                                             const QString &in, Step step)
    : m_folder(folder), m_in(in), m_there(answer ? outputFolderThere(folder, *answer) : outputFolderThere(folder))
{
    // Nothing is posted when the folder check already failed; result() then returns that check's
    // result.
    if (!m_there.ok())
        return;
    m_result = std::make_shared<FileResult>();
    m_work.post([result = m_result, step = std::move(step)](const std::atomic<bool> &gaveUp) { *result = step(gaveUp); });
}

FileResult StartedInOutputFolder::result()
{
    if (!m_result)
        return m_there;
    return resultThere(m_folder, m_work.wait(m_in) == lum::mounts::FolderWork::End::NoAnswer ? folderNotAnswering()
                                                                                           : *m_result);
}

} // namespace lum::fundreport
