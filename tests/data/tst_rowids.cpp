// The rowid lists behind the grids: a table read in parts side by side on
// connections of their own gives exactly the rows, in the order, that the
// same condition gives on the program's connection, or steps aside where it
// could not.
#include "data/collation.h"
#include "data/database.h"
#include "data/pagedmodel.h"
#include "data/rowids.h"
#include "tests/support/statementtrace.h"
#include "tests/support/workfolder.h"

#include <QtTest>
#include <sqlite3.h>

using lum::data::DbFile;
using lum::data::RowidList;

namespace {

// W: typed columns and one without a type (E) holding one value in several
// storage classes; B has empty values and many equal ones, some in other
// letter case; rows deleted at both ends and in runs in the middle, so that
// some parts of the rowid range hold nothing. Eight columns: a table wide
// enough for a narrowing of one column to read its index.
void makeTable(int rows, const QString &index = {})
{
    lum::data::execScript(lum::data::db(DbFile::Lumseged),
                          QStringLiteral("CREATE TABLE W (A INTEGER, B TEXT(20) COLLATE HU, C REAL, E, F, G, H, I);")
                              + index);
    lum::data::exec(
        DbFile::Lumseged,
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO W (A, B, C, E) SELECT i % 7, "
            "CASE i % 9 WHEN 0 THEN NULL WHEN 1 THEN '' WHEN 2 THEN 'Árvíz ' || i "
            "WHEN 3 THEN 'ÖRDÖGH ' || i WHEN 4 THEN 'NÉV ' || (i % 50) ELSE 'név ' || (i % 50) END, (i % 13) / 4.0, "
            "CASE i % 8 WHEN 0 THEN 5 WHEN 1 THEN '5' WHEN 2 THEN 5.0 WHEN 3 THEN x'35' "
            "WHEN 4 THEN '2026-01-02' WHEN 5 THEN '2026-01-02T03:04:05.006' ELSE NULL END FROM n"),
        {rows});
    lum::data::exec(DbFile::Lumseged,
                    QStringLiteral("DELETE FROM W WHERE rowid <= 40 OR rowid > ? OR rowid BETWEEN ? AND ?"),
                    {rows - 40, rows / 2, rows / 2 + rows / 5});
}

QList<qint64> queried(const QString &condition, const QVariantList &values,
                      const QString &order = QStringLiteral("rowid"))
{
    QList<qint64> ids;
    QSqlQuery q = lum::data::exec(
        DbFile::Lumseged, QStringLiteral("SELECT rowid FROM W WHERE %1 ORDER BY %2").arg(condition, order), values);
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

QList<qint64> listed(const RowidList &rowids)
{
    return QList<qint64>(rowids.cbegin(), rowids.cend());
}

} // namespace

