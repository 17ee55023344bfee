// The correction report: the 220-character records and their field rules,
// the cover note "kuldo2.txt" against checked-in expected files, delivery
// with the real archiver and the FLOPPY2 flags after it.
#include "reportfixture.h"

#include "data/database.h"
#include "fundreport/ambfile.h"
#include "fundreport/extraction.h"
#include "fundreport/fundfiles.h"
#include "fundreport/regular.h"
#include "platform/ansitext.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/process.h"
#include "tests/support/peers.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using lum::data::DbFile;
using namespace lum::fundreport;
using namespace lum::test::reports;

namespace {

// Wraps UTF-8 text in a QVariant holding a QString, so the column maps hold strings where the
// schema has text.
QVariant s(const char *t)
{
    return QVariant(QString::fromUtf8(t));
}

// The four corrected sheets the run must report and flag. A010000015 is a regular sheet and
// A010000016 is already reported (Floppy2 1), so neither is listed.
const QStringList kSelected = {QStringLiteral("A010000011"), QStringLiteral("A010000012"), QStringLiteral("A010000013"),
                               QStringLiteral("A010000014")};

// The corrected sheets of 2010.01: a corrected sheet of nine interventions
// (two records) with empty against missing fields, a late sheet without a
// corrected log number, two with a log number of zeros; besides them a
// regular sheet and an already reported correction, which stay out.
void insertCorrectedMonth()
{
    // The base tables come first, because the report reads the institution, units and codes from
    // them.
    insertInstitution();
    insertCodeTables();
    insertPatients();
    insertSheet(QStringLiteral("A010000011"),
                {{"PaciensID", 1}, {"Szakrend", s("120101001")}, {"Igenylo", s("123")}, {"BeutIndok", s("")},
                 {"Naplo", 123}, {"F_datum", s("2010.01.05.")}, {"F_ido", s("09:30:00")}, {"Terites", s("01")},
                 {"Ell_tip", s("1")}, {"Diag1", s("J45")}, {"Diag2", s("  ")}, {"Tova", s("0")}, {"Labor", s("1")},
                 {"Rtg", s("0")}, {"Ctmr", s("0")}, {"Fizio", s("0")}, {"K_kep", s("0")}, {"Utkltg", s("0")},
                 {"Baleset1", s("0")}, {"Baleset2", s("1")}, {"Recept", s("2")}, {"Gyogyseg", s("")},
                 {"ElszNyil", s("10")}, {"VizitDij", s("01")}, {"VizitdijFizMod", s("1")}, {"Jav", s("1")},
                 {"Er_azon", s("120101001")}, {"Enaplo", s("1234")}, {"Edatum", s("2009.12.20.")}});
    // There are nine lines whose quantities add up to 13. Only the count of lines enters the
    // report's intervention count.
    const char *lines[][3] = {{"11010", "1", "A"}, {"12010", "2", "A"}, {"13010", "1", "V"},
                              {"12110", "1", "A"}, {"14010", "3", "C"}, {"15020", "1", "D"},
                              {"11020", "1", "A"}, {"12010", "1", "A"}, {"13010", "2", "V"}};
    // The quantities are bound as text through s(), not as numbers.
    for (const auto &l : lines)
        insertLine(QStringLiteral("A010000011"), QString::fromLatin1(l[0]), s(l[1]), s(l[2]));
    insertSheet(QStringLiteral("A010000012"),
                {{"PaciensID", 2}, {"Szakrend", s("120104001")}, {"Orvkod", s("52345")}, {"Naplo", 3},
                 {"F_datum", s("2010.01.31.")}, {"F_ido", s("14:05:00")}, {"Terites", s("01")}, {"TerReszlDij", 1500},
                 {"Ell_tip", s("2")}, {"Diag1", s("S6110")}, {"Jav", s("2")}, {"Er_azon", s("120104001")}});
    insertLine(QStringLiteral("A010000012"), QStringLiteral("15020"), 1, s("A"));
    // An Enaplo of eight zeros is written as blanks, like "E 00000000" in fieldRules.
    insertSheet(QStringLiteral("A010000013"), {{"PaciensID", 1}, {"Szakrend", s("120101001")}, {"Naplo", 8},
                                               {"F_datum", s("2010.01.20.")}, {"Jav", s("1")}, {"Er_azon", s("120101001")},
                                               {"Enaplo", s("00000000")}, {"Edatum", s("2010.01.02.")}});
    insertLine(QStringLiteral("A010000013"), QStringLiteral("11020"), 1, s("A"));
    // An Enaplo of "0" with no Edatum.
    insertSheet(QStringLiteral("A010000014"), {{"PaciensID", 1}, {"Szakrend", s("120104001")}, {"Naplo", 9},
                                               {"F_datum", s("2010.01.21.")}, {"Jav", s("1")}, {"Er_azon", s("120104001")},
                                               {"Enaplo", s("0")}});
    insertLine(QStringLiteral("A010000014"), QStringLiteral("15020"), 2, s("A"));
    // No Jav is given, so insertSheet fills in "0" and the sheet is a regular one.
    insertSheet(QStringLiteral("A010000015"), {{"PaciensID", 1}, {"Szakrend", s("120101001")}, {"Naplo", 10},
                                               {"F_datum", s("2010.01.22.")}});
    insertLine(QStringLiteral("A010000015"), QStringLiteral("11010"), 1, s("A"));
    // Floppy2 1 marks this correction as already reported, so no run picks it up.
    insertSheet(QStringLiteral("A010000016"), {{"PaciensID", 1}, {"Szakrend", s("120101001")}, {"Naplo", 11},
                                               {"F_datum", s("2010.01.23.")}, {"Jav", s("2")}, {"Floppy2", 1}});
    insertLine(QStringLiteral("A010000016"), QStringLiteral("11010"), 1, s("A"));
}

// A working-table row of the correction report with every field filled.
QVariantList fullRow()
{
    // The row is as long as workingColumns(ReportKind::Correction) returns, so it follows the
    // working table's columns. Each column is the empty string except column 0 (the unit code) and
    // column 6 (the log number), so each fieldRules case changes a single column of a row that can
    // otherwise be written.
    QVariantList row(workingColumns(ReportKind::Correction).size(), QVariant(QStringLiteral("")));
    row[0] = QStringLiteral("120101001");
    row[6] = QStringLiteral("1");
    return row;
}

} // namespace

