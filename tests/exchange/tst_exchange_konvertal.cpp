#include "data/database.h"
#include "data/sqlerror.h"
#include "dbffixture.h"
#include "exchange/dbfsource.h"
#include "exchange/exchangedb.h"
#include "exchange/konvertal.h"
#include "platform/clock.h"
#include "sheet/sickpay.h"
#include "tests/support/files.h"
#include "tests/support/lockingprocess.h"
#include "tests/support/peers.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <optional>

using namespace lum::exchange;
using lum::data::DbFile;

namespace {

using lum::test::betegTable;
using lum::test::dosSheet;
using lum::test::validTaj;

QVariant one(DbFile file, const QString &sql, const QVariantList &values = {})
{
    return lum::data::scalar(file, sql, values);
}
qint64 count(DbFile file, const QString &table)
{
    return one(file, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toLongLong();
}

// The header's and a record's length of a dBASE file, from its header.
std::pair<qint64, qint64> dbfLayout(const QString &path)
{
    QFile f(path);
    const QByteArray head = f.open(QIODevice::ReadOnly) ? f.read(12) : QByteArray();
    if (head.size() < 12)
        qFatal("cannot read the header of %s", qPrintable(path));
    return {quint8(head.at(8)) | quint8(head.at(9)) << 8, quint8(head.at(10)) | quint8(head.at(11)) << 8};
}

std::array<bool, kKonvRows> rows(std::initializer_list<int> ticked)
{
    std::array<bool, kKonvRows> a{};
    for (int i : ticked)
        a[i] = true;
    return a;
}

// Words of SQLite's and the system's English texts, none of which a message
// in the user's words holds.
bool inTheUsersWords(const QString &text)
{
    static const QRegularExpression english(
        QStringLiteral("constraint|database|disk is full|locked|malformed|failed|error|Unable|No space|denied"),
        QRegularExpression::CaseInsensitiveOption);
    return !text.contains(english);
}

// Records what a run shows.
struct Shown {
    QMap<int, qint64> totals, values;
    QList<int> done;
    KonvFeedback feedback()
    {
        KonvFeedback fb;
        fb.start = [this](int row, qint64 total) { totals[row] = total; };
        fb.advance = [this](int row, qint64 value) { values[row] = value; };
        fb.done = [this](int row) { done << row; };
        return fb;
    }
};

} // namespace

class TestKonvertal : public QObject {
    Q_OBJECT
private slots:
    void visitTime_data();
    void visitTime();
    void dosTablesAppendByPositionInOneTransaction();
    void dosRunReportsWhatItCouldNotTake();
    void dosRunWithOnlyAMissingEuTableTouchesNothing();
    void dosRunFailsOnAMissingTableAndKeepsNothing();
    void dosRunWhoseCommitMeetsAReaderTellsTheFileInUse();
    void endAzonCarriesTheConvertedWorkstation();
    void dosSheetsFindPatientsByTheirIdentifier();
    void dosSheetColumns();
    void dosSheetsEmptyTableAndSecondConversion();
    void dosSheetFailingRowIsReported();
    void dosRunListsWhatDamagedFilesCouldNotGive();
    void dosNumbersOutsideTheirColumnAreListed();
    void numbersFitTheirColumnExactly();
    void dosSheetsKeepPatientNumbersPast32Bits();
    void dosLinesGoInOnlyWithTheirSheet();
    void version1ConversionOfTheWorkingFolderItself();
    void version1CounterCarriesTheConvertedWorkstation();
    void version1CounterWithoutItsOwn_data();
    void version1CounterWithoutItsOwn();
    void version1ConversionReplacesLumdata();
    void version1ConversionFailures();
    void version1ConversionRefusesADuplicateIdentifier();
    void version1ConversionLeavesAFileAnotherProgramReads();
    void version1TemplateAnotherProgramHolds_data();
    void version1TemplateAnotherProgramHolds();
    void version1ConversionKeepsATemplateAnotherProgramReads();
    void version1SourceThatCannotBeRead_data();
    void version1SourceThatCannotBeRead();
    void version1ConversionKeepsTheExchangeFilesTakenIn();
    void version1ConversionKeepsTheClosingLinks();
};

void TestKonvertal::visitTime_data()
{
    QTest::addColumn<QVariant>("dos");
    QTest::addColumn<QString>("converted");
    QTest::newRow("colon") << QVariant("09:45") << "09:45";
    QTest::newRow("full stop") << QVariant("09.45") << "09:45";
    QTest::newRow("four characters") << QVariant("9:45") << "11:11";
    QTest::newRow("four digits") << QVariant("0945") << "11:11";
    QTest::newRow("empty mask") << QVariant("  :") << "11:11";
    QTest::newRow("no value") << QVariant() << "11:11";
    QTest::newRow("too long") << QVariant("09:45:00") << "11:11";
}

void TestKonvertal::visitTime()
{
    QFETCH(QVariant, dos);
    QFETCH(QString, converted);
    QCOMPARE(dosVisitTime(dos), converted);
}

void TestKonvertal::dosTablesAppendByPositionInOneTransaction()
{
    REQUIRE_DBF_WRITER();
    lum::test::WorkFolder wf;
    QTemporaryDir dos;
    QVERIFY(lum::test::writeDbf(
        dos.path(),
        {lum::test::dbfTable(
             QStringLiteral("BEKULDO"), QStringLiteral("KOD C(9); NEV C(65)"),
             {QJsonArray{"B1", "Győri Ödön"}, QJsonArray{"B2", "törölt"}, QJsonArray{"B3", "Űrlap Kft."}}, {1}),
         lum::test::dbfTable(QStringLiteral("ORVOSOK"), QStringLiteral("ORVKOD C(5); NEV C(30); KOD N(3,0)"),
                             {QJsonArray{"12345", "Dr. Kő Ilona", 4}}),
         lum::test::dbfTable(QStringLiteral("EUSZOLG"), QStringLiteral("AZONOSITO C(10); BEAV C(5); MENNY N(3,0)"),
                             {})}));
    lum::data::exec(DbFile::Lummod, QStringLiteral("INSERT INTO BEKULDO (KOD, NEV) VALUES ('B0', 'meglévő')"));

    Shown shown;
    const KonvResult r =
        runDosConversion(QStringLiteral("  ") + dos.path() + QStringLiteral("  "), rows({1, 5, 7}), shown.feedback());
    QVERIFY2(!r.failed, qPrintable(r.detail));
    QVERIFY(r.notTaken.isEmpty());
    QCOMPARE(dosRunMessage(r).text, QStringLiteral("Konvertálás sikeresen lezajlott!"));
    QCOMPARE(dosRunMessage(r).style, 64);
    QCOMPARE(shown.done, (QList<int>{1, 5, 7}));
    // Deleted records stay behind; CP852 letters arrive whole.
    QCOMPARE(count(DbFile::Lummod, QStringLiteral("BEKULDO")), 3);
    QCOMPARE(one(DbFile::Lummod, QStringLiteral("SELECT NEV FROM BEKULDO WHERE KOD = 'B1'")).toString(),
             QStringLiteral("Győri Ödön"));
    QCOMPARE(one(DbFile::Lummod, QStringLiteral("SELECT NEV FROM BEKULDO WHERE KOD = 'B3'")).toString(),
             QStringLiteral("Űrlap Kft."));
    QCOMPARE(shown.totals.value(1), 2);
    QCOMPARE(shown.values.value(1), 2);
    // Columns beyond the source's keep their defaults.
    QCOMPARE(one(DbFile::Lummod, QStringLiteral("SELECT KOD FROM ORVOSOK WHERE ORVKOD = '12345'")).toInt(), 4);
    QVERIFY(one(DbFile::Lummod, QStringLiteral("SELECT BEOSZTAS FROM ORVOSOK WHERE ORVKOD = '12345'")).isNull());
    // An empty table: done, no progress shown.
    QVERIFY(!shown.totals.contains(5));
    QVERIFY(r.done[5]);
}

void TestKonvertal::dosRunReportsWhatItCouldNotTake()
{
    REQUIRE_DBF_WRITER();
    lum::test::WorkFolder wf;
    QTemporaryDir dos;
    QVERIFY(lum::test::writeDbf(
        dos.path(),
        {lum::test::dbfTable(QStringLiteral("DEFAULT"),
                             QStringLiteral("SZAKREND C(9); ORVKOD C(7); NAPLO C(6); TN N(3,0); X C(1)"),
                             {QJsonArray{"1100", "1234567", "12", 1, "a"}, QJsonArray{"1100", "123", "abc", 2, "b"},
                              QJsonArray{"1200", "111", "5", 3, "c"}})}));
    const KonvResult r = runDosConversion(dos.path(), rows({3}), {});
    QVERIFY(!r.failed);
    // Too long a doctor code: that column keeps its default, the row is stored.
    QCOMPARE(count(DbFile::Lumdata, QStringLiteral("DEFAULT")), 2);
    QVERIFY(one(DbFile::Lumdata, QStringLiteral("SELECT ORVKOD FROM \"DEFAULT\" WHERE SZAKREND = '1100'")).isNull());
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT NAPLO FROM \"DEFAULT\" WHERE SZAKREND = '1100'")).toInt(), 12);
    const QString all = r.notTaken.join(QLatin1Char('\n'));
    QVERIFY2(all.contains(QStringLiteral("DEFAULT, 1. sor, ORVKOD")), qPrintable(all));
    // A key already there, named as such.
    QVERIFY2(all.contains(QStringLiteral("DEFAULT, 2. sor: a sor nem került át (ismétlődő azonosító, a(z) SZAKREND "
                                         "„1100” már szerepel a táblában)")),
             qPrintable(all));
    QVERIFY2(inTheUsersWords(all), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("X oszlopnak nincs helye")), qPrintable(all));
    const KonvMessage m = dosRunMessage(r);
    QVERIFY(m.text.startsWith(QStringLiteral("A konvertálás lezajlott, de nem minden adat került át:")));
    QCOMPARE(m.style, 48);
}

