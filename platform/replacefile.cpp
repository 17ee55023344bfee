#include "platform/replacefile.h"

#include "platform/foldernames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <utility>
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
    const QStringList names = filesMatching(folder.path(), QString(prefix + QString(kRandomChars, u'?')));
    for (const QString &name : names)
        ::unlink(QFile::encodeName(folder.absoluteFilePath(name)).constData());
}

// Makes the rename itself last across a power cut; a folder that cannot be
// flushed does not make the write fail (the file's own bytes already are).
void syncFolderOf(const QString &target)
{
    syncFolder(QFile::encodeName(QFileInfo(target).absolutePath()));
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

Replacement::Replacement(const QString &path, mode_t newMode)
{
    QString target = QFileInfo(path).absoluteFilePath();
    const QFileInfo link(target);
    if (link.isSymLink() && !link.symLinkTarget().isEmpty())
        target = link.symLinkTarget();
    m_target = QFile::encodeName(target);

    struct stat old {};
    const bool existed = ::stat(m_target.constData(), &old) == 0;
    if (!existed && errno != ENOENT) {
        m_result = {errno, Step::Open};
        return;
    }
    if (existed && S_ISDIR(old.st_mode)) {
        m_result = {EISDIR, Step::Open};
        return;
    }
    if (existed && ::access(m_target.constData(), W_OK) != 0) {
        m_result = {errno, Step::Open};
        return;
    }

    removeLeftovers(target);

    m_temporary = m_target + kTempInfix + QByteArray(kRandomChars, 'X');
    m_fd = ::mkostemp(m_temporary.data(), O_CLOEXEC);
    if (m_fd < 0) {
        m_result = {errno, Step::Open};
        m_temporary.clear();
        return;
    }

    // The temporary file starts owner-only. A file system without
    // permissions (a FAT stick for the reports) refuses the change; the file
    // then simply stays owner-only, which is no reason to fail the write.
    const mode_t mode = existed ? (old.st_mode & 07777) : (newMode & ~processUmask());
    if (mode != 0600) {
        [[maybe_unused]] const int ignored = ::fchmod(m_fd, mode);
    }
    if (existed && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // Keep the owner where we may (as root); otherwise the file becomes ours.
        [[maybe_unused]] const int ignored = ::fchown(m_fd, old.st_uid, old.st_gid);
    }
}

Replacement::~Replacement()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed && !m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
}

ReplaceResult Replacement::fail(Step step)
{
    m_result = {errno ? errno : EIO, step};
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    return m_result;
}

bool Replacement::write(const char *bytes, qsizetype size)
{
    if (!m_result.ok() || m_fd < 0)
        return false;
    // A short write is a failure, whatever the next call would say: a size
    // limit or a full disk first writes part of the bytes, then refuses.
    qsizetype done = 0;
    while (done < size) {
        errno = 0;
        const ssize_t n = ::write(m_fd, bytes + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            fail(Step::Write);
            return false;
        }
        done += n;
    }
    m_written += size;
    if (m_sum)
        m_sum->addData(QByteArrayView(bytes, size));
    // The disk starts on what has come so far, so that the flush at the end
    // waits for little more than the last part.
    constexpr qint64 kFlushEvery = qint64(1) << 20;
    if (m_written - m_flushedTo >= kFlushEvery) {
        ::sync_file_range(m_fd, m_flushedTo, m_written - m_flushedTo, SYNC_FILE_RANGE_WRITE);
        m_flushedTo = m_written;
    }
    return true;
}

void Replacement::sumAsWritten()
{
    if (!m_sum && !m_sumOf)
        m_sum = std::make_unique<Sha256>();
}

void Replacement::sumLike(const Replacement &original)
{
    m_sum.reset();
    m_sumOf = &original;
}

QByteArray Replacement::sum() const
{
    if (m_sumOf)
        return m_sumOf->written() == m_written ? m_sumOf->sum() : QByteArray();
    return m_sum ? m_sum->result() : QByteArray();
}

ReplaceResult Replacement::finish()
{
    if (!m_result.ok() || m_fd < 0)
        return m_result;
    errno = 0;
    if (::fsync(m_fd) != 0 && errno != EINVAL) // EINVAL: a file system that keeps nothing to flush
        return fail(Step::Write);
    const int fd = std::exchange(m_fd, -1);
    errno = 0;
    if (::close(fd) != 0)
        return fail(Step::Write);
    return m_result;
}

ReplaceResult Replacement::commit(FolderFlush flush)
{
    if (m_committed || !finish().ok())
        return m_result;
    errno = 0;
    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
        return fail(Step::Rename);
    m_committed = true;
    if (flush == FolderFlush::Now)
        syncFolderOf(QFile::decodeName(m_target));
    return m_result;
}

ReplaceResult replaceFile(const QString &path, const QByteArray &bytes, mode_t newMode)
{
    Replacement replacement(path, newMode);
    replacement.write(bytes.constData(), bytes.size());
    return replacement.commit();
}

void syncFolder(const QByteArray &folder)
{
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

int writeAll(int fd, const QByteArray &bytes)
{
    // A disk that fills part way takes the first bytes and says nothing
    // (a short write): only the next write tells why, and errno still holds
    // whatever an earlier call left in it.
    int error = 0;
    for (qsizetype done = 0; error == 0 && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = n == 0 ? ENOSPC : errno;
        else
            done += n;
    }
    return error;
}

bool makeNewFile(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (const int error = writeAll(fd, bytes); error != 0) {
        ::close(fd);
        ::unlink(path.constData());
        errno = error;
        return false;
    }
    ::close(fd);
    const qsizetype slash = path.lastIndexOf('/');
    syncFolder(slash <= 0 ? QByteArray(slash == 0 ? "/" : ".") : path.left(slash));
    return true;
}

QByteArray randomId()
{
    return QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
}

} // namespace lum::files
