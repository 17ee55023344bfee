// Converting Access files into the program's format: a real Access file end
// to end (row counts, dated copy, values by column name, what is reported),
// a failed conversion that changes nothing, the copy rules on SQLite and
// in-memory sources, and the start-up step over a working folder (also over
// Access files of given tables, served by a stand-in reader).
#include "data/database.h"
#include "exchange/accessconversion.h"
#include "exchange/accessdb.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "tests/exchange/accessreader.h"
#include "tests/support/files.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using namespace lum::exchange;
using lum::data::DbFile;

Q_DECLARE_METATYPE(lum::data::DbFile)

namespace {

const QDateTime kToday(QDate(2026, 12, 14), QTime(8, 0));
const QString kKeptSuffix = QStringLiteral(".access-2026-12-14");

QString fixture(const QString &name)
{
    return lum::test::sourcePath(QStringLiteral("tests/exchange/fixtures/access/") + name);
}

QString putFixture(const QString &name, const QString &target)
{
    QFile::remove(target);
    if (!QFile::copy(fixture(name), target))
        qFatal("cannot copy fixture %s", qPrintable(name));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

auto &bytesOf = lum::test::readFile;

QList<QVariantList> rowsOf(const QString &path, const QString &sql)
{
    QList<QVariantList> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (!q.exec(sql))
                qWarning("%s", qPrintable(sql));
            while (q.next()) {
                QVariantList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << (q.value(i).isNull() ? QVariant() : q.value(i));
                rows << row;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

// A source held in memory, so that a test can give any typed value and any
// row count.
class MemorySource final : public SourceDb {
public:
    struct Table {
        QString name;
        QStringList columns;
        QList<QVariantList> rows;
        qint64 claimedRows = -1; // what rowCount says, when not the true number
    };
    QList<Table> content;

    QStringList tables() const override
    {
        QStringList names;
        for (const Table &t : content)
            names << t.name;
        return names;
    }
    QStringList columns(const QString &table) const override { return find(table).columns; }
    qint64 rowCount(const QString &table) const override
    {
        const Table &t = find(table);
        return t.claimedRows >= 0 ? t.claimedRows : t.rows.size();
    }
    void readRows(const QString &table, const std::function<bool(const QVariantList &)> &row) const override
    {
        for (const QVariantList &r : find(table).rows)
            if (!row(r))
                return;
    }

private:
    const Table &find(const QString &name) const
    {
        for (const Table &t : content)
            if (t.name == name)
                return t;
        throw SourceError(name);
    }
};

// A schema for the fixtures' Table1: the names in other letter cases, one
// column the file lacks, no place for the file's column H, and a table the
// file lacks.
const QString kFixtureSchema = QStringLiteral(R"(
CREATE TABLE "TABLE1" (
    "a" TEXT(50) COLLATE HU, "B" TEXT(100) COLLATE HU, "c" INTEGER, "D" INTEGER, "E" INTEGER,
    "f" REAL, "G" TEXT(11) COLLATE HU, "I" INTEGER, "Extra" TEXT(5) COLLATE HU
);
CREATE TABLE "Table3" ("a" INTEGER, "b" TEXT(50) COLLATE HU);
CREATE TABLE "Ures" ("x" INTEGER);
)");

} // namespace

class TestAccessConversion : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setAccessReaderProgram(QStringLiteral(LUMAREN_PROGRAM));
        setAccessReaderLimits(lum::test::kAccessReaderTestLimits);
    }
    void init() { m_clock = std::make_unique<lum::clock::FixedClock>(kToday); }
    void cleanup() { m_clock.reset(); }

    void convertsRealAccessFileByColumnName();
    void keepsEveryEarlierOriginal();
    void reportsValuesThatDoNotFitTheirColumn();
    void failedConversionChangesNothing();
    void copiesSqliteSourceByName();
    void writesTypedValuesAndDefaults();
    void refusesWhenRowCountsDisagree();
    void leavesOtherFilesAlone();
    void startUpConvertsAccessFileOfWorkingFolder();
    void startUpNamesADamagedFileAndKeepsIt();
    void theConvertedFileKeepsItsModeAndTheOriginalIsPrivate();
    void startUpTakesTheSourcesOwnFirstStartRow_data();
    void startUpTakesTheSourcesOwnFirstStartRow();
    void theProgramsOwnTablesOfTheSourceAreKept();
    void aDuplicateIdentifierIsToldInTheUsersWords();

private:
    std::unique_ptr<lum::clock::FixedClock> m_clock;
};

void TestAccessConversion::convertsRealAccessFileByColumnName()
{
    QTemporaryDir dir;
    const QString path = putFixture(QStringLiteral("V1997-test.mdb"), dir.filePath(QStringLiteral("lumdata.mdb")));
    const QByteArray original = bytesOf(path);

    ConversionReport report;
    QVERIFY(convertAccessFile(path, kFixtureSchema, &report));
    QVERIFY2(report.converted(), qPrintable(report.error));
    QCOMPARE(report.file, QStringLiteral("lumdata.mdb"));
    QCOMPARE(report.tables.size(), 2);
    QCOMPARE(report.tables.at(0).table, QStringLiteral("TABLE1"));
    QCOMPARE(report.tables.at(0).sourceRows, 2);
    QCOMPARE(report.tables.at(0).writtenRows, 2);
    QCOMPARE(report.tables.at(1).table, QStringLiteral("Table3"));
    QCOMPARE(report.tables.at(1).writtenRows, 0);
    QCOMPARE(report.notTaken, QStringList({QStringLiteral("Table1.H oszlop"), QStringLiteral("Table2 tábla (0 sor)"),
                                           QStringLiteral("Table4 tábla (0 sor)")}));
    QCOMPARE(report.leftEmpty, QStringList({QStringLiteral("Ures")}));
    QVERIFY(report.misfits.isEmpty());

    // The file is now the program's kind (its pages as large as those of
    // the files the program makes), the values in their columns, dates as
    // the program's date text.
    QVERIFY(!isAccessFile(path));
    QCOMPARE(rowsOf(path, QStringLiteral("PRAGMA page_size")), QList<QVariantList>({{16384}}));
    QCOMPARE(rowsOf(path, QStringLiteral("SELECT * FROM TABLE1 ORDER BY rowid")),
             QList<QVariantList>({{"a", "b", 0, 0, 0, 0.0, "1981.12.12.", 0, QVariant()},
                                  {"abcdefg", "hijklmnop", 2, 222, 333333333, 444.555, "1974.09.21.", 1, QVariant()}}));

    // The original is kept, whole, beside it; nothing else is left behind.
    QCOMPARE(report.keptCopy, QStringLiteral("lumdata.mdb") + kKeptSuffix);
    QCOMPARE(bytesOf(path + kKeptSuffix), original);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             QStringList({QStringLiteral("lumdata.mdb"), QStringLiteral("lumdata.mdb") + kKeptSuffix}));
}