void TestKonvertal::dosRunWithOnlyAMissingEuTableTouchesNothing()
{
    lum::test::WorkFolder wf;
    QTemporaryDir dos;
    Shown shown;
    const KonvResult r = runDosConversion(dos.path(), rows({4}), shown.feedback());
    QVERIFY(!r.failed);
    QVERIFY(shown.done.isEmpty());
    QCOMPARE(dosRunMessage(r).text, QStringLiteral("Konvertálás sikeresen lezajlott!"));
}

void TestKonvertal::dosRunFailsOnAMissingTableAndKeepsNothing()
{
    REQUIRE_DBF_WRITER();
    lum::test::WorkFolder wf;
    QTemporaryDir dos;
    QVERIFY(lum::test::writeDbf(dos.path(),
                                {lum::test::dbfTable(QStringLiteral("BEKULDO"), QStringLiteral("KOD C(9); NEV C(65)"),
                                                     {QJsonArray{"B1", "Egy"}})}));
    Shown shown;
    const KonvResult r = runDosConversion(dos.path(), rows({1, 3, 9}), shown.feedback());
    QVERIFY(r.failed);
    QCOMPARE(r.number, kErrFileNotFound);
    QCOMPARE(shown.done, QList<int>{1});
    QVERIFY(!r.done[1]); // taken back with the rest
    QCOMPARE(count(DbFile::Lummod, QStringLiteral("BEKULDO")), 0);
    const KonvMessage m = dosRunMessage(r);
    QVERIFY(m.text.startsWith(QStringLiteral("Hiba történt a konvertálás során! -3024")));
    QCOMPARE(m.title, QStringLiteral("Hiba"));
    QCOMPARE(m.style, 16);

    const KonvResult noFolder = runDosConversion(dos.filePath(QStringLiteral("nincs")), rows({1}), {});
    QCOMPARE(noFolder.number, kErrFileNotFound);
}

// Another program reading lumdata.mdb when the run commits: the run is told
// as the file in use (not as a failing disk in SQLite's words), nothing of
// it stays, and the program's connection is left outside any transaction, so
// the run goes through once the other program has let go.
void TestKonvertal::dosRunWhoseCommitMeetsAReaderTellsTheFileInUse()
{
    REQUIRE_DBF_WRITER();
    REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
    lum::test::WorkFolder wf;
    QTemporaryDir dos;
    QVERIFY(lum::test::writeDbf(
        dos.path(), {lum::test::dbfTable(QStringLiteral("DEFAULT"), QStringLiteral("SZAKREND C(9); ORVKOD C(7)"),
                                         {QJsonArray{"1100", "12345"}})}));
    lum::test::shortenBusyWait(200);
    {
        lum::test::LockingProcess reader(wf.file(QStringLiteral("lumdata.mdb")), lum::test::LockingProcess::Read);
        QVERIFY(reader.isLocked());
        const KonvResult r = runDosConversion(dos.path(), rows({3}), {});
        QVERIFY(r.failed);
        QCOMPARE(r.number, kErrAccessDenied);
        QCOMPARE(dosRunMessage(r).text,
                 QStringLiteral("Hiba történt a konvertálás során! -70\n") + lum::data::kInUseText);
        QCOMPARE(count(DbFile::Lumdata, QStringLiteral("DEFAULT")), 0);
    }
    const KonvResult again = runDosConversion(dos.path(), rows({3}), {});
    QVERIFY2(!again.failed, qPrintable(again.detail));
    QCOMPARE(count(DbFile::Lumdata, QStringLiteral("DEFAULT")), 1);
}

namespace {

// Bytes of a file, changed in place.
void patchFile(const QString &path, qint64 at, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(at) && f.write(bytes) == bytes.size());
}

// Every occurrence of `from` in a file replaced by `to`, of the same length.
void replaceInFile(const QString &path, const QByteArray &from, const QByteArray &to)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    QVERIFY2(bytes.contains(from), from.constData());
    bytes.replace(from, to);
    QVERIFY(f.seek(0) && f.write(bytes) == bytes.size());
}

} // namespace

// The counter takes the DOS installation's last identifier, its workstation
// in front; a higher number of the same workstation (letter case aside) is
// kept, one of another workstation is no concern of it.
void TestKonvertal::endAzonCarriesTheConvertedWorkstation()
{
    REQUIRE_DBF_WRITER();
    // One table written, its value changed in a copy for each case.
    QTemporaryDir written;
    QVERIFY(lum::test::writeDbf(written.path(),
                                {lum::test::dbfTable(QStringLiteral("AZONOSIT"), QStringLiteral("END_AZON C(10)"),
                                                     {QJsonArray{"DOS0000100"}})}));
    const auto dosFolder = [&](const QTemporaryDir &dos, const char *endAzon) {
        const QString table = dos.filePath(QStringLiteral("AZONOSIT.dbf"));
        QVERIFY(QFile::copy(written.filePath(QStringLiteral("AZONOSIT.dbf")), table));
        replaceInFile(table, "DOS0000100", endAzon);
    };
    struct Case {
        const char *target, *source, *result;
        bool reported;
    };
    for (const Case &c :
         {Case{"ABC0000500", "DOS0000100", "DOS0000100", false}, Case{"ABC0000500", "DOS0000900", "DOS0000900", false},
          Case{"ABC0000500", "ABC0000500", "ABC0000500", false}, Case{"DOS0000500", "DOS0000100", "DOS0000500", true},
          Case{"dos0000500", "DOS0000100", "DOS0000500", true},
          Case{"0000000000", "DOS0000100", "DOS0000100", false}}) {
        lum::test::WorkFolder wf;
        QTemporaryDir dos;
        dosFolder(dos, c.source);
        lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE AZONOSIT SET End_azon = ?"),
                        {QString::fromLatin1(c.target)});
        const KonvResult r = runDosConversion(dos.path(), rows({0}), {});
        QVERIFY(!r.failed);
        QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT End_azon FROM AZONOSIT")).toString(),
                 QString::fromLatin1(c.result));
        QVERIFY2(!r.notTaken.isEmpty() == c.reported, c.target);
        QVERIFY(r.done[0]);
    }
    // A target without its row is left as it is.
    lum::test::WorkFolder wf;
    QTemporaryDir dos;
    dosFolder(dos, "DOS0000900");
    lum::data::exec(DbFile::Lumdata, QStringLiteral("DELETE FROM AZONOSIT"));
    const KonvResult r = runDosConversion(dos.path(), rows({0}), {});
    QVERIFY(!r.failed);
    QVERIFY(r.done[0]);
    QCOMPARE(count(DbFile::Lumdata, QStringLiteral("AZONOSIT")), 0);
}

void TestKonvertal::dosSheetsFindPatientsByTheirIdentifier()
{
    REQUIRE_DBF_WRITER();
    lum::test::WorkFolder wf;
    const QString known = validTaj(QStringLiteral("11122233"));
    const QString fresh = validTaj(QStringLiteral("44455566"));
    lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE Utolsok SET UTPaciens = 100"));
    lum::data::exec(DbFile::Lumdata,
                    QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (40, ?, 'Régi Rita')"), {known});
    lum::data::exec(DbFile::Lumdata,
                    QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (41, '', 'Üres TAJ')"));
    lum::data::exec(DbFile::Lumdata,
                    QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (42, 'xy7654321', 'Útlevél Ödön')"));
    QTemporaryDir dos;
    QVariantMap third = dosSheet("DOS0000003", fresh + QStringLiteral("XYZ"), QStringLiteral("Harmadik Név"));
    QVariantMap passport = dosSheet("DOS0000007", QStringLiteral("AB1234567"), QStringLiteral("Mayer Lukas"));
    passport.insert("AZTIP", "2");
    QVERIFY(lum::test::writeDbf(
        dos.path(), {betegTable({dosSheet("DOS0000001", fresh, QStringLiteral("Első Ödön")),
                                 dosSheet("DOS0000002", known, QStringLiteral("Más Név")), third,
                                 dosSheet("DOS0000004", QString(), QStringLiteral("Nincs TAJ Egy")),
                                 dosSheet("DOS0000005", QString(), QStringLiteral("Nincs TAJ Kettő")),
                                 dosSheet("DOS0000006", QStringLiteral("123456789"), QStringLiteral("Hibás TAJ")),
                                 passport, dosSheet("DOS0000008", QStringLiteral("ab1234567"), QStringLiteral("Más")),
                                 dosSheet("DOS0000009", QStringLiteral("123456789"), QStringLiteral("Hibás Kettő")),
                                 dosSheet("DOS0000010", QStringLiteral("XY7654321"), QStringLiteral("Útlevél"))})}));
    Shown shown;
    const KonvResult r = runDosConversion(dos.path(), rows({2}), shown.feedback());
    QVERIFY2(!r.failed, qPrintable(r.detail));
    QVERIFY2(r.notTaken.isEmpty(), qPrintable(r.notTaken.join('\n')));
    QCOMPARE(shown.totals.value(2), 10);
    QCOMPARE(shown.values.value(2), 10);

    const auto patientOf = [](const char *id) {
        return one(DbFile::Lumdata, QStringLiteral("SELECT PaciensID FROM BETEG WHERE Azonosito = ?"),
                   {QString::fromLatin1(id)})
            .toLongLong();
    };
    QCOMPARE(patientOf("DOS0000001"), 101);
    QCOMPARE(patientOf("DOS0000002"), 40);
    QCOMPARE(patientOf("DOS0000003"), 101); // first nine characters of the TAJ
    // Rows without an identifier never share a patient, and never join the
    // patient stored with an empty one.
    QCOMPARE(patientOf("DOS0000004"), 102);
    QCOMPARE(patientOf("DOS0000005"), 103);
    // Any other identifier finds its patient by its value, letter case
    // aside, as the TAJ column compares: a TAJ with a wrong check digit, a
    // passport number, one of a patient stored before.
    QCOMPARE(patientOf("DOS0000006"), 104);
    QCOMPARE(patientOf("DOS0000009"), 104);
    QCOMPARE(patientOf("DOS0000007"), 105);
    QCOMPARE(patientOf("DOS0000008"), 105);
    QCOMPARE(patientOf("DOS0000010"), 42);
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT UTPaciens FROM Utolsok")).toLongLong(), 105);
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT Neve FROM Paciensek WHERE ID = 101")).toString(),
             QStringLiteral("Első Ödön"));
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT TAJ FROM Paciensek WHERE ID = 101")).toString(), fresh);
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT Neve || Azon_tipus FROM Paciensek WHERE ID = 105")).toString(),
             QStringLiteral("Mayer Lukas2"));
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT Neve FROM Paciensek WHERE ID = 40")).toString(),
             QStringLiteral("Régi Rita"));
    QCOMPARE(
        one(DbFile::Lumdata, QStringLiteral("SELECT Szem_szam FROM BETEG WHERE Azonosito = 'DOS0000003'")).toString(),
        fresh);
    QCOMPARE(count(DbFile::Lumdata, QStringLiteral("Paciensek")), 8);
}