class TestReportsCorrection : public QObject {
    Q_OBJECT
    QTemporaryDir m_month;
    // Held by pointer so that it is built in initTestCase and not when the test object is
    // constructed.
    std::unique_ptr<PreparedFolders> m_folders;
    // Set in init and dropped in cleanup, so each test starts from the same fixed time.
    std::unique_ptr<lum::clock::FixedClock> m_clock;

private slots:
    // Prepares the folders once, writes the corrected month into a copy of the schema, closes the
    // databases, and copies the files into m_month. The CopiedFolder restores the working folder
    // when this slot returns. Each test then copies m_month, so its changes do not reach the other
    // tests.
    void initTestCase()
    {
        m_folders = std::make_unique<PreparedFolders>();
        CopiedFolder folder(m_folders->schema());
        insertCorrectedMonth();
        lum::data::closeAll();
        for (const QString &name : QDir(folder.path()).entryList(QDir::Files))
            QFile::copy(folder.file(name), QDir(m_month.path()).filePath(name));
    }
    // 2010-02-15 09:00: anything read from lum::clock::today(), such as the date given to
    // buildCorrectionReport, is the same on every run.
    void init() { m_clock = std::make_unique<lum::clock::FixedClock>(QDateTime(QDate(2010, 2, 15), QTime(9, 0))); }
    void cleanup() { m_clock.reset(); }

    // The report file and the cover note of the corrected month, byte for byte.
    void reportAndCoverNoteMatchTheExpectedFiles()
    {
        CopiedFolder folder(m_month.path());
        // sheets counts A010000011 to A010000014. rows is 5: two records for the nine-line sheet
        // and one for each of the other three.
        const Extraction x = extractSheets(ReportKind::Correction, QStringLiteral("2010.01"), QStringLiteral("2010.01"));
        QCOMPARE(x.sheets, 4);
        QCOMPARE(x.rows, 5);
        const RegularReport r = buildCorrectionReport(*readInstitution(), QStringLiteral("2010.02"), lum::clock::today());
        // lum1201 matches the institution's Kvf_kod 1201.
        QCOMPARE(r.baseName, QStringLiteral("lum1201"));
        QCOMPARE(r.records, 5);
        // 12 = 9 + 1 + 1 + 1, the number of lines, not the sum of their quantities (17).
        QCOMPARE(r.interventions, 12);
        COMPARE_BYTES(r.reportFile, golden(QStringLiteral("correction/lum1201.amk")));
        COMPARE_BYTES(r.coverNote, golden(QStringLiteral("correction/kuldo2.txt")));
    }

