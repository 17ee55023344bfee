// Connections, the Hungarian case-insensitive collation, literal search and
// transactions of the data layer.
#include "data/attached.h"
#include "data/collation.h"
#include "data/database.h"
#include "data/pagedmodel.h"
#include "data/progress.h"
#include "data/sqlerror.h"
#include "data/workfolder.h"
#include "platform/fileerrors.h"
#include "tests/support/fullfolder.h"
#include "tests/support/lockingprocess.h"
#include "tests/support/peers.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <optional>

using namespace lum::data;

Q_DECLARE_METATYPE(std::function<void()>)

namespace {
// SQLite's result code of a full disk (sqlite3.h is not this test's to include).
constexpr int SQLITE_FULL_CODE = 13;

// A scratch database with one text column declared like every text column of the schema.
QSqlDatabase scratch(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("scratch.mdb"));
    QFile touch(path);
    touch.open(QIODevice::WriteOnly);
    touch.close();
    QSqlDatabase database = openPath(path, QStringLiteral("lum:scratch"));
    exec(database, QStringLiteral(R"(CREATE TABLE "NEVEK" ("NEV" TEXT(40) COLLATE HU))"));
    exec(database, QStringLiteral(R"(CREATE INDEX "NEVEK_NEV" ON "NEVEK" ("NEV"))"));
    return database;
}

