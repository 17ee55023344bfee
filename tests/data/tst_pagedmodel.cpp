// The paged model: every order, filter and way of moving through the list
// shows exactly the rows an ordinary query gives, in the same order.
#include "data/database.h"
#include "data/pagedmodel.h"
#include "tests/support/statementtrace.h"
#include "tests/support/workfolder.h"

#include <QtTest>

using lum::data::DbFile;
using lum::data::PagedModel;

namespace {

constexpr int kRows = 1000; // five pages

// T: A has an index and many equal values, B has an index and empty values,
// C has no index.
struct Table {
    lum::test::WorkFolder folder;
    Table()
    {
        lum::data::exec(DbFile::Lumseged, QStringLiteral("CREATE TABLE T (A INTEGER, B TEXT(20) COLLATE HU, C REAL)"));
        lum::data::exec(DbFile::Lumseged, QStringLiteral("CREATE INDEX T_A ON T (A)"));
        lum::data::exec(DbFile::Lumseged, QStringLiteral("CREATE INDEX T_B ON T (B)"));
        lum::data::Transaction tx(DbFile::Lumseged);
        QSqlQuery &q = lum::data::prepared(DbFile::Lumseged, QStringLiteral("INSERT INTO T VALUES (?, ?, ?)"));
        for (int i = 0; i < kRows; ++i) {
            q.bindValue(0, i % 7);
            q.bindValue(1, i % 11 == 0 ? QVariant() : QVariant(QStringLiteral("%1név").arg((i * 37) % 101)));
            q.bindValue(2, double((i * 53) % 97) / 4);
            lum::data::exec(q);
        }
        tx.commit();
    }
};

QList<qint64> expected(const QString &where, const QVariantList &values, const QString &order)
{
    QList<qint64> ids;
    QSqlQuery q = lum::data::exec(DbFile::Lumseged, QStringLiteral("SELECT rowid FROM T") + where + order, values);
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

// The rowids of the model read in the given order of rows.
QList<qint64> readAll(const PagedModel &m, const QList<int> &rowsInReadOrder)
{
    QList<qint64> ids(m.rowCount(), -1);
    for (int r : rowsInReadOrder)
        ids[r] = m.rowId(r);
    return ids;
}

} // namespace

class TestPagedModel : public QObject {
    Q_OBJECT
private slots:
    void everyOrderAndFilterReadsTheRowsOfTheQuery_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("access");
        const int keyed = int(PagedModel::Access::Keyed), listed = int(PagedModel::Access::Listed);
        QTest::newRow("stored order") << QString() << false << QString() << QVariantList{} << keyed;
        QTest::newRow("stored order with gaps") << QString() << false << "gaps" << QVariantList{} << keyed;
        QTest::newRow("indexed, equal values") << "A" << false << QString() << QVariantList{} << keyed;
        QTest::newRow("indexed, descending") << "A" << true << QString() << QVariantList{} << keyed;
        QTest::newRow("indexed with empty values") << "B" << false << QString() << QVariantList{} << listed;
        QTest::newRow("no index, descending") << "C" << true << QString() << QVariantList{} << listed;
        QTest::newRow("filtered, stored order") << QString() << false << "C > ?" << QVariantList{10.0} << listed;
        QTest::newRow("filtered, indexed descending") << "A" << true << "C > ?" << QVariantList{10.0} << listed;
        QTest::newRow("filtered, no index") << "C" << false << "A = ?" << QVariantList{3} << listed;
        QTest::newRow("filtered, empty values left out") << "B" << true << "B IS NOT NULL AND A < ?" << QVariantList{5} << listed;
        QTest::newRow("nothing passes") << "A" << false << "A > ?" << QVariantList{100} << listed;
        QTest::newRow("nothing passes, stored order") << QString() << false << "A > ?" << QVariantList{100} << listed;
    }
    void everyOrderAndFilterReadsTheRowsOfTheQuery()
    {
        QFETCH(QString, column);
        QFETCH(bool, descending);
        QFETCH(QString, filter);
        QFETCH(QVariantList, values);
        QFETCH(int, access);
        Table t;
        if (filter == QLatin1String("gaps")) { // rows deleted earlier: positions are no longer rowids
            lum::data::exec(DbFile::Lumseged, QStringLiteral("DELETE FROM T WHERE rowid % 13 = 0"));
            filter.clear();
        }
        const QString dir = descending ? QStringLiteral(" DESC") : QString();
        const QString order = column.isEmpty() ? QStringLiteral(" ORDER BY rowid")
                                               : QStringLiteral(" ORDER BY %1%2, rowid%2").arg(column, dir);
        const QList<qint64> want = expected(filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter, values, order);

        // Read from the top, from the bottom up, and by jumps into the middle.
        QList<int> down, up, jumps;
        for (int r = 0; r < want.size(); ++r)
            down << r;
        for (int r = int(want.size()) - 1; r >= 0; --r)
            up << r;
        for (int r : {int(want.size()) / 2, int(want.size()) - 1, 0, int(want.size()) / 3})
            if (r >= 0 && r < want.size())
                jumps << r;
        for (int r = int(want.size()) / 2; r < want.size(); ++r)
            jumps << r;
        for (int r = int(want.size()) / 2 - 1; r >= 0; --r)
            jumps << r;

        for (const QList<int> &readOrder : {down, up, jumps}) {
            PagedModel m;
            m.open(DbFile::Lumseged, QStringLiteral("T"));
            if (!filter.isEmpty())
                m.setFilter(filter, values);
            if (!column.isEmpty())
                m.setOrder(m.columnIndex(column), descending);
            QCOMPARE(int(m.access()), access);
            QCOMPARE(m.rowCount(), want.size());
            QCOMPARE(readAll(m, readOrder), want);
            // Each row is found again at its place (frames and deletes act on it).
            for (int r = 0; r < want.size(); r += 97)
                QCOMPARE(m.rowOf(want.at(r)), r);
            if (!filter.isEmpty() && !want.isEmpty()) {
                const QList<qint64> all = expected(QString(), {}, QStringLiteral(" ORDER BY rowid"));
                for (qint64 id : all)
                    if (!want.contains(id)) {
                        QCOMPARE(m.rowOf(id), -1); // filtered out
                        break;
                    }
            }
        }
    }

