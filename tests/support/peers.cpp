/*
 * Decides whether a missing peer fails a test rather than skipping it, and makes a temporary
 * folder this process cannot write into. Write permission is taken away first; when running as
 * root still leaves the folder writable, a read-only tmpfs is mounted over it, and the destructor
 * undoes both.
 */
#include "tests/support/peers.h"

#include <QFile>
#include <QFileInfo>

#include <sys/mount.h>
#include <unistd.h>

namespace lum::test {

bool peersRequired()
{
    for (const char *name : {"LUMAREN_REQUIRE_PEERS", "CI"}) {
        const QByteArray value = qgetenv(name).trimmed().toLower();
        // Checked after trimming and lowering, so CI=" True " requires peers, while an empty
        // value, "0" or "FALSE" does not.
        if (!value.isEmpty() && value != "0" && value != "false")
            return true;
    }
    return false;
}

UnwritableFolder::UnwritableFolder()
{
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Permission bits do not stop root: a read-only file system does.
    if (QFileInfo(m_dir.path()).isWritable() && ::geteuid() == 0)
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_RDONLY, "size=16k") == 0;
}

UnwritableFolder::~UnwritableFolder()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    // Write permission comes back after the unmount, so the temporary folder can be emptied and
    // removed when it goes.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool UnwritableFolder::isLocked() const
{
    // A folder that could not be created counts as unlocked.
    return m_dir.isValid() && !QFileInfo(m_dir.path()).isWritable();
}

} // namespace lum::test
