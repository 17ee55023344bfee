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

// A folder on a small file system that is full (an output folder without
// room), mounted while the object lives: the files of a prepared folder, when
// given, copied onto a tmpfs, the rest of its room taken by a filler.
// Mounting needs root, as CI runs the tests; ok() tells whether it is ready.
// With `room`, that many bytes stay free: a write that fits them goes through
// and the disk fills under a larger one.
class FullFolder {
public:
    explicit FullFolder(const QString &copiedFrom = QString(), qint64 room = 0)
    {
        m_mounted = QFile::encodeName(m_dir.path());
        if (::geteuid() != 0 || ::mount("tmpfs", m_mounted.constData(), "tmpfs", 0, "size=8m") != 0) {
            m_mounted.clear();
            return;
        }
        if (!copiedFrom.isEmpty()) {
            const QDir from(copiedFrom);
            for (const QString &name : from.entryList(QDir::Files))
                if (!QFile::copy(from.filePath(name), m_dir.filePath(name)))
                    return;
        }
        m_filler.setFileName(m_dir.filePath(QStringLiteral("filler")));
        if (!m_filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        while (m_filler.write(QByteArray(4096, 'x')) == 4096) {}
        if (room > 0 && !m_filler.resize(std::max<qint64>(0, m_filler.size() - room)))
            return;
        m_ok = true;
    }
    ~FullFolder()
    {
        m_filler.close();
        if (!m_mounted.isEmpty())
            ::umount2(m_mounted.constData(), MNT_DETACH);
    }
    FullFolder(const FullFolder &) = delete;
    FullFolder &operator=(const FullFolder &) = delete;

    bool ok() const { return m_ok; }
    QString path() const { return m_dir.path(); }
    // The files of the folder but the filler, by name.
    QStringList files() const
    {
        QStringList names = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        names.removeAll(QStringLiteral("filler"));
        return names;
    }
    // Gives the room back.
    void makeRoom()
    {
        m_filler.close();
        m_filler.remove();
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_mounted;
    QFile m_filler;
    bool m_ok = false;
};

// A working folder on a full file system (a FullFolder): the program's
// working folder while the object lives.
class FullWorkingFolder {
public:
    explicit FullWorkingFolder(const QString &copiedFrom, qint64 room = 0)
        : m_previous(lum::data::workingFolder()), m_folder(closingAll(copiedFrom), room)
    {
        if (m_folder.ok())
            lum::data::setWorkingFolder(m_folder.path());
    }
    ~FullWorkingFolder()
    {
        lum::data::closeAll();
        lum::data::setWorkingFolder(m_previous);
    }
    FullWorkingFolder(const FullWorkingFolder &) = delete;
    FullWorkingFolder &operator=(const FullWorkingFolder &) = delete;

    bool ok() const { return m_folder.ok(); }
    QString path() const { return m_folder.path(); }
    // Gives the room back.
    void makeRoom() { m_folder.makeRoom(); }

private:
    // The program's files are closed before they are copied.
    static const QString &closingAll(const QString &folder)
    {
        lum::data::closeAll();
        return folder;
    }

    QString m_previous;
    FullFolder m_folder;
};

} // namespace lum::test
