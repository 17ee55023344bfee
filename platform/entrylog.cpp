#include "platform/entrylog.h"

#include "platform/replacefile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lum::files {
namespace {

// An entry: "#<kind> <length> <check>\n", the payload, then "\n". The
// check is FNV-1a (64 bits) of the kind, a space and the payload: a torn or
// zero-filled tail fails it, and it costs nothing beside the flush.
constexpr char kStart = '#';
constexpr qsizetype kLongestHead = 96;

QByteArray checkOf(const QByteArray &kind, const QByteArray &payload)
{
    quint64 h = 14695981039346656037ull;
    const auto add = [&h](const QByteArray &bytes) {
        for (const char c : bytes) {
            h ^= quint8(c);
            h *= 1099511628211ull;
        }
    };
    add(kind);
    add(QByteArrayLiteral(" "));
    add(payload);
    return QByteArray::number(h, 16).rightJustified(16, '0');
}

// The whole entries of the bytes, and where the last one ends.
QList<LogEntry> entriesOf(const QByteArray &bytes, qsizetype *wholeTo = nullptr)
{
    QList<LogEntry> entries;
    qsizetype at = 0;
    while (at < bytes.size() && bytes[at] == kStart) {
        const qsizetype eol = bytes.indexOf('\n', at);
        if (eol < 0 || eol - at > kLongestHead)
            break;
        const QList<QByteArray> head = bytes.mid(at + 1, eol - at - 1).split(' ');
        if (head.size() != 3 || head[0].isEmpty())
            break;
        bool ok = false;
        const qsizetype length = head[1].toLongLong(&ok);
        if (!ok || length < 0 || length > bytes.size() - eol - 2 || bytes[eol + 1 + length] != '\n')
            break;
        LogEntry entry{head[0], bytes.mid(eol + 1, length)};
        if (checkOf(entry.kind, entry.payload) != head[2])
            break;
        entries << entry;
        at = eol + 1 + length + 1;
    }
    if (wholeTo)
        *wholeTo = at;
    return entries;
}

// Writes the bytes at the descriptor's end and flushes them; 0 or errno.
int writeFlushed(int fd, const QByteArray &bytes)
{
    if (const int error = writeAll(fd, bytes); error != 0)
        return error;
    return ::fdatasync(fd) == 0 ? 0 : errno;
}

} // namespace

QByteArray logEntryBytes(const LogEntry &entry)
{
    return kStart + entry.kind + ' ' + QByteArray::number(entry.payload.size()) + ' '
           + checkOf(entry.kind, entry.payload) + '\n' + entry.payload + '\n';
}

bool startLog(const QString &path, const LogEntry &first)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const int error = writeFlushed(fd, logEntryBytes(first));
    ::close(fd);
    if (error != 0) {
        ::unlink(name.constData());
        errno = error;
        return false;
    }
    syncFolder(QFile::encodeName(QFileInfo(path).absolutePath()));
    return true;
}

bool appendToLog(const QString &path, const LogEntry &entry, Flush flush)
{
    // A run's record takes entries from the window's thread and from the
    // helper thread its sets run on; one that outlived its run (a folder
    // that stopped answering and came back) may append as the run does.
    // Each append reads the log's end and writes there: one at a time.
    static std::mutex appending;
    const std::lock_guard one(appending);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A torn tail is dropped first: what follows it would never be read.
    QByteArray bytes;
    char buffer[8192];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        bytes.append(buffer, n);
    }
    qsizetype whole = 0;
    entriesOf(bytes, &whole);
    int error = 0;
    if (whole != bytes.size() && (::ftruncate(fd, whole) != 0 || ::lseek(fd, whole, SEEK_SET) < 0))
        error = errno;
    const QByteArray bytesOfEntry = logEntryBytes(entry);
    if (error == 0
        && (error = flush == Flush::Now ? writeFlushed(fd, bytesOfEntry) : writeAll(fd, bytesOfEntry)) != 0
        && ::ftruncate(fd, whole) == 0)
        ::fdatasync(fd); // the entry that could not be written whole is not left as a tail
    ::close(fd);
    errno = error;
    return error == 0;
}

bool flushLog(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const int error = ::fdatasync(fd) == 0 ? 0 : errno;
    ::close(fd);
    errno = error;
    return error == 0;
}

std::optional<QList<LogEntry>> readLog(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return entriesOf(file.readAll());
}

QList<LogEntry> logEntries(const QByteArray &bytes)
{
    return entriesOf(bytes);
}

} // namespace lum::files