void TestKonvertal::dosSheetColumns()
{
    REQUIRE_DBF_WRITER();
    lum::test::WorkFolder wf;
    QVariantMap a = dosSheet("DOS0000001", validTaj(QStringLiteral("11122233")), QStringLiteral("A"));
    a.insert({{"F_IDO", "09.45"},
              {"FLOPPY", 1},
              {"SZABAD", "szabad szöveg ő"},
              {"FELH3", "harmadik"},
              {"DIAG1", "J10"},
              {"CITY", "Győr"},
              {"UTCA", "Fő utca 1."},
              {"ALLAMPOL", "HUN"}});
    QVariantMap b = dosSheet("DOS0000002", validTaj(QStringLiteral("22233344")), QStringLiteral("B"));
    b.insert({{"F_IDO", "  :"}, {"SZUL", QVariant()}});
    QTemporaryDir dos;
    QVERIFY(lum::test::writeDbf(dos.path(), {betegTable({a, b})}));
    const KonvResult r = runDosConversion(dos.path(), rows({2}), {});
    QVERIFY2(!r.failed, qPrintable(r.detail));
    const auto col = [](const char *id, const char *column) {
        return one(DbFile::Lumdata,
                   QStringLiteral("SELECT \"%1\" FROM BETEG WHERE Azonosito = ?").arg(QLatin1String(column)),
                   {QString::fromLatin1(id)});
    };
    QCOMPARE(col("DOS0000001", "F_ido").toString(), QStringLiteral("09:45"));
    QCOMPARE(col("DOS0000002", "F_ido").toString(), QStringLiteral("11:11"));
    QCOMPARE(col("DOS0000001", "Floppy").toInt(), 1);
    QCOMPARE(col("DOS0000002", "Floppy").toInt(), 0);
    QCOMPARE(col("DOS0000001", "NOTE").toString(), QStringLiteral("szabad szöveg ő"));
    QCOMPARE(col("DOS0000001", "Felh3").toString(), QStringLiteral("harmadik"));
    QVERIFY(col("DOS0000002", "Felh3").isNull());
    QCOMPARE(col("DOS0000001", "F_datum").toString(), QStringLiteral("2004.01.05."));
    QCOMPARE(col("DOS0000001", "Naplo").toInt(), 7);
    QCOMPARE(col("DOS0000001", "Diag1").toString(), QStringLiteral("J10"));
    const auto pat = [](qint64 id, const char *column) {
        return one(DbFile::Lumdata,
                   QStringLiteral("SELECT \"%1\" FROM Paciensek WHERE ID = ?").arg(QLatin1String(column)), {id});
    };
    QCOMPARE(pat(1, "Szul_dat").toString(), QStringLiteral("1960.02.03."));
    QCOMPARE(pat(2, "Szul_dat").toString(), QStringLiteral("."));
    QCOMPARE(pat(1, "City").toString(), QStringLiteral("Győr"));
    QCOMPARE(pat(1, "Cim").toString(), QStringLiteral("Fő utca 1."));
    QCOMPARE(pat(1, "Allampol_rov").toString(), QStringLiteral("HUN"));
    QCOMPARE(pat(1, "Azon_tipus").toString(), QStringLiteral("1"));
    QVERIFY(pat(1, "KgySzam").isNull());
}

void TestKonvertal::dosSheetsEmptyTableAndSecondConversion()
{
    REQUIRE_DBF_WRITER();
    {
        lum::test::WorkFolder wf;
        lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE Utolsok SET UTPaciens = 100"));
        QTemporaryDir dos;
        QVERIFY(lum::test::writeDbf(dos.path(), {betegTable({})}));
        Shown shown;
        const KonvResult r = runDosConversion(dos.path(), rows({2}), shown.feedback());
        QVERIFY(!r.failed);
        QVERIFY(shown.totals.isEmpty());
        QVERIFY(r.done[2]);
        QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT UTPaciens FROM Utolsok")).toInt(), 100);
        QCOMPARE(count(DbFile::Lumdata, QStringLiteral("BETEG")), 0);
    }
    lum::test::WorkFolder wf;
    QTemporaryDir dos;
    const QJsonObject lines =
        lum::test::dbfTable(QStringLiteral("EUSZOLG"), QStringLiteral("AZONOSITO C(10); BEAV C(5); MENNY N(3,0)"),
                            {QJsonArray{"DOS0000001", "11111", 1}, QJsonArray{"DOS0000002", "22222", 2},
                             QJsonArray{"DOS0000001", "33333", 3}});
    QVERIFY(lum::test::writeDbf(dos.path(), {betegTable({dosSheet("DOS0000001", validTaj("11122233"), "A"),
                                                         dosSheet("DOS0000002", QString(), "B")}),
                                             lines}));
    QVERIFY(!runDosConversion(dos.path(), rows({2, 5}), {}).failed);
    QCOMPARE(count(DbFile::Lumdata, QStringLiteral("EUSZOLG")), 3);
    // The second run: the sheets are there already, and their lines stay
    // behind with them.
    const KonvResult again = runDosConversion(dos.path(), rows({2, 5}), {});
    QVERIFY(!again.failed);
    QCOMPARE(again.notTaken.size(), 3);
    QVERIFY(again.notTaken.at(0).contains(QStringLiteral("DOS0000001")));
    QCOMPARE(again.notTaken.at(2), QStringLiteral("EUSZOLG: 3 tétel nem került át újra, adatlapjuk már megvolt."));
    QCOMPARE(count(DbFile::Lumdata, QStringLiteral("BETEG")), 2);
    QCOMPARE(count(DbFile::Lumdata, QStringLiteral("Paciensek")), 2);
    QCOMPARE(count(DbFile::Lumdata, QStringLiteral("EUSZOLG")), 3);
    // Lines whose sheet was not converted now (its table not ticked) are taken.
    QVERIFY(!runDosConversion(dos.path(), rows({5}), {}).failed);
    QCOMPARE(count(DbFile::Lumdata, QStringLiteral("EUSZOLG")), 6);
}

void TestKonvertal::dosRunListsWhatDamagedFilesCouldNotGive()
{
    REQUIRE_DBF_WRITER();
    lum::test::WorkFolder wf;
    QTemporaryDir dos;
    QVariantMap withMemo = dosSheet("DOS0000001", validTaj("11122233"), "A");
    withMemo.insert("SZABAD", "a memó szövege");
    QVERIFY(lum::test::writeDbf(dos.path(), {betegTable({withMemo, dosSheet("DOS0000002", validTaj("22233344"), "B"),
                                                         dosSheet("DOS0000003", validTaj("33344455"), "C")})}));
    // The header counts three sheets, the file holds one whole; its memo file is gone.
    const QString table = dos.filePath(QStringLiteral("BETEG.dbf"));
    const auto [headerLength, recordLength] = dbfLayout(table);
    QVERIFY(QFile::resize(table, headerLength + recordLength + recordLength / 2));
    QVERIFY(QFile::remove(dos.filePath(QStringLiteral("BETEG.dbt"))));

    const KonvResult r = runDosConversion(dos.path(), rows({2}), {});
    QVERIFY2(!r.failed, qPrintable(r.detail));
    QCOMPARE(count(DbFile::Lumdata, QStringLiteral("BETEG")), 1);
    QCOMPARE(r.notTaken,
             (QStringList{"BETEG.dbf: a fejléc szerint 3 sor van benne, de csak 1 teljes; 2 sor nem került át.",
                          "BETEG, 1. sor, SZABAD: a memó nem olvasható (nincs memóállomány), nem került át."}));
    const KonvMessage m = dosRunMessage(r);
    QCOMPARE(m.style, 48);
    QVERIFY2(m.text.contains(r.notTaken.at(0)) && m.text.contains(r.notTaken.at(1)), qPrintable(m.text));
}

