// The pump that lets events run from inside a long statement: it is called
// while SQLite works, hands the connection back to an outer pump when it
// ends, and a failure of its function stops the statement instead of passing
// through SQLite. A wait for another program's lock lets events through the
// same way.
#include "data/database.h"
#include "data/pagedmodel.h"
#include "data/progress.h"
#include "data/sqlerror.h"
#include "tests/data/progressfixture.h"
#include "tests/support/eventbeat.h"
#include "tests/support/lockingprocess.h"
#include "tests/support/peers.h"
#include "tests/support/workfolder.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

using lum::data::DbFile;
using lum::data::ProgressPump;
using lum::test::LockingProcess;
using lum::test::longCount;
using lum::test::SignsShown;
using lum::test::tableOfThree;

namespace {

// Counts the statements that start on a connection while a flag is set.
class StatementsStarted {
public:
    StatementsStarted(const QSqlDatabase &database, const bool &counting)
        : m_handle(lum::data::handleOf(database)), m_counting(counting)
    {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &StatementsStarted::event, this);
    }
    ~StatementsStarted() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    const QStringList &statements() const { return m_statements; }

private:
    static int event(unsigned, void *self, void *, void *sql)
    {
        auto *me = static_cast<StatementsStarted *>(self);
        if (me->m_counting)
            me->m_statements << QString::fromUtf8(static_cast<const char *>(sql));
        return 0;
    }
    sqlite3 *m_handle;
    const bool &m_counting;
    QStringList m_statements;
};

// A step that calls nothing back for a while: SQLite's progress handler is
// not called inside a function, as it is not inside a sort's final merge or a
// commit's writes.
void sleepFunction(sqlite3_context *context, int, sqlite3_value **)
{
    QThread::msleep(300);
    sqlite3_result_int(context, 1);
}

} // namespace

class TestProgress : public QObject {
    Q_OBJECT
    std::unique_ptr<lum::test::WorkFolder> m_folder;

private slots:
    void init() { m_folder = std::make_unique<lum::test::WorkFolder>(); }
    void cleanup()
    {
        lum::data::closeAll();
        m_folder.reset();
    }

    void pumpsInsideAStatement()
    {
        int calls = 0;
        ProgressPump pump(
            lum::data::db(DbFile::Lumseged), [&] { ++calls; }, 0);
        longCount();
        QVERIFY(calls > 0);
        QCOMPARE(pump.callbacks(), qint64(calls));
    }

    // An inner pump of the same connection takes it over; at its end the
    // outer one is called again; after both, none is.
    void nestedPumpsGiveTheConnectionBack()
    {
        int outerCalls = 0, innerCalls = 0;
        {
            ProgressPump outer(
                lum::data::db(DbFile::Lumseged), [&] { ++outerCalls; }, 0);
            {
                ProgressPump inner(
                    lum::data::db(DbFile::Lumseged), [&] { ++innerCalls; }, 0);
                // A pump of another connection in between changes nothing here.
                ProgressPump other(
                    lum::data::db(DbFile::Lumdata), [] {}, 0);
                longCount();
                QVERIFY(innerCalls > 0);
                QCOMPARE(outerCalls, 0);
            }
            longCount();
            QVERIFY(outerCalls > 0);
        }
        const int outerSoFar = outerCalls, innerSoFar = innerCalls;
        longCount();
        QCOMPARE(outerCalls, outerSoFar);
        QCOMPARE(innerCalls, innerSoFar);
    }

