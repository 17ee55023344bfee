#include "data/database.h"
#include "dbffixture.h"
#include "tests/support/killpoint.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using lum::data::DbFile;
using lum::test::ChildRun;
using lum::test::runUnderKillPoint;

// The conversions killed at each file write, sync, rename and close of one
// run, and run on a disk that fills: the databases are found as they were
// before the run or as a whole run leaves them, never in between, and a run
// after any of them completes.
namespace {

const QString kDriver = QStringLiteral(KONVERTAL_DRIVER);
constexpr int kKillPointsPerRun = 25; // spread over each run's points (the test stays near 20 s)

// The rows of the tables a run writes, as text, read the way the program
// reads them (opening a file also rolls back what a killed run left).
QString contentOf(const QString &folder, const QList<QPair<DbFile, const char *>> &tables)
{
    lum::data::setWorkingFolder(folder);
    QString text;
    for (const auto &[file, table] : tables) {
        text += QStringLiteral("[%1]\n").arg(QLatin1String(table));
        QSqlQuery q =
            lum::data::exec(file, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(QLatin1String(table)));
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                text += q.value(i).toString() + QLatin1Char('|');
            text += QLatin1Char('\n');
        }
    }
    lum::data::closeAll();
    return text;
}

// A copy of the working folder's files that a conversion reads or writes.
QString copyOf(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const char *name : {"lumdata.mdb", "lummod.mdb", "ld2.mdb"})
        QFile::copy(QDir(from).filePath(QLatin1String(name)), QDir(to).filePath(QLatin1String(name)));
    return to;
}

// Files that only a run in progress has: journals and temporary copies.
QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*-journal"), QStringLiteral("*-mj*"), QStringLiteral("*lumaren-tmp*")},
                                  QDir::Files | QDir::Hidden);
}

const QList<QPair<DbFile, const char *>> kDosTables = {
    {DbFile::Lumdata, "AZONOSIT"}, {DbFile::Lumdata, "BETEG"},   {DbFile::Lumdata, "Paciensek"},
    {DbFile::Lumdata, "Utolsok"},  {DbFile::Lumdata, "EUSZOLG"}, {DbFile::Lummod, "BEKULDO"},
    {DbFile::Lummod, "ORVOSOK"},
};
const QString kDosRows = QStringLiteral("01257");

// A DOS folder with tables for both files, and a working folder with a sheet
// of its own.
void makeDosFixture(const QString &dos, const QString &work)
{
    using lum::test::dbfTable;
    using lum::test::dosSheet;
    using lum::test::validTaj;
    QVariantMap first = dosSheet("DOS0000001", validTaj("11122233"), "Első Ödön");
    first.insert("SZABAD", "megjegyzés a memóban");
    QVERIFY(lum::test::writeDbf(
        dos, {dbfTable("AZONOSIT", "END_AZON C(10)", {QJsonArray{"DOS0000900"}}),
              dbfTable("BEKULDO", "KOD C(9); NEV C(65)", {QJsonArray{"B1", "Győri Ödön"}, QJsonArray{"B2", "Kft."}}),
              lum::test::betegTable({first, dosSheet("DOS0000002", validTaj("22233344"), "Második"),
                                     dosSheet("DOS0000003", validTaj("11122233"), "Első Ödön")}),
              dbfTable("EUSZOLG", "AZONOSITO C(10); BEAV C(5); MENNY N(3,0)",
                       {QJsonArray{"DOS0000001", "11111", 1}, QJsonArray{"DOS0000001", "22222", 2},
                        QJsonArray{"DOS0000003", "33333", 1}}),
              dbfTable("ORVOSOK", "ORVKOD C(5); NEV C(30)", {QJsonArray{"12345", "Dr. Kő Ilona"}})}));
    lum::data::setWorkingFolder(work);
    lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE Utolsok SET UTPaciens = 100"));
    lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE AZONOSIT SET End_azon = 'ABC0000500'"));
    lum::data::exec(DbFile::Lumdata, QStringLiteral("INSERT INTO BETEG (Azonosito, PaciensID) VALUES ('ABC0000001', 7)"));
    lum::data::closeAll();
}