void TestAccessConversion::keepsEveryEarlierOriginal()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("beav.mdb"));
    ConversionReport first, second;
    putFixture(QStringLiteral("V1997-test.mdb"), path);
    QVERIFY(convertAccessFile(path, kFixtureSchema, &first));
    QVERIFY(first.converted());
    // The same name brought again on the same day: the first copy stays.
    putFixture(QStringLiteral("V2000-test.mdb"), path);
    QVERIFY(convertAccessFile(path, kFixtureSchema, &second));
    QVERIFY2(second.converted(), qPrintable(second.error));
    QCOMPARE(second.keptCopy, QStringLiteral("beav.mdb") + kKeptSuffix + QStringLiteral("-2"));
    QCOMPARE(bytesOf(path + kKeptSuffix), bytesOf(fixture(QStringLiteral("V1997-test.mdb"))));
    QCOMPARE(bytesOf(path + kKeptSuffix + QStringLiteral("-2")), bytesOf(fixture(QStringLiteral("V2000-test.mdb"))));
}

void TestAccessConversion::reportsValuesThatDoNotFitTheirColumn()
{
    QTemporaryDir dir;
    const QString path = putFixture(QStringLiteral("V2000-test.mdb"), dir.filePath(QStringLiteral("diagnos.mdb")));
    const QString schema = QStringLiteral(R"(CREATE TABLE "Table1" ("A" INTEGER, "C" TEXT(3) COLLATE HU,
        "F" INTEGER, "G" REAL, "H" REAL, "I" TEXT(1) COLLATE HU);)");
    ConversionReport report;
    QVERIFY(convertAccessFile(path, schema, &report));
    QVERIFY2(report.converted(), qPrintable(report.error));
    // Jet 4 keeps "abcdefg" first.
    QCOMPARE(report.misfits, QStringList({
                                 QStringLiteral("Table1 1. sor, A: \"abcdefg\" (nem egész szám)"),
                                 QStringLiteral("Table1 1. sor, F: \"444.555\" (nem egész szám)"),
                                 QStringLiteral("Table1 1. sor, G: \"1974.09.21.\" (dátum szám helyén)"),
                                 QStringLiteral("Table1 2. sor, A: \"a\" (nem egész szám)"),
                                 QStringLiteral("Table1 2. sor, G: \"1981.12.12.\" (dátum szám helyén)"),
                             }));
    // Written as they were, nothing dropped; numbers into text as text.
    QCOMPARE(rowsOf(path, QStringLiteral("SELECT A, typeof(A), C, typeof(C), F, G, H, I FROM Table1 ORDER BY rowid")),
             QList<QVariantList>({{"abcdefg", "text", "2", "text", 444.555, "1974.09.21.", 3.5, "1"},
                                  {"a", "text", "0", "text", 0, "1981.12.12.", 0.0, "0"}}));
    const QString message = conversionMessage({report});
    QVERIFY(message.contains(QStringLiteral("Az oszlop típusához nem illő, változatlanul átírt értékek:\n   Table1 1. sor, A: \"abcdefg\"")));
}

