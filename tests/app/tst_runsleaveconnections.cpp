// A run leaves its connections as it found them: no transaction, no statement
// under way, no pump and no attached file, whether it ran to its end or
// failed. What one run left went on with the next: the statistics attached
// their code tables and scratch file to lumdata.mdb's connection for good, so
// the fund report's write lock on lumdata.mdb took lumseged.mdb too, and its
// own writes to lumseged.mdb were refused as if another program held it.
#include "app/windows.h"
#include "data/attached.h"
#include "data/database.h"
#include "data/workfolder.h"
#include "exchange/akvo.h"
#include "exchange/exchangedb.h"
#include "exchange/konvertal.h"
#include "fundreport/eureport.h"
#include "fundreport/flagreset.h"
#include "fundreport/levform.h"
#include "fundreport/regular.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fileerrors.h"
#include "platform/maskededit.h"
#include "platform/process.h"
#include "print/document.h"
#include "refdata/tables.h"
#include "sheet/closinglinks.h"
#include "sheet/save.h"
#include "shell/childwindows.h"
#include "shell/lumindul.h"
#include "shell/nemform.h"
#include "shell/openform.h"
#include "sickpay/weekly.h"
#include "statistics/lists.h"
#include "statistics/selection.h"
#include "statistics/statisztform.h"
#include "tests/app/samplelists.h"
#include "tests/fundreport/reportfixture.h"
#include "tests/sheet/sheetfixture.h"
#include "tests/support/lockingprocess.h"
#include "tests/support/peers.h"
#include "tests/support/userkeys.h"
#include "tests/support/workfolder.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>

namespace st = lum::statistics;
namespace fr = lum::fundreport;
using lum::data::DbFile;

namespace {

// The sample folder's month, November 2026.
const QString kMonth = QStringLiteral("2026.11");

st::RunFields novemberFields(st::StatList list)
{
    st::RunFields f;
    f.days.categories = QStringList(st::kCategories.begin(), st::kCategories.end());
    f.days.fromDay = QStringLiteral("2026.11.01.");
    f.days.toDay = QStringLiteral("2026.11.30.");
    const bool byReferrer = list == st::StatList::ReferrerList || list == st::StatList::ReferrerSummary;
    f.days.fromCode = f.months.fromCode = byReferrer ? QStringLiteral("A") : QStringLiteral("120101001");
    f.days.toCode = f.months.toCode = byReferrer ? QStringLiteral("Z") : QStringLiteral("120150001");
    f.months.fromMonth = f.months.toMonth = kMonth;
    f.months.category = QStringLiteral("01");
    f.unit.fromMonth = f.unit.toMonth = kMonth;
    f.unit.code = list == st::StatList::CostStatement ? QStringLiteral("100000003") : QStringLiteral("120101001");
    return f;
}

// A statistics list as its window runs it; false when it was stopped.
bool runList(st::StatList list)
{
    lum::print::qcPrinter doc;
    return st::runReport(int(list), doc, novemberFields(list));
}

int sheetsOfMonth(const char *condition)
{
    return lum::data::scalar(DbFile::Lumdata,
                             QStringLiteral("SELECT COUNT(*) FROM BETEG WHERE F_datum LIKE '2026.11.%' AND ")
                                 + QLatin1String(condition))
        .toInt();
}

QString leftText()
{
    return lum::data::leftOnConnections().join(QLatin1Char('\n'));
}

} // namespace

class TestRunsLeaveConnections : public QObject {
    Q_OBJECT

    std::unique_ptr<lum::test::WorkFolder> m_folder;
    std::unique_ptr<lum::clock::FixedClock> m_clock;
    std::unique_ptr<QTemporaryDir> m_out;
    std::unique_ptr<lum::process::StarterOverride> m_archiver;

    QString out() const { return m_out->path() + QLatin1Char('/'); }

private slots:
    void initTestCase() { lum::app::registerAllWindows(); }