    // Pumps kept together may end in any order (a vector of them ends from
    // its first): an outer pump that ends first leaves the inner one working,
    // and a pump made afterwards still hands the connection back at its end.
    void pumpsEndingOutOfOrder()
    {
        int outerCalls = 0, innerCalls = 0, laterCalls = 0;
        auto outer = std::make_unique<ProgressPump>(
            lum::data::db(DbFile::Lumseged), [&] { ++outerCalls; }, 0);
        auto inner = std::make_unique<ProgressPump>(
            lum::data::db(DbFile::Lumseged), [&] { ++innerCalls; }, 0);
        outer.reset();
        longCount();
        QVERIFY(innerCalls > 0);
        QCOMPARE(outerCalls, 0);
        inner.reset();
        {
            const auto pumps = lum::data::pumpsOn({DbFile::Lumdata, DbFile::Lumseged}, [&] { ++laterCalls; });
            QCOMPARE(int(pumps.size()), 2);
        }
        const int innerSoFar = innerCalls;
        {
            ProgressPump later(
                lum::data::db(DbFile::Lumseged), [&] { ++laterCalls; }, 0);
            longCount();
            QVERIFY(laterCalls > 0);
        }
        const int laterSoFar = laterCalls;
        longCount();
        QCOMPARE(innerCalls, innerSoFar);
        QCOMPARE(laterCalls, laterSoFar);
    }