// A working folder whose own lumdata.mdb is the 1.x data file converted
// (the Part's own case of the folder being the working folder itself).
void makeVersion1Fixture(const QString &work)
{
    lum::data::setWorkingFolder(work);
    for (const char *sql :
         {"INSERT INTO Gepazonosito (Gepazon) VALUES ('ABC')", "UPDATE AZONOSIT SET End_azon = 'ABC0000300'",
          "INSERT INTO EGYEBPAR (Amb_ert) VALUES ('N')", "UPDATE Utolsok SET UTPaciens = 2",
          "INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (1, '111222333', 'Őri Űrsula')",
          "INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (2, '444555666', 'Második')",
          "INSERT INTO BETEG (Azonosito, PaciensID, Szem_szam) VALUES ('ABC0000001', 1, '111222333')",
          "INSERT INTO EUSZOLG (Azonosito, Beav, Menny) VALUES ('ABC0000001', '11111', 2)"})
        lum::data::exec(DbFile::Lumdata, QString::fromUtf8(sql));
    lum::data::closeAll();
}

const QList<QPair<DbFile, const char *>> kVersion1Tables = {
    {DbFile::Lumdata, "Gepazonosito"}, {DbFile::Lumdata, "AZONOSIT"}, {DbFile::Lumdata, "EGYEBPAR"},
    {DbFile::Lumdata, "Utolsok"},      {DbFile::Lumdata, "Paciensek"}, {DbFile::Lumdata, "BETEG"},
    {DbFile::Lumdata, "EUSZOLG"},
};

// The template ld2.mdb holds no row in the tables a run fills.
bool templateEmpty(const QString &folder)
{
    if (!QFile::exists(QDir(folder).filePath(QStringLiteral("ld2.mdb"))))
        return true;
    lum::data::setWorkingFolder(folder);
    bool empty = true;
    for (const auto &[file, table] : kVersion1Tables)
        empty = empty
                && lum::data::scalar(DbFile::Ld2, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table)))
                           .toInt()
                       == 0;
    lum::data::closeAll();
    return empty;
}

// The bytes a whole run writes, on a copy of the folder (an empty argument
// stands for the copy).
qint64 wholeRunBytes(QStringList arguments, const QString &pristine, const QString &root)
{
    const QString dir = copyOf(pristine, QDir(root).filePath(QStringLiteral("measure")));
    for (QString &a : arguments)
        if (a.isEmpty())
            a = dir;
    const ChildRun run = runUnderKillPoint(kDriver, arguments);
    QDir(dir).removeRecursively();
    return run.exitCode == 0 ? run.bytes : -1;
}

// Disks that fill at points spread over what a whole run writes.
QList<qint64> diskSizes(qint64 needed)
{
    return {0, 1, needed / 10, needed / 3, needed / 2, needed * 9 / 10, needed - 1};
}

} // namespace

class TestKonvertalFaults : public QObject {
    Q_OBJECT
private slots:
    void dosRunIsWholeOrNothingWhereverItIsKilled();
    void dosRunOnAFullDiskChangesNothing();
    void version1RunIsWholeOrNothingWhereverItIsKilled();
    void version1RunOnAFullDiskChangesNothing();
};

