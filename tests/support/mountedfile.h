#pragma once

#include "data/database.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// Files a test makes unwritable or immovable by mounting them over
// themselves (root, as CI runs the tests); undone when the object goes.
namespace lum::test {

// A file the program may read but not write, as a file of mode 0444 is to a
// user: the mode set, and for root, whom no mode stops, the file bind-mounted
// read-only over itself. ok() tells whether the file is read-only now. Open
// the program's connection to it only after this is made (closeAll).
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString &path) : m_path(QFile::encodeName(path))
    {
        if (::chmod(m_path.constData(), 0444) != 0)
            return;
        if (::geteuid() == 0) {
            m_mounted = ::mount(m_path.constData(), m_path.constData(), nullptr, MS_BIND, nullptr) == 0;
            if (m_mounted
                && ::mount(nullptr, m_path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                return;
        }
        m_ok = ::access(m_path.constData(), W_OK) != 0;
    }
    ~ReadOnlyFile()
    {
        lum::data::closeAll();
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
        ::chmod(m_path.constData(), 0600);
    }
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;
    bool ok() const { return m_ok; }

private:
    QByteArray m_path;
    bool m_mounted = false;
    bool m_ok = false;
};

// A file that may be written but not replaced by a rename nor removed (the
// system refuses either with EBUSY): bind-mounted over itself. Needs root.
class PinnedFile {
public:
    explicit PinnedFile(const QString &path) : m_path(QFile::encodeName(path))
    {
        m_ok = ::geteuid() == 0 && ::mount(m_path.constData(), m_path.constData(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~PinnedFile()
    {
        if (m_ok)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    PinnedFile(const PinnedFile &) = delete;
    PinnedFile &operator=(const PinnedFile &) = delete;
    bool ok() const { return m_ok; }

private:
    QByteArray m_path;
    bool m_ok = false;
};

} // namespace lum::test