    // Each fill rule at its position: blanks, zeros, diagnosis, the log
    // number of the corrected record; a value that cannot be written refuses
    // the record with the error number of the run's message.
    void fieldRules_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("position"); // 1-based
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("error");
        const QVariant null;
        // Blanks, zeros and diagnosis codes are right-aligned in their width; for example "123" in
        // the five positions at 10 becomes "  123".
        QTest::newRow("B null") << 1 << null << 10 << "     " << 0;
        QTest::newRow("B short") << 1 << s("123") << 10 << "  123" << 0;
        QTest::newRow("B blanks") << 1 << s("  ") << 10 << "     " << 0;
        // An empty string gives zeros while a Null gives blanks, so the two are kept apart.
        QTest::newRow("Z empty") << 4 << s("") << 29 << "000000000" << 0;
        QTest::newRow("Z null") << 4 << null << 29 << "         " << 0;
        QTest::newRow("Z! log number") << 6 << s("123") << 46 << "00000123" << 0;
        QTest::newRow("D two blanks") << 18 << s("  ") << 101 << "     " << 0;
        QTest::newRow("D seven blanks") << 18 << s("       ") << 101 << "     " << 0;
        QTest::newRow("D code") << 18 << s("J45") << 101 << "  J45" << 0;
        QTest::newRow("B! slot code") << 40 << s("11010") << 134 << "11010" << 0;
        QTest::newRow("B! empty slot") << 40 << s("") << 134 << "     " << 0;
        // Null, "0", eight zeros and blanks all give eight blanks, while "1234" is zero-padded to
        // "00001234".
        QTest::newRow("E null") << 57 << null << 205 << "        " << 0;
        QTest::newRow("E 0") << 57 << s("0") << 205 << "        " << 0;
        QTest::newRow("E 00000000") << 57 << s("00000000") << 205 << "        " << 0;
        QTest::newRow("E blanks") << 57 << s("  ") << 205 << "        " << 0;
        QTest::newRow("E 1234") << 57 << s("1234") << 205 << "00001234" << 0;
        // A value that is not a number is refused with 13, and nine digits, one more than the
        // eight positions allow, with 5.
        QTest::newRow("E not a number") << 57 << s("12a4") << 205 << "" << 13;
        QTest::newRow("E of 9 digits") << 57 << s("123456789") << 205 << "" << 5;
        QTest::newRow("correction mark") << 55 << s("2") << 195 << "2" << 0;
        QTest::newRow("corrected record of 10") << 56 << s("1234567890") << 196 << "" << 5;
        QTest::newRow("date of the corrected record") << 58 << s("20100102") << 213 << "20100102" << 0;
        // A Null is refused with 94 in columns 0, 6 and 37, while an empty slot ("B! empty slot")
        // is written as blanks.
        QTest::newRow("B! unit code null") << 0 << null << 1 << "" << 94;
        QTest::newRow("Z! log number null") << 6 << null << 46 << "" << 94;
        QTest::newRow("B! slot null") << 37 << null << 126 << "" << 94;
        // A six-character diagnosis does not fit its five positions, so it is refused with 5.
        QTest::newRow("D too long") << 18 << s("J45901") << 101 << "" << 5;
    }
    // Changes one column of fullRow and calls amkRecord. The number of a ReportError becomes got,
    // and 0 means the record was written. For "E 1234", column 57 = "1234" gives line.mid(204, 8)
    // == "00001234".
    void fieldRules()
    {
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(int, position);
        QFETCH(QString, field);
        QFETCH(int, error);
        QVariantList row = fullRow();
        row[column] = value;
        int got = 0;
        QString line;
        // Only ReportError is caught, so any other exception ends the test as a failure.
        try {
            line = amkRecord(row);
        } catch (const ReportError &e) {
            got = e.number;
        }
        QCOMPARE(got, error);
        if (error == 0) {
            QCOMPARE(line.size(), kCorrectionRecordWidth);
            QCOMPARE(line.mid(position - 1, field.size()), field);
        }
    }

    // A unit name longer than its column is cut, never dropped with its
    // points; an unknown unit gets an empty name.
    void coverNoteKeepsEveryUnitLine()
    {
        CopiedFolder folder(m_month.path());
        // The new name is 43 characters long. The note keeps its first 30, "Belgyógyászati és
        // kardiológiai", which are followed directly by the count.
        lum::data::exec(DbFile::Lummod, QStringLiteral("UPDATE SZAKREND SET REND_NEV = ? WHERE REND_KOD = '120101001'"),
                        {QStringLiteral("Belgyógyászati és kardiológiai szakrendelés")});
        // Each tuple is a unit code, a count and points. 5590 is the sum 4990 + 600, and the
        // points are written with a space between thousands ("4 990").
        const QStringList lines = correctionNoteLines(*readInstitution(), QStringLiteral("2010.02"), lum::clock::today(),
                                                      {{QStringLiteral("120101001"), 3, 4990}, {QStringLiteral("129999001"), 1, 600}},
                                                      5590, 4);
        QVERIFY2(lines.contains(QStringLiteral("120101001 Belgyógyászati és kardiológiai3     4 990")), qPrintable(lines.join(u'\n')));
        // 129999001 is not in SZAKREND, so its name column is 30 blanks.
        QVERIFY(lines.contains(QStringLiteral("129999001 ") + QString(30, QLatin1Char(' ')) + QStringLiteral("1     600")));
        QVERIFY(lines.contains(QString(29, QLatin1Char(' ')) + QStringLiteral("Összesen: ") + QString(15, QLatin1Char(' '))
                               + QStringLiteral("5 590")));
    }

    // The whole run with the real archiver: the archive unpacks to the
    // expected file, note and marker are delivered, FLOPPY2 is set on exactly
    // the reported sheets (FLOPPY untouched), and a second run finds nothing.
    void deliveredRunWithTheRealArchiver()
    {
        REQUIRE_PEER(QFileInfo(kArchiver).isExecutable(), "the archiver is not installed (scripts/install-deps.sh)");
        CopiedFolder folder(m_month.path());
        QTemporaryDir out;
        lum::ui::Script script;
        QStringList shown;
        RunFeedback fb;
        // Both callbacks append to shown, and the comparison below expects exactly one packing
        // text and one closing text. The bool of packed is ignored.
        fb.packing = [&](const QString &t) { shown << t; };
        fb.packed = [&](const QString &t, bool) { shown << t; };
        const RunResult r = runCorrectionReport(QStringLiteral("2010.01"), QStringLiteral("2010.01"),
                                                QStringLiteral("2010.02"), out.path() + u'/', fb);
        QVERIFY2(r.end == RunEnd::Delivered, qPrintable(script.texts().join(u'|')));
        QCOMPARE(script.shown().size(), 0);
        // The correction run's closing text is the one line of its own.
        QCOMPARE(shown,
                 (QStringList{kPackingText, QStringLiteral("Adatbázis tömörítése kész, a jelentés elkészült!")}));
        // Sorted by name, the output folder holds exactly these four files. The .amk report stays
        // in the working folder, where it is read below.
        QCOMPARE(folderFiles(out.path()), (QStringList{QStringLiteral("1201.id"), QStringLiteral("id.txt"),
                                                       QStringLiteral("kuldo2.txt"), QStringLiteral("lum1201.arj")}));
        COMPARE_BYTES(readFile(out.filePath(QStringLiteral("kuldo2.txt"))), golden(QStringLiteral("correction/kuldo2.txt")));
        COMPARE_BYTES(readFile(folder.file(QStringLiteral("lum1201.amk"))), golden(QStringLiteral("correction/lum1201.amk")));

        // Unpacks the archive with the real tool into an empty folder. Exactly one file must come
        // out, equal to the expected report.
        QTemporaryDir unpacked;
        QProcess arj;
        arj.setWorkingDirectory(unpacked.path());
        arj.start(kArchiver, {QStringLiteral("e"), QStringLiteral("-y"), out.filePath(QStringLiteral("lum1201.arj"))});
        QVERIFY(arj.waitForFinished());
        QCOMPARE(arj.exitCode(), 0);
        QCOMPARE(folderFiles(unpacked.path()), QStringList{QStringLiteral("lum1201.amk")});
        COMPARE_BYTES(readFile(unpacked.filePath(QStringLiteral("lum1201.amk"))), golden(QStringLiteral("correction/lum1201.amk")));

        // All four reported sheets get Floppy2 1 while Floppy stays 0.
        for (const QString &id : kSelected)
            QVERIFY2(flag(id, "Floppy2") == 1 && flag(id, "Floppy") == 0, qPrintable(id));
        // The regular sheet of the same month is not flagged.
        QCOMPARE(flag(QStringLiteral("A010000015"), "Floppy2"), 0);

        // The same period again: every selected sheet now has Floppy2 1, so the run ends with
        // NoData and shows noDataMessage.
        const RunResult again = runCorrectionReport(QStringLiteral("2010.01"), QStringLiteral("2010.01"),
                                                    QStringLiteral("2010.02"), out.path() + u'/', fb);
        QCOMPARE(again.end, RunEnd::NoData);
        QCOMPARE(script.last().text, noDataMessage());
    }

    // A value that cannot be written, or selected sheets without a single
    // intervention, stop the run with one message before any file exists;
    // no sheet is flagged; a failed archiver leaves the flags unset too.
    void failuresLeaveNoFlagAndNoFile_data()
    {
        // fault names the change made to the copied month before the run, and message and title
        // give the one message expected.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // The correction report tells a failed write by its text alone, without a number.
        const QString writeError = QStringLiteral("Hiba történt az adatkiírás során!");
        QTest::newRow("corrected record too long") << "longErAzon" << writeError << "Hiba mentés közben";
        QTest::newRow("log number not a number") << "badEnaplo" << writeError << "Hiba mentés közben";
        QTest::newRow("no interventions") << "noLines" << kNoRows << "Hiba";
        // A failure of the files themselves gives its cause on the line below.
        QTest::newRow("archiver missing") << "noArchiver"
                                          << writeError + QStringLiteral("\nA fájl nem található, vagy közben eltávolították!")
                                          << "Hiba mentés közben";
    }
    void failuresLeaveNoFlagAndNoFile()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(QString, title);
        CopiedFolder folder(m_month.path());
        QTemporaryDir out;
        std::unique_ptr<lum::process::StarterOverride> starter;
        // A ten-character Er_azon, like "corrected record of 10" in fieldRules, and an Enaplo of
        // "12-4", which is not a number. The run shows both with the same text and no error
        // number.
        if (fault == u"longErAzon")
            lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET Er_azon = '1201010011' WHERE Azonosito = 'A010000014'"));
        else if (fault == u"badEnaplo")
            lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET Enaplo = '12-4' WHERE Azonosito = 'A010000012'"));
        else if (fault == u"noLines")
            lum::data::exec(DbFile::Lumdata, QStringLiteral("DELETE FROM EUSZOLG"));
        else if (fault == u"noArchiver")
            starter = std::make_unique<lum::process::StarterOverride>([](const lum::process::StartRequest &) { return false; });
        lum::ui::Script script;
        const RunResult r = runCorrectionReport(QStringLiteral("2010.01"), QStringLiteral("2010.01"),
                                                QStringLiteral("2010.02"), out.path() + u'/', RunFeedback{});
        // Exactly one message is shown, with the expected text and title.
        QCOMPARE(r.end, RunEnd::Failed);
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.last().text, message);
        QCOMPARE(script.last().title, title);
        // No selected sheet has Floppy2 set after a failed run.
        for (const QString &id : kSelected)
            QVERIFY2(flag(id, "Floppy2") == 0, qPrintable(id));
        // The report, its note and its archive take their names together: none of them is left.
        for (const char *name : {"lum1201.amk", "kuldo2.txt", "lum1201.arj"})
            QVERIFY2(!QFileInfo::exists(folder.file(QString::fromLatin1(name))), name);
        // Neither the archive nor the cover note is left in the output folder.
        const QStringList left = folderFiles(out.path());
        QVERIFY2(!left.contains(QStringLiteral("lum1201.arj")) && !left.contains(QStringLiteral("kuldo2.txt")),
                 qPrintable(left.join(u' ')));
    }
};

QTEST_MAIN(TestReportsCorrection)
#include "tst_reports_correction.moc"
