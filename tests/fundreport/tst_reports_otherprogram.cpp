// The regular and the correction report while another program (another
// workstation's, the sqlite3 tool) works on lumdata.mdb: a run holds the
// sheets from before its first file until its flags are stored, so the flags
// land on exactly the sheets, in exactly the state, that its files hold.
#include "otherprogram.h"
#include "reportfixture.h"

#include "data/database.h"
#include "data/sqlerror.h"
#include "fundreport/fundfiles.h"
#include "fundreport/regular.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/process.h"
#include "tests/support/lockingprocess.h"
#include "tests/support/peers.h"

#include <QTemporaryDir>
#include <QtTest>

using lum::data::DbFile;
using namespace lum::fundreport;
using namespace lum::test::reports;
using lum::test::reports::OtherProgram;

namespace {

// What a run of each report takes and leaves.
struct Kind {
    bool correction;
    QStringList reported;  // the sheets of 2010.01 the run reports
    QString changed;       // a reported sheet that the other program corrects
    QString deleted;       // a reported sheet that it deletes; a new sheet takes its rowid
    QString reportFile;    // in the working folder
    QStringList delivered; // the files in the output folder
    const char *flag() const { return correction ? "Floppy2" : "Floppy"; }
};

Kind kindNamed(const QString &name)
{
    if (name == u"correction")
        return {true,
                {QStringLiteral("A010000005"), QStringLiteral("A010000009")},
                QStringLiteral("A010000005"),
                QStringLiteral("A010000009"),
                QStringLiteral("lum1201.amk"),
                {QStringLiteral("1201.id"), QStringLiteral("id.txt"), QStringLiteral("kuldo2.txt"),
                 QStringLiteral("lum1201.arj")}};
    return {false,
            {QStringLiteral("A010000001"), QStringLiteral("A010000002"), QStringLiteral("A010000006"),
             QStringLiteral("A010000007")},
            QStringLiteral("A010000001"),
            QStringLiteral("A010000002"),
            QStringLiteral("lum1201.amb"),
            {QStringLiteral("1201.id"), QStringLiteral("id.txt"), QStringLiteral("kuldo.txt"),
             QStringLiteral("lum1201.arj")}};
}

// The golden month with a second correction sheet, so that each report has
// two sheets for the other program to change.
void addSecondCorrection()
{
    insertSheet(QStringLiteral("A010000009"), {{QStringLiteral("PaciensID"), 1},
                                               {QStringLiteral("Szakrend"), QStringLiteral("120101001")},
                                               {QStringLiteral("Naplo"), 8},
                                               {QStringLiteral("F_datum"), QStringLiteral("2010.01.25.")},
                                               {QStringLiteral("Jav"), QStringLiteral("2")},
                                               {QStringLiteral("Er_azon"), QStringLiteral("120101001")},
                                               {QStringLiteral("Enaplo"), QStringLiteral("3")},
                                               {QStringLiteral("Edatum"), QStringLiteral("2010.01.12.")}});
    insertLine(QStringLiteral("A010000009"), QStringLiteral("12010"), 1, QStringLiteral("A"));
}

RunResult runReport(const Kind &kind, const QTemporaryDir &out, const RunFeedback &feedback = {})
{
    const QString month = QStringLiteral("2010.01");
    return kind.correction ? runCorrectionReport(month, month, QStringLiteral("2010.02"), out.path() + u'/', feedback)
                           : runRegularReport(month, month, out.path() + u'/', feedback);
}

QVariant column(const QString &id, const char *name)
{
    return lum::data::scalar(
        DbFile::Lumdata, QStringLiteral("SELECT \"%1\" FROM BETEG WHERE Azonosito = ?").arg(QLatin1String(name)), {id});
}

// The first reported sheet whose flag of the kind is not the value; empty when there is none.
QString flagNotAt(const Kind &kind, int value)
{
    for (const QString &id : kind.reported)
        if (column(id, kind.flag()).toInt() != value)
            return id;
    return {};
}

// A case's working folder (the golden month with a second correction
// sheet), its output folder and the archiver's stand-in.
struct Month {
    explicit Month(const PreparedFolders &folders) : folder(folders.goldenMonth()) { addSecondCorrection(); }
    CopiedFolder folder;
    QTemporaryDir out;
    lum::process::StarterOverride archiver{acceptedArchiver};
};

} // namespace

