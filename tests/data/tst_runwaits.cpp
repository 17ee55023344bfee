// The waits of one run (one thing the user does) for another program's
// locks: holds that end are each waited out, waits of the run's threads at
// the same moment count once, a run inside a run shares the outer one's, and
// a write that outgrows its cache beside another program's read stops where
// the run's one wait ends, told as the file in use; none of it depends on
// how long each lock call takes.
#include "data/attached.h"
#include "data/database.h"
#include "data/progress.h"
#include "data/sqlerror.h"
#include "tests/data/progressfixture.h"
#include "tests/support/files.h"
#include "tests/support/lockingprocess.h"
#include "tests/support/peers.h"
#include "tests/support/slowlockcalls.h"
#include "tests/support/waitlimit.h"
#include "tests/support/workfolder.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

using lum::data::DbFile;
using lum::data::ProgressPump;
using lum::test::LockingProcess;
using lum::test::longCount;
using lum::test::SignsShown;
using lum::test::tableOfThree;

namespace {

// Whether a long statement that the program stops itself (its pump's
// function failing), inside a run or not, fails as interrupted and not as
// the file in use.
bool ownStopToldAsInterrupted(bool inRun)
{
    std::optional<lum::data::OneLockWait> run;
    if (inRun)
        run.emplace();
    ProgressPump pump(
        lum::data::db(DbFile::Lumseged), [] { throw std::runtime_error("stop"); }, 0);
    try {
        longCount();
    } catch (const lum::data::DbError &e) {
        return (e.engineCode & 0xff) == SQLITE_INTERRUPT && !lum::data::isInUse(e);
    }
    return false;
}

} // namespace

class TestRunWaits : public QObject {
    Q_OBJECT
    std::unique_ptr<lum::test::WorkFolder> m_folder;

private slots:
    void init() { m_folder = std::make_unique<lum::test::WorkFolder>(); }
    void cleanup()
    {
        lum::data::closeAll();
        m_folder.reset();
    }

