/*
 * Turns a failed file step into the program's error numbers and into a line a user can read.
 * fromErrno maps a C errno; errorNumberFor maps a Qt file error after looking at the path and its
 * volume; reasonOf gives the text for an errno, or nothing where the number alone says enough. The
 * three share no state and may be called in any order.
 */
#include "platform/fileerrors.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <cerrno>

namespace lum::err {
namespace {

// Less room than one block of a file system: nothing more can be written.
bool volumeIsFull(const QString &folder)
{
    // Anything below one block of room counts as full. An invalid or not ready volume never does,
    // so an unreachable share is not reported as a full disk.
    constexpr qint64 kOneBlock = 4096;
    const QStorageInfo volume(folder);
    return volume.isValid() && volume.isReady() && volume.bytesAvailable() < kOneBlock;
}

} // namespace

QString reasonOf(int e)
{
    switch (e) {
    case EACCES:
    case EPERM:
        return kNoPermissionText;
    case EROFS:
        return kReadOnlyFileSystemText;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return kDiskFullText;
    case ETXTBSY:
    case EBUSY:
        return kFileInUseText;
    case ENODEV:
    case ENOMEDIUM:
        return kMediumRemovedText;
    case ETIMEDOUT:
        return kNoAnswerText;
    default:
        return {};
    }
}

int fromErrno(int e, bool pathExpectedToExist)
{
    switch (e) {
    case 0:
        return None;
    case ENOENT:
        return pathExpectedToExist ? FileNotFound : PathNotFound;
    case ENOTDIR:
        return PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
        return PermissionDenied;
    case ENODEV:
    case ENXIO:
        return DeviceUnavailable;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DiskFull;
    case EIO:
    case ENOMEDIUM:
        return DiskNotReady;
    default:
        // Every errno not listed here, ETIMEDOUT included, becomes the general file-access number.
        return PathFileAccess;
    }
}

int errorNumberFor(QFileDevice::FileError error, const QString &path)
{
    if (error == QFileDevice::NoError)
        return None;
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    // This is checked before the kind of error, so any failure under a missing parent folder, even
    // a permission error, is PathNotFound.
    if (!folder.exists())
        return PathNotFound;
    switch (error) {
    case QFileDevice::PermissionsError:
        return PermissionDenied;
    // An open failure is narrowed by what the file system shows. A new file in a folder that
    // cannot be written, or an existing file that cannot be written, is a permission problem. Next
    // comes a full volume. Otherwise an existing file is a general access error and a missing one
    // is not found.
    case QFileDevice::OpenError:
        if (!info.exists() && !QFileInfo(folder.absolutePath()).isWritable())
            return PermissionDenied;
        if (info.exists() && !info.isWritable())
            return PermissionDenied;
        if (volumeIsFull(folder.absolutePath()))
            return DiskFull;
        return info.exists() ? PathFileAccess : FileNotFound;
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError:
        if (volumeIsFull(folder.absolutePath()))
            return DiskFull;
        return DiskNotReady;
    case QFileDevice::ReadError: return DiskNotReady;
    default:
        return PathFileAccess;
    }
}

} // namespace lum::err