class TestReportsOtherProgram : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_folders = std::make_unique<PreparedFolders>();
        QVERIFY2(QFileInfo::exists(kHuExtension), qPrintable(kHuExtension));
    }
    void init() { m_clock = std::make_unique<lum::clock::FixedClock>(QDateTime(QDate(2010, 2, 15), QTime(9, 0))); }
    void cleanup() { m_clock.reset(); }

    // Another program holds lumdata.mdb for writing (BEGIN IMMEDIATE) from
    // before the run: the run is refused after one busy time-out with the
    // in-use text, nothing written anywhere and nothing flagged; once the
    // other program lets go, the same run delivers and flags.
    void heldForWritingBeforeTheRunRefusesIt_data() { kinds_data(); }
    void heldForWritingBeforeTheRunRefusesIt()
    {
        QFETCH(QString, kind);
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        const Kind k = kindNamed(kind);
        Month month(*m_folders);
        lum::ui::Script script;
        {
            lum::test::LockingProcess other(month.folder.file(QStringLiteral("lumdata.mdb")),
                                            lum::test::LockingProcess::Reserved);
            QVERIFY(other.isLocked());
            const RunResult r = runReport(k, month.out);
            QCOMPARE(r.end, RunEnd::NotRun);
            QCOMPARE(r.number, 70);
            QCOMPARE(script.texts(), QStringList{QStringLiteral("Hiba történt! Leválogatás nem futtatható70\n")
                                                 + lum::data::kInUseText});
            QCOMPARE(folderFiles(month.out.path()), QStringList());
            QVERIFY(!QFileInfo::exists(month.folder.file(k.reportFile)));
            QCOMPARE(flagNotAt(k, 0), QString());
        }
        deliveredOnceLetGo(k, month, script);
    }

    // Another program reads the sheets inside a transaction of its own for
    // the whole run: the report is delivered, but the flags cannot be
    // committed past its read. The message says so, and what to do with the
    // delivered report; the sheets stay unreported and a second run, once
    // the reader is done, delivers and flags them.
    void flagsNotStoredAfterTheDeliveryAreTold_data() { kinds_data(); }
    void flagsNotStoredAfterTheDeliveryAreTold()
    {
        QFETCH(QString, kind);
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        const Kind k = kindNamed(kind);
        Month month(*m_folders);
        lum::ui::Script script;
        {
            OtherProgram reader(month.folder.file(QStringLiteral("lumdata.mdb")));
            reader.send(QStringLiteral("BEGIN;\nSELECT 'reading ' || COUNT(*) FROM BETEG;\n"));
            QVERIFY(reader.waitFor("reading"));
            const RunResult r = runReport(k, month.out);
            QCOMPARE(r.end, RunEnd::Failed);
            QCOMPARE(r.number, 70);
            QCOMPARE(script.shown().size(), 1);
            QCOMPARE(script.last().text, QStringLiteral("Hiba történt az adatkiírás során!")
                                             + (k.correction ? QString() : QStringLiteral("70")) + u'\n'
                                             + lum::data::kInUseText + u'\n' + kDeliveredUnflagged);
            QCOMPARE(script.last().title, QStringLiteral("Hiba mentés közben"));
            QCOMPARE(folderFiles(month.out.path()), k.delivered);
            QCOMPARE(flagNotAt(k, 0), QString());
        }
        deliveredOnceLetGo(k, month, script);
    }

    // Once the sheets are in the report's files, another program corrects
    // one of them (its save sets the flags back to 0), deletes another and
    // stores a new sheet into the deleted one's rowid. It cannot while the
    // run holds the sheets: with a long busy time-out it waits and stores its
    // changes after the run, with a short one it gives up. Either way the
    // flags are on exactly what the files hold: a sheet corrected after the
    // report and the new sheet stay unreported.
    void sheetsChangedDuringTheRun_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("waits");
        QTest::newRow("regular report, the other program waits") << "regular" << true;
        QTest::newRow("regular report, the other program gives up") << "regular" << false;
        QTest::newRow("correction report, the other program waits") << "correction" << true;
        QTest::newRow("correction report, the other program gives up") << "correction" << false;
    }
    void sheetsChangedDuringTheRun()
    {
        QFETCH(QString, kind);
        QFETCH(bool, waits);
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        const Kind k = kindNamed(kind);
        lum::ui::Script script;
        QByteArray undisturbed; // the report file of the same month with nobody else at work
        {
            Month month(*m_folders);
            QCOMPARE(runReport(k, month.out).end, RunEnd::Delivered);
            undisturbed = readFile(month.folder.file(k.reportFile));
        }

        Month month(*m_folders);
        const qint64 freed =
            lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT rowid FROM BETEG WHERE Azonosito = ?"),
                              {k.deleted})
                .toLongLong();
        const QString newSheet = QStringLiteral("A010000010");
        OtherProgram other(month.folder.file(QStringLiteral("lumdata.mdb")));
        bool foundHeld = false;
        RunFeedback fb;
        fb.delivering = [&] {
            // First a look whether the sheets are held, then the changes.
            other.send(
                QStringLiteral(".timeout 0\nBEGIN IMMEDIATE;\nSELECT 'probed';\n.timeout %1\nBEGIN IMMEDIATE;\n"
                               "UPDATE BETEG SET Diag1 = 'J459', Floppy = 0, Floppy2 = 0 WHERE Azonosito = '%2';\n"
                               "DELETE FROM BETEG WHERE Azonosito = '%3';\n"
                               "INSERT INTO BETEG (rowid, Azonosito, PaciensID, Szakrend, Naplo, F_datum, F_ido, "
                               "TerReszlDij, Jav, Floppy, Floppy2) VALUES (%4, '%5', 1, '120101001', 9, "
                               "'2010.01.21.', '10:00:00', 0, '%6', 0, 0);\n"
                               "COMMIT;\nSELECT 'done';\n")
                    .arg(waits ? 60000 : 200)
                    .arg(k.changed, k.deleted)
                    .arg(freed)
                    .arg(newSheet, k.correction ? QStringLiteral("1") : QStringLiteral("0")));
            QVERIFY(other.waitFor("probed"));
            foundHeld = other.errors().contains("database is locked");
            // A program that is not held back, or gives up, is done before the run goes on.
            if (!foundHeld || !waits)
                QVERIFY(other.waitFor("done"));
        };
        const RunResult r = runReport(k, month.out, fb);
        QCOMPARE(r.end, RunEnd::Delivered);
        QVERIFY2(script.shown().isEmpty(), qPrintable(script.texts().join(u'|')));
        QVERIFY(other.waitFor("done"));
        other.finish();
        COMPARE_BYTES(readFile(month.folder.file(k.reportFile)), undisturbed);

        for (const QString &id : k.reported) {
            if (waits && id == k.deleted)
                continue;
            const bool reportedAsItIs = !waits || id != k.changed;
            QVERIFY2(column(id, k.flag()).toInt() == (reportedAsItIs ? 1 : 0), qPrintable(id));
        }
        QVERIFY2(foundHeld, "the other program could change the sheets during the run");
        if (waits) {
            QCOMPARE(column(k.changed, "Diag1").toString(), QStringLiteral("J459"));
            QVERIFY(!column(k.deleted, "Floppy").isValid());
            QCOMPARE(lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT Azonosito FROM BETEG WHERE rowid = ?"),
                                       {freed})
                         .toString(),
                     newSheet);
            QCOMPARE(column(newSheet, k.flag()).toInt(), 0);
        } else {
            QVERIFY(column(k.changed, "Diag1").toString() != u"J459");
            QVERIFY(!column(newSheet, "Floppy").isValid());
        }
    }

private:
    // Once the other program has let go, the same run delivers and flags.
    static void deliveredOnceLetGo(const Kind &kind, const Month &month, lum::ui::Script &script)
    {
        script.clear();
        QCOMPARE(runReport(kind, month.out).end, RunEnd::Delivered);
        QVERIFY2(script.shown().isEmpty(), qPrintable(script.texts().join(u'|')));
        QCOMPARE(folderFiles(month.out.path()), kind.delivered);
        QCOMPARE(flagNotAt(kind, 1), QString());
    }

    static void kinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("regular report") << "regular";
        QTest::newRow("correction report") << "correction";
    }

    std::unique_ptr<PreparedFolders> m_folders;
    std::unique_ptr<lum::clock::FixedClock> m_clock;
};

QTEST_MAIN(TestReportsOtherProgram)
#include "tst_reports_otherprogram.moc"