// A number that its whole-number column cannot hold (past 64 bits, NaN, an
// infinity) is listed and leaves the column at its default, as any value
// that does not fit; the row is still stored.
void TestKonvertal::dosNumbersOutsideTheirColumnAreListed()
{
    REQUIRE_DBF_WRITER();
    lum::test::WorkFolder wf;
    lum::data::exec(DbFile::Lumdata, QStringLiteral("INSERT INTO BETEG (Azonosito) VALUES ('DOS0000001')"));
    QTemporaryDir dos;
    const QJsonArray quantities = {QJsonValue(9.5e18), 777777, 888888, 666666, 5}; // 2^63 is about 9.22e18
    QList<QJsonArray> lines;
    for (const QJsonValue &q : quantities)
        lines << QJsonArray{"DOS0000001", "B", q};
    QVERIFY(lum::test::writeDbf(
        dos.path(), {lum::test::dbfTable(QStringLiteral("EUSZOLG"),
                                         QStringLiteral("AZONOSITO C(10); BEAV C(5); MENNY N(19,0)"), lines)}));
    replaceInFile(dos.filePath(QStringLiteral("EUSZOLG.dbf")), "777777", "   nan");
    replaceInFile(dos.filePath(QStringLiteral("EUSZOLG.dbf")), "888888", "  -inf");
    // A fraction in a column without decimals is no whole number either.
    replaceInFile(dos.filePath(QStringLiteral("EUSZOLG.dbf")), "666666", "   1.5");

    const KonvResult r = runDosConversion(dos.path(), rows({5}), {});
    QVERIFY2(!r.failed, qPrintable(r.detail));
    // Each named with the digits the file holds.
    QCOMPARE(r.notTaken, (QStringList{"EUSZOLG, 1. sor, Menny: „9500000000000000000” kívül esik a mező tartományán",
                                      "EUSZOLG, 2. sor, Menny: „nan” kívül esik a mező tartományán",
                                      "EUSZOLG, 3. sor, Menny: „-inf” kívül esik a mező tartományán",
                                      "EUSZOLG, 4. sor, Menny: „1.5” nem egész szám"}));
    QCOMPARE(dosRunMessage(r).style, 48);
    QCOMPARE(count(DbFile::Lumdata, QStringLiteral("EUSZOLG")), 5);
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT group_concat(quote(Menny)) FROM EUSZOLG")).toString(),
             QStringLiteral("NULL,NULL,NULL,NULL,5"));
}

namespace {

const QString kOutside = QStringLiteral("kívül esik a mező tartományán");
const QString kNotWhole = QStringLiteral("nem egész szám");
const QString kInexact = QStringLiteral("több jegyű, mint amit a mező pontosan megtart");

} // namespace

// A number goes into its column only when the column keeps it exactly: a
// whole-number column takes whole numbers of 64 bits, a double column what,
// written with as many digits, is the same number; any other is listed with
// the digits the file holds and leaves the column at its default. A text
// column takes the digits as they stand (a whole number of 64 bits as the
// number it is).
void TestKonvertal::numbersFitTheirColumnExactly()
{
    REQUIRE_DBF_WRITER();
    struct Case {
        const char *name;
        QString held;  // the field's text as the file holds it
        int decimals;  // the decimals the field declares
        QString whole; // a whole-number column: the number it stores, or why not
        QString real;  // a double column: the number it stores, or why not
        QString text;  // a text column
    };
    const QString max = QStringLiteral("9223372036854775807");
    const QString min = QStringLiteral("-9223372036854775808");
    const QString wrong = QStringLiteral("nem illik a mezőbe");
    const QList<Case> cases = {
        {"largest 64-bit number", max, 0, max, kInexact, max},
        {"one past the largest", "9223372036854775808", 0, kOutside, "9223372036854775808", "9223372036854775808"},
        {"smallest 64-bit number", min, 0, min, min, min},
        {"one past the smallest", "-9223372036854775809", 0, kOutside, kInexact, "-9223372036854775809"},
        {"2^53 + 1", "9007199254740993", 0, "9007199254740993", kInexact, "9007199254740993"},
        {"past 64 bits, 1e20", "100000000000000000000", 0, kOutside, "1e20", "100000000000000000000"},
        {"fraction without declared decimals", "1.5", 0, kNotWhole, "1.5", "1.5"},
        {"declared decimals, whole value", "2.00", 2, "2", "2", "2.00"},
        {"more decimals than declared", "1.255", 2, kNotWhole, "1.255", "1.255"},
        {"a tenth", "0.1", 1, kNotWhole, "0.1", "0.1"},
        {"decimal comma", "-3,25", 2, kNotWhole, "-3.25", "-3,25"},
        {"exponent form", "1.5E+03", 0, "1500", "1500", "1.5E+03"},
        {"exponent form with a fraction", "1.5E-1", 0, kNotWhole, "0.15", "1.5E-1"},
        {"exponent past 64 bits", "1E+19", 0, kOutside, "1e19", "1E+19"},
        {"exponent past a double", "1E+400", 0, kOutside, kOutside, "1E+400"},
        {"below a double", "1E-400", 0, kNotWhole, kOutside, "1E-400"},
        {"leading zeros", "007", 0, "7", "7", "7"},
        {"negative zero", "-0", 0, "0", "0", "0"},
        {"not a number", "nan", 0, kOutside, kOutside, "nan"},
        {"no number at all", "1.2.3", 0, wrong, wrong, "1.2.3"},
        {"blank", "", 0, "", "", ""},
    };
    // One table a case, each field a number field of the case's decimals.
    QTemporaryDir dir;
    QJsonArray tables;
    for (int i = 0; i < cases.size(); ++i) {
        const QJsonValue value = cases[i].held.isEmpty() ? QJsonValue() : QJsonValue(cases[i].held);
        tables << lum::test::dbfTable(QStringLiteral("SZAM%1").arg(i), QStringLiteral("W C(24); R C(24); T C(24)"),
                                      {QJsonArray{value, value, value}});
    }
    QVERIFY(lum::test::writeDbf(dir.path(), tables));
    constexpr int kDescriptor = 32, kType = 11, kDecimals = 17;
    for (int i = 0; i < cases.size(); ++i)
        for (int field = 0; field < 3; ++field) {
            const QString table = dir.filePath(QStringLiteral("SZAM%1.dbf").arg(i));
            patchFile(table, kDescriptor * (field + 1) + kType, "N");
            patchFile(table, kDescriptor * (field + 1) + kDecimals, QByteArray(1, char(cases[i].decimals)));
        }

    const QString connection = QStringLiteral("numbers");
    const auto closed = qScopeGuard([&] { lum::data::closePath(connection); });
    const QString target = dir.filePath(QStringLiteral("target.db"));
    QVERIFY(QFile(target).open(QIODevice::WriteOnly)); // an empty database
    const auto source = openDbfFolder(dir.path());
    const auto listed = [](const QString &expected) { return !expected.isEmpty() && expected.at(0).isLetter(); };
    const QSqlDatabase db = lum::data::openPath(target, connection);
    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        lum::data::exec(db, QStringLiteral("CREATE TABLE Szamok%1 (W INTEGER, R REAL, T TEXT(24))").arg(i));
        QStringList notTaken;
        QCOMPARE(Konvertal(*source, QStringLiteral("SZAM%1").arg(i), KonvTarget(db), QStringLiteral("Szamok%1").arg(i),
                           0, {}, &notTaken),
                 1);
        QSqlQuery q = lum::data::exec(db, QStringLiteral("SELECT W, typeof(W), R, typeof(R), T FROM Szamok%1").arg(i));
        QVERIFY(q.next());
        const auto check = [&](int at, const QString &column, const QString &expected, const char *type) {
            const QString where = QString::fromLatin1(c.name) + QLatin1Char(' ') + column;
            if (expected.isEmpty()) {
                QVERIFY2(q.value(at).isNull(), qPrintable(where));
            } else if (listed(expected)) {
                const QString line = QStringLiteral("SZAM%1, 1. sor, %2: „%3” %4").arg(i).arg(column, c.held, expected);
                QVERIFY2(notTaken.contains(line),
                         qPrintable(where + QLatin1Char('\n') + notTaken.join(QLatin1Char('\n'))));
                QVERIFY2(q.value(at).isNull(), qPrintable(where));
            } else {
                QVERIFY2(q.value(at + 1).toString() == QLatin1String(type), qPrintable(where));
                if (QByteArrayView(type) == "integer")
                    QVERIFY2(q.value(at).toLongLong() == expected.toLongLong(), qPrintable(where));
                else
                    QVERIFY2(q.value(at).toDouble() == expected.toDouble(), qPrintable(where));
            }
        };
        check(0, QStringLiteral("W"), c.whole, "integer");
        check(2, QStringLiteral("R"), c.real, "real");
        QVERIFY2(q.value(4).toString() == c.text && q.value(4).isNull() == c.text.isEmpty(), c.name);
        QVERIFY2(notTaken.size() == int(listed(c.whole)) + int(listed(c.real)), c.name);
    }
}

// A new patient's number past 2^31 - 1 is kept whole on the sheet too.
void TestKonvertal::dosSheetsKeepPatientNumbersPast32Bits()
{
    REQUIRE_DBF_WRITER();
    lum::test::WorkFolder wf;
    lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE Utolsok SET UTPaciens = 2147483647"));
    QTemporaryDir dos;
    QVERIFY(lum::test::writeDbf(
        dos.path(), {betegTable({dosSheet("DOS0000001", validTaj("11122233"), QStringLiteral("Új Ödön"))})}));
    const KonvResult r = runDosConversion(dos.path(), rows({2}), {});
    QVERIFY2(!r.failed, qPrintable(r.detail));
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT ID FROM Paciensek")).toLongLong(), 2147483648LL);
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT PaciensID FROM BETEG")).toLongLong(), 2147483648LL);
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT UTPaciens FROM Utolsok")).toLongLong(), 2147483648LL);
}