void TestAccessConversion::failedConversionChangesNothing()
{
    QTemporaryDir dir;
    const QString path = putFixture(QStringLiteral("V1997-test.mdb"), dir.filePath(QStringLiteral("lummod.mdb")));
    const QByteArray original = bytesOf(path);
    // A column that refuses the file's values: the whole conversion stops.
    const QString schema = QStringLiteral(R"(CREATE TABLE "Table1" ("A" TEXT COLLATE HU, "D" INTEGER CHECK ("D" > 100));)");
    ConversionReport report;
    QVERIFY(convertAccessFile(path, schema, &report));
    QVERIFY(!report.converted());
    QVERIFY2(report.error.startsWith(QStringLiteral("a(z) Table1 tábla ")) && report.error.contains(QStringLiteral("sora nem írható be")),
             qPrintable(report.error));
    QVERIFY(report.keptCopy.isEmpty());
    QCOMPARE(bytesOf(path), original);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("lummod.mdb")}));
    QVERIFY(conversionMessage({report}).startsWith(
        QStringLiteral("A(z) lummod.mdb Access-adatbázis átalakítása nem sikerült: a(z) Table1 tábla ")));
}

void TestAccessConversion::copiesSqliteSourceByName()
{
    QTemporaryDir dir;
    const QString sourcePath = dir.filePath(QStringLiteral("source.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(sourcePath);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE beav (nemet_pont REAL, Beav_Nev TEXT, beav_kod TEXT, Megjegyzes TEXT)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO beav VALUES (12.5, 'Vizsgálat', '11111', 'régi'), "
                                      "(NULL, '', '22222', NULL), ('3,25', 'Tű', '33333', NULL)")));
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE kizarva (beav_kod1 TEXT, BEAV_KOD2 TEXT)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO kizarva VALUES ('11111', X'0102')")));
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE Naplo (x TEXT)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO Naplo VALUES ('egy')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));

    const QString target = dir.filePath(QStringLiteral("beav.mdb"));
    const auto source = openSqliteSource(sourcePath);
    const ConversionReport report = copyIntoSchema(*source, lum::data::schemaSql(DbFile::Beav), target);
    QVERIFY2(report.converted(), qPrintable(report.error));
    QCOMPARE(report.notTaken, QStringList({QStringLiteral("beav.Megjegyzes oszlop"), QStringLiteral("Naplo tábla (1 sor)")}));
    QCOMPARE(report.misfits, QStringList({QStringLiteral("Kizarva 1. sor, BEAV_KOD2: \"2 bájt bináris adat\" (bináris adat)")}));
    QCOMPARE(report.leftEmpty, QStringList({QStringLiteral("Egyutt"), QStringLiteral("KozlonySzam")}));
    // Columns by name whatever their order; an empty text stays empty, a
    // null null; a number written with a decimal comma is a number.
    QCOMPARE(rowsOf(target, QStringLiteral("SELECT BEAV_KOD, BEAV_NEV, NEMET_PONT, typeof(BEAV_NEV) FROM BEAV ORDER BY rowid")),
             QList<QVariantList>({{"11111", "Vizsgálat", 12.5, "text"}, {"22222", "", QVariant(), "text"},
                                  {"33333", "Tű", 3.25, "text"}}));
    QCOMPARE(rowsOf(target, QStringLiteral("SELECT BEAV_KOD1, hex(BEAV_KOD2) FROM Kizarva")),
             QList<QVariantList>({{"11111", "0102"}}));
}

