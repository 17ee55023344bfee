#include "platform/singleinstance.h"

#include <QDir>

namespace lum {

SingleInstance::SingleInstance(const QString &folder)
    : m_folder(QDir(folder).absolutePath()),
      m_lock(std::make_unique<QLockFile>(QDir(folder).absoluteFilePath(QStringLiteral("lumaren.lock"))))
{
    // A lock left by a crashed copy is stale and taken over (QLockFile checks the pid).
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return;
    // Only a lock that another copy holds means another copy; any other
    // failure to make the lock file is the folder's.
    if (m_lock->error() == QLockFile::LockFailedError)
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
