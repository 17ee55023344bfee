#include "data/database.h"
#include "dbffixture.h"
#include "platform/fileerrors.h"
#include "tests/support/files.h"
#include "tests/support/killpoint.h"
#include "tests/support/lockingprocess.h"
#include "tests/support/peers.h"
#include "tests/support/waitlimit.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <sys/resource.h>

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
    return QDir(folder).entryList(
        {QStringLiteral("*-journal"), QStringLiteral("*-mj*"), QStringLiteral("*lumaren-tmp*")},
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
    lum::data::exec(DbFile::Lumdata,
                    QStringLiteral("INSERT INTO BETEG (Azonosito, PaciensID) VALUES ('ABC0000001', 7)"));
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
    {DbFile::Lumdata, "Gepazonosito"}, {DbFile::Lumdata, "AZONOSIT"},  {DbFile::Lumdata, "EGYEBPAR"},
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
        empty =
            empty
            && lum::data::scalar(DbFile::Ld2, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table)))
                       .toInt()
                   == 0;
    lum::data::closeAll();
    return empty;
}

// One conversion's case: a working folder ready for it, what its tables hold
// before the run, and the driver's arguments for a copy of the folder.
struct Conversion {
    lum::test::WorkFolder pristine;
    QTemporaryDir root;
    QList<QPair<DbFile, const char *>> tables;
    std::function<QStringList(const QString &dir)> arguments;
    QString before;

    QString copy(const QString &name) { return copyOf(pristine.path(), root.filePath(name)); }
    QString content(const QString &dir) const { return contentOf(dir, tables); }
};

// Kills a run at points spread over all of it: after each kill the folder
// holds what it held before the run or what a whole run leaves, and a run
// on it completes (when before, with the whole run's result). `check` adds
// the conversion's own checks of a killed folder.
void sweepKillPoints(Conversion &c, const std::function<void(const QString &dir, bool before)> &check,
                     bool noHardLinks = false)
{
    const auto at = [noHardLinks](qint64 n) { return lum::test::KillPoint{n, -1, noHardLinks}; };
    const QString whole = c.copy(QStringLiteral("whole"));
    const ChildRun run = runUnderKillPoint(kDriver, c.arguments(whole), at(0));
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY(run.points > 0);
    const QString after = c.content(whole);
    QVERIFY(after != c.before);

    int killedBefore = 0, killedAfter = 0;
    for (const qint64 n : lum::test::killPointsToTry(run.points, kKillPointsPerRun)) {
        const QString where = QStringLiteral("kill point %1 of %2").arg(n).arg(run.points);
        const QString dir = c.copy(QStringLiteral("kill-%1").arg(n));
        QVERIFY2(runUnderKillPoint(kDriver, c.arguments(dir), at(n)).killed, qPrintable(where));
        const QString state = c.content(dir);
        QVERIFY2(state == c.before || state == after, qPrintable(where + QLatin1Char('\n') + state));
        const bool before = state == c.before;
        (before ? killedBefore : killedAfter) += 1;
        check(dir, before);
        if (QTest::currentTestFailed()) {
            qWarning().noquote() << where;
            return;
        }
        // Run again wherever there is something to run: every folder but a
        // 1.x one whose run went as far as removing its template.
        if (before || QFile::exists(QDir(dir).filePath(QStringLiteral("ld2.mdb")))) {
            const ChildRun again = runUnderKillPoint(kDriver, c.arguments(dir), at(0));
            QVERIFY2(again.exitCode == 0, qPrintable(where + QLatin1Char('\n') + again.output));
            if (before)
                QVERIFY2(c.content(dir) == after, qPrintable(where));
        }
        QVERIFY2(leftovers(dir).isEmpty(),
                 qPrintable(where + QLatin1Char(' ') + leftovers(dir).join(QLatin1Char(' '))));
        QDir(dir).removeRecursively();
    }
    // Both ends were met: the sweep passed the commit.
    QVERIFY(killedBefore > 0);
    QVERIFY(killedAfter > 0);
}

