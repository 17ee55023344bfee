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

    if (::fchmod(fd, existed ? (old.st_mode & 07777) : newMode) != 0)
        return fail(Step::Open, true);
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
    if (::fsync(fd) != 0)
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
