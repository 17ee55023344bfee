// A select read ahead on a helper thread gives the rows, in the order and
// with the values, that the same select gives through Qt's driver on the
// program's connection; it reads on that connection where a helper would not
// see what it sees, reports failures, and reads no further ahead than a few
// batches.
#include "data/database.h"
#include "data/readahead.h"
#include "tests/support/workfolder.h"

#include <QtTest>
#include <sqlite3.h>

#include <chrono>
#include <thread>

using lum::data::DbError;
using lum::data::DbFile;
using lum::data::ReadAhead;

namespace {

// One column in every storage class, texts with accents, blanks, the mark-up
// characters and bytes that are no UTF-8, over several batches; rows deleted
// in the middle so that the rowids jump.
void makeTable(int rows)
{
    lum::data::execScript(lum::data::db(DbFile::Lumseged),
                          QStringLiteral("CREATE TABLE R (A INTEGER, T TEXT COLLATE HU, V);"));
    lum::data::exec(
        DbFile::Lumseged,
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO R (A, T, V) SELECT i, "
                       "CASE i % 6 WHEN 0 THEN NULL WHEN 1 THEN '' WHEN 2 THEN 'Árvíztűrő ' || i "
                       "WHEN 3 THEN 'a<b#c ' || i WHEN 4 THEN CAST(x'41c3' AS TEXT) || i ELSE 'név ' || i END, "
                       "CASE i % 7 WHEN 0 THEN NULL WHEN 1 THEN i WHEN 2 THEN i / 8.0 WHEN 3 THEN 0.1 * i "
                       "WHEN 4 THEN x'3132' WHEN 5 THEN '12abc' ELSE -i END FROM n"),
        {rows});
    lum::data::exec(DbFile::Lumseged, QStringLiteral("DELETE FROM R WHERE A BETWEEN ? AND ?"),
                    {rows / 3, rows / 3 + 100});
}

const QString kSelect = QStringLiteral("SELECT A, T, V FROM R WHERE A >= ? ORDER BY A");

// Every value of every row as the driver gives it, beside what the read
// ahead gives; the first difference named.
// With ReadAhead::Texts::Utf8 the texts are the stored bytes, those that are
// no UTF-8 included.
void compareWithDriver(ReadAhead &read, const QVariantList &values, bool utf8 = false)
{
    QSqlQuery q = lum::data::exec(DbFile::Lumseged, QStringLiteral("SELECT A, T, V, CAST(T AS BLOB) FROM R WHERE A >= ? ORDER BY A"),
                                  values);
    int row = 0;
    while (q.next()) {
        QVERIFY2(read.next(), qPrintable(QStringLiteral("row %1 missing").arg(row)));
        for (int c = 0; c < 3; ++c) {
            const QVariant v = q.value(c);
            const QString where = QStringLiteral("row %1 column %2").arg(row).arg(c);
            QVERIFY2(read.isNull(c) == v.isNull(), qPrintable(where));
            if (utf8) {
                const QByteArray expected = c == 1 ? q.value(3).toByteArray() : v.toString().toUtf8();
                QVERIFY2(read.utf8(c) == expected, qPrintable(where + QStringLiteral(": ") + read.utf8(c).toByteArray().toHex()));
            } else
                QVERIFY2(read.text(c) == v.toString(), qPrintable(where + QStringLiteral(": ") + read.text(c).toString()
                                                                  + QStringLiteral(" / ") + v.toString()));
            QVERIFY2(read.number(c) == v.toDouble(), qPrintable(where));
            QVERIFY2(read.integer(c) == v.toLongLong(), qPrintable(where));
        }
        ++row;
    }
    QVERIFY(!read.next());
    QVERIFY(!read.next());
    QVERIFY(row > int(ReadAhead::kBatchRows * 2));
}

} // namespace

class TestReadAhead : public QObject {
    Q_OBJECT
private slots:
    // On the helper and, inside a transaction of the program's connection, on
    // that connection: the driver's rows and values either way.
    void givesTheDriversRowsAndValues()
    {
        lum::test::WorkFolder folder;
        makeTable(3000);
        {
            ReadAhead read(lum::data::db(DbFile::Lumseged), kSelect, {5});
            QVERIFY(!read.onCallersConnection());
            compareWithDriver(read, {5});
        }
        {
            ReadAhead read(lum::data::db(DbFile::Lumseged), kSelect, {5}, true, ReadAhead::Texts::Utf8);
            QVERIFY(!read.onCallersConnection());
            compareWithDriver(read, {5}, true);
        }
        lum::data::Transaction tx(DbFile::Lumseged);
        ReadAhead read(lum::data::db(DbFile::Lumseged), kSelect, {5});
        QVERIFY(read.onCallersConnection());
        compareWithDriver(read, {5});
        ReadAhead bytes(lum::data::db(DbFile::Lumseged), kSelect, {5}, true, ReadAhead::Texts::Utf8);
        QVERIFY(bytes.onCallersConnection());
        compareWithDriver(bytes, {5}, true);
    }