// Runs on disks that fill at points spread over what a whole run writes:
// each fails with `message` followed by the full-disk text alone (in the
// user's words, blaming no row), and leaves the folder as it was, and a run
// with room then completes.
void sweepFullDisks(Conversion &c, const QString &message, const std::function<void(const QString &dir)> &check,
                    bool noHardLinks = false)
{
    const auto disk = [noHardLinks](qint64 budget) { return lum::test::KillPoint{0, budget, noHardLinks}; };
    const QString measure = c.copy(QStringLiteral("measure"));
    const qint64 needed = runUnderKillPoint(kDriver, c.arguments(measure), disk(-1)).bytes;
    QVERIFY(needed > 0);
    for (const qint64 budget :
         {qint64(0), qint64(1), needed / 10, needed / 3, needed / 2, needed * 9 / 10, needed - 1}) {
        const QString where = QStringLiteral("a disk that takes %1 bytes").arg(budget);
        const QString dir = c.copy(QStringLiteral("full-%1").arg(budget));
        const ChildRun run = runUnderKillPoint(kDriver, c.arguments(dir), disk(budget));
        QVERIFY2(run.exitCode == 1, qPrintable(where + QLatin1Char('\n') + run.output));
        QCOMPARE(run.output, message + lum::err::kDiskFullText + QLatin1Char('\n'));
        QVERIFY2(c.content(dir) == c.before, qPrintable(where));
        QVERIFY2(leftovers(dir).isEmpty(),
                 qPrintable(where + QLatin1Char(' ') + leftovers(dir).join(QLatin1Char(' '))));
        check(dir);
        if (QTest::currentTestFailed()) {
            qWarning().noquote() << where;
            return;
        }
        const ChildRun again = runUnderKillPoint(kDriver, c.arguments(dir), disk(-1));
        QVERIFY2(again.exitCode == 0, qPrintable(where + QLatin1Char('\n') + again.output));
    }
}

// The DOS run of every table of the fixture.
void setUpDos(Conversion &c)
{
    const QString dos = c.root.filePath(QStringLiteral("dos"));
    makeDosFixture(dos, c.pristine.path());
    c.tables = kDosTables;
    c.arguments = [dos](const QString &dir) { return QStringList{QStringLiteral("dos"), dir, dos, kDosRows}; };
    c.before = c.content(c.pristine.path());
}

// The 1.x run of the working folder's own file. Every run's clock is a
// second after the last one's, so each keeps its dated copy under a name of
// its own, as runs made one after the other do.
void setUpVersion1(Conversion &c)
{
    makeVersion1Fixture(c.pristine.path());
    c.tables = kVersion1Tables;
    c.arguments = [second = 0](const QString &dir) mutable {
        const QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(11, 30)).addSecs(++second);
        return QStringList{QStringLiteral("v1"), dir, dir, now.toString(QStringLiteral("yyyyMMddHHmmss"))};
    };
    c.before = c.content(c.pristine.path());
}

// The numbers in a table of a database file.
QSet<int> numbersIn(const QString &file, const QString &table)
{
    QSet<int> numbers;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("numbers"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table)))
                while (q.next())
                    numbers.insert(q.value(0).toInt());
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("numbers"));
    return numbers;
}

// The data rows of a 1.x test: on a file system with second names of a file
// (hard links) and on one without them.
void fileSystems()
{
    QTest::addColumn<bool>("noHardLinks");
    QTest::newRow("hard links") << false;
    QTest::newRow("no hard links") << true;
}

// Runs the driver with its address space bounded; its closing message and
// exit code, or a crash.
ChildRun runWithinMemory(const QStringList &arguments, qint64 bytes)
{
    QProcess p;
    p.setProgram(kDriver);
    p.setArguments(arguments);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setChildProcessModifier([bytes] {
        const rlimit memory{rlim_t(bytes), rlim_t(bytes)};
        ::setrlimit(RLIMIT_AS, &memory);
    });
    p.start();
    ChildRun run;
    if (!p.waitForFinished(lum::test::kWaitLimitMs)) {
        p.kill();
        p.waitForFinished();
        run.output = QStringLiteral("no end within the wait limit");
        return run;
    }
    run.killed = p.exitStatus() != QProcess::NormalExit;
    run.exitCode = run.killed ? -1 : p.exitCode();
    run.output = QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
    return run;
}

