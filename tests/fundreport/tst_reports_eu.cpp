// The EU-sheet report: the 277-character records against a checked-in
// expected file, the name split, the counts per unit, delivery unpacked,
// and the printed cover note read back from a PDF.
#include "reportfixture.h"

#include "data/database.h"
#include "data/workfolder.h"
#include "fundreport/eureport.h"
#include "fundreport/fundfiles.h"
#include "fundreport/period.h"
#include "fundreport/regular.h"
#include "fundreport/sqliterows.h"
#include "platform/ansitext.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fileerrors.h"
#include "print/document.h"
#include "print/printer.h"
#include "tests/support/peers.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QtTest>
#include <unistd.h>

using lum::data::DbFile;
using namespace lum::fundreport;
using namespace lum::test::reports;

namespace {

// Wraps a UTF-8 literal in a QVariant holding a QString, so non-ASCII fixture texts such as "2:
// nő" reach the database and EuSource as text, not as a byte array.
QVariant s(const char *t)
{
    return QVariant(QString::fromUtf8(t));
}

// Inserts one EU_ADATL row with EU_AZON first and then one column per map entry, each value bound
// to its own "?". QVariantMap iterates in key order, and names and values are appended in the same
// loop, so they stay paired. Columns missing from the map are left out of the statement. Example:
// {{"A", 1}} gives INSERT INTO EU_ADATL (EU_AZON,A) VALUES (?,?) with values (id, 1).
void insertEuSheet(const QString &id, const QVariantMap &columns)
{
    QStringList names, marks;
    // The id goes first so its position matches EU_AZON, the first name in the list.
    QVariantList values{id};
    names << QStringLiteral("EU_AZON");
    marks << QStringLiteral("?");
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    // Only the values are bound. The column names are spliced into the SQL text, so the keys must
    // be real EU_ADATL column names.
    lum::data::exec(DbFile::Lumdata,
                    QStringLiteral("INSERT INTO EU_ADATL (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')), values);
}

// The EU sheets of 2010.01: a full one with a three-part name, one with a
// surname alone and empty texts, one whose patient is missing and whose
// texts are Null; a flagged sheet without its EU sheet; sheets outside the
// month or not flagged, which stay out.
void insertEuMonth()
{
    // The institution goes in first because the run needs it: failures() deletes intezet and
    // expects kNoInstitution.
    insertInstitution();
    insertCodeTables();
    // Patient 3 has blanks around a three-part name and a gender text with a suffix. Patient 4 has
    // a surname alone. No patient 99 is inserted, which makes sheet A010000023 the one with a
    // missing patient.
    lum::data::exec(DbFile::Lumdata,
                    QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve, Nem, Szul_dat) VALUES "
                                   "(3, '111111110', ' Kovács Anna Mária ', '2: nő', '1980.03.04.'), "
                                   "(4, '222222220', 'Kovács', '1', '1990.10.11.')"));
    // A010000021, in unit 120101001, is the fully filled sheet, and its record is the first one in
    // the golden file.
    insertSheet(QStringLiteral("A010000021"), {{"PaciensID", 3}, {"Szakrend", s("120101001")}, {"Naplo", 17},
                                               {"F_datum", s("2010.01.05.")}, {"EU_LAP", s("1")}});
    insertEuSheet(QStringLiteral("A010000021"),
                  {{"NYOMT_JELL", s("E112")}, {"MUNK_AZON", s("123456789")}, {"ELLAT_AZON", s("17")},
                   {"BIZT_SZAM", s("AT123456")}, {"BIZT_ORSZ", s("AT")}, {"BIZT_AZON", s("1234")},
                   {"EKARTYA", s("80040000001234567890")}, {"EKARTYA_LE", s("2011.12.31.")},
                   {"NYOMT_TOL", s("2010.01.01.")}, {"NYOMT_IG", s("2010.06.30.")},
                   {"BIZT_NEV", s("Wiener Gebietskrankenkasse")}, {"BIZT_VAROS", s("1051 Budapest")},
                   {"BIZT_CIM", s("Fő utca 1.")}, {"CS_NEV", s("Nem ez")}, {"KER_NEV", s("a név")}});
    // The month's last day, 2010.01.31., still counts. This sheet's EU row has empty strings where
    // the first sheet has texts.
    insertSheet(QStringLiteral("A010000022"), {{"PaciensID", 4}, {"Szakrend", s("120104001")}, {"Naplo", 3},
                                               {"F_datum", s("2010.01.31.")}, {"EU_LAP", s("1")}});
    insertEuSheet(QStringLiteral("A010000022"),
                  {{"NYOMT_JELL", s("S1")}, {"MUNK_AZON", s("12345")}, {"ELLAT_AZON", s("3")}, {"BIZT_SZAM", s("DE998")},
                   {"BIZT_ORSZ", s("DE")}, {"BIZT_AZON", s("")}, {"EKARTYA", s("")}, {"EKARTYA_LE", s("")},
                   {"NYOMT_TOL", s("2010.01.01.")}, {"NYOMT_IG", s("")}, {"BIZT_NEV", s("AOK")}, {"BIZT_VAROS", s("")},
                   {"BIZT_CIM", s("")}});
    // PaciensID 99 has no Paciensek row. Its EU sheet names only six columns, so the other texts
    // are left out of the insert.
    insertSheet(QStringLiteral("A010000023"), {{"PaciensID", 99}, {"Szakrend", s("120101001")}, {"Naplo", 8},
                                               {"F_datum", s("2010.01.20.")}, {"EU_LAP", s("1")}});
    insertEuSheet(QStringLiteral("A010000023"), {{"NYOMT_JELL", s("E112")}, {"MUNK_AZON", s("1201010")},
                                                 {"ELLAT_AZON", s("8")}, {"BIZT_SZAM", s("X1")}, {"BIZT_ORSZ", s("SK")},
                                                 {"BIZT_CIM", s("Hlavná 5")}});
    // Flagged but given no EU_ADATL row. It still counts among the 4 sheets but adds no record,
    // which is why records is 3.
    insertSheet(QStringLiteral("A010000024"), {{"PaciensID", 3}, {"Szakrend", s("120199001")}, {"Naplo", 9},
                                               {"F_datum", s("2010.01.22.")}, {"EU_LAP", s("1")}});
    // EU_LAP '0' keeps this sheet out even though it has an EU sheet.
    insertSheet(QStringLiteral("A010000025"), {{"PaciensID", 3}, {"Szakrend", s("120199001")}, {"Naplo", 10},
                                               {"F_datum", s("2010.01.23.")}, {"EU_LAP", s("0")}});
    insertEuSheet(QStringLiteral("A010000025"), {{"NYOMT_JELL", s("E112")}});
    // Its February date keeps this flagged sheet out of 2010.01.
    insertSheet(QStringLiteral("A010000026"), {{"PaciensID", 3}, {"Szakrend", s("120199001")}, {"Naplo", 11},
                                               {"F_datum", s("2010.02.01.")}, {"EU_LAP", s("1")}});
    insertEuSheet(QStringLiteral("A010000026"), {{"NYOMT_JELL", s("E112")}});
}

// Starts the program and waits up to 30 s. On a timeout it returns an empty string; otherwise it
// returns standard output decoded as UTF-8. Standard error is dropped.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The lines of a PDF's text, runs of blanks made one.
QStringList pdfLines(const QString &pdf)
{
    // An empty result, for example when pdftotext is missing or times out, yields no lines, so
    // every expected line in coverNoteToPdf then fails.
    QStringList lines;
    // Static, so the pattern is compiled only once.
    static const QRegularExpression blanks(QStringLiteral(" +"));
    // -layout keeps a table row of the note on one text line, and "-" sends the text to standard
    // output.
    for (QString l : run(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                         .split(QLatin1Char('\n'))) {
        // For example, "  120101001    10   Belgyógyászat   3 " becomes "120101001 10
        // Belgyógyászat 3".
        l = l.replace(blanks, QStringLiteral(" ")).trimmed();
        if (!l.isEmpty())
            lines << l;
    }
    return lines;
}

} // namespace

// Builds the January 2010 month once into m_month. Tests that change data first open a
// CopiedFolder of m_month and write there, and every test runs under a fixed clock.
class TestReportsEu : public QObject {
    Q_OBJECT
    QTemporaryDir m_month;
    // m_folders->schema() is the folder copied and filled in initTestCase.
    std::unique_ptr<PreparedFolders> m_folders;
    // Gives lum::clock::today() a fixed value, which is where the cover note's "Kelt: 2010.02.15."
    // comes from.
    std::unique_ptr<lum::clock::FixedClock> m_clock;

private slots:
    // Fills a copy of the schema folder, then closes the connections before copying its plain
    // files into m_month. The copies then hold what the inserts wrote. Only files are copied;
    // subfolders are not.
    void initTestCase()
    {
        m_folders = std::make_unique<PreparedFolders>();
        CopiedFolder folder(m_folders->schema());
        insertEuMonth();
        lum::data::closeAll();
        for (const QString &name : QDir(folder.path()).entryList(QDir::Files))
            QFile::copy(folder.file(name), QDir(m_month.path()).filePath(name));
    }
    // Each test sees 2010-02-15 09:00, a day after the reported month.
    void init() { m_clock = std::make_unique<lum::clock::FixedClock>(QDateTime(QDate(2010, 2, 15), QTime(9, 0))); }
    void cleanup() { m_clock.reset(); }