QStringList column(QSqlQuery q)
{
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}
} // namespace

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { closeAll(); }

    // What a user reads of a failure met for real: Hungarian, the in-use text
    // for a file another program holds, never SQLite's English text nor the
    // statement (the log keeps both in the message).
    void userReasonOfRealFailures_data()
    {
        QTest::addColumn<std::function<void()>>("fail");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("reason");
        const auto count = [] { scalar(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM BETEG")); };
        QTest::newRow("a statement on a locked file") << std::function<void()>(count) << true << kInUseText;
        QTest::newRow("a grid opened on a locked file") << std::function<void()>([] {
            PagedModel grid;
            grid.openStatement(DbFile::Lumdata, QStringLiteral("SELECT Azonosito FROM BETEG"));
        }) << true << kInUseText;
        QTest::newRow("a table the file lacks")
            << std::function<void()>([] { exec(DbFile::Lumdata, QStringLiteral("SELECT * FROM NINCS_ILYEN")); })
            << false << QStringLiteral("Hiba történt az adatbázis használata közben! (1)");
        QTest::newRow("a missing file") << std::function<void()>([] {
            closeAll();
            QFile::remove(pathInWorkingFolder(QStringLiteral("gyogysz2.mdb")));
            exec(DbFile::Gyogysz2, QStringLiteral("SELECT 1"));
        }) << false << QStringLiteral("Nem található a(z) gyogysz2.mdb állomány!");
        QTest::newRow("a file that cannot be opened") << std::function<void()>([] {
            closeAll();
            const QString path = pathInWorkingFolder(QStringLiteral("gyogysz2.mdb"));
            QFile::remove(path);
            QDir().mkdir(path); // a folder under the file's name: SQLite cannot open it
            exec(DbFile::Gyogysz2, QStringLiteral("SELECT 1"));
        }) << false << QStringLiteral("A(z) gyogysz2.mdb állomány nem nyitható meg!");
    }
    void userReasonOfRealFailures()
    {
        QFETCH(std::function<void()>, fail);
        QFETCH(bool, locked);
        QFETCH(QString, reason);
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        lum::test::WorkFolder folder;
        lum::test::shortenBusyWait(100);
        std::optional<lum::test::LockingProcess> other;
        if (locked) {
            other.emplace(folder.file(QStringLiteral("lumdata.mdb")));
            QVERIFY(other->isLocked());
        }
        try {
            fail();
            QFAIL("no failure");
        } catch (const DbError &e) {
            QCOMPARE(userReason(e), reason);
            QCOMPARE(userReason(static_cast<const std::exception &>(e)), reason);
        }
    }

    // A full disk is told as one, whatever SQLite's words (SQLITE_FULL is
    // also a file-size limit); the number stays 61 for the messages that give numbers.
    void userReasonOfAFullDisk()
    {
        const DbError full = sqliteError(SQLITE_FULL_CODE, QStringLiteral("database or disk is full"),
                                         QStringLiteral("INSERT INTO Leval_tp (JELTIP) VALUES ('F')"));
        QCOMPARE(full.number, 61);
        QCOMPARE(userReason(full), lum::err::kDiskFullText);
    }

    // A commit that fills the disk is told as a full disk, and the
    // transaction ends whole: nothing of it stays, the connection is inside
    // none, and the next unit stores once there is room again.
    void commitOnAFullDiskIsToldAsOne()
    {
        REQUIRE_PEER(::geteuid() == 0, "mounting a small tmpfs needs root");
        lum::test::WorkFolder prepared;
        exec(DbFile::Lumseged, QStringLiteral("CREATE TABLE nagy (t TEXT)"));
        closeAll();
        // Room for the journal of the few pages the insert changes, none for
        // the megabyte of new pages the commit writes.
        lum::test::FullWorkingFolder full(prepared.path(), 256 * 1024);
        QVERIFY(full.ok());
        QSqlDatabase seged = db(DbFile::Lumseged);
        const QString megabyte(1 << 20, QLatin1Char('x'));
        Transaction tx(seged);
        exec(seged, QStringLiteral("INSERT INTO nagy VALUES (?)"), {megabyte});
        try {
            tx.commit();
            QFAIL("a megabyte committed on a full disk");
        } catch (const DbError &e) {
            QCOMPARE(e.number, 61);
            QCOMPARE(userReason(e), lum::err::kDiskFullText);
        }
        QVERIFY(!inTransaction(seged));
        QCOMPARE(scalar(DbFile::Lumseged, QStringLiteral("SELECT COUNT(*) FROM nagy")).toInt(), 0);
        full.makeRoom();
        Transaction again(seged);
        exec(seged, QStringLiteral("INSERT INTO nagy VALUES ('kicsi')"));
        again.commit();
        QCOMPARE(scalar(DbFile::Lumseged, QStringLiteral("SELECT COUNT(*) FROM nagy")).toInt(), 1);
    }

    void comparisonIgnoresCaseOfHungarianLetters_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("accented capital") << QStringLiteral("Árvíz") << QStringLiteral("árvíz") << 0;
        QTest::newRow("double acute") << QStringLiteral("ŐRSÉG") << QStringLiteral("őrség") << 0;
        QTest::newRow("ascii case") << QStringLiteral("KISS") << QStringLiteral("kiss") << 0;
        QTest::newRow("accent matters") << QStringLiteral("a") << QStringLiteral("á") << -1;
        QTest::newRow("accented after base") << QStringLiteral("á") << QStringLiteral("b") << -1;
        QTest::newRow("o family") << QStringLiteral("ó") << QStringLiteral("ö") << -1;
        QTest::newRow("o family 2") << QStringLiteral("ö") << QStringLiteral("ő") << -1;
        QTest::newRow("o before p") << QStringLiteral("ő") << QStringLiteral("p") << -1;
        QTest::newRow("u family") << QStringLiteral("ü") << QStringLiteral("Ű") << -1;
        QTest::newRow("prefix first") << QStringLiteral("Kis") << QStringLiteral("kiss") << -1;
        QTest::newRow("digits before letters") << QStringLiteral("9") << QStringLiteral("a") << -1;
    }
    void comparisonIgnoresCaseOfHungarianLetters()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(huCompare(a, b), order);
        QCOMPARE(huCompare(b, a), -order);
    }

    void sqlUsesTheCollation()
    {
        QTemporaryDir dir;
        QSqlDatabase database = scratch(dir);
        for (const char *name : {"Zoltán", "árvíz", "Ábel", "abc", "Öröm", "Ödön", "Orsós", "Őri"})
            exec(database, QStringLiteral(R"(INSERT INTO "NEVEK" VALUES (?))"), {QString::fromUtf8(name)});
        // equality through the index, any case
        QCOMPARE(column(exec(database, QStringLiteral(R"(SELECT "NEV" FROM "NEVEK" WHERE "NEV" = ?)"),
                             {QStringLiteral("ÁRVÍZ")})),
                 QStringList{QStringLiteral("árvíz")});
        // Hungarian order: a < á < ... < o < ö < ő < ... < z
        QCOMPARE(column(exec(database, QStringLiteral(R"(SELECT "NEV" FROM "NEVEK" ORDER BY "NEV")"))),
                 (QStringList{QStringLiteral("abc"), QStringLiteral("Ábel"), QStringLiteral("árvíz"),
                              QStringLiteral("Orsós"), QStringLiteral("Ödön"), QStringLiteral("Öröm"),
                              QStringLiteral("Őri"), QStringLiteral("Zoltán")}));
    }

    void typedSearchTextIsLiteral_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("contains");
        QTest::addColumn<QStringList>("prefix");
        QTest::newRow("case and accents") << QStringLiteral("KOVÁ") << QStringList{QStringLiteral("Kovács Éva")}
                                          << QStringList{QStringLiteral("Kovács Éva")};
        QTest::newRow("percent is a percent") << QStringLiteral("%") << QStringList{QStringLiteral("50% kedv")}
                                              << QStringList{};
        QTest::newRow("underscore") << QStringLiteral("_") << QStringList{QStringLiteral("a_b")} << QStringList{};
        QTest::newRow("star") << QStringLiteral("*") << QStringList{QStringLiteral("x*")} << QStringList{};
        QTest::newRow("bracket") << QStringLiteral("[a") << QStringList{QStringLiteral("[abc]")}
                                 << QStringList{QStringLiteral("[abc]")};
        QTest::newRow("quote") << QStringLiteral("O'N") << QStringList{QStringLiteral("O'Neil")}
                               << QStringList{QStringLiteral("O'Neil")};
        QTest::newRow("injection stays text") << QStringLiteral("' OR 1=1 --") << QStringList{} << QStringList{};
    }
    void typedSearchTextIsLiteral()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, contains);
        QFETCH(QStringList, prefix);
        QTemporaryDir dir;
        QSqlDatabase database = scratch(dir);
        for (const char *name : {"Kovács Éva", "50% kedv", "a_b", "axb", "x*", "[abc]", "O'Neil", "abc"})
            exec(database, QStringLiteral(R"(INSERT INTO "NEVEK" VALUES (?))"), {QString::fromUtf8(name)});
        const QString base = QStringLiteral(R"(SELECT "NEV" FROM "NEVEK" WHERE )");
        QCOMPARE(column(exec(database, base + containsClause(QStringLiteral(R"("NEV")")), {typed})), contains);
        QCOMPARE(column(exec(database, base + prefixClause(QStringLiteral(R"("NEV")")), {typed})), prefix);
    }

    void missingFileIsNeverCreated()
    {
        lum::test::WorkFolder folder(lum::test::WorkFolder::Empty);
        try {
            db(DbFile::Biztell);
            QFAIL("opened a missing file");
        } catch (const DbError &e) {
            QCOMPARE(e.number, 53);
        }
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("Biztell.mdb"))));
    }

    void transactionRollsBackUnlessCommitted()
    {
        QTemporaryDir dir;
        QSqlDatabase database = scratch(dir);
        try {
            Transaction tx(database);
            exec(database, QStringLiteral(R"(INSERT INTO "NEVEK" VALUES ('egy'))"));
            throw DbError(QStringLiteral("forced failure between two writes"));
        } catch (const DbError &) {
        }
        QCOMPARE(column(exec(database, QStringLiteral(R"(SELECT COUNT(*) FROM "NEVEK")"))), QStringList{QStringLiteral("0")});
        {
            Transaction tx(database);
            exec(database, QStringLiteral(R"(INSERT INTO "NEVEK" VALUES ('kettő'))"));
            tx.commit();
        }
        QCOMPARE(column(exec(database, QStringLiteral(R"(SELECT COUNT(*) FROM "NEVEK")"))), QStringList{QStringLiteral("1")});
    }

    void preparedStatementsAreReused()
    {
        QTemporaryDir dir;
        QSqlDatabase database = scratch(dir);
        const QString sql = QStringLiteral(R"(SELECT COUNT(*) FROM "NEVEK" WHERE "NEV" = ?)");
        QSqlQuery &first = prepared(database, sql);
        first.addBindValue(QStringLiteral("x"));
        exec(first);
        QSqlQuery &second = prepared(database, sql);
        QCOMPARE(&first, &second);
        second.addBindValue(QStringLiteral("y"));
        exec(second);
        QVERIFY(second.next());
        QCOMPARE(second.value(0).toInt(), 0);
    }

    // A file attached for a run goes with the run, however it ends; nested
    // scopes of a name share the file; a missing file is 53 and attaches
    // nothing. One the connection cannot let go of at that moment (a
    // statement of another file still reads) goes before the connection's
    // next transaction begins: that transaction's write lock then takes only
    // its own file, and the attached file's own connection writes at once.
    void attachedFileGoesWithItsRun()
    {
        lum::test::WorkFolder folder;
        QSqlDatabase main = db(DbFile::Lumdata);
        const QString schema = QStringLiteral("kodok");
        const QStringList attached{QStringLiteral("an attached file: kodok")};
        {
            const Attached outer(main, schema, DbFile::Lummod);
            QVERIFY(outer.attachedHere());
            {
                const Attached inner(main, schema, DbFile::Lummod);
                QVERIFY(!inner.attachedHere());
            }
            QCOMPARE(leftOn(main), attached);
        }
        QVERIFY(connectionIsClean(DbFile::Lumdata));
        try {
            const Attached during(main, schema, DbFile::Lummod);
            throw DbError(QStringLiteral("the run stops"));
        } catch (const DbError &) {
        }
        QVERIFY(connectionIsClean(DbFile::Lumdata));
        QFile::remove(folder.file(QStringLiteral("Biztell.mdb")));
        try {
            const Attached missing(main, schema, DbFile::Biztell);
            QFAIL("attached a missing file");
        } catch (const DbError &e) {
            QCOMPARE(e.number, 53);
        }
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("Biztell.mdb"))));
        QVERIFY(connectionIsClean(DbFile::Lumdata));

        // Statements of the file still under way when the run ends, a query
        // read part-way and a cached one left unfinished: let go of, and the
        // file goes with the run; what they would read on is no more.
        std::optional<QSqlQuery> reading;
        const QString cachedSql = QStringLiteral("SELECT name FROM kodok.sqlite_master ORDER BY name");
        {
            const Attached run(main, schema, DbFile::Lummod);
            reading = exec(main, QStringLiteral("SELECT name FROM kodok.sqlite_master"));
            QVERIFY(reading->next());
            QSqlQuery &cached = prepared(main, cachedSql);
            exec(cached);
            QVERIFY(cached.next());
        }
        QVERIFY2(leftOn(main).isEmpty(), qPrintable(leftOn(main).join(u'|')));
        QVERIFY(!reading->next());
        QVERIFY(!prepared(main, cachedSql).isActive());
        reading.reset();

        // Cached queries of the main file left after their first row, one
        // from before the run and one of the run, hold the connection's read
        // transaction on every file, the attached one's too: the run's end
        // lets go of them (they are the data layer's own), and the file goes.
        QSqlQuery &before = prepared(main, QStringLiteral("SELECT name FROM main.sqlite_master ORDER BY name"));
        exec(before);
        QVERIFY(before.next());
        {
            const Attached run(main, schema, DbFile::Lummod);
            QVERIFY(hasRow(DbFile::Lumdata, QStringLiteral("SELECT 1 FROM kodok.sqlite_master")));
            QSqlQuery &during =
                prepared(main, QStringLiteral("SELECT name FROM main.sqlite_master ORDER BY name DESC"));
            exec(during);
            QVERIFY(during.next());
        }
        QVERIFY2(leftOn(main).isEmpty(), qPrintable(leftOn(main).join(u'|')));
        QVERIFY(!before.isActive());

        // A statement of another file under way keeps the connection's read
        // transaction, the attached file's with it: the statement is not the
        // run's to end, and the file goes before the connection's next
        // transaction begins.
        {
            const Attached run(main, schema, DbFile::Lummod);
            reading = exec(main, QStringLiteral("SELECT name FROM main.sqlite_master"));
            QVERIFY(reading->next());
            QVERIFY(hasRow(DbFile::Lumdata, QStringLiteral("SELECT 1 FROM kodok.sqlite_master")));
        }
        QCOMPARE(leftOn(main), QStringList({QStringLiteral("a statement under way: SELECT name FROM main.sqlite_master"),
                                            attached.first()}));
        QVERIFY(reading->next()); // it reads on
        reading.reset();
        {
            Transaction lock(main);
            QCOMPARE(leftOn(main), QStringList{QStringLiteral("an open transaction")});
            waitForLocks(handleOf(db(DbFile::Lummod)), 0);
            exec(DbFile::Lummod, QStringLiteral("INSERT INTO SZAKREND (REND_KOD, REND_NEV) VALUES ('1', 'Egy')"));
            lock.commit();
        }
        {
            const ProgressPump pump(main);
            QCOMPARE(leftOn(main), QStringList{QStringLiteral("a pump")});
        }
        QVERIFY(connectionIsClean(DbFile::Lumdata));
        QVERIFY(leftOnConnections().isEmpty());
    }

    void initFolderCreatesEveryFileAndRefusesToOverwrite()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("uj"));
        QCOMPARE(initWorkingFolder(folder, false), QString());
        for (const DbFile f : kSuppliedFiles)
            QVERIFY2(QFile::exists(QDir(folder).filePath(fileName(f))), qPrintable(fileName(f)));
        // The practice system's database belongs to another program.
        QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("AKVO.mdb"))));
        // A complete folder is left alone (tst_workfolder).
        QStringList created;
        QCOMPARE(initWorkingFolder(folder, false, &created), QString());
        QVERIFY(created.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