// Bytes written into a file at a place; what lies between stays a hole.
void writeAt(QFile &file, qint64 at, const QByteArray &bytes)
{
    QVERIFY(file.seek(at));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Where a field of a record (from 0) starts in a dBASE file, by its header.
qint64 fieldPlace(QFile &table, const QByteArray &name, int record)
{
    constexpr int kHeader = 32, kDescriptor = 32, kNameLength = 11, kLength = 16;
    table.seek(0);
    const QByteArray head = table.read(kHeader);
    const int headerLength = quint8(head.at(8)) | quint8(head.at(9)) << 8;
    const int recordLength = quint8(head.at(10)) | quint8(head.at(11)) << 8;
    const QByteArray descriptors = table.read(headerLength - kHeader);
    qint64 offset = 1; // the deletion mark
    for (int at = 0; at + kDescriptor <= descriptors.size() && descriptors.at(at) != 0x0D; at += kDescriptor) {
        if (descriptors.mid(at, kNameLength).split('\0').first() == name)
            return headerLength + qint64(record) * recordLength + offset;
        offset += quint8(descriptors.at(at + kLength));
    }
    qFatal("no field %s", name.constData());
}

} // namespace

class TestKonvertalFaults : public QObject {
    Q_OBJECT
private slots:
    void dosRunIsWholeOrNothingWhereverItIsKilled();
    void dosRunOnAFullDiskChangesNothing();
    void version1RunIsWholeOrNothingWhereverItIsKilled_data();
    void version1RunIsWholeOrNothingWhereverItIsKilled();
    void version1RunOnAFullDiskChangesNothing_data();
    void version1RunOnAFullDiskChangesNothing();
    void version1RunKeepsEveryRowAWriterCommitted_data();
    void version1RunKeepsEveryRowAWriterCommitted();
    void aHugeMemoFileConvertsInLittleMemory();
    void accessConversionOnAFullDiskSaysSo();
};

void TestKonvertalFaults::dosRunIsWholeOrNothingWhereverItIsKilled()
{
    REQUIRE_DBF_WRITER();
    Conversion c;
    setUpDos(c);
    sweepKillPoints(c, [](const QString &, bool) {});
}

void TestKonvertalFaults::dosRunOnAFullDiskChangesNothing()
{
    REQUIRE_DBF_WRITER();
    Conversion c;
    setUpDos(c);
    sweepFullDisks(c, QStringLiteral("Hiba történt a konvertálás során! -61\n"), [](const QString &) {});
}

// On a file system with second names of a file the replaced file is kept
// under a second name; on one without them, under a copy, whose temporary
// file a killed run leaves and the next run removes.
void TestKonvertalFaults::version1RunIsWholeOrNothingWhereverItIsKilled_data()
{
    fileSystems();
}

void TestKonvertalFaults::version1RunIsWholeOrNothingWhereverItIsKilled()
{
    QFETCH(bool, noHardLinks);
    Conversion c;
    setUpVersion1(c);
    sweepKillPoints(c, [&c](const QString &dir, bool before) {
        // The template is never left filled; before the replacement it is there.
        QVERIFY(templateEmpty(dir));
        if (before) {
            QVERIFY(QFile::exists(QDir(dir).filePath(QStringLiteral("ld2.mdb"))));
            return;
        }
        // The replaced file is kept whole under its dated name.
        const QStringList kept = QDir(dir).entryList({QStringLiteral("lumdata_*.mdb")});
        QCOMPARE(kept.size(), 1);
        QTemporaryDir check;
        QVERIFY(QFile::copy(QDir(dir).filePath(kept.first()), check.filePath(QStringLiteral("lumdata.mdb"))));
        QCOMPARE(c.content(check.path()), c.before);
    }, noHardLinks);
}

// Without second names of a file the replaced file is kept by a copy, which
// a full disk may refuse too.
void TestKonvertalFaults::version1RunOnAFullDiskChangesNothing_data()
{
    fileSystems();
}

void TestKonvertalFaults::version1RunOnAFullDiskChangesNothing()
{
    QFETCH(bool, noHardLinks);
    Conversion c;
    setUpVersion1(c);
    sweepFullDisks(
        c, QStringLiteral("Hiba történt a konvertálás során: 61\n"),
        [](const QString &dir) {
            QVERIFY(templateEmpty(dir));
            QVERIFY(QDir(dir).entryList({QStringLiteral("lumdata_*")}).isEmpty());
        },
        noHardLinks);
}

// Another program writes lumdata.mdb in a loop, storing a row at a time,
// while the 1.x run replaces it, the rename slowed as on a loaded machine:
// every row that program was told committed is in the new lumdata.mdb or in
// the dated copy of the replaced one, on a file system without second names
// of a file too (where the dated copy is a copy made under the lock), and
// the program's writes after the rename are refused, never taken into a file
// that no name holds any more.
void TestKonvertalFaults::version1RunKeepsEveryRowAWriterCommitted_data()
{
    fileSystems();
}