    // The month's file byte for byte; delivered unpacked; the units counted
    // in Leval in the order of their first record, a sheet without its EU
    // sheet neither written nor counted; no report flag touched.
    void reportMatchesTheExpectedFileAndIsDelivered()
    {
        // The run writes its file into this copy's working folder as well as into out.
        CopiedFolder folder(m_month.path());
        QTemporaryDir out;
        // A leftover Leval row. readUnitCounts() later finds exactly two units, so the run
        // replaces Leval's content rather than appending to it.
        lum::data::exec(DbFile::Lumseged, QStringLiteral("INSERT INTO Leval (Szakrend, BekRekSzam) VALUES ('earlier', 5)"));
        // Script records the messages the run shows; shown() being empty means no message box
        // appeared.
        lum::ui::Script script;
        const EuRunResult r = runEuReport(QStringLiteral("2010.01"), out.path() + u'/', RunFeedback{});
        QVERIFY2(r.end == RunEnd::Delivered, qPrintable(script.texts().join(u'|')));
        QCOMPARE(script.shown().size(), 0);
        // The 4 sheets are A010000021 to A010000024. The 3 records leave out A010000024, which has
        // no EU sheet.
        QCOMPARE(r.report.sheets, 4);
        QCOMPARE(r.report.records, 3);
        // The working folder's file and its copy in out must both equal the checked-in file byte
        // for byte.
        COMPARE_BYTES(readFile(folder.file(QStringLiteral("LUM1201.INT"))), golden(QStringLiteral("eu/LUM1201.INT")));
        COMPARE_BYTES(readFile(out.filePath(QStringLiteral("LUM1201.INT"))), golden(QStringLiteral("eu/LUM1201.INT")));
        // QDir::Hidden is included so that any leftover dot-file temporary would also show up and
        // fail the comparison.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("LUM1201.INT")});
        const QList<EuUnit> units = readUnitCounts();
        QCOMPARE(units.size(), 2);
        // The order follows the first records: A010000021 (120101001) comes before A010000022
        // (120104001). 120101001 counts 2 because of A010000021 and A010000023, while A010000024's
        // unit is absent.
        QCOMPARE(units[0].code, QStringLiteral("120101001"));
        QCOMPARE(units[0].sheets, 2);
        QCOMPARE(units[1].code, QStringLiteral("120104001"));
        QCOMPARE(units[1].sheets, 1);
        // The run sets no Floppy or Floppy2 flag on any sheet.
        QCOMPARE(lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT SUM(Floppy) + SUM(Floppy2) FROM BETEG")).toInt(), 0);

        // Again for the same month: the same file.
        const EuRunResult again = runEuReport(QStringLiteral("2010.01"), out.path() + u'/', RunFeedback{});
        QCOMPARE(again.end, RunEnd::Delivered);
        COMPARE_BYTES(readFile(out.filePath(QStringLiteral("LUM1201.INT"))), golden(QStringLiteral("eu/LUM1201.INT")));
    }

    // The first word after any leading blanks is the surname. Only the single blank after it is
    // dropped, so "Nagy  Anna" leaves " Anna". A name of blanks alone gives two empty parts.
    void nameSplit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("given");
        QTest::newRow("three parts") << "Kovács Anna Mária" << "Kovács" << "Anna Mária";
        QTest::newRow("surname alone") << "Kovács" << "Kovács" << "";
        QTest::newRow("leading blank") << " Kovács Anna" << "Kovács" << "Anna";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("blanks") << "   " << "" << "";
        QTest::newRow("inner blanks kept") << "Nagy  Anna" << "Nagy" << " Anna";
    }
    void nameSplit()
    {
        QFETCH(QString, name);
        QFETCH(QString, surname);
        QFETCH(QString, given);
        // Only the two parts are compared; nothing else about splitName's result is checked.
        const NameParts p = splitName(name);
        QCOMPARE(p.surname, surname);
        QCOMPARE(p.givenNames, given);
    }