void TestAccessConversion::writesTypedValuesAndDefaults()
{
    MemorySource source;
    source.content << MemorySource::Table{
        QStringLiteral("beteg"),
        {QStringLiteral("AZONOSITO"), QStringLiteral("f_datum"), QStringLiteral("T_DATUM"), QStringLiteral("FLOPPY"),
         QStringLiteral("Naplo"), QStringLiteral("PaciensID")},
        {{QStringLiteral("ABC0000001"), QDate(2026, 12, 1), QDateTime(QDate(2026, 12, 1), QTime(8, 30), Qt::UTC), QVariant(),
          true, 7.0},
         {QStringLiteral("ABC0000002"), QVariant(), QVariant(), 1LL, false, 8LL}}};
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("lumdata.mdb"));
    const ConversionReport report = copyIntoSchema(source, lum::data::schemaSql(DbFile::Lumdata), target);
    QVERIFY2(report.converted(), qPrintable(report.error));
    QVERIFY2(report.misfits.isEmpty(), qPrintable(report.misfits.join('\n')));
    // Dates as the program's date text; a null report flag takes the
    // schema's default; a Yes/No as 1 or 0; a whole double as a whole number.
    QCOMPARE(rowsOf(target, QStringLiteral("SELECT Azonosito, F_DATUM, T_DATUM, Floppy, NAPLO, PaciensID, typeof(PaciensID) "
                                           "FROM BETEG ORDER BY rowid")),
             QList<QVariantList>({{"ABC0000001", "2026.12.01.", "2026.12.01. 08:30:00", 0, 1, 7, "integer"},
                                  {"ABC0000002", QVariant(), QVariant(), 1, 0, 8, "integer"}}));
    // Not even the starting counters of a new file: only what the source held.
    QCOMPARE(rowsOf(target, QStringLiteral("SELECT COUNT(*) FROM AZONOSIT")), QList<QVariantList>({{0}}));
    QVERIFY(report.leftEmpty.contains(QStringLiteral("AZONOSIT")));
}