void TestKonvertalFaults::version1RunKeepsEveryRowAWriterCommitted()
{
    QFETCH(bool, noHardLinks);
    REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
    Conversion c;
    setUpVersion1(c);
    const QString dir = c.copy(QStringLiteral("writer"));
    lum::data::setWorkingFolder(dir);
    lum::data::exec(DbFile::Lumdata, QStringLiteral("CREATE TABLE other_rows (n INTEGER)"));
    lum::data::closeAll();

    lum::test::WritingProcess writer(QDir(dir).filePath(QStringLiteral("lumdata.mdb")), QStringLiteral("other_rows"));
    QVERIFY(writer.waitForRows(3));
    lum::test::KillPoint slowRename;
    slowRename.noHardLinks = noHardLinks;
    slowRename.pauseBeforeRenameTo = QStringLiteral("lumdata.mdb");
    slowRename.pauseMs = 500;
    const ChildRun run = runUnderKillPoint(kDriver, c.arguments(dir), slowRename);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    writer.stop(10000); // its first write after the rename is refused, and it stops
    const QList<int> committed = writer.committed();
    QVERIFY(committed.size() >= 3);

    const QStringList kept = QDir(dir).entryList({QStringLiteral("lumdata_*.mdb")});
    QCOMPARE(kept.size(), 1);
    const QSet<int> stored = numbersIn(QDir(dir).filePath(QStringLiteral("lumdata.mdb")), QStringLiteral("other_rows"))
                             + numbersIn(QDir(dir).filePath(kept.first()), QStringLiteral("other_rows"));
    QStringList lost;
    for (const int n : committed)
        if (!stored.contains(n))
            lost << QString::number(n);
    QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("%1 of %2 committed rows lost: %3")
                                            .arg(lost.size())
                                            .arg(committed.size())
                                            .arg(lost.join(QLatin1Char(' ')))));
    QVERIFY2(leftovers(dir).isEmpty(), qPrintable(leftovers(dir).join(QLatin1Char(' '))));
}