    // A function that fails stops the statement, which fails as interrupted;
    // the connection answers afterwards.
    void failingFunctionStopsTheStatement()
    {
        {
            ProgressPump pump(
                lum::data::db(DbFile::Lumseged), [] { throw std::runtime_error("stop"); }, 0);
            QVERIFY_THROWS_EXCEPTION(lum::data::DbError, longCount());
        }
        QCOMPARE(lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT 6 * 7")).toInt(), 42);
    }

    // A sorted grid over lumdata.mdb is on screen, its sort keys still being
    // sampled, the rows of its new order not read yet and its user gone to
    // the last row, and a list's old rows waiting to be dropped: then a long
    // statement of the same connection lets events through. Not one
    // statement starts on the connection from inside it (SQLite forbids it
    // there); once it has ended, the grid reads what it waited for and its
    // keys are sampled to the end.
    void sortedGridWaitsForTheStatementThatLetsEventsThrough()
    {
        lum::data::execScript(
            lum::data::db(DbFile::Lumdata),
            QStringLiteral("CREATE TABLE G (A INTEGER);"
                           "CREATE INDEX G_A ON G (A);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "INSERT INTO G (A) SELECT (i * 7919) % 3001 FROM n;"));
        lum::data::PagedModel model;
        model.setSortKeyStep(16);
        model.open(DbFile::Lumdata, QStringLiteral("G"));
        QTableView grid;
        grid.setModel(&model);
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowActive(&grid)); // the grid takes the focus, on its first row
        QCOMPARE(grid.currentIndex().row(), 0);
        lum::data::PagedModel list;
        list.openStatement(DbFile::Lumdata, QStringLiteral("SELECT A FROM G WHERE A < ?"), {100});

        model.setOrder(0, false);
        QCOMPARE(model.access(), lum::data::PagedModel::Access::Keyed);
        QTest::keyClick(&grid, Qt::Key_Down); // the new order shows no current row yet
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        list.openStatement(DbFile::Lumdata, QStringLiteral("SELECT A FROM G WHERE A < ?"), {200});
        QSignalSpy shown(&model, &QAbstractItemModel::dataChanged);

        bool inside = false;
        int pumped = 0;
        StatementsStarted started(lum::data::db(DbFile::Lumdata), inside);
        {
            ProgressPump pump(
                lum::data::db(DbFile::Lumdata),
                [&] {
                    inside = true;
                    ++pumped;
                    lum::data::runEventsWithoutInput();
                    inside = false;
                },
                0);
            lum::data::exec(DbFile::Lumdata,
                            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                           "WHERE i < 300000) SELECT COUNT(*) FROM n"));
        }
        QVERIFY(pumped > 10);
        QVERIFY2(started.statements().isEmpty(), qPrintable(started.statements().join(QStringLiteral(" | "))));
        QVERIFY(!model.sortKeysComplete());

        // The statement over, the waiting work runs: the grid is told to show
        // the rows it asked for, and the keys are sampled.
        QTRY_VERIFY(shown.count() > 0);
        QTRY_VERIFY(model.sortKeysComplete());
        QCOMPARE(model.value(model.rowCount() - 1, 0).toInt(), 3000);
        QCOMPARE(grid.currentIndex().row(), model.rowCount() - 1);
    }

    // A statement that the events of a pump try to start on the pumping
    // connection is refused before SQLite is touched; another connection
    // answers as always, and so does the pumping one once its statement is
    // over.
    void statementOfThePumpingConnectionIsRefusedInside()
    {
        bool refused = false, otherAnswered = false;
        {
            ProgressPump pump(
                lum::data::db(DbFile::Lumseged),
                [&] {
                    try {
                        lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT 1"));
                    } catch (const lum::data::DbError &) {
                        refused = true;
                    }
                    otherAnswered = lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT 2")).toInt() == 2;
                },
                0);
            longCount();
        }
        QVERIFY(refused);
        QVERIFY(otherAnswered);
        QCOMPARE(lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT 6 * 7")).toInt(), 42);
    }

    // A statement run beside the window: the pump's function is called
    // throughout its long single step, the connection counts as pumping
    // meanwhile (a statement of it from the events is refused), the rows it
    // changed are told, and a failure is thrown to the caller.
    void besideCallsThePumpThroughAStepWithoutCallBacks()
    {
        QSqlDatabase seged = lum::data::db(DbFile::Lumseged);
        QCOMPARE(sqlite3_create_function_v2(lum::data::handleOf(seged), "test_sleep", 0, SQLITE_UTF8, nullptr,
                                            &sleepFunction, nullptr, nullptr, nullptr),
                 SQLITE_OK);
        lum::data::exec(seged, QStringLiteral("CREATE TABLE t (n INTEGER)"));
        int calls = 0;
        bool refused = false;
        {
            ProgressPump pump(
                seged,
                [&] {
                    ++calls;
                    try {
                        lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT 1"));
                    } catch (const lum::data::DbError &) {
                        refused = true;
                    }
                },
                20);
            QCOMPARE(lum::data::execBeside(seged,
                                           QStringLiteral("INSERT INTO t SELECT test_sleep() UNION ALL SELECT ?"), {7}),
                     qint64(2));
            // 300 ms in one step, the function every 20 ms.
            QVERIFY2(calls >= 5, qPrintable(QString::number(calls)));
            QVERIFY(refused);

            QSqlQuery q = lum::data::queryBeside(seged, QStringLiteral("SELECT test_sleep() + n FROM t ORDER BY n"));
            QVERIFY(calls >= 10);
            QVERIFY(q.isActive() && q.next());
            QCOMPARE(q.value(0).toInt(), 2);

            QVERIFY_THROWS_EXCEPTION(lum::data::DbError,
                                     lum::data::execBeside(seged, QStringLiteral("INSERT INTO nowhere VALUES (1)")));
        }
        // Without a pump it runs at once.
        QCOMPARE(lum::data::execBeside(seged, QStringLiteral("DELETE FROM t")), qint64(2));
        QVERIFY(!lum::data::isPumping(seged));
    }

    // A statement that meets a file another program holds locked waits for
    // it with the window thread's events running: a timer keeps firing, the
    // connection counts as pumping meanwhile, the sign of the wait comes and
    // goes; once the other program lets go, the statement ends as it would
    // have without the lock.
    void lockWaitKeepsTheWindowThreadAlive_data()
    {
        QTest::addColumn<int>("lock");
        QTest::addColumn<QString>("statement");
        QTest::newRow("read, nobody may read") << int(LockingProcess::Exclusive) << "SELECT SUM(n) FROM w";
        QTest::newRow("write, others may read") << int(LockingProcess::Reserved) << "INSERT INTO w VALUES (4)";
    }
    void lockWaitKeepsTheWindowThreadAlive()
    {
        QFETCH(int, lock);
        QFETCH(QString, statement);
        REQUIRE_PEER(!LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        QSqlDatabase seged = tableOfThree();
        SignsShown signs;
        bool pumpingInside = true;
        int watched = 0;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            pumpingInside = pumpingInside && lum::data::isPumping(seged);
            ++watched;
        });
        {
            LockingProcess other(m_folder->file(QStringLiteral("lumseged.mdb")), LockingProcess::Lock(lock));
            QVERIFY(other.isLocked());
            lum::test::EventBeat beat;
            QObject inScope;
            QTimer::singleShot(1000, &inScope, [&] {
                beat.stop();
                watch.stop();
                other.release();
            });
            watch.start(10);
            QElapsedTimer took;
            took.start();
            QSqlQuery q = lum::data::exec(seged, statement);
            const qint64 waited = took.elapsed();
            if (q.isSelect()) {
                QVERIFY(q.next());
                QCOMPARE(q.value(0).toInt(), 6);
            }
            // It waited for the other program (which let go after a second)
            // and did not fail at the time-out.
            QVERIFY2(waited >= 900, qPrintable(QString::number(waited)));
            QVERIFY2(beat.tookEvents(), qPrintable(beat.seen()));
            QVERIFY(watched > 0);
            QVERIFY(pumpingInside);
        }
        QCOMPARE(lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT SUM(n) FROM w")).toInt(),
                 lock == LockingProcess::Exclusive ? 6 : 10);
        QTRY_COMPARE(signs.shown, (QList<bool>{true, false}));
    }

    // A lock held past the busy time-out: the same failure at the same time
    // as SQLite's own wait gave (in use, 70), the window's events running
    // throughout, the sign gone with the failure.
    void lockHeldToTheEndFailsAsInUse()
    {
        REQUIRE_PEER(!LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        tableOfThree();
        SignsShown signs;
        LockingProcess other(m_folder->file(QStringLiteral("lumseged.mdb")));
        QVERIFY(other.isLocked());
        lum::test::EventBeat beat;
        QElapsedTimer took;
        took.start();
        try {
            lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT COUNT(*) FROM w"));
            QFAIL("a locked file was read");
        } catch (const lum::data::DbError &e) {
            QCOMPARE(e.number, 70);
            QCOMPARE(e.reason, lum::data::kInUseText);
        }
        const qint64 waited = took.elapsed();
        beat.stop();
        // The whole time-out was waited, and no second one after it.
        QVERIFY2(waited >= lum::data::kBusyTimeoutMs - 50 && waited < 2 * lum::data::kBusyTimeoutMs,
                 qPrintable(QString::number(waited)));
        QVERIFY2(beat.tookEvents(), qPrintable(beat.seen()));
        QCOMPARE(signs.shown, (QList<bool>{true, false}));
    }

    // One wait shows its sign once however late the window's thread runs
    // (a loaded machine): an event that holds that thread inside the wait,
    // longer than the sign outlasts the wait's last events, does not take
    // the sign down while the wait goes on.
    void slowEventInsideTheWaitKeepsOneSign()
    {
        REQUIRE_PEER(!LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        tableOfThree();
        lum::test::shortenBusyWait(1500);
        QList<bool> shown;
        // From the sign on, every pass of the window's events takes a while.
        QTimer slow;
        connect(&slow, &QTimer::timeout, [] { QThread::msleep(100); });
        lum::data::setLockWaitSign([&](bool waiting) {
            shown << waiting;
            if (waiting && shown.size() == 1)
                slow.start(1);
        });
        const auto restore = qScopeGuard([] { lum::data::setLockWaitSign({}); });
        LockingProcess other(m_folder->file(QStringLiteral("lumseged.mdb")));
        QVERIFY(other.isLocked());
        try {
            lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT COUNT(*) FROM w"));
            QFAIL("a locked file was read");
        } catch (const lum::data::DbError &e) {
            QCOMPARE(e.number, 70);
        }
        slow.stop();
        QCOMPARE(shown, (QList<bool>{true, false}));
    }

    // Under one wait for the run, the statements of every connection, on the
    // window's thread and beside it, wait one time-out in all: the first
    // that meets a held file waits and fails, the others fail at once,
    // whichever file they meet; a statement after the run waits again.
    void oneWaitForTheRun()
    {
        REQUIRE_PEER(!LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        QSqlDatabase seged = tableOfThree();
        lum::data::db(DbFile::Lumdata);
        lum::test::shortenBusyWait(600);
        SignsShown signs;
        LockingProcess segedHeld(m_folder->file(QStringLiteral("lumseged.mdb")));
        LockingProcess lumdataHeld(m_folder->file(QStringLiteral("lumdata.mdb")));
        QVERIFY(segedHeld.isLocked() && lumdataHeld.isLocked());
        const auto inUse = [](const std::function<void()> &statement) {
            try {
                statement();
            } catch (const lum::data::DbError &e) {
                return e.number == 70;
            }
            return false;
        };
        {
            const lum::data::OneLockWait run;
            QVERIFY(inUse([] { lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT COUNT(*) FROM w")); }));
            QCOMPARE(signs.shown, (QList<bool>{true, false}));
            QVERIFY(inUse([] { lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM BETEG")); }));
            QVERIFY(inUse([&] {
                ProgressPump pump(seged);
                lum::data::execBeside(seged, QStringLiteral("DELETE FROM w"));
            }));
            QCOMPARE(signs.shown, (QList<bool>{true, false}));
        }
        QVERIFY(inUse([] { lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM BETEG")); }));
        QCOMPARE(signs.shown, (QList<bool>{true, false, true, false}));
    }

    // A statement run beside the window waits on its helper thread without
    // touching the window thread's things (no events, no sign from there);
    // the pump keeps the window's events going meanwhile.
    void lockWaitBesideTheWindowOnlySleeps()
    {
        REQUIRE_PEER(!LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        QSqlDatabase seged = tableOfThree();
        SignsShown signs;
        LockingProcess other(m_folder->file(QStringLiteral("lumseged.mdb")), LockingProcess::Reserved);
        QVERIFY(other.isLocked());
        int calls = 0;
        ProgressPump pump(
            seged,
            [&] {
                ++calls;
                lum::data::runEventsWithoutInput();
            },
            20);
        QObject inScope;
        QTimer::singleShot(500, &inScope, [&] { other.release(); });
        QCOMPARE(lum::data::execBeside(seged, QStringLiteral("INSERT INTO w VALUES (4)")), qint64(1));
        QVERIFY2(calls >= 10, qPrintable(QString::number(calls)));
        QVERIFY(signs.shown.isEmpty());
    }

    // A transaction whose commit another program refuses ends whole: the
    // failure is told as the file in use, nothing of it stays, and the
    // connection holds no lock once the other program lets go, so a third
    // program writes at once. A savepoint inside it goes back only to its
    // own beginning.
    void transactionWhoseCommitFailsEndsWhole_data()
    {
        QTest::addColumn<bool>("nested");
        QTest::newRow("a transaction") << false;
        QTest::newRow("a transaction with a savepoint inside") << true;
    }
    void transactionWhoseCommitFailsEndsWhole()
    {
        QFETCH(bool, nested);
        REQUIRE_PEER(!LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        QSqlDatabase seged = tableOfThree();
        lum::data::waitForLocks(lum::data::handleOf(seged), 300);
        {
            LockingProcess reader(m_folder->file(QStringLiteral("lumseged.mdb")), LockingProcess::Read);
            QVERIFY(reader.isLocked());
            try {
                lum::data::Transaction tx(seged);
                lum::data::exec(seged, QStringLiteral("INSERT INTO w VALUES (4)"));
                if (nested) {
                    lum::data::Transaction inner(seged);
                    lum::data::exec(seged, QStringLiteral("INSERT INTO w VALUES (5)"));
                    inner.commit();
                }
                tx.commit();
                QFAIL("a commit went through beside another program's read");
            } catch (const lum::data::DbError &e) {
                QCOMPARE(lum::data::userReason(e), lum::data::kInUseText);
            }
            QVERIFY(!lum::data::inTransaction(seged));
        }
        // The tool waits for no lock: it takes the write lock only if the
        // connection left none behind.
        LockingProcess writer(m_folder->file(QStringLiteral("lumseged.mdb")), LockingProcess::Reserved);
        QVERIFY(writer.isLocked());
        writer.release();
        QCOMPARE(lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT SUM(n) FROM w")).toInt(), 6);
    }

    // A savepoint that is taken back keeps the writes of the transaction
    // around it.
    void savepointTakenBackKeepsTheOuterWrites()
    {
        QSqlDatabase seged = tableOfThree();
        {
            lum::data::Transaction tx(seged);
            lum::data::exec(seged, QStringLiteral("INSERT INTO w VALUES (4)"));
            {
                lum::data::Transaction inner(seged);
                lum::data::exec(seged, QStringLiteral("INSERT INTO w VALUES (100)"));
            }
            QVERIFY(lum::data::inTransaction(seged));
            tx.commit();
        }
        QVERIFY(!lum::data::inTransaction(seged));
        QCOMPARE(lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT SUM(n) FROM w")).toInt(), 10);
    }

    // A unit that reads and then writes, while another program holds the
    // write lock for a while: it waits for it as any statement waits, and
    // stores once the other program lets go, not refused at its first write.
    void writeTransactionWaitsForAnotherWriter()
    {
        REQUIRE_PEER(!LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        QSqlDatabase seged = tableOfThree();
        LockingProcess writer(m_folder->file(QStringLiteral("lumseged.mdb")), LockingProcess::Reserved);
        QVERIFY(writer.isLocked());
        QObject inScope;
        QTimer::singleShot(1500, &inScope, [&] { writer.release(); });
        QElapsedTimer took;
        took.start();
        {
            lum::data::Transaction tx(seged);
            const int sum = lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT SUM(n) FROM w")).toInt();
            lum::data::exec(seged, QStringLiteral("INSERT INTO w VALUES (?)"), {sum});
            tx.commit();
        }
        QVERIFY2(took.elapsed() >= 1400, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT SUM(n) FROM w")).toInt(), 12);
    }

    // Nothing begins a transaction on a connection from inside its own wait
    // for a lock: an event that tries is refused like any statement, and the
    // connection is inside no transaction once the wait is over.
    void transactionRefusedInsideItsConnectionsWait()
    {
        REQUIRE_PEER(!LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        QSqlDatabase seged = tableOfThree();
        lum::data::waitForLocks(lum::data::handleOf(seged), 600);
        LockingProcess other(m_folder->file(QStringLiteral("lumseged.mdb")));
        QVERIFY(other.isLocked());
        QString refused = QStringLiteral("(the timer did not fire)");
        QObject inScope;
        // Due at once: the first events that run are the wait's own.
        QTimer::singleShot(0, &inScope, [&] {
            try {
                const lum::data::Transaction tx(seged);
                refused = QStringLiteral("(begun)");
            } catch (const lum::data::DbError &e) {
                refused = e.reason;
            }
        });
        QVERIFY_THROWS_EXCEPTION(lum::data::DbError,
                                 lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT COUNT(*) FROM w")));
        QCOMPARE(refused, QStringLiteral("Az adatbázis egy futó művelet alatt nem használható."));
        QVERIFY(!lum::data::inTransaction(seged));
    }

    // The interval holds between calls, and a loop between statements can
    // call it too.
    void callsAtMostEveryInterval()
    {
        int calls = 0;
        ProgressPump pump(
            lum::data::db(DbFile::Lumseged), [&] { ++calls; }, 60000);
        longCount();
        pump.pumpIfDue();
        QCOMPARE(calls, 0);
    }
};

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