    // A sorted table read through its sampled sort keys (a small step, so
    // that five pages hold many keys) shows the rows of the query in their
    // places, whether the keys were sampled while idle, on demand by a jump,
    // or only in part; text keys compare by the column's collation.
    void sampledSortKeysKeepEveryRowInItsPlace()
    {
        Table t;
        // Keys need a column without empty values (else the order is listed).
        lum::data::exec(DbFile::Lumseged, QStringLiteral("DELETE FROM T WHERE B IS NULL"));
        for (const char *column : {"A", "B"}) {
            for (const bool descending : {false, true}) {
                const QString dir = descending ? QStringLiteral(" DESC") : QString();
                const QList<qint64> want =
                    expected(QString(), {}, QStringLiteral(" ORDER BY %1%2, rowid%2").arg(QLatin1String(column), dir));
                const int n = int(want.size());
                QList<int> jumps{n / 2, n - 1, 0, n / 3, (2 * n) / 3, n / 5, n - 250, 230, n / 2 + 17};
                for (int r = n - 1; r >= 0; r -= 37)
                    jumps << r;
                for (const int idleSlices : {-1, 0, 1}) { // -1: until the keys are complete
                    const QByteArray where = QByteArray(column) + (descending ? " descending" : " ascending")
                                             + ", idle " + QByteArray::number(idleSlices);
                    PagedModel m;
                    m.setSortKeyStep(16);
                    m.open(DbFile::Lumseged, QStringLiteral("T"));
                    m.setOrder(m.columnIndex(QLatin1String(column)), descending);
                    QVERIFY2(m.access() == PagedModel::Access::Keyed, where);
                    if (idleSlices < 0)
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 5000);
                    for (int i = 0; i < idleSlices; ++i)
                        QCoreApplication::processEvents();
                    QVERIFY2(idleSlices >= 0 || m.sortKeysComplete(), where);
                    for (int r = 0; r < n; r += 7)
                        QVERIFY2(m.rowOf(want.at(r)) == r, where + " row " + QByteArray::number(r));
                    for (int r : jumps)
                        QVERIFY2(m.rowId(r) == want.at(r), where + " jump " + QByteArray::number(r));
                    QVERIFY2(m.rowOf(want.at(n - 1)) == n - 1 && m.rowOf(want.at(0)) == 0, where);
                    // The other direction keeps the keys sampled so far.
                    m.setOrder(m.columnIndex(QLatin1String(column)), !descending);
                    QVERIFY2(m.rowOf(want.at(n / 2)) == n - 1 - n / 2, where + " turned");
                    QVERIFY2(m.rowId(n - 1 - n / 3) == want.at(n / 3), where + " turned");
                }
            }
        }
    }

    // Values that the column's collation holds equal though they are spelt
    // differently (letter case) are one run of equal keys; sampled keys that
    // fall inside such runs still give every row its place.
    void sampledKeysInsideRunsOfEqualValues()
    {
        lum::test::WorkFolder folder;
        lum::data::exec(DbFile::Lumseged, QStringLiteral("CREATE TABLE U (B TEXT(20) COLLATE HU)"));
        lum::data::exec(DbFile::Lumseged, QStringLiteral("CREATE INDEX U_B ON U (B)"));
        const QStringList spellings{QStringLiteral("ágnes"), QStringLiteral("Ágnes"), QStringLiteral("ÁGNES"),
                                    QStringLiteral("béla"),  QStringLiteral("Béla"),  QStringLiteral("agnes")};
        {
            lum::data::Transaction tx(DbFile::Lumseged);
            QSqlQuery &q = lum::data::prepared(DbFile::Lumseged, QStringLiteral("INSERT INTO U VALUES (?)"));
            for (int i = 0; i < 3000; ++i) {
                q.bindValue(0, spellings.at((i * 7) % spellings.size()));
                lum::data::exec(q);
            }
            tx.commit();
        }
        QList<qint64> want;
        QSqlQuery all = lum::data::exec(DbFile::Lumseged, QStringLiteral("SELECT rowid FROM U ORDER BY B, rowid"));
        while (all.next())
            want << all.value(0).toLongLong();
        const int n = int(want.size());
        for (const bool idle : {true, false}) {
            PagedModel m;
            m.setSortKeyStep(23);
            m.open(DbFile::Lumseged, QStringLiteral("U"));
            m.setOrder(0, false);
            QCOMPARE(m.access(), PagedModel::Access::Keyed);
            if (idle) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5000);
                QVERIFY(m.sortKeysComplete());
            }
            for (int r : {n / 2, n - 1, n / 3, 2 * n / 3, 1234, 0})
                QCOMPARE(m.rowId(r), want.at(r));
            for (int r = 0; r < n; r += 29)
                QCOMPARE(m.rowOf(want.at(r)), r);
        }
    }

    // A jump that samples keys reads in one read transaction of its own:
    // afterwards the file is free for another connection's writes, and
    // inside the program's own transaction the jump neither commits nor
    // ends it.
    void samplingKeysLeavesTransactionsAlone()
    {
        Table t;
        const QString path = lum::data::pathInWorkingFolder(QStringLiteral("lumseged.mdb"));
        const auto otherWrites = [&] {
            QSqlDatabase other = lum::data::openPath(path, QStringLiteral("tst:other"));
            QSqlQuery q(other);
            const bool written = q.exec(QStringLiteral("PRAGMA busy_timeout = 0"))
                                 && q.exec(QStringLiteral("INSERT INTO T VALUES (99, 'másik', 0)"))
                                 && q.exec(QStringLiteral("DELETE FROM T WHERE A = 99"));
            q = QSqlQuery();
            other = QSqlDatabase();
            lum::data::closePath(QStringLiteral("tst:other"));
            return written;
        };
        const QList<qint64> want = expected(QString(), {}, QStringLiteral(" ORDER BY A, rowid"));
        PagedModel m;
        m.setSortKeyStep(16);
        m.open(DbFile::Lumseged, QStringLiteral("T"));
        m.setOrder(m.columnIndex(QStringLiteral("A")), false);
        QCOMPARE(m.rowId(kRows / 2), want.at(kRows / 2)); // samples the keys up to the middle
        QVERIFY(m.rowOf(want.at(kRows - 3)) == kRows - 3);
        QVERIFY(otherWrites());

        {
            lum::data::Transaction undone(DbFile::Lumseged);
            lum::data::exec(DbFile::Lumseged, QStringLiteral("INSERT INTO T VALUES (100, 'vissza', 0)"));
            m.refresh();
            QCOMPARE(m.rowCount(), kRows + 1);
            QCOMPARE(m.rowId(kRows / 2 + 50), want.at(kRows / 2 + 50));
            QCOMPARE(m.value(kRows, QStringLiteral("B")).toString(), QStringLiteral("vissza"));
            QVERIFY(m.rowOf(want.at(kRows - 3)) == kRows - 3);
            // Still the open transaction's: another connection cannot write.
            QVERIFY(!otherWrites());
        }
        QCOMPARE(lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), kRows);
        QVERIFY(otherWrites());
    }

    // A narrowing with many matches, all at one end of the table: pages
    // read from the other end show the same rows, and a refresh after a new
    // match beyond the last one shows it too.
    void narrowedRowsAtOneEndOfTheTable()
    {
        lum::test::WorkFolder folder;
        lum::data::exec(DbFile::Lumseged, QStringLiteral("CREATE TABLE W (A INTEGER)"));
        lum::data::exec(DbFile::Lumseged,
                        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                       "WHERE i < 20000) INSERT INTO W (A) SELECT i FROM n"));
        PagedModel m;
        m.open(DbFile::Lumseged, QStringLiteral("W"));
        m.setFilter(QStringLiteral("A <= ?"), {6000});
        QCOMPARE(m.rowCount(), 6000);
        QCOMPARE(m.rowId(5999), qint64(6000));
        QCOMPARE(m.value(5990, 0).toInt(), 5991);
        QCOMPARE(m.rowId(0), qint64(1));
        QCOMPARE(m.rowOf(3000), 2999);
        QCOMPARE(m.rowOf(6001), -1);
        lum::data::exec(DbFile::Lumseged, QStringLiteral("UPDATE W SET A = 1 WHERE rowid = 15000"));
        m.refresh();
        QCOMPARE(m.rowCount(), 6001);
        QCOMPARE(m.rowId(6000), qint64(15000));
        QCOMPARE(m.rowOf(15000), 6000);
    }

    // A narrowing of one column of a wide table may read the column's index
    // instead of the rows: the list is the same rows in the same order
    // either way, the index serves only when the matches are few or the
    // list is sorted on the same column, and only an index of every row.
    void narrowingThroughTheColumnsIndex_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<bool>("throughIndex");
        QTest::newRow("few matches") << "B"
                                     << "77" << QString() << false << true;
        QTest::newRow("many matches") << "B"
                                      << "1" << QString() << false << false;
        QTest::newRow("nothing matches") << "B"
                                         << "xyz" << QString() << false << true;
        QTest::newRow("many, sorted on the column") << "B"
                                                    << "1"
                                                    << "B" << false << true;
        QTest::newRow("few, sorted on it descending") << "B"
                                                      << "77"
                                                      << "B" << true << true;
        QTest::newRow("few, sorted on another column") << "B"
                                                       << "77"
                                                       << "C" << false << false;
        QTest::newRow("only a partial index") << "D"
                                              << "77" << QString() << false << false;
        QTest::newRow("no index") << "C"
                                  << "77" << QString() << false << false;
    }
    void narrowingThroughTheColumnsIndex()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, orderBy);
        QFETCH(bool, descending);
        QFETCH(bool, throughIndex);
        lum::test::WorkFolder folder;
        lum::data::execScript(lum::data::db(DbFile::Lumseged),
                              QStringLiteral("CREATE TABLE W (A INTEGER, B TEXT(20) COLLATE HU, C TEXT(20) COLLATE HU, "
                                             "D TEXT(20) COLLATE HU, E, F, G, H);"
                                             "CREATE INDEX W_B ON W (B);"
                                             "CREATE INDEX W_D ON W (D) WHERE A > 100;"));
        // The index's order is not the stored one, and some values are empty.
        lum::data::exec(
            DbFile::Lumseged,
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "INSERT INTO W (A, B, C, D) SELECT i, CASE WHEN i % 17 = 0 THEN NULL "
                           "ELSE 'N' || ((3001 - i) * 7 % 3001) END, 'c' || (i % 13), 'N' || (i * 7 % 3001) "
                           "FROM n"));
        PagedModel m;
        m.open(DbFile::Lumseged, QStringLiteral("W"));
        lum::test::StatementTrace trace(m.database());
        const lum::data::Narrowing n =
            lum::data::narrowingFor(m.columns().at(m.columnIndex(column)), QStringLiteral("R"), typed);
        m.setFilter(n.condition, n.values, n.column);
        if (!orderBy.isEmpty())
            m.setOrder(m.columnIndex(orderBy), descending);
        trace.stop();

        const QString dir = descending ? QStringLiteral(" DESC") : QString();
        const QString order = orderBy.isEmpty() ? QStringLiteral(" ORDER BY rowid")
                                                : QStringLiteral(" ORDER BY %1%2, rowid%2").arg(orderBy, dir);
        QList<qint64> want;
        QSqlQuery q = lum::data::exec(
            DbFile::Lumseged,
            QStringLiteral("SELECT rowid FROM W WHERE INSTR(HUFOLD(%1), HUFOLD(?)) > 0%2").arg(column, order), {typed});
        while (q.next())
            want << q.value(0).toLongLong();
        QList<int> rows;
        for (int r = 0; r < want.size(); ++r)
            rows << r;
        QCOMPARE(m.rowCount(), want.size());
        QCOMPARE(readAll(m, rows), want);
        // The list as it stands now (a sort makes it again).
        QString made;
        for (const QString &sql : trace.statements())
            if (sql.startsWith(QLatin1String("SELECT rowid FROM ")))
                made = sql;
        QVERIFY(!made.isEmpty());
        QCOMPARE(made.contains(QLatin1String("INDEXED BY")), throughIndex);
    }

    // The file keeps the row count of its largest tables: inserts, deletes
    // and a rolled-back transaction leave it exact, and a count whose
    // triggers are gone, or whose row is gone, is not trusted.
    void keptRowCountStaysExact()
    {
        lum::test::WorkFolder folder;
        const auto counted = [] {
            return lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM EUSZOLG")).toInt();
        };
        const auto shown = [] {
            PagedModel m;
            m.open(DbFile::Lumdata, QStringLiteral("EUSZOLG"));
            return m.rowCount();
        };
        const auto kept = [] {
            return lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT n FROM lum_rowcount WHERE tbl = 'EUSZOLG'"));
        };
        lum::data::exec(DbFile::Lumdata, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                                        "WHERE i < 500) INSERT INTO EUSZOLG (Azonosito, Beav, Menny) "
                                                        "SELECT printf('AB1%07d', i), '11042', 1 FROM n"));
        lum::data::exec(DbFile::Lumdata, QStringLiteral("DELETE FROM EUSZOLG WHERE rowid % 3 = 0"));
        {
            lum::data::Transaction undone(DbFile::Lumdata);
            lum::data::exec(DbFile::Lumdata, QStringLiteral("DELETE FROM EUSZOLG"));
        }
        QCOMPARE(counted(), 334);
        QCOMPARE(kept().toInt(), 334);
        QCOMPARE(shown(), 334);

        // Without its triggers the count is not trusted (and no longer kept).
        lum::data::exec(DbFile::Lumdata, QStringLiteral("DROP TRIGGER lum_rowcount_EUSZOLG_delete"));
        lum::data::exec(DbFile::Lumdata, QStringLiteral("DELETE FROM EUSZOLG WHERE rowid < 100"));
        QCOMPARE(kept().toInt(), 334);
        QCOMPARE(shown(), counted());
        // Without its row either.
        lum::data::exec(DbFile::Lumdata, QStringLiteral("DELETE FROM lum_rowcount"));
        QVERIFY(kept().isNull());
        QCOMPARE(shown(), counted());
    }

    // The count is taken once per filter: another order of the same rows
    // does not count again, a refresh does.
    void countOncePerFilterAndRefresh()
    {
        Table t;
        PagedModel m;
        m.open(DbFile::Lumseged, QStringLiteral("T"));
        lum::data::exec(DbFile::Lumseged, QStringLiteral("INSERT INTO T VALUES (1, 'új', 1)"));
        m.setOrder(m.columnIndex(QStringLiteral("A")), true);
        QCOMPARE(m.rowCount(), kRows);
        m.refresh();
        QCOMPARE(m.rowCount(), kRows + 1);
        QVERIFY(m.isOrdered()); // a refresh keeps the order
        m.reset();
        QVERIFY(!m.isOrdered() && !m.isFiltered());
        QCOMPARE(m.value(kRows, QStringLiteral("B")).toString(), QStringLiteral("új"));
    }

    // A row deleted through another path after an unindexed sort stays in
    // its place, empty, until the next refresh; the other rows keep theirs.
    void deletedRowUnderAListedOrder()
    {
        Table t;
        PagedModel m;
        m.open(DbFile::Lumseged, QStringLiteral("T"));
        m.setOrder(m.columnIndex(QStringLiteral("C")), false);
        const qint64 gone = m.rowId(5), next = m.rowId(6);
        lum::data::exec(DbFile::Lumseged, QStringLiteral("DELETE FROM T WHERE rowid = ?"), {gone});
        PagedModel fresh;
        fresh.open(DbFile::Lumseged, QStringLiteral("T"));
        QCOMPARE(m.rowId(6), next);
        m.refresh();
        QCOMPARE(m.rowCount(), kRows - 1);
        QCOMPARE(m.rowId(5), next);
        QCOMPARE(m.rowOf(gone), -1);
    }

    // A statement with bound values: its columns and rows, sorted and
    // narrowed like a table; a statement the database refuses changes nothing.
    void statementSource()
    {
        Table t;
        PagedModel m;
        m.openStatement(DbFile::Lumseged, QStringLiteral("select A AS \"Szám\", B from T where A = ? order by rowid"), {2});
        QCOMPARE(m.columns().size(), 2);
        QCOMPARE(m.fieldName(0), QStringLiteral("Szám"));
        const QList<qint64> want = expected(QStringLiteral(" WHERE A = 2"), {}, QStringLiteral(" ORDER BY rowid"));
        QCOMPARE(m.rowCount(), want.size());
        QCOMPARE(m.value(m.rowCount() - 1, 1), lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT B FROM T WHERE rowid = ?"), {want.last()}));
        m.setOrder(1, true);
        QCOMPARE(m.rowCount(), want.size());
        QVERIFY(m.value(0, 1).toString() >= m.value(1, 1).toString());
        m.setFilter(QStringLiteral("B = ? COLLATE HU"), {QStringLiteral("2NÉV")});
        QVERIFY(m.rowCount() >= 1);
        for (int r = 0; r < m.rowCount(); ++r)
            QCOMPARE(m.value(r, 1).toString(), QStringLiteral("2név"));
        QVERIFY_THROWS_EXCEPTION(lum::data::DbError, m.openStatement(DbFile::Lumseged, QStringLiteral("select * from Nincs")));
        QCOMPARE(m.statementValues(), QVariantList{2});
        QVERIFY(m.rowCount() >= 1);
    }

    void narrowingRules_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("none");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QVariantList>("values");
        QTest::newRow("whole number rounds") << "INTEGER" << "T" << " 2,6 " << false << "\"X\" = ?" << QVariantList{3.0};
        QTest::newRow("short out of range: no row") << "SMALLINT" << "T" << "40000" << false << "0" << QVariantList{};
        QTest::newRow("not a number: no row") << "REAL" << "T" << "abc" << false << "0" << QVariantList{};
        QTest::newRow("number part: none") << "REAL" << "R" << "1" << true << "" << QVariantList{};
        QTest::newRow("text whole ignores case") << "TEXT(10)" << "T" << " Kiss " << false << "\"X\" = ? COLLATE HU"
                                                 << QVariantList{QStringLiteral("Kiss")};
        QTest::newRow("memo part: none") << "TEXT" << "R" << "a" << true << "" << QVariantList{};
        QTest::newRow("date whole: the day") << "DATETIME" << "T" << "2026.01.02." << false << "substr(\"X\", 1, 11) = ?"
                                             << QVariantList{QStringLiteral("2026.01.02.")};
        QTest::newRow("other type: none") << "BLOB" << "T" << "a" << true << "" << QVariantList{};
    }
    void narrowingRules()
    {
        QFETCH(QString, declared);
        QFETCH(QString, mode);
        QFETCH(QString, typed);
        QFETCH(bool, none);
        QFETCH(QString, condition);
        QFETCH(QVariantList, values);
        const lum::data::Narrowing n =
            lum::data::narrowingFor({QStringLiteral("X"), lum::data::fieldTypeOf(declared)}, mode, typed);
        QCOMPARE(n.none, none);
        QCOMPARE(n.condition, condition);
        QCOMPARE(n.values, values);
    }
};

QTEST_MAIN(TestPagedModel)
#include "tst_pagedmodel.moc"