// A memo file of hundreds of megabytes (mostly holes, quick to make) whose
// memos run on without their end marks converts in a fraction of its size:
// memos longer than a column keeps are listed, never held whole, whether
// they end at a mark far away or their dBASE IV length says so, and the one
// that runs to the file's end without a mark is listed as before.
void TestKonvertalFaults::aHugeMemoFileConvertsInLittleMemory()
{
    REQUIRE_DBF_WRITER();
    constexpr qint64 kMemo = qint64(128) << 20;        // each of the three memos
    constexpr qint64 kMemoryLimit = qint64(128) << 20; // the driver's whole address space (it starts in 64 MB)
    constexpr qint64 kBlock = 512;
    lum::test::WorkFolder work;
    lum::data::closeAll();
    QTemporaryDir dos;
    QList<QVariantMap> sheets;
    for (const char *id : {"DOS0000001", "DOS0000002", "DOS0000003"}) {
        QVariantMap sheet = lum::test::dosSheet(id, lum::test::validTaj("11122233"), "Első Ödön");
        sheet.insert("SZABAD", "rövid");
        sheets << sheet;
    }
    QVERIFY(lum::test::writeDbf(dos.path(), {lum::test::betegTable(sheets)}));
    {
        QFile memo(dos.filePath(QStringLiteral("BETEG.dbt")));
        QVERIFY(memo.open(QIODevice::ReadWrite));
        QVERIFY(memo.resize(kBlock)); // the writer's header block stays
        // The first sheet's memo runs over its whole length to its end mark.
        writeAt(memo, kBlock, "x");
        writeAt(memo, kBlock + kMemo, "y\x1A");
        // The second's is a dBASE IV memo whose length says as much.
        const qint64 second = (kBlock + kMemo) / kBlock + 1;
        QByteArray head("\xFF\xFF\x08\x00", 4);
        const quint32 length = quint32(kMemo + 8);
        head.append(reinterpret_cast<const char *>(&length), 4); // little endian on every machine we run on
        writeAt(memo, second * kBlock, head + "p");
        writeAt(memo, second * kBlock + 8 + kMemo - 1, "q");
        // The third's runs to the file's end without a mark.
        const qint64 third = (second * kBlock + 8 + kMemo) / kBlock + 1;
        writeAt(memo, third * kBlock, "z");
        QVERIFY(memo.resize(third * kBlock + kMemo));
        QVERIFY(memo.size() > 3 * kMemoryLimit);
        memo.close();
        QFile table(dos.filePath(QStringLiteral("BETEG.dbf")));
        QVERIFY(table.open(QIODevice::ReadWrite));
        for (const auto &[record, block] : {std::pair{1, second}, std::pair{2, third}})
            writeAt(table, fieldPlace(table, "SZABAD", record), QByteArray::number(block).rightJustified(10, ' '));
    }

    const ChildRun run =
        runWithinMemory({QStringLiteral("dos"), work.path(), dos.path(), QStringLiteral("2")}, kMemoryLimit);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QCOMPARE(run.output, QStringLiteral("A konvertálás lezajlott, de nem minden adat került át:\n"
                                        "BETEG, 1. sor, SZABAD: a memó hosszabb 65535 karakternél, nem került át.\n"
                                        "BETEG, 2. sor, SZABAD: a memó hosszabb 65535 karakternél, nem került át.\n"
                                        "BETEG, 3. sor, SZABAD: a memó nem olvasható (a memónak nincs záró jele, a "
                                        "memóállomány végéig tart), nem került át.\n"));
    lum::data::setWorkingFolder(work.path());
    QCOMPARE(
        lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM BETEG WHERE NOTE IS NULL")).toInt(), 3);
    lum::data::closeAll();
}

// The start's conversion of an Access file on disks that fill at points
// spread over a whole run, on a file system that keeps no second name of a
// file, so the original is copied to be kept: each says the disk is full, in
// the user's words (never the system's text), the original stays as it was
// with nothing beside it, and a run with room converts.
void TestKonvertalFaults::accessConversionOnAFullDiskSaysSo()
{
    QTemporaryDir root;
    const QString fixture = lum::test::sourcePath(QStringLiteral("tests/exchange/fixtures/access/V1997-test.mdb"));
    const QByteArray original = lum::test::readFile(fixture);
    const auto folder = [&](const QString &name) {
        const QString dir = root.filePath(name);
        QDir().mkpath(dir);
        const QString file = QDir(dir).filePath(QStringLiteral("lummod.mdb"));
        QFile::copy(fixture, file);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        return dir;
    };
    const auto arguments = [](const QString &dir) {
        return QStringList{QStringLiteral("access"), dir, QStringLiteral(LUMAREN_PROGRAM)};
    };
    const ChildRun whole = runUnderKillPoint(kDriver, arguments(folder(QStringLiteral("measure"))), {0, -1, true});
    QVERIFY2(whole.exitCode == 0, qPrintable(whole.output));
    QVERIFY2(whole.output.startsWith(QStringLiteral("A(z) lummod.mdb Access-adatbázis át lett alakítva")),
             qPrintable(whole.output));
    const qint64 needed = whole.bytes;
    QVERIFY(needed > original.size());
    for (const qint64 budget :
         {qint64(0), needed / 10, needed / 3, needed / 2, needed - original.size() / 2, needed * 9 / 10, needed - 1}) {
        const QString where = QStringLiteral("a disk that takes %1 of %2 bytes").arg(budget).arg(needed);
        const QString dir = folder(QStringLiteral("full-%1").arg(budget));
        const ChildRun run = runUnderKillPoint(kDriver, arguments(dir), {0, budget, true});
        QVERIFY2(run.exitCode == 1, qPrintable(where + QLatin1Char('\n') + run.output));
        QCOMPARE(run.output, QStringLiteral("A(z) lummod.mdb Access-adatbázis átalakítása nem sikerült: ")
                                 + lum::err::kDiskFullText + QStringLiteral(" Az állomány változatlan maradt.\n"));
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("lummod.mdb")});
        QVERIFY2(lum::test::readFile(QDir(dir).filePath(QStringLiteral("lummod.mdb"))) == original, qPrintable(where));
        const ChildRun again = runUnderKillPoint(kDriver, arguments(dir), {0, -1, true});
        QVERIFY2(again.exitCode == 0, qPrintable(where + QLatin1Char('\n') + again.output));
    }
}

QTEST_GUILESS_MAIN(TestKonvertalFaults)
#include "tst_exchange_konvertal_faults.moc"