    // What only the program's connection sees is read there: rows of its open
    // transaction, a temporary table hiding a stored one, a function it alone
    // knows. Attached files are seen by the helper under the same names.
    void readsWhatTheProgramsConnectionSees()
    {
        lum::test::WorkFolder folder;
        makeTable(10);
        QSqlDatabase db = lum::data::db(DbFile::Lumseged);
        const int stored = lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT COUNT(*) FROM R")).toInt();
        QVERIFY(stored > 0);
        auto count = [&](const QString &sql, bool onCaller) {
            ReadAhead read(db, sql);
            int n = 0;
            while (read.next())
                ++n;
            if (read.onCallersConnection() != onCaller)
                return -1;
            return n;
        };
        {
            lum::data::Transaction tx(db);
            lum::data::exec(db, QStringLiteral("INSERT INTO R (A) VALUES (1000)"));
            QCOMPARE(count(QStringLiteral("SELECT A FROM R"), true), stored + 1);
        }
        QCOMPARE(count(QStringLiteral("SELECT A FROM R"), false), stored);

        lum::data::exec(db, QStringLiteral("CREATE TEMP TABLE R (A)"));
        QCOMPARE(count(QStringLiteral("SELECT A FROM R"), true), 0);
        lum::data::exec(db, QStringLiteral("DROP TABLE temp.R"));

        sqlite3_create_function_v2(
            lum::data::handleOf(db), "only_here", 0, SQLITE_UTF8, nullptr,
            [](sqlite3_context *c, int, sqlite3_value **) { sqlite3_result_int(c, 7); }, nullptr, nullptr, nullptr);
        QCOMPARE(count(QStringLiteral("SELECT only_here() FROM R"), true), stored);

        lum::data::exec(db, QStringLiteral("ATTACH DATABASE ? AS other"), {folder.file(QStringLiteral("lummod.mdb"))});
        lum::data::exec(DbFile::Lummod, QStringLiteral("INSERT INTO ORVOSOK (ORVKOD, NEV) VALUES ('D1', 'Dr. Egy')"));
        QCOMPARE(count(QStringLiteral("SELECT R.A FROM R JOIN other.ORVOSOK o ON o.ORVKOD = 'D1'"), false), stored);
        lum::data::exec(db, QStringLiteral("DETACH DATABASE other"));
    }

    // A statement that cannot be read anywhere fails at its first row; one
    // that fails while it is read gives its rows before the failure, then the
    // failure.
    void reportsFailures()
    {
        lum::test::WorkFolder folder;
        makeTable(2000);
        QSqlDatabase db = lum::data::db(DbFile::Lumseged);
        ReadAhead nothing(db, QStringLiteral("SELECT nothing FROM R"));
        QVERIFY_THROWS_EXCEPTION(DbError, nothing.next());

        ReadAhead read(db,
                       QStringLiteral("SELECT A, CASE WHEN A > 1500 THEN json('not json') END FROM R ORDER BY rowid"));
        QVERIFY(!read.onCallersConnection());
        qint64 last = 0;
        bool failed = false;
        try {
            while (read.next())
                last = read.integer(0);
        } catch (const DbError &e) {
            failed = true;
            QVERIFY2(e.reason.contains(QStringLiteral("JSON")), qPrintable(e.reason));
        }
        QVERIFY(failed);
        QCOMPARE(last, 1500);
        QVERIFY(!read.next());
    }

    // The helper stops once the batches wait for the caller, and a read left
    // half way ends at once.
    void readsOnlyAFewBatchesAhead()
    {
        lum::test::WorkFolder folder;
        makeTable(200000);
        QSqlDatabase db = lum::data::db(DbFile::Lumseged);
        qint64 whole = 0;
        {
            ReadAhead read(db, QStringLiteral("SELECT A, T, V FROM R ORDER BY rowid"));
            while (read.next()) {}
            whole = read.work();
        }
        QVERIFY(whole > 100);
        ReadAhead read(db, QStringLiteral("SELECT A, T, V FROM R ORDER BY rowid"));
        QVERIFY(read.next());
        // Until the helper has stood still for a while.
        qint64 seen = -1;
        for (int i = 0; i < 100 && read.work() != seen; ++i) {
            seen = read.work();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        QCOMPARE(read.work(), seen);
        QVERIFY2(seen < whole / 4, qPrintable(QStringLiteral("%1 of %2").arg(seen).arg(whole)));
    }

    // While the helper works before its first row (a sort), the caller's
    // waiting function runs.
    void callerWaitsWithItsFunction()
    {
        lum::test::WorkFolder folder;
        makeTable(200000);
        ReadAhead read(lum::data::db(DbFile::Lumseged), QStringLiteral("SELECT A FROM R ORDER BY T DESC, V, A"));
        int waited = 0;
        QVERIFY(read.next([&] { ++waited; }));
        QVERIFY(waited > 0);
        QVERIFY(read.work() > 0);
    }
};

QTEST_GUILESS_MAIN(TestReadAhead)
#include "tst_readahead.moc"