void TestAccessConversion::refusesWhenRowCountsDisagree()
{
    MemorySource source;
    source.content << MemorySource::Table{QStringLiteral("DIAGNOS"), {QStringLiteral("D_KOD")},
                                          {{QStringLiteral("A00")}, {QStringLiteral("A01")}}, 3};
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("diagnos.mdb"));
    const ConversionReport report = copyIntoSchema(source, lum::data::schemaSql(DbFile::Diagnos), target);
    QCOMPARE(report.error, QStringLiteral("a(z) DIAGNOS tábla sorainak száma nem egyezik (forrás: 3, olvasva: 2, beírva: 2)"));
    QVERIFY(!QFileInfo::exists(target));
}

void TestAccessConversion::leavesOtherFilesAlone()
{
    // A file of the program's own kind is no Access file: nothing happens.
    lum::test::WorkFolder folder;
    const QString path = folder.file(QStringLiteral("beav.mdb"));
    const QByteArray before = bytesOf(path);
    ConversionReport report;
    report.error = QStringLiteral("untouched");
    QVERIFY(!convertAccessFile(path, DbFile::Beav, &report));
    QCOMPARE(report.error, QStringLiteral("untouched"));
    QCOMPARE(bytesOf(path), before);
    lum::ui::Script script;
    convertWorkingFolderAtStart();
    QVERIFY(script.shown().isEmpty());
}

void TestAccessConversion::startUpConvertsAccessFileOfWorkingFolder()
{
    lum::test::WorkFolder folder;
    // An installation's code table, an Access file (with a database password)
    // under the name of the intervention table's file.
    const QString path = putFixture(QStringLiteral("V2000_with-password.mdb"), folder.file(QStringLiteral("beav.mdb")));
    const QByteArray original = bytesOf(path);
    // The program already holds a connection to the file, which cannot read it.
    QVERIFY_THROWS_EXCEPTION(lum::data::DbError, lum::data::scalar(DbFile::Beav, QStringLiteral("SELECT COUNT(*) FROM BEAV")));

    lum::ui::Script script;
    convertWorkingFolderAtStart();
    QCOMPARE(script.shown().size(), 1);
    const lum::ui::Shown &box = script.last();
    QCOMPARE(box.text, QStringLiteral("A(z) beav.mdb Access-adatbázis át lett alakítva a program formátumára; az eredeti "
                                      "állomány beav.mdb.access-2026-12-14 néven megmaradt.\n"
                                      "Nem került át (a program formátumában nincs helye):\n"
                                      "   Table1 tábla (3 sor)\n"
                                      "Az eredetiben nem volt meg, üresen maradt:\n"
                                      "   BEAV\n   Kizarva\n   Egyutt\n   KozlonySzam"));
    QCOMPARE(box.icon(), int(lum::ui::Exclamation));

    // The program's connection reads the new file, and the original is kept.
    QCOMPARE(lum::data::scalar(DbFile::Beav, QStringLiteral("SELECT COUNT(*) FROM BEAV")).toLongLong(), 0);
    QCOMPARE(bytesOf(path + kKeptSuffix), original);
    // Once only: the next start finds the program's own file.
    script.clear();
    convertWorkingFolderAtStart();
    QVERIFY(script.shown().isEmpty());
}

