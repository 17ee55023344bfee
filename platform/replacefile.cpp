#include "platform/replacefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lum::files {
namespace {

constexpr char kTempInfix[] = ".lumaren-tmp-";
constexpr int kRandomChars = 6; // what mkstemp puts in place of "XXXXXX"

void removeLeftovers(const QString &target)
{
    const QFileInfo info(target);
    const QString prefix = info.fileName() + QLatin1String(kTempInfix);
    const QDir folder = info.absoluteDir();
    const QStringList names =
        folder.entryList({prefix + QString(kRandomChars, u'?')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        ::unlink(QFile::encodeName(folder.absoluteFilePath(name)).constData());
}

// Makes the rename itself last across a power cut; a folder that cannot be
// flushed does not make the write fail (the file's own bytes already are).
void syncFolder(const QString &target)
{
    const int dir = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// The process's file-creation mask, read without changing it (umask() can
// only be read by setting it, which would race with other threads).
mode_t processUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
    }
    return 022;
}

} // namespace

QString temporaryPrefix(const QString &path)
{
    return QFileInfo(path).absoluteFilePath() + QLatin1String(kTempInfix);
}

ReplaceResult replaceFile(const QString &path, const QByteArray &bytes, mode_t newMode)
{
    QString target = QFileInfo(path).absoluteFilePath();
    const QFileInfo link(target);
    if (link.isSymLink() && !link.symLinkTarget().isEmpty())
        target = link.symLinkTarget();
    const QByteArray native = QFile::encodeName(target);

    struct stat old {};
    const bool existed = ::stat(native.constData(), &old) == 0;
    if (!existed && errno != ENOENT)
        return {errno, Step::Open};
    if (existed && S_ISDIR(old.st_mode))
        return {EISDIR, Step::Open};
    if (existed && ::access(native.constData(), W_OK) != 0)
        return {errno, Step::Open};

    removeLeftovers(target);

    QByteArray temp = native + kTempInfix + QByteArray(kRandomChars, 'X');
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return {errno, Step::Open};
    const auto fail = [&](Step step, bool open) {
        const int error = errno ? errno : EIO;
        if (open)
            ::close(fd);
        ::unlink(temp.constData());
        return ReplaceResult{error, step};
    };

    // The temporary file starts owner-only. A file system without
    // permissions (a FAT stick for the reports) refuses the change; the file
    // then simply stays owner-only, which is no reason to fail the write.
    const mode_t mode = existed ? (old.st_mode & 07777) : (newMode & ~processUmask());
    if (mode != 0600) {
        [[maybe_unused]] const int ignored = ::fchmod(fd, mode);
    }
    if (existed && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // Keep the owner where we may (as root); otherwise the file becomes ours.
        [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    }

    // A short write is a failure, whatever the next call would say: a size
    // limit or a full disk first writes part of the bytes, then refuses.
    qsizetype done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(Step::Write, true);
        done += n;
    }
    errno = 0;
    if (::fsync(fd) != 0 && errno != EINVAL) // EINVAL: a file system that keeps nothing to flush
        return fail(Step::Write, true);
    if (::close(fd) != 0)
        return fail(Step::Write, false);
    errno = 0;
    if (::rename(temp.constData(), native.constData()) != 0)
        return fail(Step::Rename, false);
    syncFolder(target);
    return {};
}

} // namespace lum::files