    // A record is 277 characters or none: a value longer than its field
    // refuses it (error 5), a missing patient leaves its fields blank.
    void recordLimits_data()
    {
        // The row names give the limits. A surname of 31 fits, and an insurer of 31 is already
        // refused. City plus address counts 19 + 20 letters as 40, so one character joins the two.
        // Error 94 stands for a missing visit date.
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("error");
        QTest::newRow("surname of 31") << "surname31" << 0;
        QTest::newRow("surname of 32") << "surname32" << 5;
        QTest::newRow("city and address of 40") << "address40" << 0;
        QTest::newRow("city and address of 41") << "address41" << 5;
        QTest::newRow("insurer of 31") << "insurer31" << 5;
        QTest::newRow("no patient") << "noPatient" << 0;
        QTest::newRow("no visit date") << "noDate" << 94;
    }
    void recordLimits()
    {
        QFETCH(QString, what);
        QFETCH(int, error);
        // The base source: a patient with a plain two-word name and a date. Each row then changes
        // one field.
        EuSource src;
        src.F_DATUM = QStringLiteral("2010.01.05.");
        src.hasPatient = true;
        src.Nem = QStringLiteral("2");
        src.Neve = QStringLiteral("Kovács Anna");
        if (what == u"surname31")
            src.Neve = QString(31, QLatin1Char('K')) + QStringLiteral(" Anna");
        else if (what == u"surname32")
            src.Neve = QString(32, QLatin1Char('K')) + QStringLiteral(" Anna");
        else if (what == u"address40") {
            src.BIZT_VAROS = QString(19, QLatin1Char('V'));
            src.BIZT_CIM = QString(20, QLatin1Char('C'));
        } else if (what == u"address41") {
            src.BIZT_VAROS = QString(20, QLatin1Char('V'));
            src.BIZT_CIM = QString(20, QLatin1Char('C'));
        } else if (what == u"insurer31")
            src.BIZT_NEV = QString(31, QLatin1Char('N'));
        else if (what == u"noPatient")
            src.hasPatient = false;
        else if (what == u"noDate")
            src.F_DATUM = QVariant();
        // got stays 0 when euRecord returns, so a row expecting 0 fails if anything is thrown.
        int got = 0;
        QString line;
        try {
            line = euRecord(QStringLiteral("201001"), src);
        } catch (const ReportError &e) {
            got = e.number;
        }
        QCOMPARE(got, error);
        if (error == 0) {
            // A record that was made must have exactly kEuRecordWidth characters.
            QCOMPARE(line.size(), kEuRecordWidth);
            // With hasPatient false, characters 68 to 133 (66 of them) must all be blanks.
            if (what == u"noPatient")
                QCOMPARE(line.mid(68, 66), QString(66, QLatin1Char(' ')));
        }
    }