// A damaged Access file that makes the reader loop without end is named at
// start and left as it was; the other files are converted.
void TestAccessConversion::startUpNamesADamagedFileAndKeepsIt()
{
    lum::test::WorkFolder folder;
    const QString damaged = lum::test::damagedAccessFile(folder.file(QStringLiteral("beav.mdb")));
    const QByteArray original = bytesOf(damaged);
    putFixture(QStringLiteral("V2000-test.mdb"), folder.file(QStringLiteral("diagnos.mdb")));

    lum::ui::Script script;
    convertWorkingFolderAtStart();
    QCOMPARE(script.shown().size(), 1);
    const QString text = script.last().text;
    QVERIFY2(text.startsWith(QStringLiteral("A(z) beav.mdb Access-adatbázis átalakítása nem sikerült: "
                                            "A(z) beav.mdb nem olvasható")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Az állomány változatlan maradt.")));
    QVERIFY(text.contains(QStringLiteral("A(z) diagnos.mdb Access-adatbázis át lett alakítva")));
    QCOMPARE(bytesOf(damaged), original);
    QVERIFY(!isAccessFile(folder.file(QStringLiteral("diagnos.mdb"))));
    QVERIFY(!QFile::exists(damaged + kKeptSuffix));
    QVERIFY(!QFile::exists(damaged + QStringLiteral(".converting")));
}

// The converted file keeps the mode the installation gave the file; the
// kept original, a copy the program made, is readable by its owner only.
void TestAccessConversion::theConvertedFileKeepsItsModeAndTheOriginalIsPrivate()
{
    const auto mode = [](const QString &path) { return int(QFileInfo(path).permissions()); };
    QTemporaryDir dir;
    const QString path = putFixture(QStringLiteral("V1997-test.mdb"), dir.filePath(QStringLiteral("lumdata.mdb")));
    const QFileDevice::Permissions shared =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(path, shared));
    ConversionReport report;
    QVERIFY(convertAccessFile(path, kFixtureSchema, &report));
    QVERIFY2(report.converted(), qPrintable(report.error));
    QCOMPARE(mode(path), int(shared));
    QCOMPARE(mode(path + kKeptSuffix), int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser));
}

namespace {

// The tables of an installation's lumdata.mdb (or ld2.mdb) beside its
// first-start table: two sheets, their patient and an intervention line.
QList<lum::test::ServedTable> installationTables()
{
    return {{QStringLiteral("BETEG"),
             {QStringLiteral("Azonosito"), QStringLiteral("PaciensID"), QStringLiteral("F_datum")},
             {{QStringLiteral("ABC0000001"), 1, QStringLiteral("2026.11.02.")},
              {QStringLiteral("ABC0000002"), 1, QStringLiteral("2026.11.09.")}}},
            {QStringLiteral("Paciensek"),
             {QStringLiteral("ID"), QStringLiteral("TAJ"), QStringLiteral("Neve")},
             {{1, QStringLiteral("111222333"), QStringLiteral("Őri Űrsula")}}},
            {QStringLiteral("EUSZOLG"),
             {QStringLiteral("Azonosito"), QStringLiteral("Beav"), QStringLiteral("Menny")},
             {{QStringLiteral("ABC0000001"), QStringLiteral("11111"), 2}}}};
}

// Puts an Access file of the given tables in the working folder under the
// file's name; the reader that serves them is written into readerDir.
void putServedAccessFile(const lum::test::WorkFolder &folder, const QString &file, const QString &readerDir,
                         const QList<lum::test::ServedTable> &tables)
{
    lum::data::closeAll();
    lum::test::writeAccessLookalike(folder.file(file));
    setAccessReaderProgram(lum::test::servingAccessReader(readerDir, tables));
}

// The tables a conversion message lists as left empty.
QStringList listedAsLeftEmpty(const QString &message)
{
    QStringList tables;
    const QStringList lines = message.split(QLatin1Char('\n'));
    for (qsizetype i = lines.indexOf(QStringLiteral("Az eredetiben nem volt meg, üresen maradt:")) + 1;
         i > 0 && i < lines.size() && lines.at(i).startsWith(QStringLiteral("   ")); ++i)
        tables << lines.at(i).trimmed();
    return tables;
}

} // namespace

