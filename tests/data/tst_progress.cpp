// The pump that lets events run from inside a long statement: it is called
// while SQLite works, hands the connection back to an outer pump when it
// ends, and a failure of its function stops the statement instead of passing
// through SQLite.
#include "data/database.h"
#include "data/progress.h"
#include "tests/support/workfolder.h"

#include <QtTest>
#include <memory>
#include <stdexcept>

using lum::data::DbFile;
using lum::data::ProgressPump;

namespace {

// A statement that works a while before its one row: counts a few hundred
// thousand generated numbers.
void longCount()
{
    lum::data::exec(DbFile::Lumseged, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                                     "WHERE i < 200000) SELECT COUNT(*) FROM n"));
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
