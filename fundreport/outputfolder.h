#pragma once

#include "fundreport/fundfiles.h"
#include "platform/folderwork.h"
#include "platform/mounts.h"

#include <atomic>
#include <functional>
#include <memory>

// The output folder of a report run as its window fixed it (the medium
// found when the window opened, or the path picker's choice): the path and
// what lay there. Every step of a run that writes into it asks first whether
// it is still there, so that a medium pulled out after the window showed it
// never gets its report written onto the disk under its empty mount folder.
namespace lum::fundreport {

using lum::mounts::FixedFolder;

// A step refused because the output folder is no longer where its window
// showed it: a medium taken out (its mount folder left empty, or removed),
// told as a medium gone while its files are written (68, ENODEV).
FileResult mediumGone();
bool isMediumGone(const FileResult &result);
// Nothing when the folder is still there (or nothing was fixed) and answers;
// mediumGone() where its medium was pulled out, folderAnswers' failure where
// it does not answer.
FileResult outputFolderThere(const FixedFolder &folder);
// The same where the caller has just asked the folder (mounts::askVolume of
// its path, nothing written there since): that answer stands for whether it
// answers, and only the mount table is read.
FileResult outputFolderThere(const FixedFolder &folder, const lum::mounts::Volume &answer);
// A step that writes into the output folder: asked first, and a failure of a
// folder that went meanwhile is told as the medium gone.
FileResult intoOutputFolder(const FixedFolder &folder, const std::function<FileResult()> &step);
// An empty file of the output folder (the write test, the marker), made as
// intoOutputFolder makes it and asked again once it is made: a medium pulled
// out meanwhile may have let it be made under the empty mount folder, where
// it is removed again.
FileResult createEmptyFileIn(const FixedFolder &folder, const QString &path);
// The same with the answer the caller has just had for the first ask.
FileResult createEmptyFileIn(const FixedFolder &folder, const lum::mounts::Volume &answer, const QString &path);

// What a step is told when its folder did not answer when asked
// (folderAnswers' failure: 68 with ETIMEDOUT, err::kNoAnswerText).
FileResult folderNotAnswering();
bool isNotAnswering(const FileResult &result);
// A step in a folder outside the working folder (the output folder), run
// beside the window on a helper thread (mounts::FolderWork): a folder that
// stops answering while it runs ends the wait, told as folderNotAnswering(),
// and the step is left to end on its own once the folder answers again. It
// gets whether the wait was given up, so that it gives no file its name
// after that; it must own whatever it uses.
FileResult besideInFolder(const QString &folder, std::function<FileResult(const std::atomic<bool> &gaveUp)> step);

// intoOutputFolder of a step that besideInFolder runs, started now and waited
// for later (result()): the window does its own work meanwhile, touching
// nothing of the folder (a box painted while the report's copies are
// written). Asked first as intoOutputFolder asks, or with the answer the
// caller has just had (outputFolderThere with it); where it is not there the
// step is never started. Not waited for, the step ends on its own.
class StartedInOutputFolder {
public:
    using Step = std::function<FileResult(const std::atomic<bool> &gaveUp)>;
    StartedInOutputFolder(const FixedFolder &folder, const lum::mounts::Volume *answer, const QString &in, Step step);
    StartedInOutputFolder(const StartedInOutputFolder &) = delete;
    StartedInOutputFolder &operator=(const StartedInOutputFolder &) = delete;

    // Waits as besideInFolder waits; a failure of a folder that went
    // meanwhile is told as the medium gone.
    FileResult result();

private:
    FixedFolder m_folder;
    QString m_in;
    FileResult m_there;
    std::shared_ptr<FileResult> m_result;
    lum::mounts::FolderWork m_work;
};

} // namespace lum::fundreport
