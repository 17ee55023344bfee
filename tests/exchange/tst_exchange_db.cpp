// The exchange database: the export of a period, the import under this
// workstation's identifiers, the refusals before anything is written, the
// daily backup's copy while another connection writes, no copy onto itself
// and two backups of one day.
#include "data/database.h"
#include "data/progress.h"
#include "data/sqlerror.h"
#include "exchange/exchangedb.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "sheet/closinglinks.h"
#include "sheet/newsheet.h"
#include "tests/exchange/accessreader.h"
#include "tests/support/files.h"
#include "tests/support/lockingprocess.h"
#include "tests/support/peers.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

using lum::data::DbFile;
using lum::data::ProgressPump;
using namespace lum::exchange;

namespace {

// A valid TAJ from its first eight digits.
QString taj(const QString &eight)
{
    int odd = 0, even = 0;
    for (int i = 0; i < 8; ++i)
        (i % 2 == 0 ? odd : even) += eight[i].digitValue();
    return eight + QString::number((3 * odd + 7 * even) % 10);
}

void run(const QString &sql, const QVariantList &values = {})
{
    lum::data::exec(DbFile::Lumdata, sql, values);
}

qint64 number(const QString &sql, const QVariantList &values = {})
{
    return lum::data::scalar(DbFile::Lumdata, sql, values).toLongLong();
}

QString text(const QString &sql, const QVariantList &values = {})
{
    return lum::data::scalar(DbFile::Lumdata, sql, values).toString();
}

QStringList column(QSqlDatabase db, const QString &sql)
{
    QStringList out;
    QSqlQuery q = lum::data::exec(db, sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList column(DbFile file, const QString &sql)
{
    return column(lum::data::db(file), sql);
}

void setWorkstation(const QString &gepazon, const QString &endAzon, int utPaciens)
{
    run(QStringLiteral("DELETE FROM Gepazonosito"));
    run(QStringLiteral("INSERT INTO Gepazonosito (Gepazon) VALUES (?)"), {gepazon});
    run(QStringLiteral("UPDATE AZONOSIT SET End_azon = ?"), {endAzon});
    run(QStringLiteral("UPDATE Utolsok SET UTPaciens = ?"), {utPaciens});
}

void addPatient(int id, const QString &tajNumber, const QString &name)
{
    run(QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (?, ?, ?)"), {id, tajNumber, name});
}

// A sheet with one line, and optionally an EU sheet, a sick-pay case and a prescription.
void addSheet(const QString &id, int patient, const QString &tajNumber, const QString &day, bool everything = true)
{
    run(QStringLiteral(
            "INSERT INTO BETEG (Azonosito, PaciensID, Szem_szam, F_datum, Floppy, Floppy2) VALUES (?, ?, ?, ?, 1, 0)"),
        {id, patient, tajNumber, day});
    run(QStringLiteral("INSERT INTO EUSZOLG (Azonosito, Beav, Menny, BeavJelleg) VALUES (?, '11111', 2, 'A')"), {id});
    if (!everything)
        return;
    run(QStringLiteral("INSERT INTO EU_ADATL (EU_AZON, BIZT_ORSZ) VALUES (?, 'AT')"), {id});
    run(QStringLiteral("INSERT INTO TAPPENZ (TAZON, TTAJSZAM, Thet) VALUES (?, ?, '2610')"), {id, tajNumber});
    run(QStringLiteral("INSERT INTO Receptek (Venyazonosito, AAzonosito, BetegAzonosito) VALUES (?, ?, ?)"),
        {QStringLiteral("V-") + id, id, tajNumber});
}

// The export of workstation AAA: five sheets of March 2026 and around it.
//   AAA0000001 2026.02.28.  patient 1  (before the period)
//   AAA0000002 2026.03.01.  patient 1  (first day)
//   AAA0000003 2026.03.15.  patient 2, no TAJ
//   AAA0000004 2026.03.31.  patient 1  (last day)
//   AAA0000005 2026.04.01.  patient 3  (after the period)
// Returns the path of the exported file, copied into out.
QString exportFromA(const QTemporaryDir &out, const QString &tajOfKnown)
{
    lum::test::WorkFolder a;
    setWorkstation(QStringLiteral("AAA"), QStringLiteral("AAA0000005"), 3);
    addPatient(1, tajOfKnown, QStringLiteral("Ismert Ilona"));
    addPatient(2, QString(), QStringLiteral("Tajtalan Tamás"));
    addPatient(3, taj(QStringLiteral("33333333")), QStringLiteral("Kívül Károly"));
    addSheet(QStringLiteral("AAA0000001"), 1, tajOfKnown, QStringLiteral("2026.02.28."));
    addSheet(QStringLiteral("AAA0000002"), 1, tajOfKnown, QStringLiteral("2026.03.01."));
    addSheet(QStringLiteral("AAA0000003"), 2, QString(), QStringLiteral("2026.03.15."));
    addSheet(QStringLiteral("AAA0000004"), 1, tajOfKnown, QStringLiteral("2026.03.31."), false);
    addSheet(QStringLiteral("AAA0000005"), 3, taj(QStringLiteral("33333333")), QStringLiteral("2026.04.01."));
    fillExchangeDatabase(QStringLiteral("2026.03.01."), QStringLiteral("2026.03.31."));
    const CopyResult copy = copyExchangeFile(out.path());
    if (!copy.ok())
        qFatal("copy failed: %s", qPrintable(copy.reason));
    lum::data::closeAll();
    return QDir(out.path()).filePath(kExchangeFileName);
}

// Workstation BBB: its counter at 41, one patient known by TAJ, one patient
// without a TAJ (never matched by an empty TAJ).
std::unique_ptr<lum::test::WorkFolder> workstationB(const QString &tajOfKnown)
{
    auto b = std::make_unique<lum::test::WorkFolder>();
    setWorkstation(QStringLiteral("BBB"), QStringLiteral("BBB0000041"), 7);
    addPatient(6, QString(), QStringLiteral("Másik Tajtalan"));
    addPatient(7, tajOfKnown, QStringLiteral("Ismert Ilona"));
    return b;
}

const QString kKnown = taj(QStringLiteral("12345678"));

// Workstation AAA's one sheet of 14 Dec 2026 in its exchange file.
void exportOneSheet()
{
    setWorkstation(QStringLiteral("AAA"), QStringLiteral("AAA0000001"), 1);
    addSheet(QStringLiteral("AAA0000001"), 0, QString(), QStringLiteral("2026.12.14."));
    fillExchangeDatabase(QStringLiteral("2026.12.14."), QStringLiteral("2026.12.14."));
}

// Files of this process may not grow beyond a size while the object lives,
// as on a full disk: a write past it fails (the signal is ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_previous.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_previous{};
    void (*m_handler)(int) = nullptr;
};

// Runs an export beside another program that reads the exchange file from
// before it to its end: it must be told as the file in use, never stored.
void exportToldInUseBesideAReader(const QString &exchangeFile, const std::function<void()> &exportRun)
{
    lum::test::LockingProcess reader(exchangeFile, lum::test::LockingProcess::Read);
    QVERIFY(reader.isLocked());
    try {
        exportRun();
        QFAIL("the export was stored past the reader");
    } catch (const lum::data::DbError &e) {
        QCOMPARE(e.number, 70);
        QCOMPARE(lum::data::userReason(e), lum::data::kInUseText);
    }
}

} // namespace

class TestExchangeDb : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        lum::exchange::setAccessReaderProgram(QStringLiteral(LUMAREN_PROGRAM));
        lum::exchange::setAccessReaderLimits(lum::test::kAccessReaderTestLimits);
    }

