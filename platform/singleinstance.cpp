#include "platform/singleinstance.h"

#include <QDir>

namespace lum {

SingleInstance::SingleInstance(const QString &folder)
    : m_lock(std::make_unique<QLockFile>(QDir(folder).absoluteFilePath(QStringLiteral("lumaren.lock"))))
{
    // A lock left by a crashed copy is stale and taken over (QLockFile checks the pid).
    m_lock->setStaleLockTime(0);
    m_another = !m_lock->tryLock(0);
}

SingleInstance::~SingleInstance() = default;

} // namespace lum