// The intervention lines go in only with their sheet. Lines of a sheet the
// run did not take (deleted-flagged, beyond the records the header counts),
// of no sheet, or of a sheet that does not exist are listed; once the folder
// is put right, a second run takes the sheets and their lines, each line once.
void TestKonvertal::dosLinesGoInOnlyWithTheirSheet()
{
    REQUIRE_DBF_WRITER();
    lum::test::WorkFolder wf;
    QTemporaryDir dos;
    QList<QJsonArray> lines;
    for (const char *sheet : {"DOS0000001", "DOS0000002", "DOS0000003", "", "DOS0000009"})
        lines << QJsonArray{sheet, "11111", 1};
    QVERIFY(lum::test::writeDbf(
        dos.path(), {betegTable({dosSheet("DOS0000001", validTaj("11122233"), "A"),
                                 dosSheet("DOS0000002", validTaj("22233344"), "B"),
                                 dosSheet("DOS0000003", validTaj("33344455"), "C")}),
                     lum::test::dbfTable(QStringLiteral("EUSZOLG"),
                                         QStringLiteral("AZONOSITO C(10); BEAV C(5); MENNY N(3,0)"), lines)}));
    const QString table = dos.filePath(QStringLiteral("BETEG.dbf"));
    const auto [headerLength, recordLength] = dbfLayout(table);
    // The second sheet flagged deleted; the header counts two records of three.
    patchFile(table, headerLength + recordLength, "*");
    patchFile(table, 4, QByteArray("\x02\x00\x00\x00", 4));

    const KonvResult first = runDosConversion(dos.path(), rows({2, 5}), {});
    QVERIFY2(!first.failed, qPrintable(first.detail));
    QCOMPARE(count(DbFile::Lumdata, QStringLiteral("BETEG")), 1);
    QCOMPARE(count(DbFile::Lumdata, QStringLiteral("EUSZOLG")), 1);
    const QStringList notTaken = {
        QStringLiteral("EUSZOLG, 2. sor: a(z) DOS0000002 adatlap nem került át, a tétele sem."),
        QStringLiteral("EUSZOLG, 3. sor: a(z) DOS0000003 adatlap nem került át, a tétele sem."),
        QStringLiteral("EUSZOLG, 4. sor: a tétel nem nevez adatlapot, nem került át."),
        QStringLiteral("EUSZOLG, 5. sor: a(z) DOS0000009 adatlap nem került át, a tétele sem."),
    };
    QCOMPARE(first.notTaken,
             QStringList{QStringLiteral("BETEG.dbf: a fejléc szerint 2 sor van benne, de 3 teljes sort tart; 1 sor nem "
                                        "került át.")}
                 + notTaken);

    // The folder put right: the two sheets and their lines go in, the lines
    // of the first sheet stay behind with it.
    patchFile(table, headerLength + recordLength, " ");
    patchFile(table, 4, QByteArray("\x03\x00\x00\x00", 4));
    const KonvResult again = runDosConversion(dos.path(), rows({2, 5}), {});
    QVERIFY2(!again.failed, qPrintable(again.detail));
    QCOMPARE(count(DbFile::Lumdata, QStringLiteral("BETEG")), 3);
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT group_concat(Azonosito) FROM EUSZOLG")).toString(),
             QStringLiteral("DOS0000001,DOS0000002,DOS0000003"));
    QCOMPARE(again.notTaken,
             (QStringList{QStringLiteral("BETEG, 1. sor: a(z) DOS0000001 adatlap már megvan, nem került át újra."),
                          notTaken.at(2), notTaken.at(3),
                          QStringLiteral("EUSZOLG: 1 tétel nem került át újra, adatlapjuk már megvolt.")}));
}

void TestKonvertal::dosSheetFailingRowIsReported()
{
    REQUIRE_DBF_WRITER();
    lum::test::WorkFolder wf;
    QTemporaryDir dos;
    QVariantMap bad = dosSheet("DOS0000002", validTaj("22233344"), "Rossz");
    bad.insert("DIAG1", "J101XX"); // longer than the diagnosis column
    QVERIFY(lum::test::writeDbf(dos.path(),
                                {lum::test::dbfTable(QStringLiteral("BEKULDO"), QStringLiteral("KOD C(9); NEV C(65)"),
                                                     {QJsonArray{"B1", "Egy"}}),
                                 betegTable({dosSheet("DOS0000001", validTaj("11122233"), "Jó"), bad})}));
    const KonvResult r = runDosConversion(dos.path(), rows({1, 2}), {});
    QVERIFY(r.failed);
    QCOMPARE(r.number, kErrFieldTooSmall);
    QVERIFY2(r.detail.contains(QStringLiteral("BETEG, 2. sor, DIAG1")), qPrintable(r.detail));
    QVERIFY(dosRunMessage(r).text.contains(r.detail));
    // One transaction: nothing of the run stays, the counter included.
    QCOMPARE(count(DbFile::Lumdata, QStringLiteral("BETEG")), 0);
    QCOMPARE(count(DbFile::Lumdata, QStringLiteral("Paciensek")), 0);
    QCOMPARE(count(DbFile::Lummod, QStringLiteral("BEKULDO")), 0);
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT UTPaciens FROM Utolsok")).toInt(), 0);
}

namespace {

// A version 1.x lumdata.mdb: the tables of that version, each with the
// leading columns of today's table.
void makeVersion1File(const QString &path, const QString &endAzon, bool withGepazon = true, const QString &diag = "J10")
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
    db.setDatabaseName(path);
    QVERIFY(db.open());
    const QStringList script = {
        "CREATE TABLE Gepazonosito (Gepazon TEXT)",
        "CREATE TABLE AZONOSIT (END_AZON TEXT, Tp_naplo INTEGER)",
        "CREATE TABLE Intezet (Int_nev TEXT, Gyogyi_kod TEXT)",
        "CREATE TABLE utolsok (UTPaciens INTEGER)",
        "CREATE TABLE beteg (Azonosito TEXT, PaciensID INTEGER, Szakrend TEXT, Igenylo TEXT, BeutaloKelte TEXT, Orvkod "
        "TEXT,"
        " Naplo INTEGER, Szem_szam TEXT, F_datum TEXT, F_ido TEXT, Terites TEXT, Baleset1 TEXT, Baleset2 TEXT, Ell_tip "
        "TEXT,"
        " Tova TEXT, Labor TEXT, Rtg TEXT, Ctmr TEXT, K_kep TEXT, Fizio TEXT, Utkltg TEXT, Recept TEXT, Gyogyseg TEXT,"
        " Gyogyfurd TEXT, Felh1 TEXT, Felh2 TEXT, Felh3 TEXT, Felh4 TEXT, Felh5 TEXT, Diag1 TEXT)",
        "CREATE TABLE \"default\" (SZAKREND TEXT, ORVKOD TEXT, NAPLO INTEGER)",
        "CREATE TABLE egyebpar (Amb_ert TEXT, Felh1_nev TEXT)",
        "CREATE TABLE Eu_adatl (EU_AZON TEXT)",
        "CREATE TABLE Euszolg (Azonosito TEXT, Beav TEXT, Menny INTEGER)",
        "CREATE TABLE Tappenz (TAZON TEXT, TTAJSZAM TEXT)",
        "CREATE TABLE Paciensek (ID INTEGER, TAJ TEXT, Neve TEXT)",
        "CREATE TABLE Receptek (Venyazonosito TEXT)",
        "INSERT INTO AZONOSIT VALUES ('" + endAzon + "', 3)",
        "INSERT INTO Intezet VALUES ('Régi Rendelő', '12345')",
        "INSERT INTO utolsok VALUES (2)",
        "INSERT INTO beteg (Azonosito, PaciensID, Szakrend, Szem_szam, F_datum, F_ido, Diag1) VALUES "
        "('ABC0000001', 1, '1100', '111222333', '2003.05.06.', '10:00:00', '"
            + diag + "')",
        "INSERT INTO \"default\" VALUES ('1100', '12345', 1)",
        "INSERT INTO egyebpar VALUES ('N', 'Első')",
        "INSERT INTO Euszolg VALUES ('ABC0000001', '11111', 2)",
        "INSERT INTO Paciensek VALUES (1, '111222333', 'Őri Űrsula')",
        "INSERT INTO Paciensek VALUES (2, '444555666', 'Második')",
    };
    for (const QString &s : script) {
        QSqlQuery q(db);
        QVERIFY2(q.exec(s), qPrintable(s));
    }
    if (withGepazon) {
        QSqlQuery q(db);
        QVERIFY(q.exec("INSERT INTO Gepazonosito VALUES ('ABC')"));
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));
}

// A statement run on a 1.x file.
void changeVersion1File(const QString &path, const QString &sql)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1change"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec(sql), qPrintable(sql));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v1change"));
}

// An exchange file of one sheet exported by workstation A01 into out; empty
// when it could not be made.
QString exportOfWorkstationA01(const QTemporaryDir &out)
{
    lum::test::WorkFolder a;
    lum::data::exec(DbFile::Lumdata, QStringLiteral("INSERT INTO Gepazonosito (Gepazon) VALUES ('A01')"));
    lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE AZONOSIT SET End_azon = 'A010000007'"));
    lum::data::exec(DbFile::Lumdata, QStringLiteral("INSERT INTO BETEG (Azonosito, F_datum) VALUES "
                                                    "('A010000007', '2026.12.14.')"));
    fillExchangeDatabase(QStringLiteral("2026.12.14."), QStringLiteral("2026.12.14."));
    const bool copied = copyExchangeFile(out.path()).ok();
    lum::data::closeAll();
    return copied ? QDir(out.path()).filePath(kExchangeFileName) : QString();
}

} // namespace