void TestAccessConversion::startUpTakesTheSourcesOwnFirstStartRow_data()
{
    QTest::addColumn<DbFile>("file");
    QTest::addColumn<bool>("hasTable");            // the source has a Beallitasok table
    QTest::addColumn<QList<QVariantList>>("rows"); // its rows, and the rows the new file holds
    const QList<QVariantList> none;
    QTest::newRow("lumdata.mdb, flag set") << DbFile::Lumdata << true << QList<QVariantList>{{true}};
    QTest::newRow("lumdata.mdb, flag cleared") << DbFile::Lumdata << true << QList<QVariantList>{{false}};
    QTest::newRow("lumdata.mdb, table empty") << DbFile::Lumdata << true << none;
    QTest::newRow("lumdata.mdb without the table") << DbFile::Lumdata << false << none;
    QTest::newRow("ld2.mdb, flag cleared") << DbFile::Ld2 << true << QList<QVariantList>{{false}};
    QTest::newRow("ld2.mdb, table empty") << DbFile::Ld2 << true << none;
}

// An installation's data file with its first-start table is converted at
// start: every table the source has holds exactly the source's rows, the
// flag as the source has it; a source without the table starts as a new
// installation does. The counts the file keeps agree with its rows, and
// only tables without rows are named as left empty.
void TestAccessConversion::startUpTakesTheSourcesOwnFirstStartRow()
{
    QFETCH(DbFile, file);
    QFETCH(bool, hasTable);
    QFETCH(QList<QVariantList>, rows);
    lum::test::WorkFolder folder;
    QTemporaryDir readerDir;
    QList<lum::test::ServedTable> tables = installationTables();
    if (hasTable)
        tables << lum::test::ServedTable{QStringLiteral("Beallitasok"), {QStringLiteral("Elso_inditas")}, rows};
    const QString name = lum::data::fileName(file);
    putServedAccessFile(folder, name, readerDir.path(), tables);
    const auto restore = qScopeGuard([] { setAccessReaderProgram(QStringLiteral(LUMAREN_PROGRAM)); });

    lum::ui::Script script;
    convertWorkingFolderAtStart();
    QCOMPARE(script.shown().size(), 1);
    const QString message = script.last().text;
    QVERIFY2(message.startsWith(QStringLiteral("A(z) %1 Access-adatbázis át lett alakítva").arg(name)),
             qPrintable(message));
    QVERIFY(!isAccessFile(folder.file(name)));

    // Read through the program's own connection to the file.
    const auto column = [&](const QString &sql) {
        QList<QVariantList> out;
        QSqlQuery q = lum::data::exec(file, sql);
        while (q.next())
            out << QVariantList{q.value(0)};
        return out;
    };
    QList<QVariantList> expected{{1}}; // a new installation's
    if (hasTable) {
        expected.clear();
        for (const QVariantList &row : rows)
            expected << QVariantList{int(row.value(0).toBool())};
    }
    QCOMPARE(column(QStringLiteral("SELECT Elso_inditas <> 0 FROM Beallitasok ORDER BY rowid")), expected);
    for (const lum::test::ServedTable &t : installationTables())
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(t.name)),
                 QList<QVariantList>{{t.rows.size()}});
    QCOMPARE(column(QStringLiteral("SELECT tbl || ':' || n FROM lum_rowcount ORDER BY tbl")),
             (QList<QVariantList>{{"BETEG:2"}, {"EUSZOLG:1"}}));
    const QStringList leftEmpty = listedAsLeftEmpty(message);
    QVERIFY(leftEmpty.contains(QStringLiteral("AZONOSIT")));
    for (const QString &table : leftEmpty)
        QVERIFY2(column(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)) == QList<QVariantList>{{0}},
                 qPrintable(table + QStringLiteral(" has rows but is listed as left empty")));
    QVERIFY(!leftEmpty.contains(QStringLiteral("Beallitasok")));
    QVERIFY(!leftEmpty.contains(QStringLiteral("lum_rowcount")));
}