void TestKonvertalFaults::dosRunIsWholeOrNothingWhereverItIsKilled()
{
    REQUIRE_DBF_WRITER();
    lum::test::WorkFolder pristine;
    QTemporaryDir root;
    const QString dos = root.filePath(QStringLiteral("dos"));
    makeDosFixture(dos, pristine.path());
    const QString before = contentOf(pristine.path(), kDosTables);

    const QString whole = copyOf(pristine.path(), root.filePath(QStringLiteral("whole")));
    const ChildRun run = runUnderKillPoint(kDriver, {QStringLiteral("dos"), whole, dos, kDosRows});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QCOMPARE(run.output.trimmed(), QStringLiteral("Konvertálás sikeresen lezajlott!"));
    QVERIFY(run.points > 0);
    const QString after = contentOf(whole, kDosTables);
    QVERIFY(after != before);

    int killedBefore = 0, killedAfter = 0;
    for (const qint64 n : lum::test::killPointsToTry(run.points, kKillPointsPerRun)) {
        const QString where = QStringLiteral("kill point %1 of %2").arg(n).arg(run.points);
        const QString dir = copyOf(pristine.path(), root.filePath(QStringLiteral("kill-%1").arg(n)));
        const ChildRun killed = runUnderKillPoint(kDriver, {QStringLiteral("dos"), dir, dos, kDosRows}, {n});
        QVERIFY2(killed.killed, qPrintable(where));
        const QString state = contentOf(dir, kDosTables);
        QVERIFY2(state == before || state == after, qPrintable(where + QLatin1Char('\n') + state));
        (state == before ? killedBefore : killedAfter) += 1;

        const ChildRun again = runUnderKillPoint(kDriver, {QStringLiteral("dos"), dir, dos, kDosRows});
        QVERIFY2(again.exitCode == 0, qPrintable(where + QLatin1Char('\n') + again.output));
        if (state == before)
            QVERIFY2(contentOf(dir, kDosTables) == after, qPrintable(where));
        QVERIFY2(leftovers(dir).isEmpty(), qPrintable(where + QLatin1Char(' ') + leftovers(dir).join(QLatin1Char(' '))));
        QDir(dir).removeRecursively();
    }
    // Both ends were met: the sweep passed the commit.
    QVERIFY(killedBefore > 0);
    QVERIFY(killedAfter > 0);
}

void TestKonvertalFaults::dosRunOnAFullDiskChangesNothing()
{
    REQUIRE_DBF_WRITER();
    lum::test::WorkFolder pristine;
    QTemporaryDir root;
    const QString dos = root.filePath(QStringLiteral("dos"));
    makeDosFixture(dos, pristine.path());
    const QString before = contentOf(pristine.path(), kDosTables);
    const qint64 needed = wholeRunBytes({QStringLiteral("dos"), QString(), dos, kDosRows}, pristine.path(), root.path());
    QVERIFY(needed > 0);
    for (const qint64 budget : diskSizes(needed)) {
        const QString where = QStringLiteral("a disk that takes %1 bytes").arg(budget);
        const QString dir = copyOf(pristine.path(), root.filePath(QStringLiteral("full-%1").arg(budget)));
        const ChildRun run =
            runUnderKillPoint(kDriver, {QStringLiteral("dos"), dir, dos, kDosRows}, {0, budget});
        QVERIFY2(run.exitCode == 1, qPrintable(where + QLatin1Char('\n') + run.output));
        QVERIFY2(run.output.startsWith(QStringLiteral("Hiba történt a konvertálás során! -61\n")),
                 qPrintable(where + QLatin1Char('\n') + run.output));
        QVERIFY2(run.output.contains(QStringLiteral("disk is full")), qPrintable(run.output));
        QVERIFY2(contentOf(dir, kDosTables) == before, qPrintable(where));
        QVERIFY2(leftovers(dir).isEmpty(), qPrintable(where + QLatin1Char(' ') + leftovers(dir).join(QLatin1Char(' '))));
    }
}

