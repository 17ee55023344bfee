#pragma once

// A database file held locked by another process, as another workstation's
// program, a backup or the sqlite3 tool holds it: the standard sqlite3 tool
// run as a child, inside a transaction until the object goes. Exclusive: no
// other program reads or writes the file; Reserved: others read, none writes;
// Read: others read and write, but none commits a write (a commit waits for
// every reader to let go of the file); Writing: in the middle of a large
// write, part of its pages already in the file (its cache spilled), so the
// file's bytes are no whole database until it ends. SQLite's
// locks are the system's per-process locks, so a second connection of the
// test's own process would not stand for another program.
// Header only: for tests that link Qt's Test module.
#include "data/database.h"
#include "data/progress.h"
#include "tests/support/waitlimit.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryFile>
#include <QThread>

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

    enum Lock { Exclusive, Reserved, Read, Writing };

    explicit LockingProcess(const QString &path, Lock lock = Exclusive)
    {
        m_tool.start(tool(), {path});
        if (!m_tool.waitForStarted(kWaitLimitMs))
            return;
        // The tool waits for no lock: a lock it is refused ends it before
        // it answers, so isLocked() is true only when it holds the lock.
        m_tool.write(".bail on\n");
        switch (lock) {
        case Exclusive: m_tool.write("BEGIN EXCLUSIVE;\n"); break;
        case Reserved: m_tool.write("BEGIN IMMEDIATE;\n"); break;
        // A read inside the transaction holds the read lock until its end.
        case Read: m_tool.write("BEGIN;\nSELECT count(*) FROM sqlite_master;\n"); break;
        // A cache of a few pages spills the table's pages into the file.
        case Writing:
            m_tool.write("PRAGMA cache_size = 4;\nBEGIN;\nCREATE TABLE lum_test_large (x);\n"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                         " INSERT INTO lum_test_large SELECT randomblob(2000) FROM n;\n");
            break;
        }
        m_tool.write("SELECT 'locked';\n");
        const QDeadlineTimer deadline(kWaitLimitMs);
        while (!deadline.hasExpired() && m_tool.state() == QProcess::Running
               && !m_tool.readAllStandardOutput().contains("locked"))
            m_tool.waitForReadyRead(100);
        m_locked = !deadline.hasExpired() && m_tool.state() == QProcess::Running;
    }
    ~LockingProcess()
    {
        // The tool ends at the end of its input, its transaction and lock
        // with it; one still sleeping before it lets go (releaseAfter) is
        // ended at once, which lets go of its locks as well.
        m_tool.closeWriteChannel();
        if (m_sleeping || !m_tool.waitForFinished(kWaitLimitMs)) {
            m_tool.kill();
            m_tool.waitForFinished(kWaitLimitMs);
        }
    }
    LockingProcess(const LockingProcess &) = delete;
    LockingProcess &operator=(const LockingProcess &) = delete;

    // True once the tool holds the file's lock.
    bool isLocked() const { return m_locked; }
    // Lets go of the file now: the tool ends at the end of its input, soon
    // after this returns (it is waited for when the object goes).
    void release() { m_tool.closeWriteChannel(); }
    // Lets go of the file and returns once the tool has ended: the file is
    // free then. False when it did not end within the wait limit.
    bool releaseAndWait()
    {
        release();
        return m_tool.state() == QProcess::NotRunning || m_tool.waitForFinished(kWaitLimitMs);
    }
    // Lets go of the file `seconds` from now by itself, whatever this
    // process does meanwhile (its thread may be inside a wait that runs no
    // events): the tool sleeps, then ends at the end of its input.
    // Not for a Writing hold, whose end by a kill would leave its journal.
    void releaseAfter(double seconds)
    {
        m_tool.write(".shell sleep " + QByteArray::number(seconds) + "\n");
        // Written and closed now: the events that would write it later may
        // not run.
        m_tool.waitForBytesWritten(5000);
        m_tool.closeWriteChannel();
        m_sleeping = true;
    }

private:
    QProcess m_tool;
    bool m_locked = false;
    bool m_sleeping = false;
};

// Another program that writes a database file in a loop, as another
// workstation's program does: the standard sqlite3 tool run as a child,
// inserting the numbers 1, 2, 3 ... into a table of the file (one that needs
// no collation of ours), each in a transaction of its own, waiting for a lock
// as long as 10 s, a moment apart (as a program storing sheets does). It stops at its first failure (a file renamed away under
// it is refused as moved); committed() lists the numbers whose transaction
// was committed.
class WritingProcess {
public:
    WritingProcess(const QString &path, const QString &table, int rows = 20000)
    {
        QByteArray script = ".bail on\n.timeout 10000\n";
        for (int i = 1; i <= rows; ++i)
            script += "INSERT INTO \"" + table.toUtf8() + "\" VALUES (" + QByteArray::number(i) + ");\nSELECT 'ok "
                      + QByteArray::number(i) + "';\n.shell sleep 0.01\n";
        if (!m_script.open() || m_script.write(script) != script.size() || !m_script.flush() || !m_output.open())
            return;
        m_tool.setStandardInputFile(m_script.fileName());
        m_tool.setStandardOutputFile(m_output.fileName());
        // A line at a time, so that every commit is noted as it is made.
        m_tool.start(QStandardPaths::findExecutable(QStringLiteral("stdbuf")),
                     {QStringLiteral("-oL"), LockingProcess::tool(), path});
        m_tool.waitForStarted(kWaitLimitMs);
    }
    ~WritingProcess() { stop(); }
    WritingProcess(const WritingProcess &) = delete;
    WritingProcess &operator=(const WritingProcess &) = delete;

    // Waits until the writer has committed at least `rows` rows; false when it
    // has stopped before, or has not within the wait limit.
    bool waitForRows(int rows)
    {
        const QDeadlineTimer deadline(kWaitLimitMs);
        while (committed().size() < rows && !deadline.hasExpired() && m_tool.state() == QProcess::Running)
            QThread::msleep(5);
        return committed().size() >= rows;
    }
    // Ends the writer (at once, when it still writes) and waits for it.
    void stop(int graceMs = 0)
    {
        if (m_tool.state() != QProcess::NotRunning && !m_tool.waitForFinished(graceMs)) {
            m_tool.kill();
            m_tool.waitForFinished(kWaitLimitMs);
        }
    }
    QList<int> committed() const
    {
        QFile out(m_output.fileName());
        QList<int> rows;
        if (out.open(QIODevice::ReadOnly))
            for (const QByteArray &line : out.readAll().split('\n'))
                if (line.startsWith("ok "))
                    rows << line.mid(3).toInt();
        return rows;
    }

private:
    QTemporaryFile m_script;
    QTemporaryFile m_output;
    QProcess m_tool;
};

} // namespace lum::test
