#include "platform/fileerrors.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

namespace lum::err {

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
    case EIO:
    case ENOMEDIUM:
        return DiskNotReady;
    default:
        return PathFileAccess;
    }
}

int errorNumberFor(QFileDevice::FileError error, const QString &path)
{
    if (error == QFileDevice::NoError)
        return None;
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    if (!folder.exists())
        return PathNotFound;
    switch (error) {
    case QFileDevice::PermissionsError:
        return PermissionDenied;
    case QFileDevice::OpenError:
        if (!info.exists() && !QFileInfo(folder.absolutePath()).isWritable())
            return PermissionDenied;
        if (info.exists() && !info.isWritable())
            return PermissionDenied;
        return info.exists() ? PathFileAccess : FileNotFound;
    case QFileDevice::ReadError:
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError:
        return DiskNotReady;
    default:
        return PathFileAccess;
    }
}

} // namespace lum::err