    void init()
    {
        m_folder = std::make_unique<lum::test::WorkFolder>(lum::test::WorkFolder::Empty);
        QCOMPARE(lum::data::initWorkingFolder(m_folder->path(), true), QString());
        m_clock = std::make_unique<lum::clock::FixedClock>(QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
        m_out = std::make_unique<QTemporaryDir>();
        m_archiver = std::make_unique<lum::process::StarterOverride>(lum::test::reports::acceptedArchiver);
        // A lock held by the program itself would be waited for as long as
        // another program's: a short wait tells it as soon.
        lum::test::shortenBusyWait(300);
    }

    void cleanup()
    {
        m_archiver.reset();
        m_out.reset();
        m_clock.reset();
        lum::data::closeAll();
        m_folder.reset();
    }

    // The traffic log run to its preview, or stopped by another program's
    // lock of lumdata.mdb, then each report of its month with no other
    // program on any file: delivered (and flagged), nothing held.
    void reportsAfterTrafficLog_data()
    {
        QTest::addColumn<bool>("listStopped");
        QTest::addColumn<QString>("report");
        for (const bool stopped : {false, true})
            for (const char *report : {"regular", "correction", "EU"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(stopped ? "list stopped" : "list run", report)))
                    << stopped << QString::fromLatin1(report);
    }
    void reportsAfterTrafficLog()
    {
        QFETCH(bool, listStopped);
        QFETCH(QString, report);
        REQUIRE_PEER(!listStopped || !lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        {
            lum::ui::Script script;
            if (listStopped) {
                lum::test::LockingProcess other(m_folder->file(QStringLiteral("lumdata.mdb")));
                QVERIFY(other.isLocked());
                QVERIFY(!runList(st::StatList::TrafficLog));
                QCOMPARE(script.shown().size(), 1); // the in-use box
            } else {
                QVERIFY(runList(st::StatList::TrafficLog));
                QVERIFY2(script.shown().isEmpty(), qPrintable(script.texts().join(u'|')));
            }
        }
        // Told after the report, which is what the user meets.
        const QString leftByList = leftText();

        lum::ui::Script script;
        if (report == u"regular") {
            QVERIFY(sheetsOfMonth("Floppy = 0 AND Jav = '0'") > 0);
            const fr::RunResult r = fr::runRegularReport(kMonth, kMonth, out(), {});
            QVERIFY2(r.end == fr::RunEnd::Delivered, qPrintable(script.texts().join(u'|')));
            QCOMPARE(sheetsOfMonth("Floppy = 0 AND Jav = '0'"), 0);
            QVERIFY(QFile::exists(out() + r.report.baseName + QStringLiteral(".arj")));
        } else if (report == u"correction") {
            QVERIFY(sheetsOfMonth("Floppy2 = 0 AND Jav IN ('1', '2')") > 0);
            const fr::RunResult r = fr::runCorrectionReport(kMonth, kMonth, kMonth, out(), {});
            QVERIFY2(r.end == fr::RunEnd::Delivered, qPrintable(script.texts().join(u'|')));
            QCOMPARE(sheetsOfMonth("Floppy2 = 0 AND Jav IN ('1', '2')"), 0);
            QVERIFY(QFile::exists(out() + r.report.baseName + QStringLiteral(".arj")));
        } else {
            const fr::EuRunResult r = fr::runEuReport(kMonth, out(), {});
            QVERIFY2(r.end == fr::RunEnd::Delivered, qPrintable(script.texts().join(u'|')));
            QCOMPARE(r.report.records, 1);
            QVERIFY(QFile::exists(out() + r.report.fileName));
        }
        QVERIFY2(leftByList.isEmpty(), qPrintable(leftByList));
        QVERIFY2(leftText().isEmpty(), qPrintable(leftText()));
    }

    // A run that ends with a statement of a file it attached still under
    // way (a query read part-way, or one kept in the statement cache and
    // left unfinished): the file goes with the run all the same, and the
    // regular report after it is delivered and flagged, its own writes to
    // that file not refused as another program's.
    void reportAfterARunLeftAStatementUnderWay_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::newRow("a query read part-way") << false;
        QTest::newRow("a cached statement") << true;
    }
    void reportAfterARunLeftAStatementUnderWay()
    {
        QFETCH(bool, cached);
        const QString sql = QStringLiteral("SELECT name FROM st_seged.sqlite_master");
        std::optional<QSqlQuery> reading;
        {
            const st::SelectionFiles files; // as a list holds the scratch file
            if (cached) {
                QSqlQuery &query = lum::data::prepared(st::selectionDb(), sql);
                lum::data::exec(query);
                QVERIFY(query.next());
            } else {
                reading = lum::data::exec(st::selectionDb(), sql);
                QVERIFY(reading->next());
            }
        }
        const QString leftByRun = leftText();

        lum::ui::Script script;
        QVERIFY(sheetsOfMonth("Floppy = 0 AND Jav = '0'") > 0);
        const fr::RunResult r = fr::runRegularReport(kMonth, kMonth, out(), {});
        QVERIFY2(r.end == fr::RunEnd::Delivered, qPrintable(script.texts().join(u'|')));
        QCOMPARE(sheetsOfMonth("Floppy = 0 AND Jav = '0'"), 0);
        QVERIFY(QFile::exists(out() + r.report.baseName + QStringLiteral(".arj")));
        QVERIFY2(leftByRun.isEmpty(), qPrintable(leftByRun));
    }

    // The same through the windows as the user drives them from the main
    // window's menu: the traffic log of November run to its preview and
    // closed, then the regular report of that month, delivered and flagged.
    void reportWindowAfterTrafficLogWindow()
    {
        int previews = 0;
        lum::statistics::statisztForm::previewer() = [&previews](lum::print::qcPrinter &) { ++previews; };
        const auto previewBack = qScopeGuard([] { lum::statistics::statisztForm::previewer() = {}; });
        lum::shell::lumindul main;
        main.show();
        QTRY_VERIFY(main.isActiveWindow());
        lum::ui::Script script;

        QVERIFY(lum::test::trafficLogOfNovember(main));
        QVERIFY(lum::test::pressKey(Qt::Key_Return)); // Enter in the last field runs the list
        QVERIFY2(script.shown().isEmpty(), qPrintable(script.texts().join(u'|')));
        QCOMPARE(previews, 1);
        QTRY_VERIFY(!lum::shell::loadedWindow(QStringLiteral("statisztForm"))); // it closes after its list
        QTRY_VERIFY(main.isActiveWindow());

        QVERIFY(sheetsOfMonth("Floppy = 0 AND Jav = '0'") > 0);
        main.item(QStringLiteral("er"))->trigger();
        auto *report = qobject_cast<lum::fundreport::levForm *>(lum::shell::loadedWindow(QStringLiteral("levForm")));
        QVERIFY(report);
        QTRY_VERIFY(report->isActiveWindow());
        QCOMPARE(report->MaskEdBox1->maskText(), kMonth);
        QTest::mouseClick(report->Command3, Qt::LeftButton); // the output folder: the working folder
        auto *picker = qobject_cast<lum::shell::openform *>(lum::shell::loadedWindow(QStringLiteral("openform")));
        QVERIFY(picker);
        QTRY_VERIFY(picker->isActiveWindow());
        QTest::mouseClick(picker->Command1, Qt::LeftButton);
        QTRY_VERIFY(report->isActiveWindow());
        QTest::mouseClick(report->Command1, Qt::LeftButton);
        QVERIFY2(script.shown().isEmpty(), qPrintable(script.texts().join(u'|')));
        lum::shell::nemform *message = lum::shell::nemform::instance();
        QVERIFY(message && message->isVisible());
        QCOMPARE(message->SSPanel1->text(), fr::kPackedText);
        QCOMPARE(sheetsOfMonth("Floppy = 0 AND Jav = '0'"), 0);
        QVERIFY2(leftText().isEmpty(), qPrintable(leftText()));
        delete message;
        for (QWidget *w : lum::shell::loadedWindows())
            if (w && w != &main)
                delete w;
    }

    // Every run of the program, through its run function, to its end and
    // stopped by another program's lock of lumdata.mdb: each leaves every
    // connection clean, and the regular report runs after it.
    void everyRunLeavesConnectionsClean_data()
    {
        QTest::addColumn<std::function<void()>>("runFunction");
        QTest::addColumn<std::function<void()>>("prepare"); // what the run needs, before it
        for (const auto &list : st::statLists()) {
            const st::StatList which = list.list;
            QTest::newRow(qPrintable(QStringLiteral("statistics list %1").arg(int(which))))
                << std::function<void()>([which] { runList(which); }) << std::function<void()>();
        }
        QTest::newRow("regular report") << std::function<void()>([this] {
            fr::runRegularReport(kMonth, kMonth, out(), {});
        }) << std::function<void()>();
        QTest::newRow("correction report") << std::function<void()>([this] {
            fr::runCorrectionReport(kMonth, kMonth, kMonth, out(), {});
        }) << std::function<void()>();
        QTest::newRow("EU report") << std::function<void()>([this] { fr::runEuReport(kMonth, out(), {}); }) << std::function<void()>();
        QTest::newRow("flag reset") << std::function<void()>([] {
            fr::Floppy_Visszaallit(kMonth, kMonth, fr::FlagChoice::Both);
        }) << std::function<void()>();
        // The week's input checked before the run, as its window checks it.
        const auto weekly = std::make_shared<std::optional<lum::sickpay::RunInput>>();
        QTest::newRow("weekly sick-pay report") << std::function<void()>([this, weekly] {
            lum::sickpay::runReport(weekly->value(), out(), QDate(2026, 12, 10));
        }) << std::function<void()>([weekly] {
            *weekly = lum::sickpay::checkInput({QStringLiteral("0"), QStringLiteral("120101001"), QStringLiteral("51234"),
                                                QString(), QStringLiteral("2026"), QStringLiteral("47")})
                          .input;
            QVERIFY(weekly->has_value());
        });
        QTest::newRow("exchange export") << std::function<void()>([] {
            lum::exchange::fillExchangeDatabase(QStringLiteral("2026.11.01."), QStringLiteral("2026.11.30."));
        }) << std::function<void()>();
        QTest::newRow("daily backup") << std::function<void()>([this] {
            // The export into osszedata.mdb (its own row), then its copy.
            const lum::exchange::BackupFolder folder = lum::exchange::prepareBackupFolder(m_out->path());
            if (folder.error == 0)
                lum::exchange::copyExchangeFile(folder.path);
        }) << std::function<void()>();
        QTest::newRow("exchange import") << std::function<void()>([this] {
            lum::exchange::importExchangeFile(m_out->filePath(QStringLiteral("masik.mdb")));
        }) << std::function<void()>([this] {
            // The folder's export as another workstation's.
            const QString other = m_out->filePath(QStringLiteral("masik.mdb"));
            QVERIFY(QFile::copy(m_folder->file(lum::exchange::kExchangeFileName), other));
            lum::data::exec(lum::data::openPath(other, QStringLiteral("lum:masik")),
                            QStringLiteral("UPDATE AZONOSIT SET End_azon = 'ZZ9' || substr(End_azon, 4)"));
            lum::data::closePath(QStringLiteral("lum:masik"));
        });
        QTest::newRow("closing sheets' links") << std::function<void()>([] {
            lum::sheet::zarasKapcsolatokElokesziteseProba();
        }) << std::function<void()>();
        QTest::newRow("table browser's delete of a sheet") << std::function<void()>([] {
            const qint64 row = lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT MIN(rowid) FROM BETEG")).toLongLong();
            lum::refdata::deleteBrowsedRow(*lum::refdata::browsedTable(10), row);
        }) << std::function<void()>();
        QTest::newRow("sheet save") << std::function<void()>([] {
            lum::sheet::SheetRecord sheet = lum::test::sheet::teljesLap();
            lum::sheet::Adatlap_Tarol(sheet, lum::sheet::SaveContext{});
        }) << std::function<void()>([] {
            lum::test::sheet::alapadatok();
            lum::test::sheet::beavatkozas();
        });
        QTest::newRow("AKVO transfer") << std::function<void()>([this] {
            const QString akvo = m_out->filePath(QStringLiteral("AKVO.mdb"));
            if (!QFile::exists(akvo))
                lum::data::createFile(DbFile::Akvo, akvo);
            lum::exchange::akvoTransfer(true, m_out->path(), 1);
        }) << std::function<void()>();
        QTest::newRow("DOS conversion") << std::function<void()>([this] {
            std::array<bool, lum::exchange::kKonvRows> ticked{};
            ticked.fill(true);
            lum::exchange::runDosConversion(m_out->path(), ticked, {});
        }) << std::function<void()>();
        QTest::newRow("1.x conversion") << std::function<void()>([this] {
            // The folder's own lumdata.mdb as the earlier version's.
            const QString old = m_out->filePath(QStringLiteral("lumdata.mdb"));
            QFile::remove(old);
            QFile::copy(m_folder->file(QStringLiteral("lumdata.mdb")), old);
            lum::exchange::runVersion1Conversion(m_out->path(), {});
        }) << std::function<void()>();
    }
    void everyRunLeavesConnectionsClean()
    {
        QFETCH(std::function<void()>, runFunction);
        QFETCH(std::function<void()>, prepare);
        // A run function that fails throws what its window tells.
        const auto run = [&runFunction] {
            try {
                runFunction();
            } catch (const std::exception &) {
            }
        };
        lum::ui::Script script;
        // The exchange file the import and the copy read.
        lum::exchange::fillExchangeDatabase(QStringLiteral("2026.11.01."), QStringLiteral("2026.11.30."));

        if (prepare)
            prepare();

        // Run to its end.
        run();
        QVERIFY2(leftText().isEmpty(), qPrintable(leftText()));
        for (const DbFile file : lum::data::kSuppliedFiles)
            QVERIFY(lum::data::connectionIsClean(file));

        // Stopped by another program's lock.
        if (!lum::test::LockingProcess::tool().isEmpty()) {
            lum::test::shortenBusyWait(100);
            {
                lum::test::LockingProcess other(m_folder->file(QStringLiteral("lumdata.mdb")));
                QVERIFY(other.isLocked());
                run();
                QVERIFY2(leftText().isEmpty(), qPrintable(leftText()));
            }
            lum::test::shortenBusyWait(300);
        }

        // The report after it, with nothing held but what the report holds:
        // never refused for a lock (the month's sheets may have been reported
        // by the run, or put back by it unfit to report).
        script.clear();
        const fr::RunResult r = fr::runRegularReport(kMonth, kMonth, out(), {});
        QVERIFY2(r.number != lum::err::PermissionDenied, qPrintable(script.texts().join(u'|')));
        QVERIFY2(leftText().isEmpty(), qPrintable(leftText()));
        // And the list that writes its scratch table beside the sheets it reads.
        script.clear();
        QVERIFY2(runList(st::StatList::ReferrerSummary), qPrintable(script.texts().join(u'|')));
        QVERIFY2(leftText().isEmpty(), qPrintable(leftText()));
    }
};

QTEST_MAIN(TestRunsLeaveConnections)
#include "tst_runsleaveconnections.moc"