void TestKonvertal::version1ConversionReplacesLumdata()
{
    lum::test::WorkFolder wf;
    lum::clock::FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(11, 30, 5)));
    // The data file being replaced has issued more identifiers than the 1.x file.
    lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE AZONOSIT SET End_azon = 'ABC0000700'"));
    lum::data::exec(DbFile::Lumdata,
                    QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (9, '999999999', 'Mai')"));
    QTemporaryDir old;
    makeVersion1File(old.filePath(QStringLiteral("lumdata.mdb")), QStringLiteral("ABC0000300"));

    Shown shown;
    QStringList labels;
    KonvFeedback fb = shown.feedback();
    fb.label = [&](int row, const QString &t) { labels << QStringLiteral("%1:%2").arg(row).arg(t); };
    const KonvResult r = runVersion1Conversion(QStringLiteral(" ") + old.path(), fb);
    QVERIFY2(!r.failed, qPrintable(r.detail));
    QCOMPARE(labels, (QStringList{"0:Gépazonosító", "0:Azonosít"}));
    QVERIFY(!QFile::exists(wf.file(QStringLiteral("ld2.mdb"))));
    QCOMPARE(r.datedCopy, wf.file(QStringLiteral("lumdata_20261214_113005.mdb")));
    QVERIFY(QFile::exists(r.datedCopy));

    QCOMPARE(count(DbFile::Lumdata, QStringLiteral("Gepazonosito")), 1);
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT Gepazon FROM Gepazonosito")).toString(),
             QStringLiteral("ABC"));
    QCOMPARE(count(DbFile::Lumdata, QStringLiteral("AZONOSIT")), 1);
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT End_azon FROM AZONOSIT")).toString(),
             QStringLiteral("ABC0000700"));
    QVERIFY(one(DbFile::Lumdata, QStringLiteral("SELECT Tp_naplo FROM AZONOSIT")).isNull());
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT Amb_ert FROM EGYEBPAR")).toString(), QStringLiteral("I"));
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT Felh1_nev FROM EGYEBPAR")).toString(), QStringLiteral("Első"));
    QCOMPARE(count(DbFile::Lumdata, QStringLiteral("Paciensek")), 2);
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT Neve FROM Paciensek WHERE ID = 1")).toString(),
             QStringLiteral("Őri Űrsula"));
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT F_ido FROM BETEG")).toString(), QStringLiteral("10:00:00"));
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT Floppy FROM BETEG")).toInt(),
             0);                                                        // a newer column keeps its default
    QCOMPARE(count(DbFile::Lumdata, QStringLiteral("Beallitasok")), 1); // from the template
    QCOMPARE(shown.totals.value(7), 2);
    QCOMPARE(shown.values.value(7), 1); // the 1.x copy leaves its bar one short
    for (int row : {0, 2, 3, 4, 5, 6, 7, 8, 9})
        QVERIFY2(r.done[row], qPrintable(QString::number(row)));
    QVERIFY(!r.done[1]);

    // The replaced file is kept whole.
    QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
    copy.setDatabaseName(r.datedCopy);
    QVERIFY(copy.open());
    {
        QSqlQuery q(copy);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Paciensek WHERE ID = 9")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }
    copy.close();
    copy = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("copy"));
}

// Workstation B02's 1.x file converted over a folder whose counter stood at
// A01's higher number: the counter is B02's own, so B02 issues its next
// numbers and an exchange file of the real A01 is then taken.
void TestKonvertal::version1CounterCarriesTheConvertedWorkstation()
{
    QTemporaryDir out;
    const QString exportOfA = exportOfWorkstationA01(out);
    QVERIFY(!exportOfA.isEmpty());
    lum::test::WorkFolder wf;
    lum::data::exec(DbFile::Lumdata, QStringLiteral("INSERT INTO Gepazonosito (Gepazon) VALUES ('A01')"));
    lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE AZONOSIT SET End_azon = 'A010000500'"));
    QTemporaryDir old;
    const QString file = old.filePath(QStringLiteral("lumdata.mdb"));
    makeVersion1File(file, QStringLiteral("B020000100"));
    changeVersion1File(file, QStringLiteral("UPDATE Gepazonosito SET Gepazon = 'B02'"));
    const KonvResult r = runVersion1Conversion(old.path(), {});
    QVERIFY2(!r.failed, qPrintable(r.detail));
    QVERIFY2(r.notTaken.isEmpty(), qPrintable(r.notTaken.join(QLatin1Char('\n'))));
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT Gepazon FROM Gepazonosito")).toString(),
             QStringLiteral("B02"));
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT End_azon FROM AZONOSIT")).toString(),
             QStringLiteral("B020000100"));

    const ImportResult imported = importExchangeFile(exportOfA);
    QVERIFY2(imported.done(), qPrintable(imported.message));
    QCOMPARE(imported.firstId, QStringLiteral("B020000101"));
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT End_azon FROM AZONOSIT")).toString(),
             QStringLiteral("B020000101"));
}

// Workstation B02's 1.x file without a counter of its own, converted over a
// folder of A01: the counter is made of B02's identifier and the highest
// number among B02's sheets, so that B02 goes on after them and an exchange
// file of A01 is taken; where the file names no valid workstation, the run
// says that the counter was not taken and keeps none of A01's.
void TestKonvertal::version1CounterWithoutItsOwn_data()
{
    QTest::addColumn<QString>("endAzon"); // of the 1.x file, as SQL values
    QTest::addColumn<QString>("gepazon");
    QTest::addColumn<QString>("current");  // the folder's counter before the run
    QTest::addColumn<QString>("result");   // the counter after it; empty: none
    QTest::addColumn<bool>("listed");      // among what was not taken
    QTest::addColumn<QString>("imported"); // the identifier A01's sheet then gets; empty: not asked
    const auto row = [](const char *name, const char *endAzon, const char *gepazon, const char *current,
                        const char *result, bool listed, const char *imported) {
        QTest::newRow(name) << endAzon << gepazon << current << result << listed << imported;
    };
    row("empty", "''", "'B02'", "A010000500", "B020000057", false, "B020000058");
    row("Null", "NULL", "'B02'", "A010000500", "B020000057", false, "B020000058");
    row("blanks", "'          '", "'B02'", "A010000500", "B020000057", false, "B020000058");
    row("not a number", "'B02ABCDEFG'", "'B02'", "A010000500", "B020000057", true, "");
    row("no sheet of the workstation", "NULL", "'C03'", "A010000500", "C030000000", false, "C030000001");
    row("the folder's higher number of the same workstation", "NULL", "'B02'", "b020000500", "B020000500", false,
        "B020000501");
    row("no workstation", "NULL", "NULL", "A010000500", "", true, "");
    row("a workstation identifier too short", "''", "'B2'", "A010000500", "", true, "");
}

void TestKonvertal::version1CounterWithoutItsOwn()
{
    QFETCH(QString, endAzon);
    QFETCH(QString, gepazon);
    QFETCH(QString, current);
    QFETCH(QString, result);
    QFETCH(bool, listed);
    QFETCH(QString, imported);
    QTemporaryDir out;
    const QString exportOfA = exportOfWorkstationA01(out);
    QVERIFY(!exportOfA.isEmpty());
    lum::test::WorkFolder wf;
    lum::data::exec(DbFile::Lumdata, QStringLiteral("INSERT INTO Gepazonosito (Gepazon) VALUES ('A01')"));
    lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE AZONOSIT SET End_azon = ?"), {current});
    QTemporaryDir old;
    const QString file = old.filePath(QStringLiteral("lumdata.mdb"));
    makeVersion1File(file, QString());
    changeVersion1File(file, QStringLiteral("UPDATE AZONOSIT SET END_AZON = ") + endAzon);
    changeVersion1File(file, QStringLiteral("UPDATE Gepazonosito SET Gepazon = ") + gepazon);
    // B02's sheets (one in other letters), and higher numbers of others.
    changeVersion1File(file, QStringLiteral("INSERT INTO beteg (Azonosito) VALUES ('B020000041'), ('b020000057'),"
                                            " ('A010000900'), ('B030000999'), (NULL)"));

    const KonvResult r = runVersion1Conversion(old.path(), {});
    QVERIFY2(!r.failed, qPrintable(r.detail));
    QCOMPARE(count(DbFile::Lumdata, QStringLiteral("BETEG")), 6);
    const QVariant counter = one(DbFile::Lumdata, QStringLiteral("SELECT End_azon FROM AZONOSIT"));
    if (result.isEmpty())
        QVERIFY2(counter.isNull(), qPrintable(counter.toString()));
    else
        QCOMPARE(counter.toString(), result);
    const KonvMessage m = version1RunMessage(r);
    if (listed) {
        // The counter was not taken, and the run says so.
        QVERIFY2(m.text.startsWith(QStringLiteral("A konvertálás lezajlott, de nem minden adat került át:\n"
                                                  "AZONOSIT, END_AZON: ")),
                 qPrintable(m.text));
        QCOMPARE(m.style, 48);
    } else {
        QCOMPARE(m.text, QStringLiteral("Konvertálás sikeresen lezajlott!"));
        QCOMPARE(m.style, 64);
    }
    if (!imported.isEmpty()) {
        // A01's file is another workstation's, and its sheet gets the next number.
        const ImportResult i = importExchangeFile(exportOfA);
        QVERIFY2(i.done(), qPrintable(i.message));
        QCOMPARE(i.firstId, imported);
    }
}

void TestKonvertal::version1ConversionOfTheWorkingFolderItself()
{
    lum::test::WorkFolder wf;
    // The working folder's own file, with the program's collation in its
    // indexes, is the file read.
    for (const char *sql :
         {"INSERT INTO Gepazonosito (Gepazon) VALUES ('ABC')", "INSERT INTO EGYEBPAR (Amb_ert) VALUES ('N')",
          "INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (1, '111222333', 'Őri Űrsula')",
          "INSERT INTO BETEG (Azonosito, PaciensID, Szem_szam) VALUES ('ABC0000001', 1, '111222333')"})
        lum::data::exec(DbFile::Lumdata, QString::fromUtf8(sql));
    const KonvResult r = runVersion1Conversion(wf.path(), {});
    QVERIFY2(!r.failed, qPrintable(r.detail));
    QVERIFY(!QFile::exists(wf.file(QStringLiteral("ld2.mdb"))));
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT Neve FROM Paciensek WHERE TAJ = '111222333'")).toString(),
             QStringLiteral("Őri Űrsula"));
    QCOMPARE(count(DbFile::Lumdata, QStringLiteral("BETEG")), 1);
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT Amb_ert FROM EGYEBPAR")).toString(), QStringLiteral("I"));
}