    // A record of the month's file is the record of its values converted
    // to the code page, whatever the stored bytes: Hungarian letters count
    // one character each against the field's width, a character of three
    // or four bytes, one outside the code page, a malformed or overlong
    // sequence and a byte-order mark come out as the whole line's
    // conversion gives them, a value over its field refuses the run.
    void recordOfEveryKindOfText_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("error");
        // The UTF-8 bytes of two-byte letters. Each counts as one character against a field's
        // width.
        const QByteArray o2 = "\xC5\x90";  // Ő
        const QByteArray a2 = "\xC3\xA1";  // á
        const QByteArray u2 = "\xC5\xB1";  // ű
        // 31 Ő take 62 bytes but count as 31, so they fit where 32 are refused, exactly like 32
        // ASCII K.
        QTest::newRow("Hungarian surname of 31") << "Neve" << o2.repeated(31) + " Anna" << 0;
        QTest::newRow("Hungarian surname of 32") << "Neve" << o2.repeated(32) + " Anna" << 5;
        QTest::newRow("ASCII surname of 32") << "Neve" << QByteArray(32, 'K') + " Anna" << 5;
        // The test sets BIZT_CIM to 20 ű for these rows. 19 á plus 20 ű, counted with the joiner,
        // makes 40 and fits; 20 á makes 41 and is refused.
        QTest::newRow("Hungarian city and address of 40") << "BIZT_VAROS" << a2.repeated(19) << 0;
        QTest::newRow("Hungarian city and address of 41") << "BIZT_VAROS" << a2.repeated(20) << 5;
        // 7 + 1 + 7 + 2 + 13 = 30 characters, the most an insurer's name may have.
        QTest::newRow("insurer of 30 with letters across words") << "BIZT_NEV" << "1234567" + a2 + "9012345" + u2 + u2 + "8901234567890" << 0;
        QTest::newRow("insurer of 31 Hungarian letters") << "BIZT_NEV" << u2.repeated(31) << 5;
        QTest::newRow("three-byte letter of the code page") << "BIZT_NEV" << QByteArray("Kasse \xE2\x82\xAC 1") << 0;
        QTest::newRow("letter outside the code page") << "BIZT_NEV" << QByteArray("\xC3\xB1" "and\xC3\xBA") << 0;
        QTest::newRow("four-byte character") << "BIZT_NEV" << QByteArray("Kasse \xF0\x9F\x98\x80") << 0;
        QTest::newRow("malformed byte inside") << "BIZT_NEV" << QByteArray("Kas\xC3(se") << 0;
        QTest::newRow("malformed byte at the end") << "BIZT_CIM" << QByteArray("Hauptstra\xC3") << 0;
        QTest::newRow("overlong sequence") << "BIZT_NEV" << QByteArray("a\xC0\xAF" "b") << 0;
        QTest::newRow("byte-order mark") << "BIZT_NEV" << QByteArray("Kas\xEF\xBB\xBFse") << 0;
        QTest::newRow("Hungarian letter in a date") << "NYOMT_TOL" << "2010.0" + o2 + ".01." << 0;
        QTest::newRow("Hungarian letter in the unit") << "MUNK_AZON" << "12345" + o2 + "78" << 0;
        QTest::newRow("Hungarian gender") << "Nem" << o2 + ": n" + o2 << 0;
        QTest::newRow("empty insurer") << "BIZT_NEV" << QByteArray() << 0;
    }
    // Stores raw bytes in the database, builds the month and compares its first record with
    // euRecord applied to the same values. Both sides decode the bytes with QString::fromUtf8, and
    // the report side then converts the whole line to the code page.
    void recordOfEveryKindOfText()
    {
        QFETCH(QString, column);
        QFETCH(QByteArray, value);
        QFETCH(int, error);
        CopiedFolder folder(m_month.path());
        // The bytes as they are, valid UTF-8 or not.
        const bool patient = column == u"Neve" || column == u"Nem";
        lum::data::exec(DbFile::Lumdata,
                        patient ? QStringLiteral("UPDATE Paciensek SET %1 = CAST(? AS TEXT) WHERE ID = 3").arg(column)
                                : QStringLiteral("UPDATE EU_ADATL SET %1 = CAST(? AS TEXT) WHERE EU_AZON = 'A010000021'")
                                      .arg(column),
                        {value});
        // The month's first sheet with its values as insertEuMonth() gives them.
        EuSource src;
        src.F_DATUM = s("2010.01.05.");
        src.NYOMT_JELL = s("E112");
        src.MUNK_AZON = s("123456789");
        src.ELLAT_AZON = s("17");
        src.BIZT_SZAM = s("AT123456");
        src.BIZT_ORSZ = s("AT");
        src.BIZT_AZON = s("1234");
        src.EKARTYA = s("80040000001234567890");
        src.EKARTYA_LE = s("2011.12.31.");
        src.NYOMT_TOL = s("2010.01.01.");
        src.NYOMT_IG = s("2010.06.30.");
        src.BIZT_NEV = s("Wiener Gebietskrankenkasse");
        src.BIZT_VAROS = s("1051 Budapest");
        src.BIZT_CIM = s("Fő utca 1.");
        src.hasPatient = true;
        src.Nem = s("2: nő");
        src.Szul_dat = s("1980.03.04.");
        src.Neve = s(" Kovács Anna Mária ");
        // Points at the one EuSource field matching the row's column. MUNK_AZON is the fallback,
        // and the data rows use only these seven columns.
        QVariant *changed = column == u"Neve"         ? &src.Neve
                            : column == u"Nem"        ? &src.Nem
                            : column == u"BIZT_VAROS" ? &src.BIZT_VAROS
                            : column == u"BIZT_NEV"   ? &src.BIZT_NEV
                            : column == u"BIZT_CIM"   ? &src.BIZT_CIM
                            : column == u"NYOMT_TOL"  ? &src.NYOMT_TOL
                                                      : &src.MUNK_AZON;
        *changed = QString::fromUtf8(value);
        // For the city rows the address becomes 20 ű, both in src and in the database (next
        // statement), so the combined length lands on 40 or 41.
        if (column == u"BIZT_VAROS")
            src.BIZT_CIM = QString::fromUtf8(QByteArray("\xC5\xB1").repeated(20));
        if (column == u"BIZT_VAROS")
            lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE EU_ADATL SET BIZT_CIM = ? WHERE EU_AZON = 'A010000021'"),
                            {src.BIZT_CIM});

