// The regular report to the fund: extraction, the report file and cover note
// against checked-in expected files, packing and delivery with the real
// archiver, and every way a run can fail.
#include "reportfixture.h"

#include "data/database.h"
#include "data/sqlerror.h"
#include "data/workfolder.h"
#include "fundreport/ambfile.h"
#include "fundreport/extraction.h"
#include "fundreport/flagreset.h"
#include "fundreport/fundfiles.h"
#include "fundreport/period.h"
#include "fundreport/regular.h"
#include "fundreport/runrecord.h"
#include "platform/ansitext.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/entrylog.h"
#include "platform/fileerrors.h"
#include "platform/process.h"
#include "tests/support/fullfolder.h"
#include "tests/support/peers.h"
#include "tests/support/waitlimit.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using lum::data::DbFile;
using namespace lum::fundreport;
using namespace lum::test::reports;

namespace {

const QStringList kReported = {QStringLiteral("A010000001"), QStringLiteral("A010000002"), QStringLiteral("A010000006"),
                               QStringLiteral("A010000007")};
const QStringList kNotReported = {QStringLiteral("A010000003"), QStringLiteral("A010000005"),
                                  QStringLiteral("A010000008")};

// Shows the first differing line of two files.
bool haveArchiver()
{
    return QFileInfo(kArchiver).isExecutable();
}

// A file's bytes; empty when it cannot be read.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a file whole (a fixture's file, or a record or mark as a kill left it).
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The path of the one run record in the working folder; empty when there
// is not exactly one.
QString recordIn(const QString &work)
{
    const QStringList names = QDir(work).entryList({QStringLiteral(".lumaren-rec-*")}, QDir::Files | QDir::Hidden);
    return names.size() == 1 ? QDir(work).filePath(names[0]) : QString();
}

// The text of a run's record as it was first written (its first entry).
QByteArray firstRecordText(const QString &record)
{
    const std::optional<QList<lum::files::LogEntry>> entries = lum::files::readLog(record);
    return entries && !entries->isEmpty() ? entries->first().payload : QByteArray();
}

} // namespace

class TestReportFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_folders = std::make_unique<PreparedFolders>(); }

    void init() { m_clock = std::make_unique<lum::clock::FixedClock>(QDateTime(QDate(2010, 2, 15), QTime(9, 0))); }
    void cleanup() { m_clock.reset(); }

    // The report file and the cover note of a month, byte for byte.
    void reportAndCoverNoteMatchTheExpectedFiles()
    {
        CopiedFolder folder(m_folders->goldenMonth());
        const Extraction x = extractSheets(ReportKind::Regular, QStringLiteral("2010.01"), QStringLiteral("2010.01"));
        QCOMPARE(x.sheets, 4);
        QCOMPARE(x.rows, 4);
        const RegularReport r = buildRegularReport(*readInstitution(), QStringLiteral("2010.01"), lum::clock::today());
        QCOMPARE(r.baseName, QStringLiteral("lum1201"));
        QCOMPARE(r.interventions, 11);
        COMPARE_BYTES(r.reportFile, golden(QStringLiteral("regular/lum1201.amb")));
        COMPARE_BYTES(r.coverNote, golden(QStringLiteral("regular/kuldo.txt")));
    }

    // The rows of the working table: a sheet's later rows carry only the
    // unit, the log number and their slots; empty text fills unused slots.
    void workingRowsOfASheetOfSevenLines()
    {
        CopiedFolder folder(m_folders->goldenMonth());
        extractSheets(ReportKind::Regular, QStringLiteral("2010.01"), QStringLiteral("2010.01"));
        QSqlQuery q = lum::data::exec(DbFile::Lumseged, QStringLiteral("SELECT * FROM Leval_er ORDER BY rowid"));
        QVERIFY(q.next());
        QCOMPARE(q.value("Taj").toString(), QStringLiteral("123456788"));
        QVERIFY(q.next());
        const QStringList columns = workingColumns(ReportKind::Regular);
        for (const QString &c : columns) {
            const QVariant v = q.value(c);
            if (c == u"R_azon")
                QCOMPARE(v.toString(), QStringLiteral("120101001"));
            else if (c == u"Naplo")
                QCOMPARE(v.toString(), QStringLiteral("17"));
            else if (c == u"Who_1")
                QCOMPARE(v.toString(), QStringLiteral("11020"));
            else if (c == u"Menny_1")
                QCOMPARE(v.toString(), QStringLiteral("1"));
            else if (c.startsWith(u"Who_") || c.startsWith(u"Menny_") || c.startsWith(u"Jell_"))
                QVERIFY2(!v.isNull() && v.toString().isEmpty(), qPrintable(c)); // empty text, not Null
            else
                QVERIFY2(v.isNull(), qPrintable(c));
        }
        // Both working tables are emptied by every run, also one that selects nothing.
        const Extraction none =
            extractSheets(ReportKind::Regular, QStringLiteral("2011.01"), QStringLiteral("2011.01"));
        QCOMPARE(none.sheets, 0);
        QCOMPARE(lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT COUNT(*) FROM Leval_er")).toInt(), 0);
    }

    // The correction run takes only correction kinds, with their four columns.
    void correctionKindsGoToTheirOwnTable()
    {
        CopiedFolder folder(m_folders->goldenMonth());
        const Extraction x =
            extractSheets(ReportKind::Correction, QStringLiteral("2010.01"), QStringLiteral("2010.01"));
        QCOMPARE(x.sheets, 1);
        QSqlQuery q = lum::data::exec(DbFile::Lumseged,
                                      QStringLiteral("SELECT Jav, Er_azon, Enaplo, Edatum, Who_1 FROM Leval_jav"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("1"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("120101001"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("2"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("20100110"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("11020"));
        QCOMPARE(lum::data::scalar(DbFile::Lumseged, QStringLiteral("SELECT COUNT(*) FROM Leval_er")).toInt(), 0);
    }

    // A field takes a value of exactly its width; one more character, or a
    // missing required value, refuses the record.
    // The names of the report files, which the sets and the settle act on:
    // every other file of the folders is never touched.
    void reportFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("report");
        for (const char *name : {"lum1201.amb", "lum1201.amk", "lum1201.arj", "lumABCD.arj", "LUM1201.INT", "kuldo.txt",
                                 "kuldo2.txt", "KULDOTPF.txt", "KULDOTPK.txt", "k0121001.007", "k1xxxxxx.999"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        for (const char *name : {"lum1201.amc", "LUM1201.amb", "lum12011.amb", "lum201.amb", "lum12/1.amb", "lum1201.INT",
                                 "LUM1201.int", "kuldo3.txt", "Kuldo.txt", "kuldo.txt.lumaren-tmp-Ab12Cd", "KULDOTPX.txt",
                                 "k2121001.007", "k01210017.07", "k0121/01.007", "k0121001.0a7", "k0121001.007\n",
                                 "lumdata.mdb", ".lumaren-rec-0123456789abcdef", ""})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
    }
    void reportFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, report);
        QCOMPARE(lum::fundreport::isReportFileName(name), report);
    }

    void recordFieldLimits_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("error");
        QTest::newRow("unit code of 9") << 0 << QVariant(QStringLiteral("123456789")) << 0;
        QTest::newRow("unit code of 10") << 0 << QVariant(QStringLiteral("1234567890")) << 5;
        QTest::newRow("unit code missing") << 0 << QVariant() << 94;
        QTest::newRow("log number of 8") << 6 << QVariant(QStringLiteral("12345678")) << 0;
        QTest::newRow("log number of 9") << 6 << QVariant(QStringLiteral("123456789")) << 5;
        QTest::newRow("log number missing") << 6 << QVariant() << 94;
        QTest::newRow("doctor of 6") << 1 << QVariant(QStringLiteral("123456")) << 5;
        QTest::newRow("doctor missing") << 1 << QVariant() << 0;
        QTest::newRow("accented kind") << 39 << QVariant(QStringLiteral("Á")) << 0;
        QTest::newRow("slot kind missing") << 39 << QVariant() << 94;
        QTest::newRow("quantity of 3") << 38 << QVariant(QStringLiteral("100")) << 5;
    }
    void recordFieldLimits()
    {
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(int, error);
        QVariantList row(55, QVariant(QStringLiteral("")));
        row[0] = QStringLiteral("120101001");
        row[6] = QStringLiteral("1");
        row[column] = value;
        int got = 0;
        QString line;
        try {
            line = ambRecord(row);
        } catch (const ReportError &e) {
            got = e.number;
        }
        QCOMPARE(got, error);
        if (error == 0)
            QCOMPARE(line.size(), kRecordWidth);
    }

    void numbersAsTheWorkstationShowsThem_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero prints nothing") << 0.0 << QString();
        QTest::newRow("0.4 rounds to nothing") << 0.4 << QString();
        QTest::newRow("a half rounds away from zero") << 2.5 << QStringLiteral("3");
        QTest::newRow("grouped") << 12345.6 << QStringLiteral("12 346");
        QTest::newRow("millions") << 1234567.0 << QStringLiteral("1 234 567");
    }
    void numbersAsTheWorkstationShowsThem()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(groupedWhole(value), text);
    }

    void percentOfProgress()
    {
        QCOMPARE(percentText(1, 3), QStringLiteral("33,33 %"));
        QCOMPARE(percentText(3, 3), QStringLiteral("100,00 %"));
        QCOMPARE(percentText(0, 0), QStringLiteral("0,00 %"));
    }

    void periodDefaultsAndChecks()
    {
        const PeriodDefaults jan = defaultPeriods(QStringLiteral("0"), QDate(2010, 1, 15));
        QCOMPARE(jan.first, QStringLiteral("2009.12"));
        QCOMPARE(jan.last, QStringLiteral("2009.12"));
        const PeriodDefaults corrJan = defaultPeriods(QStringLiteral("1"), QDate(2010, 1, 15));
        QCOMPARE(corrJan.first, QStringLiteral("2009.11"));
        QCOMPARE(corrJan.settlement, QStringLiteral("2009.12"));
        const PeriodDefaults corrFeb = defaultPeriods(QStringLiteral("1"), QDate(2010, 2, 20));
        QCOMPARE(corrFeb.first, QStringLiteral("2009.12"));
        QCOMPARE(corrFeb.settlement, QStringLiteral("2010.01"));
        QCOMPARE(defaultPeriods(QStringLiteral("E"), QDate(2010, 3, 1)).first, QStringLiteral("2010.02"));

        const struct {
            const char *first, *last;
            PeriodProblem problem;
        } cases[] = {
            {"2010.01", "2010.03", PeriodProblem::None},
            {"    .  ", "2010.03", PeriodProblem::EmptyFirst},
            {"2010.01", "    .  ", PeriodProblem::EmptyLast},
            {"2010.1 ", "2010.03", PeriodProblem::BadFirst}, // partly typed
            {"2010.13", "2010.13", PeriodProblem::BadFirst}, // no such month
            {"2010.00", "2010.01", PeriodProblem::BadFirst},
            {"2010.03", "2010.01", PeriodProblem::BadLast}, // start after end
            {"2010.01", "201a.02", PeriodProblem::BadLast},
        };
        for (const auto &c : cases)
            QVERIFY2(checkPeriod(QString::fromLatin1(c.first), QString::fromLatin1(c.last), kEmptyMonth, false)
                         == c.problem,
                     c.first);
        QCOMPARE(checkPeriod(QStringLiteral("2010.01"), QStringLiteral("2010.01"), kEmptyMonth, true),
                 PeriodProblem::EmptySettlement);
        QCOMPARE(nextMonth(QStringLiteral("2010.12")), QStringLiteral("2011.01"));
        QCOMPARE(periodCode(QStringLiteral("2010.01")), QStringLiteral("201001"));
    }

    // The whole run with the real archiver: the archive unpacks to the same
    // bytes, the cover note and the marker are delivered, exactly the
    // reported sheets are flagged, and a second run finds nothing.
    void deliveredRunWithTheRealArchiver()
    {
        REQUIRE_PEER(haveArchiver(), "the archiver is not installed (scripts/install-deps.sh)");
        CopiedFolder folder(m_folders->goldenMonth());
        QTemporaryDir out;
        lum::ui::Script script;
        QStringList shown;
        RunFeedback fb;
        fb.packing = [&](const QString &t) { shown << t; };
        fb.packed = [&](const QString &t, bool ok) {
            shown << t;
            QVERIFY(ok);
        };
        const RunResult r =
            runRegularReport(QStringLiteral("2010.01"), QStringLiteral("2010.01"), out.path() + u'/', fb);
        QVERIFY2(r.end == RunEnd::Delivered, qPrintable(script.texts().join(u'|')));
        QCOMPARE(script.shown().size(), 0);
        QCOMPARE(shown, (QStringList{kPackingText, kPackedText}));
        QCOMPARE(folderFiles(out.path()), (QStringList{QStringLiteral("1201.id"), QStringLiteral("id.txt"),
                                                       QStringLiteral("kuldo.txt"), QStringLiteral("lum1201.arj")}));
        QCOMPARE(QFileInfo(out.filePath(QStringLiteral("1201.id"))).size(), 0);
        COMPARE_BYTES(readFile(out.filePath(QStringLiteral("kuldo.txt"))), golden(QStringLiteral("regular/kuldo.txt")));
        COMPARE_BYTES(readFile(folder.file(QStringLiteral("lum1201.amb"))),
                      golden(QStringLiteral("regular/lum1201.amb")));

        QTemporaryDir unpacked;
        QProcess arj;
        arj.setWorkingDirectory(unpacked.path());
        arj.start(kArchiver, {QStringLiteral("e"), QStringLiteral("-y"), out.filePath(QStringLiteral("lum1201.arj"))});
        QVERIFY(arj.waitForFinished());
        QCOMPARE(arj.exitCode(), 0);
        QCOMPARE(folderFiles(unpacked.path()), QStringList{QStringLiteral("lum1201.amb")});
        COMPARE_BYTES(readFile(unpacked.filePath(QStringLiteral("lum1201.amb"))),
                      golden(QStringLiteral("regular/lum1201.amb")));

        for (const QString &id : kReported)
            QVERIFY2(flag(id, "Floppy") == 1 && flag(id, "Floppy2") == 0, qPrintable(id));
        for (const QString &id : kNotReported)
            QVERIFY2(flag(id, "Floppy") == 0, qPrintable(id));

        const RunResult again =
            runRegularReport(QStringLiteral("2010.01"), QStringLiteral("2010.01"), out.path() + u'/', fb);
        QCOMPARE(again.end, RunEnd::NoData);
        QCOMPARE(script.last().text, noDataMessage());
        QCOMPARE(script.last().title, QStringLiteral("Hiba!"));
    }

    // Every failure stops the run with one message: no flag is set and no
    // file is left half written under its final name.
    void failuresLeaveNoFlagAndNoHalfFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // The complete report in the working folder: a run that fails once its
        // files are made leaves the earlier ones (here none) in both folders.
        QTest::addColumn<bool>("reportWritten");
        const QString run = QStringLiteral("lumaren"), writer = QStringLiteral("Hiba mentés közben");
        QTest::newRow("no institution") << "noInstitution" << kNoInstitution << "Hiba" << false;
        // A refusal names the field that is wrong, as the institution window labels it.
        const QString wrong = kNoInstitution + QStringLiteral("\r\nHibás mező: ");
        QTest::newRow("fund code of three digits") << "badFundCode" << wrong + "Az intézet KVF kódja"
                                                   << "Hiba" << false;
        QTest::newRow("tax number without its form") << "badTaxNumber" << wrong + "Adóigazgatási azon. szám"
                                                     << "Hiba" << false;
        QTest::newRow("bank account of two groups, unmasked") << "shortBankAccount" << wrong + "Bankszámlaszám"
                                                              << "Hiba" << false;
        QTest::newRow("bank account with a partly typed third group") << "partBankAccount" << wrong + "Bankszámlaszám"
                                                                      << "Hiba" << false;
        QTest::newRow("no removable medium") << "noMedium"
                                             << "Nem található az elérési útvonal!" << run << false;
        QTest::newRow("output folder missing") << "missingFolder"
                                               << "Hiba történt! Leválogatás nem futtatható76\nA mappa nem található, vagy közben eltávolították!"
                                               << run << false;
        QTest::newRow("visit time missing") << "noVisitTime"
                                            << "Hiba történt! Leválogatás nem futtatható94" << run << false;
        QTest::newRow("97 lines") << "tooManyLines"
                                  << "Hiba történt! Leválogatás nem futtatható9" << run << false;
        QTest::newRow("doctor code too long") << "longDoctor"
                                              << "Hiba történt az adatkiírás során!5" << writer << false;
        QTest::newRow("unit name too long") << "longUnitName"
                                            << "Hiba történt az adatkiírás során!5" << writer << false;
        QTest::newRow("quantity not a number") << "badQuantity"
                                               << "Hiba történt az adatkiírás során!13" << writer << false;
        QTest::newRow("archiver missing") << "noArchiver"
                                          << "Hiba történt az adatkiírás során!53\nA fájl nem található, vagy közben eltávolították!"
                                          << writer << false;
        QTest::newRow("archive fails its test") << "badArchive"
                                                << "Hiba történt az adatkiírás során!75\nA fájl vagy a mappa nem érhető el!"
                                                << writer << false;
        // An archiver that fails: its own words on the lines below the number.
        const QString says = QStringLiteral("Hiba történt az adatkiírás során!75\nA tömörítő program (ARJ) üzenete:\n");
        QTest::newRow("archiver fails in its words")
            << "archiverSays"
            << says + "Adding lum1201.amb\nError (2): No such file or directory\nCan't rename ARJTEMP.$00 to lum1201.arj.tmp"
            << writer << false;
        QTest::newRow("archive's test fails in its words")
            << "testSays" << says + "Processing archive: lum1201.arj.tmp\nTesting lum1201.amb CRC error!" << writer
            << false;
        // The report's archive is delivered last: a run that cannot deliver
        // its cover note leaves the earlier archive as it was, never its own.
        QTest::newRow("cover note cannot be delivered") << "noteInTheWay"
                                                        << "Hiba történt az adatkiírás során!75\nA fájl vagy a mappa nem érhető el!"
                                                        << writer << false;
    }
    void failuresLeaveNoFlagAndNoHalfFile()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(bool, reportWritten);
        CopiedFolder folder(m_folders->goldenMonth());
        QTemporaryDir out;
        std::optional<QString> output = out.path() + u'/';
        std::unique_ptr<lum::process::StarterOverride> starter;
        QTemporaryDir standInFolder;
        std::unique_ptr<ArchiverStandIn> standIn;
        const auto archiverSaying = [&](const QByteArray &script) {
            const QString path = standInFolder.filePath(QStringLiteral("arj"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("#!/bin/sh\n" + script) > 0);
            f.close();
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            standIn = std::make_unique<ArchiverStandIn>(path);
        };
        const QByteArray banner = "echo 'ARJ32 v 3.10, Copyright (c) 1998-2004, ARJ Software Russia.'\necho\n";
        if (fault == u"archiverSays")
            archiverSaying(banner + "echo \"Creating archive  : $5\"\necho \"Adding    $6  \"\necho\n"
                                    "echo 'Error (2): No such file or directory'\necho\n"
                                    "echo \"Can't rename ARJTEMP.\\$00 to $5\"\nexit 2\n");
        else if (fault == u"testSays")
            archiverSaying("if [ \"$1\" = a ]; then cp \"$6\" \"$5\"; exit 0; fi\n" + banner
                           + "echo \"Processing archive: $4\"\nprintf 'Testing lum1201.amb\\t\\tCRC error!\\r\\n'\n"
                             "echo '     1 file(s)'\nexit 3\n");
        if (QTest::currentTestFailed())
            return;
        if (fault == u"noInstitution")
            lum::data::exec(DbFile::Lumdata, QStringLiteral("DELETE FROM intezet"));
        else if (fault == u"badFundCode")
            lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE intezet SET Kvf_kod = '120'"));
        else if (fault == u"badTaxNumber")
            lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE intezet SET Adoig_szam = '18123456202'"));
        else if (fault == u"shortBankAccount")
            lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE intezet SET Bankszamla = '11700000-20012345'"));
        else if (fault == u"partBankAccount")
            lum::data::exec(DbFile::Lumdata,
                            QStringLiteral("UPDATE intezet SET Bankszamla = '11700000-20012345-123     '"));
        else if (fault == u"noMedium")
            output.reset();
        else if (fault == u"missingFolder")
            output = out.path() + QStringLiteral("/nincs/");
        else if (fault == u"noVisitTime")
            lum::data::exec(DbFile::Lumdata,
                            QStringLiteral("UPDATE BETEG SET F_ido = NULL WHERE Azonosito = 'A010000006'"));
        else if (fault == u"tooManyLines")
            for (int i = 0; i < 90; ++i)
                insertLine(QStringLiteral("A010000001"), QStringLiteral("11010"), 1, QStringLiteral("A"));
        else if (fault == u"longDoctor")
            lum::data::exec(DbFile::Lumdata,
                            QStringLiteral("UPDATE BETEG SET Orvkod = '123456' WHERE Azonosito = 'A010000002'"));
        else if (fault == u"longUnitName")
            lum::data::exec(
                DbFile::Lummod,
                QStringLiteral("UPDATE SZAKREND SET REND_NEV = 'Belgyógyászati és kardiológiai szakrendelés'"));
        else if (fault == u"badQuantity")
            lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE EUSZOLG SET Menny = 'x' WHERE Beav = '12110'"));
        else if (fault == u"noArchiver")
            starter = std::make_unique<lum::process::StarterOverride>(
                [](const lum::process::StartRequest &) { return false; });
        else if (fault == u"badArchive")
            // The archiver "succeeds" but leaves a damaged archive, which its test refuses.
            starter = std::make_unique<lum::process::StarterOverride>([](const lum::process::StartRequest &r) {
                if (r.arguments.value(0) == u"a") {
                    QFile f(QDir(r.workingDirectory).filePath(r.arguments.value(4)));
                    return f.open(QIODevice::WriteOnly) && f.write("not an archive") > 0;
                }
                return false;
            });
        else if (fault == u"noteInTheWay") {
            starter = std::make_unique<lum::process::StarterOverride>(acceptedArchiver);
            QVERIFY(QDir(out.path()).mkdir(QStringLiteral("kuldo.txt")));
        }
        // The files of an earlier delivery stay as they were.
        QFile old(out.filePath(QStringLiteral("lum1201.arj")));
        if (QDir(out.path()).exists() && old.open(QIODevice::WriteOnly)) {
            old.write("earlier archive");
            old.close();
        }

        lum::ui::Script script;
        const RunResult r =
            runRegularReport(QStringLiteral("2010.01"), QStringLiteral("2010.01"), output, RunFeedback{});
        QVERIFY(r.end == RunEnd::Failed || r.end == RunEnd::NotRun);
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.last().text, message);
        QCOMPARE(script.last().title, title);
        QCOMPARE(script.last().icon(), int(lum::ui::Critical));
        for (const QString &id : kReported)
            QVERIFY2(flag(id, "Floppy") == 0, qPrintable(id));
        QCOMPARE(QFileInfo::exists(folder.file(QStringLiteral("lum1201.amb"))), reportWritten);
        QCOMPARE(QFileInfo::exists(folder.file(QStringLiteral("kuldo.txt"))), reportWritten);
        if (reportWritten)
            COMPARE_BYTES(readFile(folder.file(QStringLiteral("lum1201.amb"))),
                          golden(QStringLiteral("regular/lum1201.amb")));
        const QStringList left = folderFiles(out.path());
        QVERIFY2(!left.contains(QStringLiteral("kuldo.txt")) && !left.contains(QStringLiteral("lum1201.arj.tmp")),
                 qPrintable(left.join(u' ')));
        QCOMPARE(readFile(out.filePath(QStringLiteral("lum1201.arj"))), QByteArray("earlier archive"));
    }

    // What of the archiver's output a message shows: its last lines that
    // say something, trimmed, each cut to a line's length.
    void archiverWordsAreItsLastMeaningfulLines_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("nothing") << QByteArray() << QStringList();
        QTest::newRow("the banner alone")
            << QByteArray("ARJ32 v 3.10, Copyright (c) 1998-2004, ARJ Software Russia.\n\n") << QStringList();
        QTest::newRow("last three lines, blank lines and the count left out")
            << QByteArray("ARJ32 v 3.10, Copyright (c) 1998-2004, ARJ Software Russia.\r\n\r\nCreating archive  : "
                          "x.tmp\r\nAdding    lum1201.amb      12.0%\r  50.0%\r\n\nError (28): No space left\n"
                          "     1 file(s)\n")
            << QStringList{QStringLiteral("Adding lum1201.amb 12.0%"), QStringLiteral("50.0%"),
                           QStringLiteral("Error (28): No space left")};
        QTest::newRow("a long line cut, control characters blanked")
            << (QByteArray("Can't\x07 open ") + QByteArray(200, 'a'))
            << QStringList{QStringLiteral("Can't open ") + QString(88, u'a') + QChar(0x2026)};
    }
    void archiverWordsAreItsLastMeaningfulLines()
    {
        QFETCH(QByteArray, output);
        QFETCH(QStringList, words);
        QCOMPARE(archiverWords(output), words);
    }

    // A lumdata.mdb the program may only read (a file of mode 0444, a
    // read-only medium): SQLite opens it so without a word and begins even
    // the run's write lock as a read, so the report would be delivered whole
    // and only its flags fail. The run is refused before its first file,
    // saying why; nothing is left in either folder, and once the file may be
    // written the same run delivers and flags.
    void readOnlySheetsRefuseTheRunBeforeItsFirstFile_data()
    {
        QTest::addColumn<bool>("correction");
        QTest::newRow("regular report") << false;
        QTest::newRow("correction report") << true;
    }
    void readOnlySheetsRefuseTheRunBeforeItsFirstFile()
    {
        QFETCH(bool, correction);
        CopiedFolder folder(m_folders->goldenMonth());
        QTemporaryDir out;
        lum::process::StarterOverride archiver(acceptedArchiver); // the archive is not what this test is about
        const QString month = QStringLiteral("2010.01");
        auto run = [&] {
            return correction ? runCorrectionReport(month, month, QStringLiteral("2010.02"), out.path() + u'/', {})
                              : runRegularReport(month, month, out.path() + u'/', {});
        };
        const QStringList reported = correction ? QStringList{QStringLiteral("A010000005")} : kReported;
        const char *flagColumn = correction ? "Floppy2" : "Floppy";
        lum::ui::Script script;
        {
            ReadOnlyFile readOnly(folder.file(QStringLiteral("lumdata.mdb")));
            REQUIRE_PEER(readOnly.ok(), "lumdata.mdb cannot be made read-only here (root needs a bind mount)");
            lum::data::closeAll();
            const RunResult r = run();
            QCOMPARE(r.end, RunEnd::NotRun);
            QCOMPARE(r.number, 75);
            QCOMPARE(script.texts(), QStringList{QStringLiteral("Hiba történt! Leválogatás nem futtatható75\n")
                                                 + lum::data::kReadOnlyText});
            QCOMPARE(folderFiles(out.path()), QStringList());
            for (const char *name : {"lum1201.amb", "lum1201.amk", "kuldo.txt", "kuldo2.txt", "lum1201.arj"})
                QVERIFY2(!QFileInfo::exists(folder.file(QString::fromLatin1(name))), name);
        }
        script.clear();
        QCOMPARE(run().end, RunEnd::Delivered);
        QVERIFY2(script.shown().isEmpty(), qPrintable(script.texts().join(u'|')));
        for (const QString &id : reported)
            QVERIFY2(flag(id, flagColumn) == 1, qPrintable(id));
    }

    // A 16-digit account, as the institution window's mask stores it (a
    // third group of eight blanks), is reported: its third header line is
    // those blanks and the line's own blank.
    void sixteenDigitBankAccountIsReported()
    {
        CopiedFolder folder(m_folders->goldenMonth());
        lum::data::exec(DbFile::Lumdata,
                        QStringLiteral("UPDATE intezet SET Bankszamla = '11700000-20012345-        '"));
        QTemporaryDir out;
        lum::process::StarterOverride starter(acceptedArchiver); // the archive is not what this test is about
        lum::ui::Script script;
        const RunResult r =
            runRegularReport(QStringLiteral("2010.01"), QStringLiteral("2010.01"), out.path() + u'/', {});
        QVERIFY2(r.end == RunEnd::Delivered, qPrintable(script.texts().join(u'|')));
        const QList<QByteArray> lines = readFile(folder.file(QStringLiteral("lum1201.amb"))).split('\n');
        QCOMPARE(lines.value(4), QByteArray("11700000 \r"));
        QCOMPARE(lines.value(5), QByteArray("20012345 \r"));
        QCOMPARE(lines.value(6), QByteArray("         \r"));
        QCOMPARE(lines.value(7), QByteArray("\r"));
    }

    // The archiver is started by absolute path in the working folder with
    // nothing but the two names the program made: never the output folder.
    void archiverGetsOnlyCheckedNames()
    {
        CopiedFolder folder(m_folders->goldenMonth());
        QTemporaryDir out;
        QList<lum::process::StartRequest> requests;
        lum::process::StarterOverride starter([&](const lum::process::StartRequest &r) {
            requests << r;
            return false;
        });
        lum::ui::Script script;
        runRegularReport(QStringLiteral("2010.01"), QStringLiteral("2010.01"), out.path() + QStringLiteral("/-x *!/"),
                         {});
        QCOMPARE(requests.size(), 0); // that folder does not exist: the write test stops the run
        runRegularReport(QStringLiteral("2010.01"), QStringLiteral("2010.01"), out.path() + u'/', {});
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].program, kArchiver);
        QCOMPARE(requests[0].arguments,
                 (QStringList{QStringLiteral("a"), QStringLiteral("-2d"), QStringLiteral("-i"), QStringLiteral("-y"),
                              QStringLiteral("lum1201.arj.tmp"), QStringLiteral("lum1201.amb")}));
        // A folder of its own in the working folder, which the run removes.
        QCOMPARE(QFileInfo(requests[0].workingDirectory).absolutePath(), folder.path());
        QVERIFY(QFileInfo(requests[0].workingDirectory).fileName().startsWith(QStringLiteral(".lumaren-pack-")));
        QVERIFY(!QFileInfo::exists(requests[0].workingDirectory));
    }

    // A sheet may report 96 lines (16 records); the run above shows 97 fail.
    void ninetySixLinesGiveSixteenRecords()
    {
        CopiedFolder folder(m_folders->goldenMonth());
        for (int i = 0; i < 89; ++i)
            insertLine(QStringLiteral("A010000001"), QStringLiteral("11010"), 1, QStringLiteral("A"));
        const Extraction x = extractSheets(ReportKind::Regular, QStringLiteral("2010.01"), QStringLiteral("2010.01"));
        QCOMPARE(x.rows, 16 + 1 + 1);
    }

    // The output folder's file system is full: the archive cannot be made
    // there, the earlier delivery stays whole, no sheet is flagged, and the
    // message says why in the user's words below its text and number.
    void fullOutputFileSystem()
    {
        REQUIRE_PEER(haveArchiver(), "the archiver is not installed");
        lum::test::FullFolder out;
        REQUIRE_PEER(out.ok(), "a small file system cannot be mounted here (needs root)");
        CopiedFolder folder(m_folders->goldenMonth());
        lum::ui::Script script;
        const RunResult r =
            runRegularReport(QStringLiteral("2010.01"), QStringLiteral("2010.01"), out.path() + u'/', RunFeedback{});
        QCOMPARE(r.end, RunEnd::Failed);
        QCOMPARE(r.number, int(errnum::DiskFull));
        QCOMPARE(script.texts(),
                 QStringList{QStringLiteral("Hiba történt az adatkiírás során!61\n") + lum::err::kDiskFullText});
        QCOMPARE(script.last().title, QStringLiteral("Hiba mentés közben"));
        for (const QString &id : kReported)
            QCOMPARE(flag(id, "Floppy"), 0);
        const QStringList left = out.files();
        QVERIFY2(!left.contains(QStringLiteral("lum1201.arj")) && !left.contains(QStringLiteral("lum1201.arj.tmp")),
                 qPrintable(left.join(u' ')));
    }

    // The archive meets an output folder too full for it that holds an
    // earlier report's cover note and archive: the run fails as a full disk
    // and the earlier pair stays together as it was (the new cover note,
    // which would fit, never takes the earlier one's place); nothing of the
    // run is left in either folder and no sheet is flagged.
    void fullOutputFolderKeepsTheEarlierPair_data()
    {
        QTest::addColumn<bool>("correction");
        QTest::newRow("regular report") << false;
        QTest::newRow("correction report") << true;
    }
    void fullOutputFolderKeepsTheEarlierPair()
    {
        QFETCH(bool, correction);
        const QString note = correction ? QStringLiteral("kuldo2.txt") : QStringLiteral("kuldo.txt");
        const QString archive = QStringLiteral("lum1201.arj");
        QTemporaryDir earlier;
        QVERIFY(writeWholeFile(QDir(earlier.path()).filePath(note), "earlier cover note\r\n").ok());
        QVERIFY(writeWholeFile(QDir(earlier.path()).filePath(archive), "earlier archive").ok());
        // Room for the new cover note, not for an archive of two pages as well.
        lum::test::FullFolder out(earlier.path(), 6000);
        REQUIRE_PEER(out.ok(), "a small file system cannot be mounted here (needs root)");
        CopiedFolder folder(m_folders->goldenMonth());
        lum::process::StarterOverride archiver([](const lum::process::StartRequest &r) {
            if (r.arguments.value(0) == u"a") {
                QFile f(QDir(r.workingDirectory).filePath(r.arguments.value(4)));
                return f.open(QIODevice::WriteOnly) && f.write(QByteArray(8000, 'a')) == 8000;
            }
            return r.arguments.value(0) == u"t";
        });
        lum::ui::Script script;
        const QString month = QStringLiteral("2010.01");
        const RunResult r = correction
                                ? runCorrectionReport(month, month, QStringLiteral("2010.02"), out.path() + u'/', {})
                                : runRegularReport(month, month, out.path() + u'/', {});
        QCOMPARE(r.end, RunEnd::Failed);
        QCOMPARE(r.number, int(errnum::DiskFull));
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Hiba történt az adatkiírás során!")
                                             + (correction ? QString() : QStringLiteral("61")) + u'\n'
                                             + lum::err::kDiskFullText});
        COMPARE_BYTES(readFile(QDir(out.path()).filePath(note)), QByteArray("earlier cover note\r\n"));
        COMPARE_BYTES(readFile(QDir(out.path()).filePath(archive)), QByteArray("earlier archive"));
        QCOMPARE(out.files(), (QStringList{QStringLiteral("1201.id"), QStringLiteral("id.txt"), note, archive}));
        for (const QString &f : folderFiles(folder.path()))
            QVERIFY2(!f.startsWith(QStringLiteral("lum1201.")) && !f.startsWith(QStringLiteral("kuldo"))
                         && !f.startsWith(QStringLiteral(".lumaren-")),
                     qPrintable(f));
        for (const QString &id : kReported + QStringList{QStringLiteral("A010000005")})
            QCOMPARE(flag(id, correction ? "Floppy2" : "Floppy"), 0);
    }

    // An output folder that may not be written: the write test refuses the
    // run with its number and, on the line below, the cause in words.
    void readOnlyOutputFolderToldInWords()
    {
        CopiedFolder folder(m_folders->goldenMonth());
        QTemporaryDir out;
        {
            ReadOnlyFile readOnly(out.path());
            REQUIRE_PEER(readOnly.ok(), "the folder cannot be made read-only here (root needs a bind mount)");
            lum::ui::Script script;
            const RunResult r =
                runRegularReport(QStringLiteral("2010.01"), QStringLiteral("2010.01"), out.path() + u'/', {});
            QCOMPARE(r.end, RunEnd::NotRun);
            QCOMPARE(r.number, int(lum::err::PermissionDenied));
            QCOMPARE(script.texts(), QStringList{QStringLiteral("Hiba történt! Leválogatás nem futtatható70\n")
                                                 + (::geteuid() == 0 ? lum::err::kReadOnlyFileSystemText
                                                                     : lum::err::kNoPermissionText)});
        }
        ::chmod(QFile::encodeName(out.path()).constData(), 0700);
        QCOMPARE(folderFiles(out.path()), QStringList());
    }

    // Files that belong together, the second of which finds no room: it is
    // told as a full disk, and neither takes its name; the earlier first
    // file stays as it was, and no temporary file is left.
    void stagedFilesTakeTheirNamesTogether()
    {
        QTemporaryDir earlier;
        QVERIFY(writeWholeFile(QDir(earlier.path()).filePath(QStringLiteral("KULDOTPF.txt")), "earlier\r\n").ok());
        lum::test::FullFolder folder(earlier.path(), 6000); // room for one page of a file
        QVERIFY2(folder.ok(), "a small file system is mounted for this test (run as root, as CI does)");
        const QString first = QDir(folder.path()).filePath(QStringLiteral("KULDOTPF.txt"));
        const QString second = QDir(folder.path()).filePath(QStringLiteral("KULDOTPK.txt"));
        {
            lum::files::ReplacementSet files(folder.path());
            QVERIFY(files.stage(first, QByteArray(3000, 'f')).ok());
            QCOMPARE(fileResult(files.stage(second, QByteArray(3000, 'k')), second, 3000).number, int(errnum::DiskFull));
            QCOMPARE(files.failedPath(), second);
        }
        QCOMPARE(folder.files(), QStringList{QStringLiteral("KULDOTPF.txt")});
        QCOMPARE(readFile(first), QByteArray("earlier\r\n"));
    }

    // A write cut short by a file-size limit on a roomy disk (in a child
    // process) is a failed write, numbered as a full disk: the writer's
    // message with its number and the full disk's text, never the
    // wrong-path message; the earlier file stays.
    void sizeLimitedWriteIsAWriteError()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lum1201.amb"));
        QVERIFY(writeWholeFile(path, QByteArray("earlier report\r\n")).ok());
        const QByteArray big(300 * 1024, 'r');
        const pid_t child = ::fork();
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{64 * 1024, 64 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::_exit(writeWholeFile(path, big).number);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), errnum::DiskFull);
        QCOMPARE(readFile(path), QByteArray("earlier report\r\n"));
        QCOMPARE(folderFiles(dir.path()), QStringList{QStringLiteral("lum1201.amb")});

        lum::ui::Script script;
        showWriterFailure(WEXITSTATUS(status));
        QCOMPARE(script.last().text, QStringLiteral("Hiba történt az adatkiírás során!61\n") + lum::err::kDiskFullText);
        QCOMPARE(script.last().title, QStringLiteral("Hiba mentés közben"));
    }

    // The working folder's own disk fills up: the run stops with the full
    // disk's number (SQLite's "disk full" is no path error) and says so in
    // the user's words, nothing is flagged, and the report can be run again
    // once there is room.
    void fullWorkingFolderIsAFullDisk()
    {
        lum::test::FullWorkingFolder full(m_folders->goldenMonth());
        QVERIFY2(full.ok(), "a small file system is mounted for this test (run as root, as CI does)");

        QTemporaryDir out;
        lum::ui::Script script;
        const RunResult r =
            runRegularReport(QStringLiteral("2010.01"), QStringLiteral("2010.01"), out.path() + u'/', {});
        QCOMPARE(r.end, RunEnd::Failed);
        QCOMPARE(r.number, int(errnum::DiskFull));
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.last().text,
                 QStringLiteral("Hiba történt! Leválogatás nem futtatható61\n") + lum::err::kDiskFullText);
        for (const QString &id : kReported)
            QCOMPARE(flag(id, "Floppy"), 0);

        full.makeRoom();
        lum::process::StarterOverride archiver(acceptedArchiver);
        const RunResult again =
            runRegularReport(QStringLiteral("2010.01"), QStringLiteral("2010.01"), out.path() + u'/', {});
        QVERIFY2(again.end == RunEnd::Delivered, qPrintable(script.texts().join(u'|')));
    }

    // An archiver killed part way leaves its work file in the working
    // folder; the next run removes it.
    void killedArchiversLeftoversGoAtTheNextRun()
    {
        QVERIFY2(haveArchiver(), "the archiver is installed by scripts/install-deps.sh");
        CopiedFolder folder(m_folders->goldenMonth());
        // A report large enough that the archiver is still at work when it is killed.
        QFile big(folder.file(QStringLiteral("nagy.amb")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QByteArray block(1 << 20, 0);
        for (int i = 0; i < 40; ++i) {
            for (qsizetype k = 0; k < block.size(); k += 8)
                qToUnaligned<quint64>(quint64(i * 1000003 + k) * 0x9E3779B97F4A7C15ull, block.data() + k);
            big.write(block);
        }
        big.close();
        {
            QProcess arj;
            arj.setWorkingDirectory(folder.path());
            arj.start(kArchiver, {QStringLiteral("a"), QStringLiteral("-2d"), QStringLiteral("-i"),
                                  QStringLiteral("-y"), QStringLiteral("nagy.arj.tmp"), QStringLiteral("nagy.amb")});
            QVERIFY(arj.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(
                !QDir(folder.path()).entryList({QStringLiteral("ARJTEMP.$*")}, QDir::Files).isEmpty()
                    || arj.state() == QProcess::NotRunning,
                lum::test::kWaitLimitMs);
            ::kill(pid_t(arj.processId()), SIGKILL);
            arj.waitForFinished();
        }
        QVERIFY2(!QDir(folder.path()).entryList({QStringLiteral("ARJTEMP.$*")}, QDir::Files).isEmpty(),
                 qPrintable(folderFiles(folder.path()).join(u' ')));

        QTemporaryDir out;
        lum::ui::Script script;
        const RunResult r =
            runRegularReport(QStringLiteral("2010.01"), QStringLiteral("2010.01"), out.path() + u'/', {});
        QVERIFY2(r.end == RunEnd::Delivered, qPrintable(script.texts().join(u'|')));
        const QStringList left = folderFiles(folder.path());
        QVERIFY2(!left.join(u' ').contains(QStringLiteral("ARJTEMP")), qPrintable(left.join(u' ')));
        QVERIFY(!left.contains(QStringLiteral("lum1201.arj.tmp")));
    }

    // What a killed run's record lets the next settle remove: the temporary
    // files of the report files it names, in each folder that is there; not
    // a file of another name or form, nor a temporary file a set's journal
    // still names. A record whose folder is not there waits for it.
    void killedRunsTemporariesGoAndNothingElse()
    {
        QTemporaryDir work, out;
        lum::data::setWorkingFolder(work.path());
        const QString medium = out.filePath(QStringLiteral("medium"));
        QString record;
        {
            const RunRecord run(RunKind::Regular,
                                {work.filePath(QStringLiteral("lum1201.amb")), out.filePath(QStringLiteral("lum1201.arj")),
                                 out.filePath(QStringLiteral("jegyzet.txt")), medium + QStringLiteral("/kuldo.txt")});
            record = recordIn(work.path());
            QVERIFY(QFile::copy(record, record + QStringLiteral(".saved"))); // as a kill leaves it
        }
        QVERIFY(!QFile::exists(record)); // a run over takes its record with it
        QVERIFY(QFile::rename(record + QStringLiteral(".saved"), record));
        const auto touch = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
        };
        const QStringList gone{work.filePath(QStringLiteral("lum1201.amb.lumaren-tmp-a1B2c3")),
                               out.filePath(QStringLiteral("lum1201.arj.lumaren-tmp-Zz9Yy8"))};
        const QStringList kept{work.filePath(QStringLiteral("lum1201.amb.lumaren-tmp-Jn0001")), // a journal names it
                               out.filePath(QStringLiteral("lum1201.arj.lumaren-tmp-abc12")),  // not the form
                               out.filePath(QStringLiteral("lum1201.arj.lumaren-old-abc123")),
                               out.filePath(QStringLiteral("jegyzet.txt.lumaren-tmp-abc123")), // no report's name
                               out.filePath(QStringLiteral("lum1201.arj")), work.filePath(QStringLiteral("lum1201.amb"))};
        for (const QString &path : gone + kept)
            QVERIFY(touch(path));
        QFile journal(work.filePath(QStringLiteral(".lumaren-set-Qw3rty")));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write("lumaren-set 1\n" + QFile::encodeName(kept.first()) + '\0');
        journal.close();

        removeKilledRunFiles(work.path());
        for (const QString &path : gone)
            QVERIFY2(!QFile::exists(path), qPrintable(path));
        for (const QString &path : kept)
            QVERIFY2(QFile::exists(path), qPrintable(path));
        QVERIFY(QFile::exists(record)); // the medium's folder is not there yet

        QVERIFY(QDir().mkpath(medium));
        QVERIFY(touch(medium + QStringLiteral("/kuldo.txt.lumaren-tmp-m3D1um")));
        removeKilledRunFiles(work.path());
        QVERIFY(!QFile::exists(medium + QStringLiteral("/kuldo.txt.lumaren-tmp-m3D1um")));
        QVERIFY(!QFile::exists(record));
    }

    // The records and marks that earlier versions left behind their killed
    // runs are settled as today's: a run killed as it wrote its files (its
    // temporaries go where its mark shows the folder, then the mark and the
    // record), one whose medium is out (it waits for it as a record of
    // today's, named by its run's id), and one killed as it ended (only its
    // mark is left). The release before named its records `.lumaren-run-`
    // and its marks `.lumaren-run.`; the version after it kept a record per
    // kind of run and state (`.lumaren-rec-<kind>`, set aside as
    // `.waiting-<id>`, ended as `.ended`, its marks left waiting in
    // `.marks-<id>`).
    void earlierReleasesRecordsAreSettled_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("markPrefix");
        QTest::addColumn<QString>("asideSuffix");
        QTest::newRow("the release before") << ".lumaren-run-" << ".lumaren-run." << "";
        QTest::newRow("the version after it") << ".lumaren-rec-" << ".lumaren-mark-" << ".waiting-0123012301230123";
    }
    void earlierReleasesRecordsAreSettled()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, markPrefix);
        QFETCH(QString, asideSuffix);
        QTemporaryDir work, out;
        lum::data::setWorkingFolder(work.path());
        const QString medium = out.filePath(QStringLiteral("medium"));
        QVERIFY(QDir().mkpath(medium));
        const auto record = [](const QStringList &files, const QByteArray &id, const QByteArray &more = {}) {
            QByteArray text = "lumaren-run 1\n";
            for (const QString &file : files)
                text += "file " + file.toUtf8().toPercentEncoding() + '\n';
            return text + "mark " + id + '\n' + more + "end\n";
        };
        const QByteArray killed = "0123456789abcdef", waiting = "fedcba9876543210", ended = "00112233445566aa";
        const QByteArray marksOnly = "aaaabbbbccccdddd";
        const QString away = out.filePath(QStringLiteral("away")); // a medium taken out: no folder
        QVERIFY(writeBytes(work.filePath(prefix + QStringLiteral("eu")),
                           record({work.filePath(QStringLiteral("LUM1201.INT")), medium + QStringLiteral("/LUM1201.INT")},
                                  killed)));
        QVERIFY(writeBytes(work.filePath(prefix + QStringLiteral("weekly") + asideSuffix),
                           record({away + QStringLiteral("/KULDOTPF.txt")}, waiting)));
        QVERIFY(writeBytes(work.filePath(prefix + QStringLiteral("regular.ended")),
                           record({medium + QStringLiteral("/kuldo.txt")}, ended)));
        const bool marksRecord = !asideSuffix.isEmpty();
        if (marksRecord)
            QVERIFY(writeBytes(work.filePath(prefix + QStringLiteral("correction.marks-") + QLatin1String(marksOnly)),
                               record({away + QStringLiteral("/lum1201.arj")}, marksOnly, "marks made\n")));
        const QByteArray owner = QFile::encodeName(QFileInfo(work.path()).canonicalFilePath()) + '\n';
        for (const QByteArray &id : {killed, ended})
            QVERIFY(writeBytes(medium + u'/' + markPrefix + QLatin1String(id), owner));
        const QStringList temporaries{work.filePath(QStringLiteral("LUM1201.INT.lumaren-tmp-a1B2c3")),
                                      medium + QStringLiteral("/LUM1201.INT.lumaren-tmp-Zz9Yy8")};
        for (const QString &path : temporaries)
            QVERIFY(writeBytes(path, "x"));
        QVERIFY(writeBytes(medium + QStringLiteral("/LUM1201.INT"), "earlier"));

        QStringList folders = recordFolders(work.path());
        folders.sort();
        QCOMPARE(folders, (QStringList{away, medium}));
        removeKilledRunFiles(work.path());
        QCOMPARE(folderFiles(medium), QStringList{QStringLiteral("LUM1201.INT")});
        for (const QString &path : temporaries)
            QVERIFY2(!QFile::exists(path), qPrintable(path));
        // Only the records waiting for their medium are left, each under
        // today's name: its run's id.
        QStringList left{QStringLiteral(".lumaren-rec-") + QLatin1String(waiting)};
        if (marksRecord)
            left.prepend(QStringLiteral(".lumaren-rec-") + QLatin1String(marksOnly));
        QCOMPARE(folderFiles(work.path()), left);
        QCOMPARE(recordFolders(work.path()), QStringList{away});
        QVERIFY(QDir().mkpath(away));
        for (const QByteArray &id : marksRecord ? QByteArrayList{waiting, marksOnly} : QByteArrayList{waiting})
            QVERIFY(writeBytes(away + u'/' + markPrefix + QLatin1String(id), owner));
        QVERIFY(writeBytes(away + QStringLiteral("/KULDOTPF.txt"), "the report"));
        removeKilledRunFiles(work.path());
        QCOMPARE(folderFiles(work.path()), QStringList());
        QCOMPARE(folderFiles(away), QStringList{QStringLiteral("KULDOTPF.txt")});
    }

    // A record's last entry cut short (a kill as it was appended) never
    // happened: here the run's end, cut, leaves the run as killed while it
    // wrote its files, whose temporaries on the medium then go. An entry
    // appended after it is read.
    void recordsTornLastEntryIsIgnored()
    {
        QTemporaryDir work, root;
        lum::data::setWorkingFolder(work.path());
        const QString medium = root.filePath(QStringLiteral("stick"));
        QVERIFY(QDir().mkpath(medium));
        QString record, mark;
        QByteArray made, markText;
        {
            const RunRecord cut(RunKind::Regular,
                                {work.filePath(QStringLiteral("lum1201.amb")), medium + QStringLiteral("/kuldo.txt")});
            record = recordIn(work.path());
            made = readBytes(record);
            mark = QDir(medium).entryList({QStringLiteral(".lumaren-mark-*")}, QDir::Files | QDir::Hidden).value(0);
            markText = readBytes(medium + u'/' + mark);
        }
        QVERIFY(!made.isEmpty() && !mark.isEmpty());
        const QByteArray ended = lum::files::logEntryBytes({QByteArrayLiteral("ended"), {}});
        QVERIFY(writeBytes(record, made + ended.left(ended.size() - 1)));
        QVERIFY(writeBytes(medium + u'/' + mark, markText));
        const QString temporary = medium + QStringLiteral("/kuldo.txt.lumaren-tmp-Zz9Yy8");
        QVERIFY(writeBytes(temporary, "x") && writeBytes(medium + QStringLiteral("/kuldo.txt"), "earlier"));
        // The medium out: the record waits, and what it appends is read.
        const QString away = root.filePath(QStringLiteral("away"));
        QVERIFY(QDir().rename(medium, away));
        removeKilledRunFiles(work.path());
        QCOMPARE(folderFiles(work.path()), QStringList{QFileInfo(record).fileName()});
        QVERIFY(QDir().rename(away, medium));
        removeKilledRunFiles(work.path());
        QCOMPARE(folderFiles(work.path()), QStringList());
        QCOMPARE(folderFiles(medium), QStringList{QStringLiteral("kuldo.txt")});
    }

    // A working folder copied or moved while a killed run's record waited
    // in it. The copy's record is the original's to settle: the copy removes
    // only what lies in it and lets the record go, never the original's mark
    // on the medium, which the original's settle then finds. A moved folder's
    // record is its own, and settles the medium. The record as this release
    // writes it names the folder it was written in; one without that line
    // (the release before) is known by the folder its mark names.
    void copiedOrMovedWorkingFolder_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::addColumn<bool>("withoutFolderLine");
        QTest::newRow("copied") << false << false;
        QTest::newRow("copied, a record without the folder's line") << false << true;
        QTest::newRow("moved") << true << false;
    }
    void copiedOrMovedWorkingFolder()
    {
        QFETCH(bool, moved);
        QFETCH(bool, withoutFolderLine);
        QTemporaryDir root;
        const QString original = root.filePath(QStringLiteral("work")), other = root.filePath(QStringLiteral("other"));
        const QString medium = root.filePath(QStringLiteral("medium"));
        QVERIFY(QDir().mkpath(original) && QDir().mkpath(medium));
        lum::data::setWorkingFolder(original);
        // The record and the mark as a kill leaves them.
        QString record;
        QByteArray text, first, owner;
        QStringList mark;
        {
            const RunRecord run(RunKind::Regular, {QDir(original).filePath(QStringLiteral("lum1201.amb")),
                                                   medium + QStringLiteral("/kuldo.txt")});
            record = recordIn(original);
            text = readBytes(record);
            first = firstRecordText(record);
            QVERIFY(first.contains("\nwork "));
            mark = QDir(medium).entryList({QStringLiteral(".lumaren-mark-*")}, QDir::Files | QDir::Hidden);
            QCOMPARE(mark.size(), 1);
            owner = readBytes(medium + u'/' + mark[0]);
        }
        if (withoutFolderLine) {
            // The release before's record, under its name.
            QList<QByteArray> lines = first.split('\n');
            lines.removeIf([](const QByteArray &l) { return l.startsWith("work ") || l.startsWith("kind "); });
            text = lines.join('\n');
            record = QDir(original).filePath(QStringLiteral(".lumaren-run-regular"));
        }
        QVERIFY(writeBytes(record, text) && writeBytes(medium + u'/' + mark[0], owner));
        const QString workTemporary = QStringLiteral("lum1201.amb.lumaren-tmp-a1B2c3");
        const QString mediumTemporary = medium + QStringLiteral("/kuldo.txt.lumaren-tmp-Zz9Yy8");
        QVERIFY(writeBytes(QDir(original).filePath(workTemporary), "x") && writeBytes(mediumTemporary, "x"));
        if (moved) {
            QVERIFY(QDir().rename(original, other));
        } else {
            QVERIFY(QDir().mkpath(other));
            for (const QString &name : folderFiles(original))
                QVERIFY(QFile::copy(QDir(original).filePath(name), QDir(other).filePath(name)));
        }

        removeKilledRunFiles(other);
        QCOMPARE(folderFiles(other), QStringList());
        if (moved) {
            QCOMPARE(folderFiles(medium), QStringList());
            return;
        }
        // The original's run is untouched on the medium, and settled there
        // by the original.
        QCOMPARE(folderFiles(medium), (QStringList{mark[0], QStringLiteral("kuldo.txt.lumaren-tmp-Zz9Yy8")}));
        removeKilledRunFiles(original);
        QCOMPARE(folderFiles(original), QStringList());
        QCOMPARE(folderFiles(medium), QStringList());
    }

    // A cut run's mark whose record is gone (removed by hand, or dropped by
    // another version) names the run's files in its folder: the next run
    // writing there removes what the cut run left under their temporary
    // names, then the mark, and keeps the folder's report files.
    void strayMarkNamesWhatItsRunLeft()
    {
        QTemporaryDir work, root;
        lum::data::setWorkingFolder(work.path());
        const QString medium = root.filePath(QStringLiteral("stick"));
        QVERIFY(QDir().mkpath(medium));
        const QStringList files{work.filePath(QStringLiteral("lum1201.amb")), medium + QStringLiteral("/kuldo.txt"),
                                medium + QStringLiteral("/lum1201.arj")};
        QByteArray markText;
        QString mark;
        {
            const RunRecord cut(RunKind::Regular, files);
            const QStringList marks = QDir(medium).entryList({QStringLiteral(".lumaren-*")}, QDir::Files | QDir::Hidden);
            QCOMPARE(marks.size(), 1);
            mark = marks[0];
            QFile f(medium + u'/' + mark);
            QVERIFY(f.open(QIODevice::ReadOnly));
            markText = f.readAll();
        }
        QVERIFY(writeBytes(medium + u'/' + mark, markText));
        QVERIFY(writeBytes(medium + QStringLiteral("/lum1201.arj.lumaren-tmp-Zz9Yy8"), "x"));
        QVERIFY(writeBytes(medium + QStringLiteral("/lum1201.arj"), "earlier"));
        QVERIFY(writeBytes(medium + QStringLiteral("/jegyzet.txt.lumaren-tmp-abc123"), "x")); // no report's name
        QCOMPARE(folderFiles(work.path()), QStringList());

        { const RunRecord next(RunKind::Regular, files); }
        QCOMPARE(folderFiles(medium),
                 (QStringList{QStringLiteral("jegyzet.txt.lumaren-tmp-abc123"), QStringLiteral("lum1201.arj")}));
        QCOMPARE(folderFiles(work.path()), QStringList());
    }

    // A run killed as it made its marks, before its record had its name.
    // At the next start another medium with files of its own is in the
    // medium's place: the mark waits for its medium, and goes once it is
    // back. The medium itself as the run found it, without the mark (killed
    // before making it), lets the record go at once. The same for the record
    // as the version before left it (a file of its own, under a temporary
    // name, for a run killed before its record had its name).
    void markOfARunKilledAsItMadeItWaitsForItsMedium_data()
    {
        QTest::addColumn<bool>("markMade");
        QTest::addColumn<bool>("earlierRecord");
        QTest::newRow("another medium in its place") << true << false;
        QTest::newRow("the medium, no mark made") << false << false;
        QTest::newRow("another medium in its place, the version before's record") << true << true;
        QTest::newRow("the medium, no mark made, the version before's record") << false << true;
    }
    void markOfARunKilledAsItMadeItWaitsForItsMedium()
    {
        QFETCH(bool, markMade);
        QFETCH(bool, earlierRecord);
        QTemporaryDir work, root;
        lum::data::setWorkingFolder(work.path());
        const QString medium = root.filePath(QStringLiteral("stick"));
        QVERIFY(QDir().mkpath(medium));
        QVERIFY(writeBytes(medium + QStringLiteral("/kuldo.txt"), "earlier"));
        QByteArray begun, text, markText;
        QString record, mark;
        {
            const RunRecord cut(RunKind::Regular,
                                {work.filePath(QStringLiteral("lum1201.amb")), medium + QStringLiteral("/kuldo.txt")});
            record = recordIn(work.path());
            const std::optional<QList<lum::files::LogEntry>> entries = lum::files::readLog(record);
            QVERIFY(entries && !entries->isEmpty());
            begun = lum::files::logEntryBytes(entries->first());
            text = entries->first().payload;
            mark = QDir(medium).entryList({QStringLiteral(".lumaren-*")}, QDir::Files | QDir::Hidden).value(0);
            markText = readBytes(medium + u'/' + mark);
        }
        QVERIFY(!mark.isEmpty() && !text.isEmpty());
        // Killed as it made its marks: the record as first written, nothing after.
        QVERIFY(earlierRecord ? writeBytes(work.filePath(QStringLiteral(".lumaren-rec-regular.lumaren-tmp-Ab12Cd")), text)
                              : writeBytes(record, begun));
        if (!markMade) {
            removeKilledRunFiles(work.path());
            QCOMPARE(folderFiles(work.path()), QStringList());
            QCOMPARE(folderFiles(medium), QStringList{QStringLiteral("kuldo.txt")});
            return;
        }
        QVERIFY(writeBytes(medium + u'/' + mark, markText));
        const QString away = root.filePath(QStringLiteral("away"));
        QVERIFY(QDir().rename(medium, away) && QDir().mkpath(medium));
        QVERIFY(writeBytes(medium + QStringLiteral("/kuldo.txt"), "another medium's note"));
        removeKilledRunFiles(work.path());
        const QStringList waiting = folderFiles(work.path());
        // Its one record, under the run's id, the mark's.
        QCOMPARE(waiting, QStringList{QStringLiteral(".lumaren-rec-") + mark.mid(int(strlen(".lumaren-mark-")))});
        QCOMPARE(folderFiles(medium), QStringList{QStringLiteral("kuldo.txt")});

        QVERIFY(QDir(medium).removeRecursively() && QDir().rename(away, medium));
        removeKilledRunFiles(work.path());
        QCOMPARE(folderFiles(work.path()), QStringList());
        QCOMPARE(folderFiles(medium), QStringList{QStringLiteral("kuldo.txt")});
        QCOMPARE(readBytes(medium + QStringLiteral("/kuldo.txt")), QByteArray("earlier"));
    }

    // The flag reset: by month range and option, in one statement.
    void flagResetByMonthAndOption_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("found");
        QTest::addColumn<QString>("after"); // FLOPPY/FLOPPY2 of sheets 1..4 after the reset
        // Sheets: 1 2009.01.15 (1,0)  2 2009.03.31 (1,1)  3 2009.04.01 (1,0)  4 2009.02.10 (0,1)
        QTest::newRow("regular, January to March") << int(FlagChoice::Regular) << "2009.01"
                                                   << "2009.03" << 2 << "00 01 10 01";
        QTest::newRow("correction only") << int(FlagChoice::Correction) << "2009.01"
                                         << "2009.03" << 2 << "10 10 10 00";
        QTest::newRow("both") << int(FlagChoice::Both) << "2009.01"
                              << "2009.03" << 3 << "00 00 10 00";
        QTest::newRow("the end month's last day counts") << int(FlagChoice::Regular) << "2009.03"
                                                         << "2009.03" << 1 << "10 01 10 01";
        QTest::newRow("start after end") << int(FlagChoice::Both) << "2009.03"
                                         << "2009.01" << 0 << "10 11 10 01";
    }
    void flagResetByMonthAndOption()
    {
        QFETCH(int, choice);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(int, found);
        QFETCH(QString, after);
        CopiedFolder folder(m_folders->schema());
        const struct {
            const char *id, *date;
            int floppy, floppy2;
        } sheets[] = {{"S1", "2009.01.15.", 1, 0},
                      {"S2", "2009.03.31.", 1, 1},
                      {"S3", "2009.04.01.", 1, 0},
                      {"S4", "2009.02.10.", 0, 1}};
        for (const auto &s : sheets)
            insertSheet(QString::fromLatin1(s.id),
                        {{"F_datum", QString::fromLatin1(s.date)}, {"Floppy", s.floppy}, {"Floppy2", s.floppy2}});
        const FlagReset r = Floppy_Visszaallit(first, last, FlagChoice(choice));
        QCOMPARE(r.sheets, found);
        QCOMPARE(r.end, found ? FlagReset::Done : FlagReset::NothingFound);
        QStringList state;
        for (const auto &s : sheets)
            state << QStringLiteral("%1%2")
                         .arg(flag(QString::fromLatin1(s.id), "Floppy"))
                         .arg(flag(QString::fromLatin1(s.id), "Floppy2"));
        QCOMPARE(state.join(u' '), after);
        if (found)
            QCOMPARE(Floppy_Visszaallit(first, last, FlagChoice(choice)).end, FlagReset::NothingFound);
    }

    void flagResetNeedsBothMonths()
    {
        CopiedFolder folder(m_folders->schema());
        QCOMPARE(Floppy_Visszaallit(kEmptyMonth, QStringLiteral("2009.01"), FlagChoice::Both).end,
                 FlagReset::EmptyFirst);
        QCOMPARE(Floppy_Visszaallit(QStringLiteral("2009.01"), kEmptyMonth, FlagChoice::Both).end,
                 FlagReset::EmptyLast);
    }

    // The demo folder's month can be reported by a newcomer, once.
    void sampleMonthIsReportable()
    {
        REQUIRE_PEER(haveArchiver(), "the archiver is not installed");
        QTemporaryDir dir;
        QCOMPARE(lum::data::initWorkingFolder(dir.path(), true), QString());
        const QString previous = lum::data::workingFolder();
        lum::data::setWorkingFolder(dir.path());
        QTemporaryDir out;
        lum::ui::Script script;
        const RunResult r =
            runRegularReport(QStringLiteral("2026.11"), QStringLiteral("2026.11"), out.path() + u'/', {});
        QVERIFY2(r.end == RunEnd::Delivered, qPrintable(script.texts().join(u'|')));
        // Seven lines make two records; the sheet without lines gives none.
        QCOMPARE(r.extraction.sheets, 5);
        QCOMPARE(r.report.records, 5);
        QCOMPARE(r.report.units.size(), 4);
        QVERIFY(QFileInfo::exists(out.filePath(QStringLiteral("lum1201.arj"))));
        QCOMPARE(runRegularReport(QStringLiteral("2026.11"), QStringLiteral("2026.11"), out.path() + u'/', {}).end,
                 RunEnd::NoData);
        lum::data::closeAll();
        lum::data::setWorkingFolder(previous);
    }

private:
    std::unique_ptr<lum::clock::FixedClock> m_clock;
    std::unique_ptr<PreparedFolders> m_folders;
};

QTEST_MAIN(TestReportFiles)
#include "tst_reports_files.moc"