class TestRowids : public QObject {
    Q_OBJECT
private slots:
    void sideBySideGivesTheRowsOfTheQuery_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QVariantList>("values");
        const QString part = lum::data::containsClause(QStringLiteral("B"), QStringLiteral("?"));
        QTest::newRow("part of a text, accents and case") << part << QVariantList{QStringLiteral("öR")};
        QTest::newRow("whole text, other case") << "B = ? COLLATE HU" << QVariantList{QStringLiteral("ÁRVÍZ 11")};
        QTest::newRow("empty text is not Null") << "B = ?" << QVariantList{QStringLiteral("")};
        QTest::newRow("null text is Null") << "B IS ?" << QVariantList{QVariant(QString())};
        QTest::newRow("no value is Null") << "B IS ?" << QVariantList{QVariant()};
        QTest::newRow("whole number") << "A = ?" << QVariantList{3};
        QTest::newRow("long number and a fraction") << "A = ? AND C > ?" << QVariantList{qint64(2), 1.5};
        QTest::newRow("yes is one") << "A = ?" << QVariantList{true};
        QTest::newRow("a number matches numbers") << "E = ?" << QVariantList{5};
        QTest::newRow("a text matches texts") << "E = ?" << QVariantList{QStringLiteral("5")};
        QTest::newRow("bytes match bytes") << "E = ?" << QVariantList{QByteArray("5")};
        QTest::newRow("a date as its text") << "E = ?" << QVariantList{QDate(2026, 1, 2)};
        QTest::newRow("a time stamp as its text")
            << "E = ?" << QVariantList{QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6))};
        QTest::newRow("nothing matches") << part << QVariantList{QStringLiteral("xyz")};
        QTest::newRow("every row") << "1" << QVariantList{};
    }
    void sideBySideGivesTheRowsOfTheQuery()
    {
        QFETCH(QString, condition);
        QFETCH(QVariantList, values);
        lum::test::WorkFolder folder;
        makeTable(5000);
        const QList<qint64> want = queried(condition, values);
        for (int parts : {2, 5}) {
            RowidList rowids;
            QVERIFY(lum::data::scanSideBySide(lum::data::db(DbFile::Lumseged), QStringLiteral("W"),
                                              QStringLiteral(" WHERE (%1)").arg(condition), values, rowids, 0, parts));
            QCOMPARE(listed(rowids), want);
        }
        RowidList rowids;
        lum::data::readRowids(lum::data::db(DbFile::Lumseged),
                              QStringLiteral("SELECT rowid FROM W WHERE %1 ORDER BY rowid").arg(condition), values,
                              rowids);
        QCOMPARE(listed(rowids), want);
    }

    // Along an index, in ranges of its values: the rows in the order of the
    // column and the rowid, equal values of other letter case together, the
    // empty values first, whatever else the index holds after the column.
    void indexSideBySideGivesTheIndexOrder_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QVariantList>("values");
        const QString one = QStringLiteral("CREATE INDEX W_B ON W (B);");
        const QString two = QStringLiteral("CREATE INDEX W_B ON W (B, A);");
        const QString part = lum::data::containsClause(QStringLiteral("B"), QStringLiteral("?"));
        QTest::newRow("part, few") << one << part << QVariantList{QStringLiteral("öRdÖgh 1")};
        QTest::newRow("part, many equal values") << one << part << QVariantList{QStringLiteral("név 4")};
        QTest::newRow("whole, either case") << one << "B = ? COLLATE HU" << QVariantList{QStringLiteral("Név 7")};
        QTest::newRow("empty values") << one << "B IS NULL" << QVariantList{};
        QTest::newRow("every row") << one << "1" << QVariantList{};
        QTest::newRow("two-column index") << two << part << QVariantList{QStringLiteral("név 4")};
        QTest::newRow("an index of another comparison")
            << "CREATE INDEX W_B ON W (B COLLATE BINARY);" << part << QVariantList{QStringLiteral("név 4")};
        QTest::newRow("nothing matches") << one << part << QVariantList{QStringLiteral("xyz")};
    }
    void indexSideBySideGivesTheIndexOrder()
    {
        QFETCH(QString, index);
        QFETCH(QString, condition);
        QFETCH(QVariantList, values);
        lum::test::WorkFolder folder;
        makeTable(5000, index);
        const QList<qint64> want = queried(condition, values, QStringLiteral("B, rowid"));
        for (int parts : {2, 5}) {
            RowidList rowids;
            QVERIFY(lum::data::scanIndexSideBySide(
                lum::data::db(DbFile::Lumseged), QStringLiteral("W"), QStringLiteral("W_B"), QStringLiteral("B"),
                QStringLiteral(" WHERE (%1)").arg(condition), values, rowids, 0, parts));
            QCOMPARE(listed(rowids), want);
        }
    }

    // Where the helpers could not see what the program's connection sees,
    // or would refuse the condition, nothing is read and the caller's own
    // connection answers (and reports the error).
    void sideBySideStepsAside_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("uncommitted rows") << "transaction";
        QTest::newRow("a temporary table of that name") << "temporary";
        QTest::newRow("a function of this connection only") << "function";
        QTest::newRow("a condition the database refuses") << "refused";
        QTest::newRow("a small table") << "small";
        QTest::newRow("a database in memory") << "memory";
    }
    void sideBySideStepsAside()
    {
        QFETCH(QString, situation);
        lum::test::WorkFolder folder;
        makeTable(2000, QStringLiteral("CREATE INDEX W_B ON W (A);"));
        QSqlDatabase database = lum::data::db(DbFile::Lumseged);
        QString condition = QStringLiteral("A = 3");
        qint64 minRows = 0;
        std::optional<lum::data::Transaction> tx;
        if (situation == QLatin1String("transaction")) {
            tx.emplace(DbFile::Lumseged);
            lum::data::exec(DbFile::Lumseged, QStringLiteral("INSERT INTO W (A) VALUES (3)"));
        } else if (situation == QLatin1String("temporary")) {
            lum::data::exec(DbFile::Lumseged, QStringLiteral("CREATE TEMP TABLE w AS SELECT 3 AS A"));
        } else if (situation == QLatin1String("function")) {
            sqlite3_create_function_v2(
                lum::data::handleOf(database), "ONLYHERE", 1, SQLITE_UTF8, nullptr,
                [](sqlite3_context *c, int, sqlite3_value **v) { sqlite3_result_value(c, v[0]); }, nullptr, nullptr,
                nullptr);
            condition = QStringLiteral("ONLYHERE(A) = 3");
        } else if (situation == QLatin1String("refused")) {
            condition = QStringLiteral("A = = 3");
        } else if (situation == QLatin1String("small")) {
            minRows = 1000000;
        } else if (situation == QLatin1String("memory")) {
            database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rowids-memory"));
            database.setDatabaseName(QStringLiteral(":memory:"));
            QVERIFY(database.open());
            lum::data::exec(database, QStringLiteral("CREATE TABLE W AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                                     "SELECT i + 1 FROM n WHERE i < 100) SELECT i % 7 AS A FROM n"));
        }
        RowidList rowids;
        QVERIFY(!lum::data::scanIndexSideBySide(database, QStringLiteral("W"), QStringLiteral("W_B"),
                                                QStringLiteral("A"), QStringLiteral(" WHERE (%1)").arg(condition), {},
                                                rowids, minRows, 4));
        QVERIFY(!lum::data::scanSideBySide(database, QStringLiteral("W"), QStringLiteral(" WHERE (%1)").arg(condition),
                                           {}, rowids, minRows, 4));
        QVERIFY(rowids.empty());
        const QString sql = QStringLiteral("SELECT rowid FROM W WHERE %1 ORDER BY rowid").arg(condition);
        if (situation == QLatin1String("refused")) {
            QVERIFY_THROWS_EXCEPTION(lum::data::DbError, lum::data::readRowids(database, sql, {}, rowids));
        } else {
            lum::data::readRowids(database, sql, {}, rowids);
            QVERIFY(!rowids.empty());
            if (situation != QLatin1String("memory"))
                QCOMPARE(listed(rowids), queried(condition, {})); // the uncommitted row too
        }
        if (situation == QLatin1String("memory")) {
            database = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("rowids-memory"));
        }
    }

    // The helpers' connections kept on a file read the file that is at its
    // path now: one put in its place after a narrowing (a restored copy) is
    // read, never the one the kept connections had open.
    void keptHelpersReadTheFileAtThePath()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.db"));
        const auto make = [](const QString &file, int factor) {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rowids-make"));
            d.setDatabaseName(file);
            QVERIFY(d.open());
            lum::data::exec(d,
                            QStringLiteral("CREATE TABLE W AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                           "SELECT i + 1 FROM n WHERE i < 3000) SELECT i * ? AS A FROM n"),
                            {factor});
            d.close();
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("rowids-make"));
        };
        const auto scan = [&] {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rowids-read"));
            d.setDatabaseName(path);
            d.open();
            RowidList rowids;
            const bool read = lum::data::scanSideBySide(d, QStringLiteral("W"), QStringLiteral(" WHERE (A % 3 = 0)"),
                                                        {}, rowids, 0, 4);
            d.close(); // not through the program's own closing: the kept helpers stay
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("rowids-read"));
            return read ? listed(rowids) : QList<qint64>{-1};
        };
        make(path, 1);
        QCOMPARE(scan().size(), 1000);
        const QString other = dir.filePath(QStringLiteral("y.db"));
        make(other, 3);
        QVERIFY(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
        QCOMPARE(scan().size(), 3000);
    }

    // A table large enough to be narrowed side by side in the grid: along
    // its index when few rows match (in stored order, or sorted on the
    // column), over its rows when many do. The model shows the rows of the
    // query, none of the lists is read on the program's own connection, and
    // a row deleted after the narrowing shows empty in its place.
    void largeTableNarrowedInTheGrid()
    {
        lum::test::WorkFolder folder;
        makeTable(int(lum::data::kSideBySideRows) + 1000, QStringLiteral("CREATE INDEX W_B ON W (B);"));
        const QString condition = lum::data::containsClause(QStringLiteral("B"), QStringLiteral("?"));
        struct Case {
            QString typed;
            QString order;
        };
        for (const Case &c : {Case{QStringLiteral("árv"), {}}, Case{QStringLiteral("árv"), QStringLiteral("DESC")},
                              Case{QStringLiteral("v"), {}}}) {
            const QVariantList values{c.typed};
            const QList<qint64> want = queried(
                condition, values, c.order.isEmpty() ? QStringLiteral("rowid") : QStringLiteral("B DESC, rowid DESC"));
            lum::data::PagedModel m;
            m.open(DbFile::Lumseged, QStringLiteral("W"));
            lum::test::StatementTrace trace(m.database());
            m.setFilter(condition, values, QStringLiteral("B"));
            if (!c.order.isEmpty())
                m.setOrder(m.columnIndex(QStringLiteral("B")), true);
            trace.stop();
            for (const QString &sql : trace.statements())
                QVERIFY2(!sql.startsWith(QLatin1String("SELECT rowid FROM ")), qPrintable(sql));
            QCOMPARE(m.rowCount(), want.size());
            const int last = int(want.size()) - 1;
            for (int r = 0; r < last; r += 997)
                QCOMPARE(m.rowId(r), want.at(r));
            QCOMPARE(m.rowId(last), want.at(last));
            QCOMPARE(m.rowOf(want.at(last / 3)), last / 3);
        }

        const QVariantList values{QStringLiteral("árv")};
        const QList<qint64> want = queried(condition, values);
        lum::data::PagedModel m;
        m.open(DbFile::Lumseged, QStringLiteral("W"));
        m.setFilter(condition, values, QStringLiteral("B"));
        const int last = int(want.size()) - 1;
        lum::data::exec(DbFile::Lumseged, QStringLiteral("DELETE FROM W WHERE rowid = ?"), {want.at(last)});
        QCOMPARE(m.rowId(last), want.at(last));
        QVERIFY(m.value(last, QStringLiteral("B")).isNull());
        QVERIFY(m.value(last - 1, QStringLiteral("B")).toString().startsWith(QStringLiteral("Árvíz")));
        QCOMPARE(m.rowOf(want.first() + 1), -1); // a row the narrowing left out
    }

    // Another file renamed over the working file while the program runs: the
    // program's connection goes on reading the file it opened, and a
    // narrowing lists that file's rows (with its values), never the rowids of
    // the file now at the path.
    void narrowingReadsTheFileTheConnectionHasOpen()
    {
        lum::test::WorkFolder folder;
        makeTable(int(lum::data::kSideBySideRows) + 1000, QStringLiteral("CREATE INDEX W_B ON W (B);"));
        QSqlDatabase database = lum::data::db(DbFile::Lumseged);
        const QString path = QString::fromUtf8(sqlite3_db_filename(lum::data::handleOf(database), "main"));
        const QString other = path + QStringLiteral(".other");
        lum::data::exec(database, QStringLiteral("VACUUM INTO ?"), {other});
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rowids-other"));
            d.setDatabaseName(other);
            QVERIFY(d.open());
            lum::data::registerSqliteFunctions(lum::data::handleOf(d));
            lum::data::exec(d, QStringLiteral("UPDATE W SET B = CASE WHEN B LIKE '_rv%' THEN 'x' ELSE 'árv ' || rowid "
                                              "END WHERE rowid % 3 = 0"));
            d.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("rowids-other"));
        QVERIFY(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);

        const QString condition = lum::data::containsClause(QStringLiteral("B"), QStringLiteral("?"));
        for (const QString &typed : {QStringLiteral("árv"), QStringLiteral("v")}) {
            const QVariantList values{typed};
            const QList<qint64> want = queried(condition, values);
            lum::data::PagedModel m;
            m.open(DbFile::Lumseged, QStringLiteral("W"));
            m.setFilter(condition, values, QStringLiteral("B"));
            QCOMPARE(m.rowCount(), want.size());
            QVERIFY(!want.isEmpty());
            const int last = int(want.size()) - 1;
            for (int r = 0; r <= last; r = r == last ? r + 1 : std::min(r + 997, last)) {
                QCOMPARE(m.rowId(r), want.at(r));
                const QString b = m.value(r, QStringLiteral("B")).toString();
                QVERIFY2(b.toLower().contains(typed), qPrintable(b));
            }
            RowidList rowids;
            QVERIFY(!lum::data::scanSideBySide(database, QStringLiteral("W"),
                                               QStringLiteral(" WHERE (%1)").arg(condition), values, rowids, 0, 4));
        }
    }
};

QTEST_GUILESS_MAIN(TestRowids)
#include "tst_rowids.moc"