void TestKonvertal::version1ConversionFailures()
{
    { // no template
        lum::test::WorkFolder wf;
        lum::data::closeAll();
        QVERIFY(QFile::remove(wf.file(QStringLiteral("ld2.mdb"))));
        QTemporaryDir old;
        makeVersion1File(old.filePath(QStringLiteral("lumdata.mdb")), QStringLiteral("ABC0000300"));
        const KonvResult r = runVersion1Conversion(old.path(), {});
        QVERIFY(r.failed);
        const KonvMessage m = version1RunMessage(r);
        QVERIFY(m.text.startsWith(QStringLiteral("Nem található a ld2.mdb állomány! -3024")));
        QCOMPARE(m.title, QStringLiteral("Hiba"));
        QCOMPARE(count(DbFile::Lumdata, QStringLiteral("AZONOSIT")), 1);
    }
    { // a folder without lumdata.mdb
        lum::test::WorkFolder wf;
        QTemporaryDir old;
        const KonvResult r = runVersion1Conversion(old.path(), {});
        QCOMPARE(r.number, kErrFileNotFound);
    }
    struct Case {
        bool withGepazon;
        const char *diag;
        int number;
        const char *detail;
        const char *change = nullptr; // made to the 1.x file
    };
    for (const Case &c :
         {Case{false, "J10", kErrNoCurrentRow, "Gepazonosito"},
          Case{true, "J10ABCD", kErrFieldTooSmall, "beteg, 1. sor, Diag1"},
          Case{true, "J10", kErrNumericOverflow, "Euszolg, 1. sor, Menny: „1e+300” kívül esik a mező tartományán",
               "UPDATE Euszolg SET Menny = 1e300"}}) {
        lum::test::WorkFolder wf;
        QTemporaryDir old;
        makeVersion1File(old.filePath(QStringLiteral("lumdata.mdb")), QStringLiteral("ABC0000300"), c.withGepazon,
                         QString::fromLatin1(c.diag));
        if (c.change)
            changeVersion1File(old.filePath(QStringLiteral("lumdata.mdb")), QString::fromUtf8(c.change));
        const KonvResult r = runVersion1Conversion(old.path(), {});
        QVERIFY(r.failed);
        QCOMPARE(r.number, c.number);
        QVERIFY2(r.detail.contains(QString::fromUtf8(c.detail)), qPrintable(r.detail));
        QVERIFY(version1RunMessage(r).text.startsWith(
            QStringLiteral("Hiba történt a konvertálás során: %1").arg(c.number)));
        // Nothing replaced, and the template stays empty for the next try.
        QVERIFY(QFile::exists(wf.file(QStringLiteral("ld2.mdb"))));
        QCOMPARE(count(DbFile::Ld2, QStringLiteral("Gepazonosito")), 0);
        QCOMPARE(count(DbFile::Ld2, QStringLiteral("BETEG")), 0);
        QCOMPARE(count(DbFile::Lumdata, QStringLiteral("AZONOSIT")), 1);
        QVERIFY(QDir(wf.path()).entryList({QStringLiteral("lumdata_*")}).isEmpty());
        QVERIFY(QDir(wf.path()).entryList({QStringLiteral("*lumaren-tmp*")}, QDir::Files | QDir::Hidden).isEmpty());
    }
}

// A 1.x file holding one sheet identifier twice: the run ends naming the row,
// the table's duplicate identifier in the user's words, and its value.
void TestKonvertal::version1ConversionRefusesADuplicateIdentifier()
{
    lum::test::WorkFolder wf;
    QTemporaryDir old;
    const QString file = old.filePath(QStringLiteral("lumdata.mdb"));
    makeVersion1File(file, QStringLiteral("ABC0000300"));
    changeVersion1File(file, QStringLiteral("INSERT INTO beteg (Azonosito, PaciensID) VALUES ('ABC0000001', 2)"));
    const QByteArray before = lum::test::readFile(wf.file(QStringLiteral("lumdata.mdb")));
    const KonvResult r = runVersion1Conversion(old.path(), {});
    QVERIFY(r.failed);
    QCOMPARE(r.number, kErrDuplicateKey);
    QCOMPARE(version1RunMessage(r).text,
             QStringLiteral("Hiba történt a konvertálás során: 3022\nbeteg, 2. sor: a sor nem került át (ismétlődő "
                            "azonosító, a(z) Azonosito „ABC0000001” már szerepel a táblában)"));
    lum::data::closeAll();
    QCOMPARE(lum::test::readFile(wf.file(QStringLiteral("lumdata.mdb"))), before);
}

namespace {

// A working folder and a 1.x file in a folder of its own, with what the
// working folder held before a run, for runs that another program's lock
// stops.
struct HeldFolder {
    lum::test::WorkFolder wf;
    QTemporaryDir old;
    QString lumdata, ld2;
    QByteArray lumdataBefore, ld2Before;
    QStringList filesBefore;

    HeldFolder()
    {
        makeVersion1File(old.filePath(QStringLiteral("lumdata.mdb")), QStringLiteral("ABC0000300"));
        lum::data::closeAll();
        lumdata = wf.file(QStringLiteral("lumdata.mdb"));
        ld2 = wf.file(QStringLiteral("ld2.mdb"));
        lumdataBefore = lum::test::readFile(lumdata);
        ld2Before = lum::test::readFile(ld2);
        filesBefore = QDir(wf.path()).entryList(QDir::Files | QDir::Hidden);
    }
    // lumdata.mdb and the template as they were, nothing beside them.
    void verifyUnchanged() const
    {
        lum::data::closeAll();
        QCOMPARE(lum::test::readFile(lumdata), lumdataBefore);
        QCOMPARE(lum::test::readFile(ld2), ld2Before);
        QCOMPARE(QDir(wf.path()).entryList(QDir::Files | QDir::Hidden), filesBefore);
    }
};

} // namespace

// Another program inside a read transaction on the working folder's
// lumdata.mdb when the filled file would take its place: the run ends with
// the failure message and the file in use, lumdata.mdb and the template stay
// as they were, nothing is left beside them, and the run goes through once
// the other program has let go.
void TestKonvertal::version1ConversionLeavesAFileAnotherProgramReads()
{
    REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
    const HeldFolder f;
    {
        lum::test::LockingProcess reader(f.lumdata, lum::test::LockingProcess::Read);
        QVERIFY(reader.isLocked());
        const KonvResult r = runVersion1Conversion(f.old.path(), {});
        QVERIFY(r.failed);
        QCOMPARE(r.number, kErrAccessDenied);
        const KonvMessage m = version1RunMessage(r);
        QCOMPARE(m.text, QStringLiteral("Hiba történt a konvertálás során: 70\n") + lum::data::kInUseText);
        QCOMPARE(m.style, 16);
        f.verifyUnchanged();
    }
    const KonvResult again = runVersion1Conversion(f.old.path(), {});
    QVERIFY2(!again.failed, qPrintable(again.detail));
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT Gepazon FROM Gepazonosito")).toString(),
             QStringLiteral("ABC"));
}

// The template held by another program, exclusively or in the middle of a
// large write whose pages are already in the file: the run waits for it as
// for every file (going on once the other program lets go during the wait)
// and tells a template still held as in use, never copying it half written
// nor deleting it under that program; lumdata.mdb and the template stay as
// they were, nothing beside them.
void TestKonvertal::version1TemplateAnotherProgramHolds_data()
{
    QTest::addColumn<int>("lock");
    QTest::addColumn<bool>("letGo"); // during the run's wait
    QTest::newRow("held exclusively") << int(lum::test::LockingProcess::Exclusive) << false;
    QTest::newRow("held exclusively, let go") << int(lum::test::LockingProcess::Exclusive) << true;
    QTest::newRow("in a large write") << int(lum::test::LockingProcess::Writing) << false;
    QTest::newRow("in a large write that ends") << int(lum::test::LockingProcess::Writing) << true;
}

void TestKonvertal::version1TemplateAnotherProgramHolds()
{
    QFETCH(int, lock);
    QFETCH(bool, letGo);
    REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
    const HeldFolder f;
    std::optional<lum::test::LockingProcess> other;
    other.emplace(f.ld2, lum::test::LockingProcess::Lock(lock));
    QVERIFY(other->isLocked());
    if (lock == lum::test::LockingProcess::Writing)
        QVERIFY(QFileInfo(f.ld2).size() > f.ld2Before.size()); // part of the write is in the file
    // Events run only while the run waits for a lock: the other program
    // lets go inside that wait.
    if (letGo)
        QTimer::singleShot(300, [&] { other->release(); });
    const KonvResult r = runVersion1Conversion(f.old.path(), {});
    if (letGo) {
        QVERIFY2(!r.failed, qPrintable(r.detail));
        QCOMPARE(version1RunMessage(r).text, QStringLiteral("Konvertálás sikeresen lezajlott!"));
        QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT Gepazon FROM Gepazonosito")).toString(),
                 QStringLiteral("ABC"));
        QVERIFY(!lum::data::hasTable(DbFile::Lumdata, QStringLiteral("lum_test_large")));
        QVERIFY(!QFile::exists(f.ld2));
        return;
    }
    QVERIFY(r.failed);
    QCOMPARE(r.number, kErrAccessDenied);
    QCOMPARE(version1RunMessage(r).text, QStringLiteral("Hiba történt a konvertálás során: 70\nA(z) %1 nem olvasható: %2")
                                             .arg(f.ld2, lum::data::kInUseText));
    other.reset(); // a write under way is rolled back as the other program ends
    f.verifyUnchanged();
}

