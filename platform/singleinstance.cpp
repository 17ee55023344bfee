#include "platform/singleinstance.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lum {
namespace {

// The machine a lock names when it is not this one, else empty.
QString otherMachineOf(const QLockFile &lock)
{
    qint64 pid = 0;
    QString host, application;
    if (!lock.getLockInfo(&pid, &host, &application) || host == QSysInfo::machineHostName())
        return QString();
    return host;
}

// The copy named by the lock file still runs (on this machine; a lock of
// another machine is taken as held).
bool heldByLiveCopy(const QLockFile &lock)
{
    qint64 pid = 0;
    QString host, application;
    if (!lock.getLockInfo(&pid, &host, &application))
        return false;
    if (host != QSysInfo::machineHostName())
        return true;
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// How old a lock without a readable owner must be before it is taken over: a
// copy starting this moment writes its owner right after making the file.
constexpr qint64 kUnownedLockAgeMs = 5000;

// A lock file whose owner cannot be read (empty or damaged: what a power cut
// right after a start leaves when the content never reached the disk) and
// that no running copy holds, removed so that it can be taken over. A running
// copy holds an exclusive flock on its lock file for the whole run (QLockFile
// sets one), so a lock no one holds that way belongs to no copy on this
// machine. False when the lock has a readable owner, is held, is too fresh,
// or cannot be removed.
bool removeUnownedLock(const QString &path)
{
    QLockFile probe(path);
    qint64 pid = 0;
    QString host, application;
    if (probe.getLockInfo(&pid, &host, &application))
        return false;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat opened {
    }, named{};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && !probe.getLockInfo(&pid, &host, &application)
        && ::fstat(fd, &opened) == 0 && ::lstat(native.constData(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino
        && std::abs(QFileInfo(path).lastModified().msecsTo(QDateTime::currentDateTime())) > kUnownedLockAgeMs)
        removed = ::unlink(native.constData()) == 0;
    ::close(fd);
    return removed;
}

// Makes the lock's content and its name in the folder last across a power
// cut, so the next start can read who held it.
void flushLock(const QString &path, const QString &folder)
{
    for (const QString &name : {path, folder}) {
        const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
}

} // namespace

SingleInstance::SingleInstance(const QString &folder)
    : m_folder(QDir(folder).absolutePath()), m_path(QDir(folder).absoluteFilePath(QStringLiteral("lumaren.lock"))),
      m_lock(std::make_unique<QLockFile>(m_path))
{
    // A lock left by a crashed copy is stale and taken over (QLockFile checks the pid).
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)
        || (m_lock->error() == QLockFile::LockFailedError && removeUnownedLock(m_path) && m_lock->tryLock(0))) {
        flushLock(m_path, m_folder);
        return;
    }
    // Only a lock that another copy holds means another copy; any other
    // failure to make the lock file is the folder's. A lock left by a copy
    // that is gone cannot be taken over in a folder that cannot be written:
    // that folder is the trouble, not another copy.
    if (m_lock->error() == QLockFile::LockFailedError
        && (heldByLiveCopy(*m_lock) || ::access(QFile::encodeName(m_folder).constData(), W_OK) == 0)) {
        m_another = true;
        m_otherMachine = otherMachineOf(*m_lock);
    } else {
        m_notWritable = true;
    }
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::anotherCopyText() const
{
    const QString running = QStringLiteral("A program már fut egy példányban!");
    if (m_otherMachine.isEmpty())
        return running;
    // A copy ended by a power cut or a kill on that machine left its lock
    // behind; only someone who sees that machine can tell it is not running.
    return running
           + QStringLiteral("\r\nA munkakönyvtárat a(z) %1 nevű gépen futó példány foglalja. Ha azon a gépen nem fut "
                            "a program, törölje a(z) %2 állományt, majd indítsa újra a programot!")
                 .arg(m_otherMachine, QDir::toNativeSeparators(m_path));
}

QString SingleInstance::folderNotWritableText() const
{
    return QStringLiteral("A munkakönyvtárba nem lehet írni: %1\r\n"
                          "A program csak írható munkakönyvtárban tud dolgozni.")
        .arg(QDir::toNativeSeparators(m_folder));
}

} // namespace lum