    // Inside one run, holds of another program that each end within the
    // busy time-out are each waited out, however many the run meets: a wait
    // that ends with the lock gives its time back. The units run on the
    // window's thread and beside it.
    void shortHoldsOfOneRunAreEachWaitedOut()
    {
        REQUIRE_PEER(!LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        QSqlDatabase seged = tableOfThree();
        const lum::data::OneLockWait run;
        for (int unit = 4; unit <= 6; ++unit) {
            LockingProcess other(m_folder->file(QStringLiteral("lumseged.mdb")));
            QVERIFY(other.isLocked());
            QObject inScope;
            QTimer::singleShot(2000, &inScope, [&] { other.release(); });
            QElapsedTimer took;
            took.start();
            try {
                lum::data::Transaction tx(seged);
                if (unit == 5) {
                    ProgressPump pump(seged);
                    lum::data::execBeside(seged, QStringLiteral("INSERT INTO w VALUES (?)"), {unit});
                } else {
                    lum::data::exec(seged, QStringLiteral("INSERT INTO w VALUES (?)"), {unit});
                }
                tx.commit();
            } catch (const lum::data::DbError &e) {
                QFAIL(qPrintable(
                    QStringLiteral("unit %1 failed after %2 ms: %3").arg(unit).arg(took.elapsed()).arg(e.message)));
            }
            QVERIFY2(took.elapsed() >= 1900, qPrintable(QString::number(took.elapsed())));
        }
        QCOMPARE(lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT group_concat(n) FROM w")).toString(),
                 QStringLiteral("1,2,3,4,5,6"));
    }

    // One statement that meets two holds one after the other, each ending
    // within the busy time-out and both together lasting longer: it writes
    // the working file (another program writes it for 3 s) and reads an
    // attached file (another program holds it for 6 s). Once the first
    // lock is taken the second wait is a new one, also where every lock
    // call of the program takes 60 ms longer (a working folder on a network
    // share), and the row is stored.
    void oneStatementWaitsOutEachOfItsHolds_data()
    {
        QTest::addColumn<int>("lockCallMs");
        QTest::newRow("lock calls at full speed") << 0;
        QTest::newRow("every lock call 60 ms slower") << 60;
    }
    void oneStatementWaitsOutEachOfItsHolds()
    {
        QFETCH(int, lockCallMs);
        REQUIRE_PEER(!LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        QSqlDatabase seged = tableOfThree();
        const lum::data::Attached codes(seged, QStringLiteral("kodok"), DbFile::Lummod);
        LockingProcess writer(m_folder->file(QStringLiteral("lumseged.mdb")), LockingProcess::Reserved);
        LockingProcess holder(m_folder->file(QStringLiteral("lummod.mdb")));
        QVERIFY(writer.isLocked() && holder.isLocked());
        std::optional<lum::test::SlowLockCalls> slow;
        if (lockCallMs > 0) {
            slow.emplace(lockCallMs);
            QVERIFY(slow->isSet());
        }
        writer.releaseAfter(3);
        holder.releaseAfter(6);
        {
            const lum::data::OneLockWait run;
            try {
                lum::data::exec(seged,
                                QStringLiteral("INSERT INTO main.w SELECT 100 + COUNT(*) FROM kodok.sqlite_master"));
            } catch (const lum::data::DbError &e) {
                QFAIL(qPrintable(e.message));
            }
        }
        slow.reset();
        QVERIFY(lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT MAX(n) FROM w")).toInt() > 100);
    }

    // A write unit of a run meeting a hold that lasts, every lock call of the
    // program 60 ms slower (a working folder on a network share, each lock
    // call a round trip): the slow tries of the lock never count as the lock
    // taken, so the unit is told as the file in use after its one wait while
    // the other program still holds the file (it lets go only a minute
    // later, and a unit that waited for it would store its row), on the
    // window's thread and beside it.
    void lastingHoldWithSlowLockCallsIsToldAfterOneWait_data()
    {
        QTest::addColumn<int>("lock");
        QTest::addColumn<bool>("beside");
        QTest::newRow("another program writing") << int(LockingProcess::Reserved) << false;
        QTest::newRow("another program holding the file") << int(LockingProcess::Exclusive) << false;
        QTest::newRow("another program writing, the unit beside the window") << int(LockingProcess::Reserved) << true;
    }
    void lastingHoldWithSlowLockCallsIsToldAfterOneWait()
    {
        QFETCH(int, lock);
        QFETCH(bool, beside);
        REQUIRE_PEER(!LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        QSqlDatabase seged = tableOfThree();
        LockingProcess other(m_folder->file(QStringLiteral("lumseged.mdb")), LockingProcess::Lock(lock));
        QVERIFY(other.isLocked());
        other.releaseAfter(60);
        lum::test::SlowLockCalls slow(60);
        QVERIFY(slow.isSet());
        {
            const lum::data::OneLockWait run;
            try {
                std::optional<ProgressPump> pump;
                if (beside)
                    pump.emplace(seged);
                lum::data::Transaction tx(seged, lum::data::Transaction::Lock::Deferred);
                lum::data::execBeside(seged, QStringLiteral("INSERT INTO w VALUES (4)"));
                tx.commit();
                QFAIL("the unit waited for the other program and stored its row");
            } catch (const lum::data::DbError &e) {
                QCOMPARE(e.number, 70);
                QCOMPARE(lum::data::userReason(e), lum::data::kInUseText);
            }
        }
        QVERIFY(slow.calls() > 0);
    }

    // One hold met by two helper threads of one run at the same moment, each
    // on a connection of its own: the waits run side by side and count once,
    // so both wait it out.
    void oneHoldMetByTwoThreadsOfTheRun()
    {
        REQUIRE_PEER(!LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        tableOfThree();
        const auto closeSecond = qScopeGuard([] { lum::data::closePath(QStringLiteral("test:second")); });
        const QSqlDatabase second =
            lum::data::openPath(m_folder->file(QStringLiteral("lumseged.mdb")), QStringLiteral("test:second"));
        sqlite3 *const handles[] = {lum::data::handleOf(lum::data::db(DbFile::Lumseged)), lum::data::handleOf(second)};
        LockingProcess other(m_folder->file(QStringLiteral("lumseged.mdb")));
        QVERIFY(other.isLocked());
        QObject inScope;
        QTimer::singleShot(3000, &inScope, [&] { other.release(); });
        const lum::data::OneLockWait run;
        std::atomic<int> results[2] = {-1, -1};
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < 2; ++i) {
            threads.emplace_back(QThread::create([&, i] {
                const QByteArray sql = "INSERT INTO w VALUES (" + QByteArray::number(10 + i) + ")";
                results[i] = sqlite3_exec(handles[i], sql.constData(), nullptr, nullptr, nullptr);
            }));
            threads.back()->start();
        }
        QTRY_VERIFY_WITH_TIMEOUT(threads[0]->isFinished() && threads[1]->isFinished(), lum::test::kWaitLimitMs);
        QCOMPARE(results[0].load(), SQLITE_OK);
        QCOMPARE(results[1].load(), SQLITE_OK);
        QCOMPARE(lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT SUM(n) FROM w")).toInt(), 6 + 10 + 11);
    }

    // A run inside a run shares the outer one's wait: once the outer one's
    // wait is spent, a statement of the inner run fails at once, and so does
    // one of the outer run after the inner has ended.
    void runInsideARunSharesItsWait()
    {
        REQUIRE_PEER(!LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        tableOfThree();
        lum::test::shortenBusyWait(400);
        SignsShown signs;
        LockingProcess other(m_folder->file(QStringLiteral("lumseged.mdb")));
        QVERIFY(other.isLocked());
        const auto count = [] { lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT COUNT(*) FROM w")); };
        const lum::data::OneLockWait outer;
        QVERIFY_THROWS_EXCEPTION(lum::data::DbError, count());
        QCOMPARE(signs.shown, (QList<bool>{true, false}));
        {
            const lum::data::OneLockWait inner;
            QVERIFY_THROWS_EXCEPTION(lum::data::DbError, count());
        }
        QVERIFY_THROWS_EXCEPTION(lum::data::DbError, count());
        QCOMPARE(signs.shown, (QList<bool>{true, false}));
    }

    // Another program reads the file for the whole run while a write
    // transaction of the run outgrows its cache: SQLite, refused the lock
    // the spill needs, would keep the pages in memory and go on to the end
    // of the statement. Once the run's one wait is over the statement stops
    // there instead, on whichever thread it runs and with or without a pump,
    // told as the file in use; the file is as it was, and once the reader
    // and the run are gone the same write goes through. A statement that
    // the program itself stops afterwards is told as interrupted, as ever.
    void writeRefusedPastTheRunsWaitStopsThere_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the window's thread, its connection pumping") << "pump";
        QTest::newRow("the window's thread, no pump") << "plain";
        QTest::newRow("beside the window") << "beside";
    }
    void writeRefusedPastTheRunsWaitStopsThere()
    {
        QFETCH(QString, how);
        REQUIRE_PEER(!LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        QSqlDatabase seged = tableOfThree();
        sqlite3 *const handle = lum::data::handleOf(seged);
        lum::data::waitForLocks(handle, 400);
        lum::data::exec(seged, QStringLiteral("PRAGMA cache_size = 8"));
        static std::atomic<int> rowsMade;
        sqlite3_create_function(
            handle, "counted", 1, SQLITE_UTF8, nullptr,
            [](sqlite3_context *context, int, sqlite3_value **values) {
                rowsMade.fetch_add(1);
                sqlite3_result_value(context, values[0]);
            },
            nullptr, nullptr);
        const QString large = QStringLiteral("INSERT INTO w SELECT counted(randomblob(1000)) FROM "
                                             "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                             "WHERE i < 20000) SELECT i FROM n)");
        const auto write = [&] {
            lum::data::Transaction tx(seged);
            if (how == u"plain") {
                lum::data::exec(seged, large);
            } else {
                ProgressPump pump(seged);
                if (how == u"beside")
                    lum::data::execBeside(seged, large);
                else
                    lum::data::exec(seged, large);
            }
            tx.commit();
        };
        const QByteArray before = lum::test::readFile(m_folder->file(QStringLiteral("lumseged.mdb")));
        {
            LockingProcess reader(m_folder->file(QStringLiteral("lumseged.mdb")), LockingProcess::Read);
            QVERIFY(reader.isLocked());
            const lum::data::OneLockWait run;
            rowsMade = 0;
            try {
                write();
                QFAIL("the write was stored past the reader");
            } catch (const lum::data::DbError &e) {
                QCOMPARE(e.number, 70);
                QCOMPARE(lum::data::userReason(e), lum::data::kInUseText);
            }
            QVERIFY2(rowsMade < 2000, qPrintable(QString::number(rowsMade)));
            QVERIFY(!lum::data::inTransaction(seged));
        }
        QCOMPARE(lum::test::readFile(m_folder->file(QStringLiteral("lumseged.mdb"))), before);
        QCOMPARE(lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT COUNT(*) FROM w")).toInt(), 3);

        rowsMade = 0;
        write();
        QCOMPARE(rowsMade.load(), 20000);
        QCOMPARE(lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT COUNT(*) FROM w")).toInt(), 20003);
        QVERIFY(ownStopToldAsInterrupted(true));
    }

    // The program's own stop of a statement (its pump's function failing)
    // is told as an interruption, inside a run and outside, never as the
    // file in use.
    void programsOwnStopIsToldAsInterrupted()
    {
        QVERIFY(ownStopToldAsInterrupted(false));
        QVERIFY(ownStopToldAsInterrupted(true));
    }
};

QTEST_MAIN(TestRunWaits)
#include "tst_runwaits.moc"