    void exportTakesThePeriodWithBothEdges()
    {
        lum::test::WorkFolder a;
        setWorkstation(QStringLiteral("AAA"), QStringLiteral("AAA0000005"), 3);
        addPatient(1, kKnown, QStringLiteral("Ismert Ilona"));
        addPatient(2, QString(), QStringLiteral("Tajtalan Tamás"));
        addSheet(QStringLiteral("AAA0000001"), 1, kKnown, QStringLiteral("2026.02.28."));
        addSheet(QStringLiteral("AAA0000002"), 1, kKnown, QStringLiteral("2026.03.01."));
        addSheet(QStringLiteral("AAA0000003"), 0, QString(), QStringLiteral("2026.03.15."));
        addSheet(QStringLiteral("AAA0000004"), 1, kKnown, QStringLiteral("2026.03.31."), false);
        addSheet(QStringLiteral("AAA0000005"), 2, QString(), QStringLiteral("2026.04.01."));

        QList<int> steps;
        const ExportCounts counts = fillExchangeDatabase(QStringLiteral("2026.03.01."), QStringLiteral("2026.03.31."),
                                                         [&](int value, int maximum, const QString &label) {
                                                             QCOMPARE(maximum, kExportSteps);
                                                             QCOMPARE(label, QString::number(value));
                                                             steps << value;
                                                         });
        QCOMPARE(steps.size(), 16);
        QCOMPARE(steps.last(), 16);
        QCOMPARE(counts.sheets, 3);
        QCOMPARE(column(DbFile::Osszedata, QStringLiteral("SELECT Azonosito FROM BETEG ORDER BY rowid")),
                 (QStringList{"AAA0000002", "AAA0000003", "AAA0000004"}));
        QCOMPARE(column(DbFile::Osszedata, QStringLiteral("SELECT Azonosito FROM EUSZOLG ORDER BY rowid")),
                 (QStringList{"AAA0000002", "AAA0000003", "AAA0000004"}));
        for (const char *sql :
             {"SELECT EU_AZON FROM EU_ADATL", "SELECT TAZON FROM Tappenz", "SELECT AAzonosito FROM Receptek"})
            QCOMPARE(column(DbFile::Osszedata, QString::fromLatin1(sql) + QStringLiteral(" ORDER BY rowid")),
                     (QStringList{"AAA0000002", "AAA0000003"}));
        // Two sheets of one patient give one row; a sheet without a patient none.
        QCOMPARE(column(DbFile::Osszedata, QStringLiteral("SELECT ID FROM Paciensek")), QStringList{"1"});
        QCOMPARE(column(DbFile::Osszedata, QStringLiteral("SELECT End_azon FROM AZONOSIT")), QStringList{"AAA0000005"});
        QCOMPARE(column(DbFile::Osszedata, QStringLiteral("SELECT Gepazon FROM Gepazonosito")), QStringList{"AAA"});
        // Values are copied unchanged, report flags included.
        QCOMPARE(
            column(DbFile::Osszedata, QStringLiteral("SELECT Floppy || Floppy2 || F_datum FROM BETEG WHERE rowid = 1")),
            QStringList{"102026.03.01."});
        const QString firstMark = column(DbFile::Osszedata, QStringLiteral("SELECT ExportId FROM ExportMark")).value(0);
        QVERIFY(!firstMark.isEmpty());

        // A period without sheets empties everything but the workstation's rows,
        // and marks the file anew.
        fillExchangeDatabase(QStringLiteral("2025.01.01."), QStringLiteral("2025.01.31."));
        for (const char *table : {"BETEG", "EUSZOLG", "EU_ADATL", "Tappenz", "Receptek", "Paciensek"})
            QCOMPARE(column(DbFile::Osszedata, QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)),
                     QStringList{"0"});
        QCOMPARE(column(DbFile::Osszedata, QStringLiteral("SELECT COUNT(*) FROM AZONOSIT")), QStringList{"1"});
        QCOMPARE(column(DbFile::Osszedata, QStringLiteral("SELECT COUNT(*) FROM ExportMark")), QStringList{"1"});
        QVERIFY(column(DbFile::Osszedata, QStringLiteral("SELECT ExportId FROM ExportMark")).value(0) != firstMark);
    }

    void importRenumbersAndRekeysEveryChildTable()
    {
        QTemporaryDir out;
        const QString file = exportFromA(out, kKnown);
        const auto b = workstationB(kKnown);
        QList<QString> labels;
        const ImportResult r = importExchangeFile(file, [&](int, int, const QString &label) {
            if (labels.isEmpty() || labels.last() != label)
                labels << label;
        });
        QVERIFY2(r.done(), qPrintable(r.message));
        QCOMPARE(labels, (QList<QString>{"Beteg", "EUSZOLG", "EU_ADATL", "TAPPENZ", "Receptek"}));
        QCOMPARE(r.sheets, 3);
        QCOMPARE(column(DbFile::Lumdata, QStringLiteral("SELECT Azonosito FROM BETEG ORDER BY rowid")),
                 (QStringList{"BBB0000042", "BBB0000043", "BBB0000044"}));
        QCOMPARE(text(QStringLiteral("SELECT End_azon FROM AZONOSIT")), QStringLiteral("BBB0000044"));

        // The next sheet entered here takes 45.
        lum::ui::Script boxes;
        lum::clock::FixedClock clock(QDateTime(QDate(2026, 4, 2), QTime(9, 0)));
        const auto next = lum::sheet::Uj();
        QVERIFY(next);
        QCOMPARE(next->SSPanel54, QStringLiteral("BBB0000045"));

        // Every child row under its sheet's new identifier, none under an old one.
        QCOMPARE(column(DbFile::Lumdata, QStringLiteral("SELECT Azonosito FROM EUSZOLG ORDER BY rowid")),
                 (QStringList{"BBB0000042", "BBB0000043", "BBB0000044"}));
        QCOMPARE(column(DbFile::Lumdata, QStringLiteral("SELECT EU_AZON FROM EU_ADATL ORDER BY rowid")),
                 (QStringList{"BBB0000042", "BBB0000043"}));
        QCOMPARE(column(DbFile::Lumdata, QStringLiteral("SELECT TAZON FROM TAPPENZ ORDER BY rowid")),
                 (QStringList{"BBB0000042", "BBB0000043"}));
        QCOMPARE(column(DbFile::Lumdata,
                        QStringLiteral("SELECT AAzonosito || ' ' || Venyazonosito FROM Receptek ORDER BY rowid")),
                 (QStringList{"BBB0000042 V-AAA0000002", "BBB0000043 V-AAA0000003"}));
        QCOMPARE(r.lines, 3);
        QCOMPARE(r.euSheets, 2);
        QCOMPARE(r.sickPay, 2);
        QCOMPARE(r.prescriptions, 2);

        // The known TAJ finds patient 7 twice; the sheet without a TAJ is never
        // matched with the local patient without one: its patient is added as 8.
        QCOMPARE(column(DbFile::Lumdata, QStringLiteral("SELECT PaciensID FROM BETEG ORDER BY rowid")),
                 (QStringList{"7", "8", "7"}));
        QCOMPARE(text(QStringLiteral("SELECT Neve FROM Paciensek WHERE ID = 8")), QStringLiteral("Tajtalan Tamás"));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM Paciensek")), 3);
        QCOMPARE(number(QStringLiteral("SELECT UTPaciens FROM Utolsok")), 8);
        QCOMPARE(r.patientsAdded, 1);
        // Report flags stay as they were.
        QCOMPARE(number(QStringLiteral("SELECT SUM(Floppy) FROM BETEG")), 3);
        QVERIFY(r.notTaken.isEmpty());
    }

    void theSameFileIsRefusedTheSecondTime_data()
    {
        QTest::addColumn<bool>("withMark");
        QTest::newRow("marked at export") << true;
        QTest::newRow("file without a mark") << false;
    }
    void theSameFileIsRefusedTheSecondTime()
    {
        QFETCH(bool, withMark);
        QTemporaryDir out;
        const QString file = exportFromA(out, kKnown);
        if (!withMark) {
            lum::data::exec(lum::data::openPath(file, QStringLiteral("test:unmarked")),
                            QStringLiteral("DROP TABLE ExportMark"));
            lum::data::closePath(QStringLiteral("test:unmarked"));
        }
        const auto b = workstationB(kKnown);
        QVERIFY(importExchangeFile(file).done());
        const qint64 sheets = number(QStringLiteral("SELECT COUNT(*) FROM BETEG"));
        const ImportResult again = importExchangeFile(file);
        QCOMPARE(again.end, ImportResult::End::AlreadyImported);
        QVERIFY(again.message.contains(QStringLiteral("már bemásolták")));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM BETEG")), sheets);
        QCOMPARE(text(QStringLiteral("SELECT End_azon FROM AZONOSIT")), QStringLiteral("BBB0000044"));
    }

    void refusalsComeBeforeAnyWrite_data()
    {
        QTest::addColumn<QString>("localGepazon");
        QTest::addColumn<QString>("localEndAzon");
        QTest::addColumn<QString>("sourceEndAzon"); // "-": the source AZONOSIT has no row
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("message");
        const int noMark = int(ImportResult::End::NoSourceMark);
        const int same = int(ImportResult::End::SameWorkstation);
        const int noWs = int(ImportResult::End::NoWorkstation);
        const QString sameText = QStringLiteral("A gépazonosítók megegyeznek! Az összemásolás nem hajtható végre!");
        QTest::newRow("source without a row")
            << "BBB"
            << "BBB0000041"
            << "-" << noMark << "Kritikus hiba: a forrásban nincs gépezonosító megjelölve!";
        QTest::newRow("source with an empty mark")
            << "BBB"
            << "BBB0000041"
            << "" << noMark << "Kritikus hiba: a forrásban nincs gépezonosító megjelölve!";
        QTest::newRow("from this workstation") << "AAA"
                                               << "AAA0000009"
                                               << "AAA0000005" << same << sameText;
        QTest::newRow("this identifier, fresh counter") << "AAA"
                                                        << "0000000000"
                                                        << "AAA0000005" << same << sameText;
        QTest::newRow("no local identifier") << ""
                                             << "0000000000"
                                             << "AAA0000005" << noWs << "Üres a gépazonosító!";
        QTest::newRow("blank local identifier") << "   "
                                                << "0000000000"
                                                << "AAA0000005" << noWs << "Üres a gépazonosító!";
    }
    void refusalsComeBeforeAnyWrite()
    {
        QFETCH(QString, localGepazon);
        QFETCH(QString, localEndAzon);
        QFETCH(QString, sourceEndAzon);
        QFETCH(int, end);
        QFETCH(QString, message);
        QTemporaryDir out;
        const QString file = exportFromA(out, kKnown);
        {
            {
                QSqlDatabase x = lum::data::openPath(file, QStringLiteral("test:source"));
                if (sourceEndAzon == u"-")
                    lum::data::exec(x, QStringLiteral("DELETE FROM AZONOSIT"));
                else
                    lum::data::exec(x, QStringLiteral("UPDATE AZONOSIT SET End_azon = ?"), {sourceEndAzon});
            }
            lum::data::closePath(QStringLiteral("test:source"));
        }
        lum::test::WorkFolder b;
        setWorkstation(localGepazon, localEndAzon, 7);
        const ImportResult r = importExchangeFile(file);
        QCOMPARE(int(r.end), end);
        QCOMPARE(r.message, message);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM BETEG")), 0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM Paciensek")), 0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM ImportedFiles")), 0);
        QCOMPARE(text(QStringLiteral("SELECT End_azon FROM AZONOSIT")), localEndAzon);
    }

    // An import beside another program that holds this workstation's
    // lumdata.mdb (however it holds it) or the file imported: the message
    // names the file held and says that it is in use, nothing is stored,
    // and once the file is free the same import goes through.
    void importBesideAHolderNamesTheFileHeld_data()
    {
        QTest::addColumn<bool>("sheetsHeld"); // lumdata.mdb, else the file imported
        QTest::addColumn<int>("lock");
        using Lock = lum::test::LockingProcess;
        QTest::newRow("lumdata.mdb held whole") << true << int(Lock::Exclusive);
        QTest::newRow("lumdata.mdb being written") << true << int(Lock::Reserved);
        QTest::newRow("lumdata.mdb being read") << true << int(Lock::Read);
        QTest::newRow("imported file held whole") << false << int(Lock::Exclusive);
    }
    void importBesideAHolderNamesTheFileHeld()
    {
        QFETCH(bool, sheetsHeld);
        QFETCH(int, lock);
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        QTemporaryDir out;
        const QString file = QFileInfo(exportFromA(out, kKnown)).absoluteFilePath();
        const auto b = workstationB(kKnown);
        lum::test::shortenBusyWait(200);
        const QString sheets = b->file(QStringLiteral("lumdata.mdb"));
        const QString held = sheetsHeld ? sheets : file;
        const QString inUse =
            QStringLiteral("A(z) %1 adatbázist egy másik program használja, próbálja újra később!").arg(held);
        {
            lum::test::LockingProcess holder(held, lum::test::LockingProcess::Lock(lock));
            QVERIFY(holder.isLocked());
            const ImportResult r = importExchangeFile(file);
            QVERIFY(!r.done());
            QCOMPARE(r.message,
                     (sheetsHeld ? QStringLiteral("Hiba történt az összemásolás során, az adatok nem változtak!")
                                 : QStringLiteral("A(z) %1 állomány nem olvasható!").arg(file))
                         + QStringLiteral("\r\n") + inUse);
            QCOMPARE(inUseTextFor(held), inUse);
        }
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM BETEG")), 0);
        QCOMPARE(text(QStringLiteral("SELECT End_azon FROM AZONOSIT")), QStringLiteral("BBB0000041"));
        const ImportResult again = importExchangeFile(file);
        QVERIFY2(again.done(), qPrintable(again.message));
        QCOMPARE(again.sheets, 3);
    }

    // The export and the daily backup beside another program that holds
    // one of their files: the reason names the file held, the sheets read or
    // the exchange file written; the copy of an exchange file another program
    // holds says so, naming it, rather than blame the folder chosen.
    void exportBesideAHolderNamesTheFileHeld_data()
    {
        QTest::addColumn<QString>("held");
        QTest::newRow("lumdata.mdb") << "lumdata.mdb";
        QTest::newRow("osszedata.mdb") << "osszedata.mdb";
    }
    void exportBesideAHolderNamesTheFileHeld()
    {
        QFETCH(QString, held);
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        lum::test::WorkFolder a;
        exportOneSheet();
        lum::test::shortenBusyWait(200);
        const QStringList files{a.file(QStringLiteral("lumdata.mdb")), a.file(kExchangeFileName)};
        const QString path = a.file(held);
        const QString inUse =
            QStringLiteral("A(z) %1 adatbázist egy másik program használja, próbálja újra később!").arg(path);
        QTemporaryDir target;
        {
            lum::test::LockingProcess holder(path, lum::test::LockingProcess::Exclusive);
            QVERIFY(holder.isLocked());
            try {
                fillExchangeDatabase(QStringLiteral("2026.12.14."), QStringLiteral("2026.12.14."));
                QFAIL("the export was stored past the holder");
            } catch (const lum::data::DbError &e) {
                QCOMPARE(reasonNamingHeld(e, files), inUse);
            }
            if (held == kExchangeFileName) {
                const CopyResult copy = copyExchangeFile(target.path());
                QCOMPARE(copy.error, 70);
                QVERIFY(copy.inUse);
                QCOMPARE(copy.reason, inUse);
            }
        }
        // Free again: the same reason is told only while a file is held.
        QCOMPARE(heldDatabase(files), QString());
        QCOMPARE(fillExchangeDatabase(QStringLiteral("2026.12.14."), QStringLiteral("2026.12.14.")).sheets, 1);
        const CopyResult copy = copyExchangeFile(target.path());
        QVERIFY(copy.ok());
        QVERIFY(!copy.inUse);
    }

    void aMissingSourceIsReportedAndNothingWritten()
    {
        lum::test::WorkFolder b;
        setWorkstation(QStringLiteral("BBB"), QStringLiteral("BBB0000041"), 7);
        QTemporaryDir empty;
        const ImportResult missing = importExchangeFile(QDir(empty.path()).filePath(kExchangeFileName));
        QCOMPARE(missing.end, ImportResult::End::Unreadable);
        QFile junk(QDir(empty.path()).filePath(kExchangeFileName));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("Standard Jet DB, not ours");
        junk.close();
        QCOMPARE(importExchangeFile(junk.fileName()).end, ImportResult::End::Unreadable);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM BETEG")), 0);
    }

    // A write that fails half-way leaves no sheet, patient or counter behind.
    void aFailedImportWritesNothing()
    {
        QTemporaryDir out;
        const QString file = exportFromA(out, kKnown);
        const auto b = workstationB(kKnown);
        run(QStringLiteral("CREATE TRIGGER refuse_prescriptions BEFORE INSERT ON Receptek "
                           "BEGIN SELECT RAISE(ABORT, 'full disk'); END"));
        const ImportResult r = importExchangeFile(file);
        QCOMPARE(r.end, ImportResult::End::Failed);
        QVERIFY2(r.message.endsWith(QStringLiteral("Hiba történt az adatbázis használata közben! (19)")),
                 qPrintable(r.message));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM BETEG")), 0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM EUSZOLG")), 0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM Paciensek")), 2);
        QCOMPARE(number(QStringLiteral("SELECT UTPaciens FROM Utolsok")), 7);
        QCOMPARE(text(QStringLiteral("SELECT End_azon FROM AZONOSIT")), QStringLiteral("BBB0000041"));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM ImportedFiles")), 0);
        // Once the cause is gone the same file goes in.
        run(QStringLiteral("DROP TRIGGER refuse_prescriptions"));
        QVERIFY(importExchangeFile(file).done());
    }

    // Counters only rise: identifiers in use and patient IDs above the counter
    // are stepped over, never reused.
    void countersOnlyRise()
    {
        QTemporaryDir out;
        const QString file = exportFromA(out, kKnown);
        const auto b = workstationB(taj(QStringLiteral("99999999")));
        addPatient(500, taj(QStringLiteral("50000000")), QStringLiteral("Átvett Ádám"));
        addSheet(QStringLiteral("BBB0000042"), 500, taj(QStringLiteral("50000000")), QStringLiteral("2026.01.05."),
                 false);
        const ImportResult r = importExchangeFile(file);
        QVERIFY2(r.done(), qPrintable(r.message));
        QCOMPARE(r.firstId, QStringLiteral("BBB0000043"));
        QCOMPARE(r.lastId, QStringLiteral("BBB0000045"));
        QCOMPARE(text(QStringLiteral("SELECT End_azon FROM AZONOSIT")), QStringLiteral("BBB0000045"));
        // Two new patients (the known TAJ is not known here, the other has none): 501 and 502.
        QCOMPARE(column(DbFile::Lumdata,
                        QStringLiteral("SELECT PaciensID FROM BETEG WHERE Azonosito > 'BBB0000042' ORDER BY rowid")),
                 (QStringList{"501", "502", "501"}));
        QCOMPARE(number(QStringLiteral("SELECT UTPaciens FROM Utolsok")), 502);
    }

    // A patient is found by the sheet's identifier whatever its type (a
    // passport number, a TAJ with a wrong check digit), letter case aside as
    // the TAJ column compares: two successive exports of workstation AAA
    // give one patient each here, the second file finding those the first
    // added, and a patient stored here before is found too.
    void patientsAreFoundByAnyIdentifier()
    {
        QTemporaryDir first, second;
        {
            lum::test::WorkFolder a;
            setWorkstation(QStringLiteral("AAA"), QStringLiteral("AAA0000003"), 3);
            addPatient(1, QStringLiteral("AB1234567"), QStringLiteral("Mayer Lukas"));
            addPatient(2, QStringLiteral("123456789"), QStringLiteral("Hibás Hugó"));
            addPatient(3, QStringLiteral("XY7654321"), QStringLiteral("Útlevél Ödön"));
            addSheet(QStringLiteral("AAA0000001"), 1, QStringLiteral("AB1234567"), QStringLiteral("2026.03.01."),
                     false);
            addSheet(QStringLiteral("AAA0000002"), 2, QStringLiteral("123456789"), QStringLiteral("2026.03.01."),
                     false);
            addSheet(QStringLiteral("AAA0000003"), 3, QStringLiteral("XY7654321"), QStringLiteral("2026.03.01."),
                     false);
            fillExchangeDatabase(QStringLiteral("2026.03.01."), QStringLiteral("2026.03.01."));
            QVERIFY(copyExchangeFile(first.path()).ok());
            addSheet(QStringLiteral("AAA0000004"), 1, QStringLiteral("ab1234567"), QStringLiteral("2026.03.02."),
                     false);
            addSheet(QStringLiteral("AAA0000005"), 2, QStringLiteral("123456789"), QStringLiteral("2026.03.02."),
                     false);
            fillExchangeDatabase(QStringLiteral("2026.03.01."), QStringLiteral("2026.03.02."));
            QVERIFY(copyExchangeFile(second.path()).ok());
            lum::data::closeAll();
        }
        const auto b = workstationB(kKnown);
        addPatient(9, QStringLiteral("xy7654321"), QStringLiteral("Útlevél Ödön"));
        const ImportResult once = importExchangeFile(QDir(first.path()).filePath(kExchangeFileName));
        QVERIFY2(once.done(), qPrintable(once.message));
        QCOMPARE(once.patientsAdded, 2);
        const ImportResult twice = importExchangeFile(QDir(second.path()).filePath(kExchangeFileName));
        QVERIFY2(twice.done(), qPrintable(twice.message));
        QCOMPARE(twice.patientsAdded, 0);
        QCOMPARE(column(DbFile::Lumdata, QStringLiteral("SELECT PaciensID FROM BETEG ORDER BY rowid")),
                 (QStringList{"10", "11", "9", "10", "11", "9", "10", "11"}));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM Paciensek WHERE Neve = 'Mayer Lukas'")), 1);
        QCOMPARE(number(QStringLiteral("SELECT UTPaciens FROM Utolsok")), 11);
    }

    void rowsAndValuesNotTakenAreReported()
    {
        QTemporaryDir out;
        const QString file = exportFromA(out, kKnown);
        {
            QSqlDatabase x = lum::data::openPath(file, QStringLiteral("test:source"));
            // A line of a sheet that is not in the file, and a column this program has not.
            lum::data::exec(
                x, QStringLiteral("INSERT INTO EUSZOLG (Azonosito, Beav, Menny) VALUES ('AAA0000099', '22222', 1)"));
            lum::data::exec(x, QStringLiteral("ALTER TABLE EUSZOLG ADD COLUMN Megjegyzes TEXT"));
            lum::data::exec(x, QStringLiteral("UPDATE EUSZOLG SET Megjegyzes = 'x' WHERE rowid = 1"));
            lum::data::exec(x, QStringLiteral("ALTER TABLE BETEG ADD COLUMN Kesobbi TEXT"));
            lum::data::exec(x, QStringLiteral("UPDATE BETEG SET Kesobbi = 'y'"));
        }
        lum::data::closePath(QStringLiteral("test:source"));
        const auto b = workstationB(kKnown);
        const ImportResult r = importExchangeFile(file);
        QVERIFY2(r.done(), qPrintable(r.message));
        QCOMPARE(r.lines, 3);
        QCOMPARE(r.notTaken.size(), 3);
        QVERIFY(r.notTaken.join(QLatin1Char('\n')).contains(QStringLiteral("BETEG.Kesobbi: 3 érték")));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM BETEG")), 3);
        QVERIFY(r.notTaken.join(QLatin1Char('\n')).contains(QStringLiteral("EUSZOLG: 1 sor")));
        QVERIFY(r.notTaken.join(QLatin1Char('\n')).contains(QStringLiteral("EUSZOLG.Megjegyzes: 1 érték")));
        QVERIFY(importDoneText(r).startsWith(QStringLiteral("Összemásolás kész!\r\n")));
    }

    // Every value goes to the column of its name: a source table that lacks a
    // column, or holds its columns in another order, shifts nothing; a column
    // the source lacks stays empty and is listed.
    void columnsAreMatchedByName()
    {
        QTemporaryDir out;
        const QString file = exportFromA(out, kKnown);
        {
            QSqlDatabase x = lum::data::openPath(file, QStringLiteral("test:source"));
            lum::data::exec(x, QStringLiteral("ALTER TABLE EUSZOLG DROP COLUMN Beav"));
            lum::data::exec(x, QStringLiteral("CREATE TABLE Reordered AS SELECT Neve, TAJ, ID FROM Paciensek"));
            lum::data::exec(x, QStringLiteral("DROP TABLE Paciensek"));
            lum::data::exec(x, QStringLiteral("ALTER TABLE Reordered RENAME TO Paciensek"));
            lum::data::exec(x, QStringLiteral("CREATE TABLE Reordered AS SELECT F_datum, Szem_szam, Floppy, "
                                              "PaciensID, Azonosito FROM BETEG"));
            lum::data::exec(x, QStringLiteral("DROP TABLE BETEG"));
            lum::data::exec(x, QStringLiteral("ALTER TABLE Reordered RENAME TO BETEG"));
        }
        lum::data::closePath(QStringLiteral("test:source"));
        const auto b = workstationB(kKnown);
        const ImportResult r = importExchangeFile(file);
        QVERIFY2(r.done(), qPrintable(r.message));
        QCOMPARE(column(DbFile::Lumdata,
                        QStringLiteral(
                            "SELECT quote(Beav) || ' ' || Menny || ' ' || BeavJelleg FROM EUSZOLG ORDER BY rowid")),
                 (QStringList{"NULL 2 A", "NULL 2 A", "NULL 2 A"}));
        QCOMPARE(
            column(DbFile::Lumdata,
                   QStringLiteral("SELECT Azonosito || ' ' || PaciensID || ' ' || F_datum || ' ' || Floppy "
                                  "FROM BETEG ORDER BY rowid")),
            (QStringList{"BBB0000042 7 2026.03.01. 1", "BBB0000043 8 2026.03.15. 1", "BBB0000044 7 2026.03.31. 1"}));
        QCOMPARE(text(QStringLiteral("SELECT Neve FROM Paciensek WHERE ID = 8")), QStringLiteral("Tajtalan Tamás"));
        const QString listed = r.notTaken.join(QLatin1Char('\n'));
        QVERIFY2(listed.contains(QStringLiteral("EUSZOLG.Beav: nincs ilyen oszlop a forrásban, üresen maradt.")),
                 qPrintable(listed));
        QVERIFY(listed.contains(QStringLiteral("BETEG.Floppy2: nincs ilyen oszlop a forrásban")));
        QVERIFY(listed.contains(QStringLiteral("Paciensek.Irszam: nincs ilyen oszlop a forrásban")));
        QVERIFY(!listed.contains(QStringLiteral("BETEG.Azonosito")));
        QVERIFY(importDoneText(r).contains(QStringLiteral("EUSZOLG.Beav")));
    }

    // An exchange file of the earlier program is an Access file: it is read
    // through the Access reader and meets the same checks as any other (the
    // real Access fixtures hold no exchange tables), and a damaged one is
    // named before anything is written.
    void anAccessExchangeFileGoesThroughTheAccessReader()
    {
        const auto b = workstationB(kKnown);
        QTemporaryDir transfer;
        const QString file = QDir(transfer.path()).filePath(kExchangeFileName);
        QVERIFY(
            QFile::copy(lum::test::sourcePath(QStringLiteral("tests/exchange/fixtures/access/V2000-test.mdb")), file));
        const ImportResult foreign = importExchangeFile(file);
        QCOMPARE(foreign.end, ImportResult::End::Unreadable);
        QCOMPARE(foreign.message, QStringLiteral("A(z) %1 nem összemásolandó állomány!").arg(file));

        lum::test::damagedAccessFile(file);
        const ImportResult damaged = importExchangeFile(file);
        QCOMPARE(damaged.end, ImportResult::End::Unreadable);
        QVERIFY2(damaged.message.startsWith(QStringLiteral("A(z) %1 állomány nem olvasható!\r\nA(z) %2 nem olvasható")
                                                .arg(file, kExchangeFileName)),
                 qPrintable(damaged.message));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM BETEG")), 0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM ImportedFiles")), 0);
    }

    // Copies of patient data are readable by their owner only; a copy that
    // replaces a file keeps that file's mode.
    void copiesAreReadableByTheirOwnerOnly()
    {
        lum::test::WorkFolder a;
        exportOneSheet();
        const auto mode = [](const QString &path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
        };
        const BackupFolder folder = prepareBackupFolder(dailyBackupPath(a.path(), QDate(2026, 12, 14)));
        const CopyResult backup = copyExchangeFile(folder.path);
        QVERIFY(backup.ok());
        QCOMPARE(mode(backup.target), 0600);

        QTemporaryDir out;
        const CopyResult exported = copyExchangeFile(out.path());
        QVERIFY(exported.ok());
        QCOMPARE(mode(exported.target), 0600);
        QVERIFY(::chmod(QFile::encodeName(exported.target).constData(), 0640) == 0);
        QVERIFY(copyExchangeFile(out.path()).ok());
        QCOMPARE(mode(exported.target), 0640);
    }

    // A backup that fails (here on a file-size limit, as on a full disk)
    // leaves no empty dated folder behind, and no part of its copy.
    void aFailedBackupLeavesNoFolder()
    {
        lum::test::WorkFolder a;
        exportOneSheet();
        const BackupFolder folder = prepareBackupFolder(dailyBackupPath(a.path(), QDate(2026, 12, 14)));
        QCOMPARE(folder.created, (QStringList{a.path() + QStringLiteral("/Napimentesek/20261214"),
                                              a.path() + QStringLiteral("/Napimentesek")}));
        CopyResult copy;
        {
            FileSizeLimit limit(4096);
            copy = copyExchangeFile(folder.path);
        }
        QVERIFY(!copy.ok());
        discardBackupFolder(folder);
        QVERIFY(!QFileInfo::exists(a.path() + QStringLiteral("/Napimentesek")));

        // A folder that was there before stays, and so does an earlier backup's.
        QVERIFY(QDir().mkpath(a.path() + QStringLiteral("/Napimentesek/20261213")));
        const BackupFolder second = prepareBackupFolder(dailyBackupPath(a.path(), QDate(2026, 12, 14)));
        QCOMPARE(second.created, QStringList{a.path() + QStringLiteral("/Napimentesek/20261214")});
        discardBackupFolder(second);
        QVERIFY(!QFileInfo::exists(second.path));
        QVERIFY(QFileInfo::exists(a.path() + QStringLiteral("/Napimentesek/20261213")));
    }

    // The daily backup reads one committed state while a save holds a write
    // transaction on another connection, and the copy is a sound database.
    void backupWhileASaveRuns()
    {
        lum::test::WorkFolder a;
        setWorkstation(QStringLiteral("AAA"), QStringLiteral("AAA0000002"), 1);
        addPatient(1, kKnown, QStringLiteral("Ismert Ilona"));
        addSheet(QStringLiteral("AAA0000001"), 1, kKnown, QStringLiteral("2026.12.14."));
        addSheet(QStringLiteral("AAA0000002"), 1, kKnown, QStringLiteral("2026.12.14."));

        // The save's own connection to the same file.
        QSqlDatabase save = lum::data::openPath(a.file(QStringLiteral("lumdata.mdb")), QStringLiteral("test:save"));
        {
            QSqlQuery q(save);
            QVERIFY(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY2(q.exec(QStringLiteral("INSERT INTO EUSZOLG (Azonosito, Beav) VALUES ('AAA0000003', '1')")),
                     qPrintable(q.lastError().text()));
        }
        fillExchangeDatabase(QStringLiteral("2026.12.14."), QStringLiteral("2026.12.14."));
        const BackupFolder folder = prepareBackupFolder(dailyBackupPath(a.path(), QDate(2026, 12, 14)));
        QCOMPARE(folder.error, 0);
        QCOMPARE(folder.path, a.path() + QStringLiteral("/Napimentesek/20261214"));
        const CopyResult copy = copyExchangeFile(folder.path);
        QVERIFY2(copy.ok(), qPrintable(copy.reason));
        {
            QSqlQuery q(save);
            QVERIFY(q.exec(QStringLiteral("COMMIT")));
        }
        save = QSqlDatabase();
        lum::data::closePath(QStringLiteral("test:save"));

        {
            QSqlDatabase backup = lum::data::openPath(copy.target, QStringLiteral("test:backup"));
            QCOMPARE(column(backup, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
            QCOMPARE(column(backup, QStringLiteral("SELECT Azonosito FROM BETEG ORDER BY rowid")),
                     (QStringList{"AAA0000001", "AAA0000002"}));
            QCOMPARE(column(backup, QStringLiteral("SELECT COUNT(*) FROM EUSZOLG")), QStringList{"2"});
        }
        lum::data::closePath(QStringLiteral("test:backup"));
        QVERIFY(!QFile::exists(folder.path + QStringLiteral("/.osszedata.mdb.part")));
    }

    // The daily backup's export beside another program that reads
    // osszedata.mdb for the whole run (the small cache the file asks for
    // makes the export's pages spill at once): the reader refuses the lock
    // the spill needs, and once the run's one wait is over the export stops
    // there and tells the file in use, both files as they were, its cache
    // no larger than the same export's without the reader.
    void exportBesideAReaderOfTheExchangeFileStopsAfterOneWait()
    {
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        lum::test::WorkFolder a;
        setWorkstation(QStringLiteral("AAA"), QStringLiteral("AAA0003000"), 1);
        addPatient(1, kKnown, QStringLiteral("Ismert Ilona"));
        run(QStringLiteral("INSERT INTO BETEG (Azonosito, PaciensID, Szem_szam, F_datum, NOTE) "
                           "SELECT printf('AAA%07d', i), 1, ?, '2026.12.14.', hex(randomblob(600)) FROM "
                           "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "SELECT i FROM n)"),
            {kKnown});
        const QString exchangeFile = a.file(kExchangeFileName);
        {
            QSqlDatabase x = lum::data::openPath(exchangeFile, QStringLiteral("test:small-cache"));
            lum::data::exec(x, QStringLiteral("PRAGMA default_cache_size = 8"));
        }
        lum::data::closePath(QStringLiteral("test:small-cache"));
        QSqlDatabase d = lum::data::db(DbFile::Lumdata);
        lum::data::exec(d, QStringLiteral("PRAGMA cache_size = 8"));
        lum::data::waitForLocks(lum::data::handleOf(d), 400);

        // The export as the window runs it, the connection's cache measured
        // at every call of its pump.
        const auto exportMeasured = [&](qint64 &peak) {
            peak = 0;
            const lum::data::OneLockWait run;
            ProgressPump pump(
                d,
                [&] {
                    int used = 0, highest = 0;
                    sqlite3_db_status(lum::data::handleOf(d), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
                    peak = std::max<qint64>(peak, used);
                },
                0);
            fillExchangeDatabase(QStringLiteral("2026.12.14."), QStringLiteral("2026.12.14."));
        };
        qint64 alone = 0;
        exportMeasured(alone);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM BETEG")), qint64(3000));
        const QByteArray exchangeBefore = lum::test::readFile(exchangeFile);
        const QByteArray dataBefore = lum::test::readFile(a.file(QStringLiteral("lumdata.mdb")));

        qint64 besideReader = 0;
        exportToldInUseBesideAReader(exchangeFile, [&] { exportMeasured(besideReader); });
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(besideReader <= alone * 3 / 2,
                 qPrintable(QStringLiteral("%1 bytes, %2 without the reader").arg(besideReader).arg(alone)));
        d = QSqlDatabase();
        lum::data::closeAll();
        QCOMPARE(lum::test::readFile(exchangeFile), exchangeBefore);
        QCOMPARE(lum::test::readFile(a.file(QStringLiteral("lumdata.mdb"))), dataBefore);
    }

    // The daily backup's export into an exchange file that holds the
    // previous backup, beside another program that reads that file for the
    // whole run: the export takes the file's write lock with its first
    // write, the counters' table emptied, so it meets the reader at once,
    // waits once and is told as the file in use in its first step, before
    // any sheet is copied, every file as it was.
    void exportIntoAFilledExchangeFileBesideItsReaderWaitsBeforeWriting()
    {
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        lum::test::WorkFolder a;
        const QString day = QStringLiteral("2026.12.14.");
        setWorkstation(QStringLiteral("AAA"), QStringLiteral("AAA0000300"), 1);
        addPatient(1, kKnown, QStringLiteral("Ismert Ilona"));
        run(QStringLiteral("INSERT INTO BETEG (Azonosito, PaciensID, Szem_szam, F_datum, NOTE) "
                           "SELECT printf('AAA%07d', i), 1, ?, ?, hex(randomblob(600)) FROM "
                           "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                           "SELECT i FROM n)"),
            {kKnown, day});
        QCOMPARE(fillExchangeDatabase(day, day).sheets, 300); // the previous backup
        const QString exchangeFile = a.file(kExchangeFileName);
        const QByteArray exchangeBefore = lum::test::readFile(exchangeFile);
        const QByteArray dataBefore = lum::test::readFile(a.file(QStringLiteral("lumdata.mdb")));

        QList<bool> waits;
        lum::data::setLockWaitSign([&](bool waiting) { waits << waiting; });
        const auto noSign = qScopeGuard([] { lum::data::setLockWaitSign({}); });
        int stepsBegun = 0;
        exportToldInUseBesideAReader(exchangeFile, [&] {
            const lum::data::OneLockWait run;
            fillExchangeDatabase(day, day, [&](int step, int, const QString &) { stepsBegun = step; });
        });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(stepsBegun, 1);
        QCOMPARE(waits, (QList<bool>{true, false}));
        lum::data::closeAll();
        QCOMPARE(lum::test::readFile(exchangeFile), exchangeBefore);
        QCOMPARE(lum::test::readFile(a.file(QStringLiteral("lumdata.mdb"))), dataBefore);
    }

    // The daily backup in a folder whose closing sheets' links an earlier
    // version never worked out, beside another program that reads
    // lumdata.mdb, run as the window runs it (one wait for the run, the
    // connection pumping): the work-out would write lumdata.mdb, so it waits
    // for the file to be free (the next start, export or load), and the
    // backup goes on without it. The exchange file carries the sheets and
    // only the links known (none for the closing sheet still to be worked
    // out, which the importing workstation works out itself), lumdata.mdb
    // stays as it was, and once the reader has gone the link is worked out.
    void backupBesideAReaderOfTheSheetsLeavesTheClosingLinksForLater()
    {
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        lum::test::WorkFolder a;
        setWorkstation(QStringLiteral("AAA"), QStringLiteral("AAA0000302"), 1);
        addPatient(1, kKnown, QStringLiteral("Ismert Ilona"));
        run(QStringLiteral("INSERT INTO BETEG (Azonosito, PaciensID, Szem_szam, K_kep, F_datum) VALUES "
                           "('AAA0000001', 1, ?, '1', '2026.12.10.'), ('AAA0000002', 1, ?, '3', '2026.12.14.')"),
            {kKnown, kKnown});
        run(QStringLiteral("INSERT INTO TAPPENZ (TAZON, TTAJSZAM, Megszmod, Trl, Kkallkezd, Kkallveg) "
                           "VALUES ('AAA0000001', ?, 'K', '0', '2026.12.10.', '2026.12.13.')"),
            {kKnown});
        // Enough sheets that the export's statements go on for a while.
        run(QStringLiteral("INSERT INTO BETEG (Azonosito, PaciensID, Szem_szam, F_datum) "
                           "SELECT printf('AAA%07d', i), 1, ?, '2026.12.20.' FROM "
                           "(WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 302) "
                           "SELECT i FROM n)"),
            {kKnown});
        run(QStringLiteral("DROP TABLE IF EXISTS TappenzZaras"));
        const QString sheetsFile = a.file(QStringLiteral("lumdata.mdb"));
        const QByteArray dataBefore = lum::test::readFile(sheetsFile);
        {
            lum::test::LockingProcess reader(sheetsFile, lum::test::LockingProcess::Read);
            QVERIFY(reader.isLocked());
            const lum::data::OneLockWait run;
            const auto pumps = lum::data::pumpsOn({DbFile::Lumdata}, lum::data::runEventsWithoutInput);
            try {
                QCOMPARE(fillExchangeDatabase(QStringLiteral("2026.12.01."), QStringLiteral("2026.12.31.")).sheets,
                         302);
            } catch (const lum::data::DbError &e) {
                QFAIL(qPrintable(e.message));
            }
        }
        QCOMPARE(lum::test::readFile(sheetsFile), dataBefore);
        QCOMPARE(column(DbFile::Osszedata, QStringLiteral("SELECT COUNT(*) FROM BETEG")), QStringList{"302"});
        QCOMPARE(column(DbFile::Osszedata, QStringLiteral("SELECT COUNT(*) FROM TappenzZaras")), QStringList{"0"});
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba());
        QCOMPARE(column(DbFile::Lumdata, QStringLiteral("SELECT ZaroAzon || '>' || TAZON FROM TappenzZaras")),
                 QStringList{"AAA0000002>AAA0000001"});
    }

    void noCopyOntoItself()
    {
        lum::test::WorkFolder a;
        setWorkstation(QStringLiteral("AAA"), QStringLiteral("AAA0000001"), 1);
        addSheet(QStringLiteral("AAA0000001"), 0, QString(), QStringLiteral("2026.12.14."));
        fillExchangeDatabase(QStringLiteral("2026.12.14."), QStringLiteral("2026.12.14."));
        // The working folder itself, also when named through a link.
        QVERIFY(QFile::link(a.path(), a.path() + QStringLiteral("-link")));
        for (const QString &folder : {a.path(), a.path() + QStringLiteral("-link")}) {
            const CopyResult copy = copyExchangeFile(folder);
            QVERIFY(copy.ok());
            QVERIFY(copy.sameFile);
        }
        QFile::remove(a.path() + QStringLiteral("-link"));
        QCOMPARE(column(DbFile::Osszedata, QStringLiteral("SELECT Azonosito FROM BETEG")), QStringList{"AAA0000001"});
        QCOMPARE(column(DbFile::Osszedata, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    }

    void twoBackupsOfOneDayKeepTheirOwnFolders()
    {
        lum::test::WorkFolder a;
        setWorkstation(QStringLiteral("AAA"), QStringLiteral("AAA0000001"), 1);
        addSheet(QStringLiteral("AAA0000001"), 0, QString(), QStringLiteral("2026.12.14."));
        const QString proposed = dailyBackupPath(a.path(), QDate(2026, 12, 14));
        QStringList made;
        for (int i = 0; i < 3; ++i) {
            fillExchangeDatabase(QStringLiteral("2026.12.14."), QStringLiteral("2026.12.14."));
            const BackupFolder folder = prepareBackupFolder(proposed);
            QCOMPARE(folder.error, 0);
            QVERIFY(copyExchangeFile(folder.path).ok());
            made << QFileInfo(folder.path).fileName();
        }
        QCOMPARE(made, (QStringList{"20261214", "20261214_2", "20261214_3"}));
        for (const QString &name : made)
            QVERIFY(
                QFile::exists(a.path() + QStringLiteral("/Napimentesek/") + name + QStringLiteral("/osszedata.mdb")));
    }

    void aCopyIntoAFolderThatCannotBeWrittenSaysSo()
    {
        lum::test::WorkFolder a;
        fillExchangeDatabase(QStringLiteral("2026.12.14."), QStringLiteral("2026.12.14."));
        QCOMPARE(copyExchangeFile(a.path() + QStringLiteral("/nincs/ilyen")).error, 76);
        lum::test::UnwritableFolder locked;
        REQUIRE_PEER(locked.isLocked(), "neither folder permissions nor a read-only mount stop writing here");
        QCOMPARE(copyExchangeFile(locked.path()).error, 70);
        QFile::setPermissions(locked.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QTEST_MAIN(TestExchangeDb)
#include "tst_exchange_db.moc"
