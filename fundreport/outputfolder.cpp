#include "fundreport/outputfolder.h"

#include "platform/fileerrors.h"

#include <QFile>

#include <cerrno>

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

FileResult intoOutputFolder(const FixedFolder &folder, const std::function<FileResult()> &step)
{
    if (const FileResult there = outputFolderThere(folder); !there.ok())
        return there;
    FileResult result = step();
    if (result.ok())
        return result;
    if (FileResult there = outputFolderThere(folder); !there.ok()) {
        there.keptAt = result.keptAt;
        return there;
    }
    return result;
}

FileResult createEmptyFileIn(const FixedFolder &folder, const QString &path)
{
    const FileResult made = intoOutputFolder(folder, [&] { return withRetry([&] { return createEmptyFile(path); }); });
    if (made.ok() && !outputFolderThere(folder).ok()) {
        QFile::remove(path);
        return mediumGone();
    }
    return made;
}

} // namespace lum::fundreport