void TestKonvertalFaults::version1RunIsWholeOrNothingWhereverItIsKilled()
{
    lum::test::WorkFolder pristine;
    makeVersion1Fixture(pristine.path());
    QTemporaryDir root;
    const QString before = contentOf(pristine.path(), kVersion1Tables);

    const QString whole = copyOf(pristine.path(), root.filePath(QStringLiteral("whole")));
    const ChildRun run = runUnderKillPoint(kDriver, {QStringLiteral("v1"), whole, whole});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY(run.points > 0);
    const QString after = contentOf(whole, kVersion1Tables);
    QVERIFY(after != before);
    QVERIFY(!QFile::exists(QDir(whole).filePath(QStringLiteral("ld2.mdb"))));

    int killedBefore = 0, killedAfter = 0;
    for (const qint64 n : lum::test::killPointsToTry(run.points, kKillPointsPerRun)) {
        const QString where = QStringLiteral("kill point %1 of %2").arg(n).arg(run.points);
        const QString dir = copyOf(pristine.path(), root.filePath(QStringLiteral("kill-%1").arg(n)));
        const ChildRun killed = runUnderKillPoint(kDriver, {QStringLiteral("v1"), dir, dir}, {n});
        QVERIFY2(killed.killed, qPrintable(where));
        const QString state = contentOf(dir, kVersion1Tables);
        QVERIFY2(state == before || state == after, qPrintable(where + QLatin1Char('\n') + state));
        // The template is never left filled; before the replacement it is there.
        QVERIFY2(templateEmpty(dir), qPrintable(where));
        if (state == before) {
            QVERIFY2(QFile::exists(QDir(dir).filePath(QStringLiteral("ld2.mdb"))), qPrintable(where));
            ++killedBefore;
            const ChildRun again = runUnderKillPoint(kDriver, {QStringLiteral("v1"), dir, dir});
            QVERIFY2(again.exitCode == 0, qPrintable(where + QLatin1Char('\n') + again.output));
            QVERIFY2(contentOf(dir, kVersion1Tables) == after, qPrintable(where));
        } else {
            ++killedAfter;
            // The replaced file is kept whole under its dated name.
            const QStringList kept = QDir(dir).entryList({QStringLiteral("lumdata_*.mdb")});
            QCOMPARE(kept.size(), 1);
            QTemporaryDir check;
            QVERIFY(QFile::copy(QDir(dir).filePath(kept.first()), check.filePath(QStringLiteral("lumdata.mdb"))));
            QCOMPARE(contentOf(check.path(), kVersion1Tables), before);
        }
        QVERIFY2(leftovers(dir).isEmpty(), qPrintable(where + QLatin1Char(' ') + leftovers(dir).join(QLatin1Char(' '))));
        QDir(dir).removeRecursively();
    }
    QVERIFY(killedBefore > 0);
    QVERIFY(killedAfter > 0);
}

void TestKonvertalFaults::version1RunOnAFullDiskChangesNothing()
{
    lum::test::WorkFolder pristine;
    makeVersion1Fixture(pristine.path());
    QTemporaryDir root;
    const QString before = contentOf(pristine.path(), kVersion1Tables);
    const qint64 needed = wholeRunBytes({QStringLiteral("v1"), QString(), QString()}, pristine.path(), root.path());
    QVERIFY(needed > 0);
    for (const qint64 budget : diskSizes(needed)) {
        const QString where = QStringLiteral("a disk that takes %1 bytes").arg(budget);
        const QString dir = copyOf(pristine.path(), root.filePath(QStringLiteral("full-%1").arg(budget)));
        const ChildRun run = runUnderKillPoint(kDriver, {QStringLiteral("v1"), dir, dir}, {0, budget});
        QVERIFY2(run.exitCode == 1, qPrintable(where + QLatin1Char('\n') + run.output));
        QVERIFY2(run.output.startsWith(QStringLiteral("Hiba történt a konvertálás során: 61\n")),
                 qPrintable(where + QLatin1Char('\n') + run.output));
        QVERIFY2(contentOf(dir, kVersion1Tables) == before, qPrintable(where));
        QVERIFY2(templateEmpty(dir), qPrintable(where));
        QVERIFY2(QDir(dir).entryList({QStringLiteral("lumdata_*")}).isEmpty(), qPrintable(where));
        QVERIFY2(leftovers(dir).isEmpty(), qPrintable(where + QLatin1Char(' ') + leftovers(dir).join(QLatin1Char(' '))));
        // A run with room completes.
        const ChildRun again = runUnderKillPoint(kDriver, {QStringLiteral("v1"), dir, dir});
        QVERIFY2(again.exitCode == 0, qPrintable(where + QLatin1Char('\n') + again.output));
    }
}

QTEST_GUILESS_MAIN(TestKonvertalFaults)
#include "tst_exchange_konvertal_faults.moc"