// The tables the program keeps beside the original's come over with their
// rows: the files the exchange took in, and the case each closing sheet
// closed (none for a sheet that closed nothing).
void TestAccessConversion::theProgramsOwnTablesOfTheSourceAreKept()
{
    lum::test::WorkFolder folder;
    QTemporaryDir readerDir;
    const QList<QVariantList> links{{QStringLiteral("ABC0000002"), QStringLiteral("ABC0000001")},
                                    {QStringLiteral("ABC0000003"), QVariant()}};
    const QList<QVariantList> imported{
        {QStringLiteral("{1f0e}"), QStringLiteral("A010000022"), QStringLiteral("2026.12.01. 10:00:00"), 22}};
    QList<lum::test::ServedTable> tables = installationTables();
    tables << lum::test::ServedTable{QStringLiteral("TappenzZaras"),
                                     {QStringLiteral("ZaroAzon"), QStringLiteral("TAZON")},
                                     links}
           << lum::test::ServedTable{QStringLiteral("ImportedFiles"),
                                     {QStringLiteral("ExportId"), QStringLiteral("SourceAzon"),
                                      QStringLiteral("Imported"), QStringLiteral("Sheets")},
                                     imported};
    putServedAccessFile(folder, QStringLiteral("lumdata.mdb"), readerDir.path(), tables);
    const auto restore = qScopeGuard([] { setAccessReaderProgram(QStringLiteral(LUMAREN_PROGRAM)); });

    ConversionReport report;
    QVERIFY(convertAccessFile(folder.file(QStringLiteral("lumdata.mdb")), DbFile::Lumdata, &report));
    QVERIFY2(report.converted(), qPrintable(report.error));
    QVERIFY2(report.notTaken.isEmpty(), qPrintable(report.notTaken.join(QLatin1Char('\n'))));
    QCOMPARE(rowsOf(folder.file(QStringLiteral("lumdata.mdb")),
                    QStringLiteral("SELECT ZaroAzon, TAZON FROM TappenzZaras ORDER BY rowid")),
             links);
    QCOMPARE(rowsOf(folder.file(QStringLiteral("lumdata.mdb")),
                    QStringLiteral("SELECT ExportId, SourceAzon, Imported, Sheets FROM ImportedFiles")),
             imported);
    // Made as the save makes it, with its index.
    QCOMPARE(rowsOf(folder.file(QStringLiteral("lumdata.mdb")),
                    QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'TappenzZaras_TAZON'")),
             QList<QVariantList>{{1}});
}

// An installation's file holding one sheet identifier twice: nothing is
// converted, and the start names the row, the duplicate identifier as such
// and its value, never SQLite's text.
void TestAccessConversion::aDuplicateIdentifierIsToldInTheUsersWords()
{
    lum::test::WorkFolder folder;
    QTemporaryDir readerDir;
    QList<lum::test::ServedTable> tables = installationTables();
    tables.first().rows << QVariantList{QStringLiteral("ABC0000001"), 1, QStringLiteral("2026.11.16.")};
    putServedAccessFile(folder, QStringLiteral("lumdata.mdb"), readerDir.path(), tables);
    const auto restore = qScopeGuard([] { setAccessReaderProgram(QStringLiteral(LUMAREN_PROGRAM)); });
    const QByteArray original = bytesOf(folder.file(QStringLiteral("lumdata.mdb")));

    lum::ui::Script script;
    convertWorkingFolderAtStart();
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.last().text,
             QStringLiteral("A(z) lumdata.mdb Access-adatbázis átalakítása nem sikerült: a(z) BETEG tábla 3. sora nem "
                            "írható be: ismétlődő azonosító, a(z) Azonosito „ABC0000001” már szerepel a táblában. Az "
                            "állomány változatlan maradt."));
    QCOMPARE(bytesOf(folder.file(QStringLiteral("lumdata.mdb"))), original);
}

QTEST_GUILESS_MAIN(TestAccessConversion)
#include "tst_accessconversion.moc"