        // buildEuReport alone, with nothing delivered, so the file bytes can be inspected
        // directly.
        const std::optional<Institution> institution = readInstitution();
        QVERIFY(institution);
        int got = 0;
        EuReport built;
        try {
            built = buildEuReport(*institution, QStringLiteral("2010.01"), {}, {});
        } catch (const ReportError &e) {
            got = e.number;
        }
        QCOMPARE(got, error);
        if (error != 0)
            return;
        // The expected first record is the line converted to the code page, followed by CRLF. A
        // row changes only A010000021's record, which is why the rest must equal the golden file
        // after its first 277 + 2 bytes.
        const QByteArray expected = lum::text::toCp1250(euRecord(periodCode(QStringLiteral("2010.01")), src)) + "\r\n";
        COMPARE_BYTES(built.file.left(expected.size()), expected);
        // The month's other records as ever.
        COMPARE_BYTES(built.file.mid(expected.size()), golden(QStringLiteral("eu/LUM1201.INT")).mid(kEuRecordWidth + 2));
    }

    // The parts of a value a record takes, written into room kept from one
    // record to the next, are the parts made afresh, whatever came before
    // in the room (ASCII values are not copied at all).
    void partsThroughKeptRoom()
    {
        // charsMid and compactDate are called both with a buffer and without one. The buffers are
        // declared outside both loops and round two repeats the list, so each call finds the
        // previous value's leftovers in its buffer. The values vary in length and include
        // non-ASCII, a malformed byte and an empty string.
        const QList<QByteArray> values{"2010.01.05.",
                                       "",
                                       "2010",
                                       "2010.01.05.x",
                                       "\xC3\x81RV\xC3\x8DZ.01.05",
                                       "12345\xC3\x81\xC3\x89"
                                       "89",
                                       "\xC3\xA9",
                                       "2010.0\xC3.05.",
                                       "12345AB89"};
        QByteArray mid, date, first;
        for (int round = 0; round < 2; ++round) {
            for (const QByteArray &v : values) {
                const QByteArray what = v.toHex();
                QVERIFY2(charsMid(v, 5, 2, mid) == charsMid(v, 5, 2), what);
                QVERIFY2(charsMid(v, 0, 1, first) == charsMid(v, 0, 1), what);
                QVERIFY2(compactDate(v, date) == compactDate(v), what);
                // compactDate must equal characters 0–3, 5–6 and 8–9 of the decoded value,
                // re-encoded. For example, "2010.01.05." gives "20100105".
                QVERIFY2(compactDate(v)
                             == QString::fromUtf8(v).mid(0, 4).toUtf8() + QString::fromUtf8(v).mid(5, 2).toUtf8()
                                    + QString::fromUtf8(v).mid(8, 2).toUtf8(),
                         what);
            }
        }
    }

    // A month of more than a megabyte: the file is handed on in parts as it
    // grows, and the file and its copy written from them are the file built.
    void monthOfSeveralParts()
    {
        // Adds 4200 flagged sheets B000000001 to B000004200 for patient 3 in unit 120101001. Their
        // dates run from 2010.01.10. to 2010.01.18. via i % 9. All inserts share one transaction.
        CopiedFolder folder(m_month.path());
        QTemporaryDir out;
        {
            lum::data::Transaction tx(DbFile::Lumdata);
            lum::data::exec(DbFile::Lumdata,
                            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4200) "
                                           "INSERT INTO BETEG (Azonosito, PaciensID, Szakrend, F_datum, EU_LAP) "
                                           "SELECT printf('B%09d', i), 3, '120101001', '2010.01.1' || (i % 9) || '.', '1' FROM n"));
            // Each B sheet gets an EU sheet whose insurer number is 'AT' followed by its BETEG
            // rowid, so the number reveals the sheet's stored order.
            lum::data::exec(DbFile::Lumdata,
                            QStringLiteral("INSERT INTO EU_ADATL (EU_AZON, NYOMT_JELL, BIZT_SZAM, BIZT_NEV) "
                                           "SELECT Azonosito, 'E112', 'AT' || rowid, 'Pénztár' FROM BETEG WHERE Azonosito LIKE 'B%'"));
            tx.commit();
        }
        const std::optional<Institution> institution = readInstitution();
        QVERIFY(institution);
        QList<qsizetype> parts;
        QByteArray joined;
        // The callback records each part's size and appends its bytes, so joined can be checked
        // against the finished file.
        const EuReport built = buildEuReport(*institution, QStringLiteral("2010.01"), {}, [&](QByteArrayView part) {
            parts << part.size();
            joined += part.toByteArray();
        });
        // 4203 = the month's own 3 records + 4200.
        QCOMPARE(built.records, 4203);
        QCOMPARE(joined, built.file);
        // Read on a helper thread: every sheet's record, in stored order (the
        // insurer's number is the sheet's rowid), after the month's own three.
        QStringList numbers, expected;
        const QList<QByteArray> lines = built.file.split('\n');
        for (qsizetype i = 3; i < lines.size() - 1; ++i)
            numbers << QString::fromLatin1(lines[i].mid(48, 20)).trimmed();
        QSqlQuery q = lum::data::exec(DbFile::Lumdata,
                                      QStringLiteral("SELECT 'AT' || rowid FROM BETEG WHERE Azonosito LIKE 'B%' ORDER BY rowid"));
        while (q.next())
            expected << q.value(0).toString();
        QCOMPARE(numbers.size(), 4200);
        QCOMPARE(numbers, expected);
        // 4203 records × 279 bytes = 1,172,637 bytes, more than 1 << 20 = 1,048,576, which gives
        // two parts with the first at least 1 MiB.
        QVERIFY2(parts.size() == 2 && parts[0] >= (1 << 20), qPrintable(QString::number(parts.size())));

        lum::ui::Script script;
        // The full run must deliver the same bytes as buildEuReport into the report, the working
        // folder and out.
        const EuRunResult r = runEuReport(QStringLiteral("2010.01"), out.path() + u'/', RunFeedback{});
        QVERIFY2(r.end == RunEnd::Delivered, qPrintable(script.texts().join(u'|')));
        QCOMPARE(r.report.file, built.file);
        QVERIFY(readFile(folder.file(QStringLiteral("LUM1201.INT"))) == built.file);
        QVERIFY(readFile(out.filePath(QStringLiteral("LUM1201.INT"))) == built.file);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("LUM1201.INT")});
    }

    // One message and no file under its name, in the working or the output
    // folder, when the run cannot finish; a month without EU sheets leaves
    // Leval empty.
    void failures_data()
    {
        // A value refused for length shows the general write error with its number 5 appended. A
        // missing medium and a missing folder share one path message.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("no EU sheet in the month") << "emptyMonth" << kNoEuSheets;
        QTest::newRow("no institution") << "noInstitution" << kNoInstitution;
        QTest::newRow("surname too long") << "longName"
                                          << "Hiba történt az adatkiírás során!5";
        QTest::newRow("no removable medium") << "noMedium"
                                             << "A megadott útvonal hibás!";
        QTest::newRow("output folder missing") << "missingFolder"
                                               << "A megadott útvonal hibás!";
    }
    void failures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        CopiedFolder folder(m_month.path());
        QTemporaryDir out;
        // reset() models the case with no removable medium, where runEuReport gets no output path
        // at all.
        std::optional<QString> output = out.path() + u'/';
        QString month = QStringLiteral("2010.01");
        // 2010.03 has no sheets. longName gives patient 4 a 32-letter surname, which makes
        // A010000022's record refuse the run with error 5.
        if (fault == u"emptyMonth")
            month = QStringLiteral("2010.03");
        else if (fault == u"noInstitution")
            lum::data::exec(DbFile::Lumdata, QStringLiteral("DELETE FROM intezet"));
        else if (fault == u"longName")
            lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE Paciensek SET Neve = ? WHERE ID = 4"),
                            {QString(32, QLatin1Char('K'))});
        else if (fault == u"noMedium")
            output.reset();
        else if (fault == u"missingFolder")
            output = out.path() + QStringLiteral("/nincs/");
        // The preset Leval row lets the emptyMonth case show that the run empties Leval.
        lum::data::exec(DbFile::Lumseged, QStringLiteral("INSERT INTO Leval (Szakrend, BekRekSzam) VALUES ('earlier', 5)"));
        lum::ui::Script script;
        const EuRunResult r = runEuReport(month, output, RunFeedback{});
        QVERIFY(r.end != RunEnd::Delivered);
        // Exactly one message per failure, whichever fault occurs.
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.last().text, message);
        QVERIFY(!QFileInfo::exists(folder.file(QStringLiteral("LUM1201.INT"))));
        QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("LUM1201.INT"))));
        if (fault == u"emptyMonth") {
            QCOMPARE(script.last().icon(), int(lum::ui::Exclamation));
            QCOMPARE(readUnitCounts().size(), 0);
        }
        // No temporary left behind, in the working folder or the output folder
        // (the file and its copy are written while the records are made).
        for (const QString &place : {folder.path(), out.path()})
            for (const QString &f : QDir(place).entryList(QDir::Files | QDir::Hidden))
                QVERIFY2(!f.startsWith(QStringLiteral("LUM1201.INT.")), qPrintable(f));
    }

    // A run whose working folder's file cannot take its name (a read-only
    // earlier file, a rename the system refuses) leaves the earlier report
    // in both folders as it was, and says why in words below its number.
    void earlierReportStaysInBothFolders_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read-only earlier file") << true;
        QTest::newRow("rename refused") << false;
    }
    void earlierReportStaysInBothFolders()
    {
        QFETCH(bool, readOnly);
        CopiedFolder folder(m_month.path());
        QTemporaryDir out;
        const QString name = QStringLiteral("LUM1201.INT");
        // Both folders start with an earlier report that the failed run must leave untouched.
        const QByteArray earlier = "earlier report of December\r\n";
        for (const QString &path : {folder.file(name), out.filePath(name)})
            QVERIFY(writeWholeFile(path, earlier).ok());
        std::unique_ptr<lum::test::ReadOnlyFile> readOnlyFile;
        std::unique_ptr<lum::test::PinnedFile> pinned;
        QString reason;
        if (readOnly) {
            readOnlyFile = std::make_unique<lum::test::ReadOnlyFile>(folder.file(name));
            REQUIRE_PEER(readOnlyFile->ok(), "the file cannot be made read-only here (root needs a bind mount)");
            // For root, permission bits do not block the write, so the read-only state must come
            // from a read-only file system, and the expected reason text follows from that.
            reason = ::geteuid() == 0 ? lum::err::kReadOnlyFileSystemText : lum::err::kNoPermissionText;
        } else {
            pinned = std::make_unique<lum::test::PinnedFile>(folder.file(name));
            REQUIRE_PEER(pinned->ok(), "a file cannot be mounted over itself here (needs root)");
            reason = lum::err::kFileInUseText;
        }
        lum::ui::Script script;
        const EuRunResult r = runEuReport(QStringLiteral("2010.01"), out.path() + u'/', RunFeedback{});
        QCOMPARE(r.end, RunEnd::Failed);
        // The whole message: error 70, a newline, then the system's reason in words.
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Hiba történt az adatkiírás során!70\n") + reason});
        COMPARE_BYTES(readFile(out.filePath(name)), earlier);
        COMPARE_BYTES(readFile(folder.file(name)), earlier);
        // The output folder must hold only the earlier report; its copy is never replaced.
        QCOMPARE(folderFiles(out.path()), QStringList{name});
        for (const QString &f : folderFiles(folder.path()))
            QVERIFY2(!f.startsWith(name + u'.') && !f.startsWith(QStringLiteral(".lumaren-")), qPrintable(f));
    }

    // The demo folder: its corrected sheet of November goes into the
    // correction report, its EU sheet into the EU report.
    void sampleMonthHasBothReports()
    {
        REQUIRE_PEER(QFileInfo(kArchiver).isExecutable(), "the archiver is not installed");
        QTemporaryDir dir;
        // An empty string back from initWorkingFolder counts as success.
        QCOMPARE(lum::data::initWorkingFolder(dir.path(), true), QString());
        // The previous working folder is restored at the end, after closeAll releases the demo
        // folder's files.
        const QString previous = lum::data::workingFolder();
        lum::data::setWorkingFolder(dir.path());
        QTemporaryDir out;
        lum::ui::Script script;
        const RunResult c = runCorrectionReport(QStringLiteral("2026.11"), QStringLiteral("2026.11"),
                                                QStringLiteral("2026.12"), out.path() + u'/', {});
        QVERIFY2(c.end == RunEnd::Delivered, qPrintable(script.texts().join(u'|')));
        QCOMPARE(c.extraction.sheets, 1);
        QCOMPARE(c.report.records, 1);
        const EuRunResult e = runEuReport(QStringLiteral("2026.11"), out.path() + u'/', {});
        QVERIFY2(e.end == RunEnd::Delivered, qPrintable(script.texts().join(u'|')));
        QCOMPARE(e.report.records, 1);
        // One record of 277 characters plus CRLF, so 279 bytes.
        QCOMPARE(e.report.file.size(), kEuRecordWidth + 2);
        QVERIFY(QFileInfo::exists(out.filePath(QStringLiteral("LUM1201.INT"))));
        // After both runs, the output folder must hold the EU file and lum1201.arj.
        QVERIFY(QFileInfo::exists(out.filePath(QStringLiteral("lum1201.arj"))));
        lum::data::closeAll();
        lum::data::setWorkingFolder(previous);
    }

    // The cover note printed to PDF and read back: title, institution,
    // period, one line per unit (code, form-of-care code, name cut to its
    // column, count), the date; composing twice keeps only the second note.
    void coverNoteToPdf()
    {
        CopiedFolder folder(m_month.path());
        // A unit with a long name, so the cut to the name column shows: "Kardiológiai és
        // belgyógyászati szakrendelés" prints as "Kardiológiai és belgyógyászati".
        lum::data::exec(DbFile::Lummod, QStringLiteral("INSERT INTO SZAKREND (REND_KOD, REND_NEV, SZORZO) VALUES "
                                                       "('120102001', 'Kardiológiai és belgyógyászati szakrendelés', 1)"));
        QTemporaryDir dir;
        // Setting KEEP_PDF writes the note to a fixed path that outlives the test, for inspection.
        const QString pdf = qEnvironmentVariableIsSet("KEEP_PDF") ? QStringLiteral("/tmp/eunote.pdf") : dir.filePath(QStringLiteral("note.pdf"));
        lum::print::PdfPrinterBackend backend(pdf);
        // While o lives, printing goes to the PDF backend instead of a printer.
        lum::print::PrinterBackendOverride o(&backend);
        lum::print::qcPrinter doc;
        const Institution inst = *readInstitution();
        // A first note for 2009.12. The final check that "2009 év" is absent shows that the second
        // note replaced it.
        Elap_Kisero_Nyom(doc, inst, QStringLiteral("2009.12"), {{QStringLiteral("120101001"), 1, {}}},
                         lum::clock::today());
        // The item count after the first note is the baseline for the second one.
        const int first = doc.ItemCount();
        QList<EuUnit> units = {{QStringLiteral("120101001"), 3, {}},
                               {QStringLiteral("120104001"), 12, {}},
                               {QStringLiteral("120102001"), 1, {}},
                               {QStringLiteral("1299"), 4, {}}};
        // nameUnits fills in names for the known codes. "1299" gets none, so its line reads only
        // "1299 4".
        nameUnits(units);
        Elap_Kisero_Nyom(doc, inst, QStringLiteral("2010.01"), units, lum::clock::today());
        // Composing the four-unit note must end with exactly six items more than the first note
        // left.
        QCOMPARE(doc.ItemCount(), first + 3 * 2);
        // Prints every page, from 1 to Pages(), into the PDF.
        doc.PrintDoc(1, doc.Pages());
        const QStringList lines = pdfLines(pdf);
        const QStringList expected = {
            QStringLiteral("1 / 1 .oldal"),
            QStringLiteral("Az elszámoláson alapuló nemzetközi szerződés alapján történő ellátás"),
            QStringLiteral("Közösségi Szabály alapján történő ellátás adatszolgáltatásához"),
            QStringLiteral("Egészségügyi szolgáltató"),
            QStringLiteral("neve: Próba Árvíztűrő Rendelő"),
            QStringLiteral("ÁNTSZ azonosító kódja: 120100000"),
            QStringLiteral("KVF azonosító kódja: 1201"),
            QStringLiteral("Elszámolási időszak: 2010 év 01 hónap"),
            QStringLiteral("Szervezeti egység Ellátási forma Szervezeti egység neve Beküldött rekordok"),
            QStringLiteral("ÁNTSZ azonosítója kódja száma"),
            QStringLiteral("120101001 10 Belgyógyászat 3"),
            QStringLiteral("120104001 40 Sebészet 12"),
            QStringLiteral("120102001 20 Kardiológiai és belgyógyászati 1"),
            QStringLiteral("1299 4"),
            QStringLiteral("Beküldött mágneslemezek száma:"),
            QStringLiteral("Kelt: 2010.02.15."),
            QStringLiteral("adatszolgáltatásért felelős ph. intézmény vezető"),
        };
        // Each expected line must appear somewhere in the text; their order is not checked.
        for (const QString &e : expected)
            QVERIFY2(lines.contains(e), qPrintable(e + QStringLiteral("\n--- in ---\n") + lines.join(u'\n')));
        QVERIFY(!lines.join(u'\n').contains(QStringLiteral("2009 év")));
    }
};

// QTEST_MAIN runs the private slots in declaration order, with init and cleanup around each one.
QTEST_MAIN(TestReportsEu)
#include "tst_reports_eu.moc"
