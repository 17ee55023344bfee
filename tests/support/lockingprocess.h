#pragma once

// A database file held locked by another process, as another workstation's
// program, a backup or the sqlite3 tool holds it: the standard sqlite3 tool
// run as a child, inside a transaction until the object goes. Exclusive: no
// other program reads or writes the file; Reserved: others read, none writes;
// Read: a read transaction (a SHARED lock), others read and write their
// statements, but no commit is let through and no exclusive lock. SQLite's
// locks are the system's per-process locks, so a second connection of the
// test's own process would not stand for another program.
// Header only: for tests that link Qt's Test module.
#include "data/database.h"
#include "data/progress.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QString>

namespace lum::test {

// The program's connections to the working folder's files, opened now, wait
// `ms` for a file another program holds instead of the full busy time-out:
// a test that meets many locks gets each failure quickly, the same failure.
inline void shortenBusyWait(int ms)
{
    using lum::data::DbFile;
    for (DbFile file : {DbFile::Lumdata, DbFile::Lummod, DbFile::Beav, DbFile::Diagnos, DbFile::Gyogysz,
                        DbFile::Gyogysz2, DbFile::Lumseged, DbFile::Biztell}) {
        if (!lum::data::fileExists(file))
            continue;
        lum::data::waitForLocks(lum::data::handleOf(lum::data::db(file)), ms);
    }
}

class LockingProcess {
public:
    // The sqlite3 tool, or "" when it is not installed.
    static QString tool() { return QStandardPaths::findExecutable(QStringLiteral("sqlite3")); }

    enum Lock { Exclusive, Reserved, Read };

    explicit LockingProcess(const QString &path, Lock lock = Exclusive)
    {
        m_tool.start(tool(), {path});
        if (!m_tool.waitForStarted(5000))
            return;
        m_tool.write(lock == Exclusive  ? "BEGIN EXCLUSIVE;\n"
                     : lock == Reserved ? "BEGIN IMMEDIATE;\n"
                                        : "BEGIN; SELECT count(*) FROM sqlite_master;\n");
        m_tool.write("SELECT 'locked';\n");
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && !m_tool.readAllStandardOutput().contains("locked"))
            m_tool.waitForReadyRead(100);
        m_locked = !deadline.hasExpired();
    }
    ~LockingProcess()
    {
        // The tool ends at the end of its input, its transaction and lock with it.
        m_tool.closeWriteChannel();
        if (!m_tool.waitForFinished(5000)) {
            m_tool.kill();
            m_tool.waitForFinished(5000);
        }
    }
    LockingProcess(const LockingProcess &) = delete;
    LockingProcess &operator=(const LockingProcess &) = delete;

    // True once the tool holds the file's lock.
    bool isLocked() const { return m_locked; }
    // Lets go of the file now: the tool ends at the end of its input, soon
    // after this returns (it is waited for when the object goes).
    void release() { m_tool.closeWriteChannel(); }

private:
    QProcess m_tool;
    bool m_locked = false;
};

} // namespace lum::test
