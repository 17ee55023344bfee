#include "platform/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace lum {
namespace {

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

} // namespace

SingleInstance::SingleInstance(const QString &folder)
    : m_folder(QDir(folder).absolutePath()),
      m_lock(std::make_unique<QLockFile>(QDir(folder).absoluteFilePath(QStringLiteral("lumaren.lock"))))
{
    // A lock left by a crashed copy is stale and taken over (QLockFile checks the pid).
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return;
    // Only a lock that another copy holds means another copy; any other
    // failure to make the lock file is the folder's. A lock left by a copy
    // that is gone cannot be taken over in a folder that cannot be written:
    // that folder is the trouble, not another copy.
    if (m_lock->error() == QLockFile::LockFailedError
        && (heldByLiveCopy(*m_lock) || ::access(QFile::encodeName(m_folder).constData(), W_OK) == 0))
        m_another = true;
    else
        m_notWritable = true;
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::folderNotWritableText() const
{
    return QStringLiteral("A munkakönyvtárba nem lehet írni: %1\r\n"
                          "A program csak írható munkakönyvtárban tud dolgozni.")
        .arg(QDir::toNativeSeparators(m_folder));
}

} // namespace lum
