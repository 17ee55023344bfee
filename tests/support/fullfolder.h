#pragma once

#include "data/database.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include <sys/mount.h>
#include <unistd.h>

namespace lum::test {

// A working folder on a small file system that is full: the files of a
// prepared folder copied onto a tmpfs, the rest of its room taken by a
// filler; the program's working folder while the object lives. Mounting
// needs root, as CI runs the tests; ok() tells whether it is ready. With
// `room`, that many bytes stay free: a write that fits them goes through and
// the disk fills under a larger one (a commit whose journal fits but whose
// new pages do not).
class FullWorkingFolder {
public:
    explicit FullWorkingFolder(const QString &copiedFrom, qint64 room = 0) : m_previous(lum::data::workingFolder())
    {
        m_mounted = QFile::encodeName(m_dir.path());
        if (::geteuid() != 0 || ::mount("tmpfs", m_mounted.constData(), "tmpfs", 0, "size=8m") != 0) {
            m_mounted.clear();
            return;
        }
        lum::data::closeAll();
        const QDir from(copiedFrom);
        for (const QString &name : from.entryList(QDir::Files))
            if (!QFile::copy(from.filePath(name), m_dir.filePath(name)))
                return;
        lum::data::setWorkingFolder(m_dir.path());
        m_filler.setFileName(m_dir.filePath(QStringLiteral("filler")));
        if (!m_filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        while (m_filler.write(QByteArray(4096, 'x')) == 4096) {}
        if (room > 0 && !m_filler.resize(std::max<qint64>(0, m_filler.size() - room)))
            return;
        m_ok = true;
    }
    ~FullWorkingFolder()
    {
        lum::data::closeAll();
        m_filler.close();
        if (!m_mounted.isEmpty())
            ::umount2(m_mounted.constData(), MNT_DETACH);
        lum::data::setWorkingFolder(m_previous);
    }
    FullWorkingFolder(const FullWorkingFolder &) = delete;
    FullWorkingFolder &operator=(const FullWorkingFolder &) = delete;

    bool ok() const { return m_ok; }
    QString path() const { return m_dir.path(); }
    // Gives the room back.
    void makeRoom()
    {
        m_filler.close();
        m_filler.remove();
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
    QByteArray m_mounted;
    QFile m_filler;
    bool m_ok = false;
};

} // namespace lum::test