// Another program reading the template when the run would delete it: the
// run is done (the template was read under its own lock beside that
// program's read), and the template stays, the run saying so: as every row
// went over, it is told as a run that succeeded, never as one that left rows out.
void TestKonvertal::version1ConversionKeepsATemplateAnotherProgramReads()
{
    REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
    const HeldFolder f;
    lum::test::LockingProcess reader(f.ld2, lum::test::LockingProcess::Read);
    QVERIFY(reader.isLocked());
    const KonvResult r = runVersion1Conversion(f.old.path(), {});
    QVERIFY2(!r.failed, qPrintable(r.detail));
    const KonvMessage m = version1RunMessage(r);
    QCOMPARE(m.text, QStringLiteral("Konvertálás sikeresen lezajlott!\nA(z) %1 sablon megmaradt, mert egy másik "
                                    "program használja.")
                         .arg(f.ld2));
    QCOMPARE(m.style, 64);
    QVERIFY(r.notTaken.isEmpty());
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT Gepazon FROM Gepazonosito")).toString(), QStringLiteral("ABC"));
    QCOMPARE(lum::test::readFile(f.ld2), f.ld2Before);
}

// A 1.x file another program holds, or one that is damaged, is told as such
// (the file in use, a file that cannot be read), never as a missing file or
// table, and in the user's words; nothing is replaced.
void TestKonvertal::version1SourceThatCannotBeRead_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("reason");
    QTest::newRow("held by another program") << "held" << kErrAccessDenied << lum::data::kInUseText;
    QTest::newRow("random bytes") << "random" << kErrBadFormat << "az állomány sérült, vagy nem adatbázis.";
    QTest::newRow("cut to half") << "half" << kErrBadFormat << "az állomány sérült, vagy nem adatbázis.";
}

void TestKonvertal::version1SourceThatCannotBeRead()
{
    QFETCH(QString, damage);
    QFETCH(int, number);
    QFETCH(QString, reason);
    lum::test::WorkFolder wf;
    QTemporaryDir old;
    const QString file = old.filePath(QStringLiteral("lumdata.mdb"));
    makeVersion1File(file, QStringLiteral("ABC0000300"));
    std::optional<lum::test::LockingProcess> other;
    QFile f(file);
    const qint64 size = f.size();
    if (damage == QLatin1String("held")) {
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        other.emplace(file);
        QVERIFY(other->isLocked());
    } else if (damage == QLatin1String("random")) {
        QByteArray noise(size, Qt::Uninitialized);
        for (char &c : noise)
            c = char(QRandomGenerator::global()->generate());
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(noise) == size);
        f.close();
    } else {
        QVERIFY(f.resize(size / 2));
    }
    lum::data::closeAll();
    const QByteArray before = lum::test::readFile(wf.file(QStringLiteral("lumdata.mdb")));

    const KonvResult r = runVersion1Conversion(old.path(), {});
    QVERIFY(r.failed);
    const QString text = version1RunMessage(r).text;
    QCOMPARE(r.number, number);
    QCOMPARE(text, QStringLiteral("Hiba történt a konvertálás során: %1\nA(z) %2 nem olvasható: %3")
                       .arg(number)
                       .arg(QDir(old.path()).absoluteFilePath(QStringLiteral("lumdata.mdb")), reason));
    lum::data::closeAll();
    QCOMPARE(lum::test::readFile(wf.file(QStringLiteral("lumdata.mdb"))), before);
}

// Workstation B02 took in A01's exchange file; the 1.x run of B02's own
// folder keeps the record of it, so the same file offered again is refused
// and no sheet is taken twice.
void TestKonvertal::version1ConversionKeepsTheExchangeFilesTakenIn()
{
    QTemporaryDir out;
    const QString exportOfA = exportOfWorkstationA01(out);
    QVERIFY(!exportOfA.isEmpty());
    lum::test::WorkFolder wf;
    for (const char *sql :
         {"INSERT INTO Gepazonosito (Gepazon) VALUES ('B02')", "UPDATE AZONOSIT SET End_azon = 'B020000010'",
          "INSERT INTO EGYEBPAR (Amb_ert) VALUES ('N')"})
        lum::data::exec(DbFile::Lumdata, QString::fromUtf8(sql));
    const ImportResult first = importExchangeFile(exportOfA);
    QVERIFY2(first.done(), qPrintable(first.message));
    const qint64 sheets = count(DbFile::Lumdata, QStringLiteral("BETEG"));
    const auto taken = [] {
        return one(DbFile::Lumdata,
                   QStringLiteral("SELECT group_concat(ExportId || '|' || SourceAzon || '|' || Imported "
                                  "|| '|' || Sheets) FROM ImportedFiles"))
            .toString();
    };
    const QString before = taken();
    QVERIFY(!before.isEmpty());

    const KonvResult r = runVersion1Conversion(wf.path(), {});
    QVERIFY2(!r.failed, qPrintable(r.detail));
    QCOMPARE(version1RunMessage(r).text, QStringLiteral("Konvertálás sikeresen lezajlott!"));
    QCOMPARE(taken(), before);

    const ImportResult again = importExchangeFile(exportOfA);
    QCOMPARE(again.end, ImportResult::End::AlreadyImported);
    QVERIFY2(again.message.contains(QStringLiteral("már bemásolták")), qPrintable(again.message));
    QCOMPARE(count(DbFile::Lumdata, QStringLiteral("BETEG")), sheets);
}

// A file whose saves kept the case each closing sheet closed: the 1.x run
// keeps the links, so each closing sheet is corrected on its own case after
// it (as the stored order alone could not tell: C2 could be either closed
// case, and N, coded as a closing but stored while no case was open, would
// take C1's).
void TestKonvertal::version1ConversionKeepsTheClosingLinks()
{
    lum::test::WorkFolder wf;
    const QString taj = QStringLiteral("102030400");
    for (const char *sql :
         {"INSERT INTO Gepazonosito (Gepazon) VALUES ('ABC')", "INSERT INTO EGYEBPAR (Amb_ert) VALUES ('N')"})
        lum::data::exec(DbFile::Lumdata, QString::fromUtf8(sql));
    // O1, C1, N, O2, C2: the sheets' identifiers, visit days and codes.
    const QList<std::array<const char *, 3>> sheets{{"ABC0000001", "2026.11.01.", "1"},
                                                    {"ABC0000002", "2026.11.05.", "3"},
                                                    {"ABC0000003", "2026.11.08.", "4"},
                                                    {"ABC0000004", "2026.11.10.", "1"},
                                                    {"ABC0000005", "2026.11.15.", "3"}};
    for (const auto &[id, day, code] : sheets)
        lum::data::exec(DbFile::Lumdata,
                        QStringLiteral("INSERT INTO BETEG (Azonosito, Szem_szam, F_datum, K_kep) VALUES (?, ?, ?, ?)"),
                        {QString::fromLatin1(id), taj, QString::fromLatin1(day), QString::fromLatin1(code)});
    for (const auto &[opening, first, last] : {std::array<const char *, 3>{"ABC0000001", "2026.11.01.", "2026.11.05."},
                                               std::array<const char *, 3>{"ABC0000004", "2026.11.10.", "2026.11.15."}})
        lum::data::exec(DbFile::Lumdata,
                        QStringLiteral("INSERT INTO TAPPENZ (TAZON, TTAJSZAM, Kkallkezd, Trl, Megszmod, Kkallveg) "
                                       "VALUES (?, ?, ?, '0', '3', ?)"),
                        {QString::fromLatin1(opening), taj, QString::fromLatin1(first), QString::fromLatin1(last)});
    lum::sheet::zarasKapcsolatIr(QStringLiteral("ABC0000002"), QStringLiteral("ABC0000001"));
    lum::sheet::zarasKapcsolatIr(QStringLiteral("ABC0000003"), QString());
    lum::sheet::zarasKapcsolatIr(QStringLiteral("ABC0000005"), QStringLiteral("ABC0000004"));
    const auto links = [] {
        return one(DbFile::Lumdata, QStringLiteral("SELECT group_concat(ZaroAzon || '>' || IFNULL(TAZON, '-'), ' ') "
                                                   "FROM (SELECT * FROM TappenzZaras ORDER BY ZaroAzon)"))
            .toString();
    };
    QCOMPARE(links(), QStringLiteral("ABC0000002>ABC0000001 ABC0000003>- ABC0000005>ABC0000004"));

    const KonvResult r = runVersion1Conversion(wf.path(), {});
    QVERIFY2(!r.failed, qPrintable(r.detail));
    QCOMPARE(version1RunMessage(r).text, QStringLiteral("Konvertálás sikeresen lezajlott!"));
    QVERIFY(lum::data::hasTable(DbFile::Lumdata, QStringLiteral("TappenzZaras")));
    QCOMPARE(links(), QStringLiteral("ABC0000002>ABC0000001 ABC0000003>- ABC0000005>ABC0000004"));
    for (const auto &[closing, opened] :
         {std::pair{"ABC0000002", "ABC0000001"}, std::pair{"ABC0000005", "ABC0000004"}}) {
        const lum::sheet::ZaroLapEsete found = lum::sheet::javitottZaroLapEsete(QString::fromLatin1(closing), taj);
        QVERIFY2(found.eset && found.eset->TAZON == QLatin1String(opened), closing);
    }
    const lum::sheet::ZaroLapEsete n = lum::sheet::javitottZaroLapEsete(QStringLiteral("ABC0000003"), taj);
    QVERIFY(!n.eset && !n.ketseges);
    // The sheets' count kept by the file agrees with its rows.
    QCOMPARE(one(DbFile::Lumdata, QStringLiteral("SELECT n FROM lum_rowcount WHERE tbl = 'BETEG'")).toLongLong(), 5);
}

QTEST_GUILESS_MAIN(TestKonvertal)
#include "tst_exchange_konvertal.moc"
