// The statistics window's checks and runs, and lists rendered to PDF and
// read back as text.
#include "statfixture.h"

#include "statistics/lists.h"
#include "statistics/statisztform.h"

#include "data/sqlerror.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/maskededit.h"
#include "print/document.h"
#include "print/printer.h"
#include "statistics/selection.h"
#include "tests/support/eventbeat.h"
#include "tests/support/lockingprocess.h"
#include "tests/support/lockwaits.h"
#include "tests/support/peers.h"
#include "tests/support/userkeys.h"
#include "tests/support/workfolder.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <set>
#include <sqlite3.h>

using namespace lum::test::stats;
using lum::print::qcPrinter;
using lum::statistics::statisztForm;
namespace st = lum::statistics;

namespace {

QString pdfText(qcPrinter &doc)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    lum::print::PdfPrinterBackend backend(pdf);
    lum::print::PrinterBackendOverride o(&backend);
    doc.PrintDoc(1, doc.Pages());
    QProcess p;
    p.start(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Lines of the rendered text with runs of blanks made single.
QStringList simplified(const QString &text)
{
    QStringList out;
    for (const QString &l : text.split(QLatin1Char('\n')))
        out << l.simplified();
    return out;
}

void unitFixture()
{
    unit(QStringLiteral("0100"), QStringLiteral("Belgyógyászat"), 1.25);
    intervention(QStringLiteral("X1"), QStringLiteral("Vizsgálat"), 10);
    sheet(QStringLiteral("U1"), {{QStringLiteral("Szakrend"), QStringLiteral("0100")},
                                 {QStringLiteral("Terites"), QStringLiteral("01")},
                                 {QStringLiteral("Igenylo"), QStringLiteral("B1")},
                                 {QStringLiteral("F_datum"), QStringLiteral("2026.03.05.")}});
    line(QStringLiteral("U1"), QStringLiteral("X1"), 1234);
    line(QStringLiteral("U1"), QStringLiteral("X1"), 1);
}

// The statements of a connection that have started and given neither a row
// nor their end yet: while one is listed, SQLite is working inside it (a
// count, the sort before a sorted query's first row, an INSERT ... SELECT).
class StatementsAtWork {
public:
    explicit StatementsAtWork(const QSqlDatabase &database) : m_handle(lum::data::handleOf(database))
    {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW | SQLITE_TRACE_PROFILE,
                         &StatementsAtWork::event, this);
    }
    ~StatementsAtWork() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    bool working() const { return !m_working.empty(); }

private:
    static int event(unsigned type, void *self, void *stmt, void *)
    {
        auto &working = static_cast<StatementsAtWork *>(self)->m_working;
        if (type == SQLITE_TRACE_STMT)
            working.insert(stmt);
        else
            working.erase(stmt);
        return 0;
    }
    sqlite3 *m_handle;
    std::set<void *> m_working;
};

} // namespace

class TestStatsWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<lum::test::WorkFolder> m_folder;
    std::unique_ptr<lum::clock::FixedClock> m_clock;
    int m_previews = 0;
    QStringList m_previewed;

    static void showFrameOf(statisztForm &w, int mode)
    {
        switch (st::statListOf(mode)->frame) {
        case st::StatFrame::Days: w.betnaploFrame->show(); break;
        case st::StatFrame::Months: w.haviosszFrame->show(); break;
        case st::StatFrame::Unit: w.egyeniFrame->show(); break;
        }
    }

    std::unique_ptr<statisztForm> open(int mode)
    {
        auto w = std::make_unique<statisztForm>();
        w->Label1->setText(QString::number(mode));
        showFrameOf(*w, mode);
        w->show();
        return w;
    }

    // The first frame filled for one day of March and the code range 0100,
    // ready for its run.
    static void fillFirstFrame(statisztForm &w)
    {
        w.SSCheck1[7]->setChecked(true);
        w.Command2_Click();
        w.MaskEdBox1->setMaskText(QStringLiteral("2026.03.01."));
        w.MaskEdBox2->setMaskText(QStringLiteral("2026.03.31."));
        w.MaskEdBox2_Check();
        w.Text1->setText(QStringLiteral("0100"));
        w.Text2->setText(QStringLiteral("0100"));
    }

private slots:
    void initTestCase()
    {
        statisztForm::previewer() = [this](qcPrinter &doc) {
            ++m_previews;
            m_previewed = texts(doc);
        };
    }
    void init()
    {
        m_folder = std::make_unique<lum::test::WorkFolder>();
        m_clock = std::make_unique<lum::clock::FixedClock>(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        m_previews = 0;
        m_previewed.clear();
    }
    void cleanup()
    {
        m_clock.reset();
        lum::data::closeAll();
        m_folder.reset();
    }

    // Rendered text: the page header with number and count, the grouped
    // numbers, the unit subtotal.
    void interventionsByUnitInPdf()
    {
        unitFixture();
        qcPrinter doc;
        st::Elvegz_beav_nyom(doc, {QStringLiteral("2026.03"), QStringLiteral("2026.03"), QStringLiteral("0100"),
                                   QStringLiteral("0100"), QStringLiteral("01")});
        const QStringList lines = simplified(pdfText(doc));
        QVERIFY2(lines.contains(QStringLiteral("1 / 1 .oldal")), qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY(lines.contains(QStringLiteral("Összesített lista az elvégzett beavatkozásokról")));
        QVERIFY(lines.contains(QStringLiteral("Szakrendelő: 0100 - Belgyógyászat")));
        // 1235 x 10 points x 1.25 = 15437.5 forints: half to even gives 15 438.
        QVERIFY2(lines.contains(QStringLiteral("X1 Vizsgálat 1 235 10 12 350 15 438")),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY(lines.contains(QStringLiteral("Szakrendelő összesen: 1 235 10 12 350 15 438")));
        QVERIFY(lines.contains(QStringLiteral("Összesen: 1 235 10 12 350 15 438")));
    }

    void referrerSummaryInPdf()
    {
        unitFixture();
        qcPrinter doc;
        st::Bekuldok_havi_nyom(doc, {QStringLiteral("2026.03"), QStringLiteral("2026.03"), QStringLiteral("B1"),
                                     QStringLiteral("B1"), QStringLiteral("01")});
        const QStringList lines = simplified(pdfText(doc));
        // Two lines of 1234 and 1: forints 15425 and 12.5 print as 15 425 and 13.
        QVERIFY2(lines.contains(QStringLiteral("X1 Vizsgálat 1 234 10 12 340 15 425")),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY(lines.contains(QStringLiteral("X1 Vizsgálat 1 10 10 13")));
        QVERIFY(lines.contains(QStringLiteral("Szakrendelő összesen: 1 235 12 350 15 438")));
        QVERIFY(lines.contains(QStringLiteral("Beküldő: B1 - B1")));
    }

    void visitFeesInPdf()
    {
        sheet(QStringLiteral("V1"), {{QStringLiteral("Szakrend"), QStringLiteral("0100")},
                                     {QStringLiteral("PaciensID"), 42},
                                     {QStringLiteral("F_datum"), QStringLiteral("2026.03.02.")},
                                     {QStringLiteral("F_ido"), QStringLiteral("08:30:00")},
                                     {QStringLiteral("VizDijOsszeg"), 12000}});
        qcPrinter doc;
        st::VizDijStat_Nyom(doc, {QStringLiteral("2026.03"), QStringLiteral("2026.03"), QStringLiteral("0100"), false});
        const QStringList lines = simplified(pdfText(doc));
        QVERIFY2(lines.contains(QStringLiteral("-1 2026.03.02. 08:30 12 000")),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY(lines.contains(QStringLiteral("munkahely összesen: 12 000 Ft")));
    }

    // The first frame: the category step, the all-categories box, the
    // interval check, the run's checks in their order.
    void firstFrameSteps()
    {
        auto w = open(1);
        lum::ui::Script script;
        w->Command2_Click();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Nincs kiválasztva térítési kategória!")});
        QCOMPARE(script.last().title, QStringLiteral("Hiba"));
        QVERIFY(!w->MaskEdBox1->isEnabled());

        w->SSCheck2->click();
        for (QCheckBox *box : w->SSCheck1)
            QVERIFY(box->isChecked());
        w->SSCheck2->click();
        for (QCheckBox *box : w->SSCheck1)
            QVERIFY(!box->isChecked());
        w->SSCheck1[7]->setChecked(true);
        script.clear();
        w->Command2_Click();
        QVERIFY(script.shown().isEmpty());
        QVERIFY(w->MaskEdBox1->isEnabled() && w->MaskEdBox2->isEnabled());

        w->MaskEdBox1->setMaskText(QStringLiteral("2026.03.05."));
        w->MaskEdBox2->setMaskText(QStringLiteral("2026.03.01."));
        w->MaskEdBox2_Check();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Hibás dátumintervallum (ig>tól)!")});
        QVERIFY(!w->Text1->isEnabled());
        w->MaskEdBox2->setMaskText(QStringLiteral("2026.03.05."));
        script.clear();
        w->MaskEdBox2_Check();
        QVERIFY(script.shown().isEmpty());
        QVERIFY(w->Text1->isEnabled() && w->Text2->isEnabled());

        // Enter in Text2 runs as the button does: the unit codes are checked.
        QTest::keyClick(w->Text2, Qt::Key_Return);
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Szakrendelő: -tól kitöltése kötelező!")});
        QCOMPARE(m_previews, 0);
    }

    void firstFrameRunPreviewsAndCloses()
    {
        sheet(QStringLiteral("S1"), {{QStringLiteral("Szakrend"), QStringLiteral("0100")},
                                     {QStringLiteral("Terites"), QStringLiteral("0A")},
                                     {QStringLiteral("F_datum"), QStringLiteral("2026.03.05.")},
                                     {QStringLiteral("Naplo"), 1}});
        auto w = open(1);
        lum::ui::Script script;
        fillFirstFrame(*w);
        w->Command4_Click();
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(m_previews, 1);
        QCOMPARE(m_previewed.last(), QStringLiteral("Munkahely összesen:  1"));
        QCOMPARE(w->SSPanel8->text(), QStringLiteral("Lista kész!"));
        QVERIFY(!w->isVisible());
    }

    // While a list is built the window neither closes nor starts the run
    // again: a second Enter in the code field (whose run ends by closing the
    // window) and a close both wait; the window closes once, after the
    // preview, as a window of the program does (deleted on close).
    void runningListKeepsTheWindow_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("traffic log") << int(st::StatList::TrafficLog);
        QTest::newRow("referrer list") << int(st::StatList::ReferrerList);
    }
    void runningListKeepsTheWindow()
    {
        QFETCH(int, mode);
        // Enough sheets that the list lets events through while it is built.
        constexpr int kSheets = 3000;
        {
            lum::data::Transaction tx(lum::data::DbFile::Lumdata);
            for (int i = 1; i <= kSheets; ++i)
                sheet(QStringLiteral("R%1").arg(i), {{QStringLiteral("Szakrend"), QStringLiteral("0100")},
                                                     {QStringLiteral("Igenylo"), QStringLiteral("0100")},
                                                     {QStringLiteral("Terites"), QStringLiteral("0A")},
                                                     {QStringLiteral("F_datum"), QStringLiteral("2026.03.05.")},
                                                     {QStringLiteral("Naplo"), i}});
            tx.commit();
        }
        auto *w = new statisztForm;
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<statisztForm> alive(w);
        w->Label1->setText(QString::number(mode));
        showFrameOf(*w, mode);
        w->show();
        lum::ui::Script script;
        fillFirstFrame(*w);

        bool interrupted = false, openDuringRun = false;
        QTimer::singleShot(0, w, [&] {
            interrupted = true;
            QTest::keyClick(w->Text2, Qt::Key_Return);
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            openDuringRun = alive && w->isVisible();
        });
        QTest::keyClick(w->Text2, Qt::Key_Return);
        QVERIFY(interrupted);
        QVERIFY(openDuringRun);
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(m_previews, 1);
        QVERIFY(m_previewed.last().endsWith(QStringLiteral("  %1").arg(kSheets)));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive.isNull());
    }

    // A large selection works a long time inside SQLite before its first row
    // (the count, the sort of a year's sheets): the window's events run in
    // there too, and the bar moves before the first row arrives. Every list
    // that selects is checked the same way, through its frame's button.
    void selectionKeepsTheWindowAlive_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("code"); // the unit, referrer or TAJ the frame's code fields take
        QTest::newRow("traffic log") << int(st::StatList::TrafficLog) << QStringLiteral("0100");
        QTest::newRow("referrer summary") << int(st::StatList::ReferrerSummary) << QStringLiteral("B1");
        QTest::newRow("interventions by unit") << int(st::StatList::InterventionsByUnit) << QStringLiteral("0100");
        QTest::newRow("referrer list") << int(st::StatList::ReferrerList) << QStringLiteral("B1");
        QTest::newRow("cost statement") << int(st::StatList::CostStatement) << QStringLiteral("123456789");
        QTest::newRow("combined list") << int(st::StatList::CombinedList) << QStringLiteral("0100");
        QTest::newRow("visit fees") << int(st::StatList::VisitFees) << QStringLiteral("0100");
    }
    void selectionKeepsTheWindowAlive()
    {
        QFETCH(int, mode);
        QFETCH(QString, code);
        constexpr int kSheets = 2000;
        {
            lum::data::Transaction tx(lum::data::DbFile::Lumdata);
            for (int i = 1; i <= kSheets; ++i) {
                const QString id = QStringLiteral("R%1").arg(i);
                sheet(id, {{QStringLiteral("Szakrend"), QStringLiteral("0100")},
                           {QStringLiteral("Igenylo"), QStringLiteral("B1")},
                           {QStringLiteral("Terites"), QStringLiteral("0A")},
                           {QStringLiteral("Szem_szam"), QStringLiteral("123456789")},
                           {QStringLiteral("F_datum"),
                            QStringLiteral("2026.03.%1.").arg(1 + i % 28, 2, 10, QLatin1Char('0'))},
                           {QStringLiteral("Naplo"), i}});
                line(id, QStringLiteral("X%1").arg(i % 7), 1);
            }
            tx.commit();
        }
        auto w = open(mode);
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        lum::ui::Script script;
        // The frame's fields, reached and typed as a user does: each value,
        // then Enter to the next field.
        const auto typeInTurn = [](const QStringList &values) {
            for (qsizetype i = 0; i < values.size(); ++i)
                if (!lum::test::typeKeys(values[i]) || (i + 1 < values.size() && !lum::test::pressKey(Qt::Key_Return)))
                    return false;
            return true;
        };
        const QString month = QStringLiteral("202603");
        switch (st::statListOf(mode)->frame) {
        case st::StatFrame::Days:
            QTest::mouseClick(w->SSCheck1[7], Qt::LeftButton);
            QTest::mouseClick(w->Command2, Qt::LeftButton);
            QCOMPARE(lum::test::focusedName(), QStringLiteral("MaskEdBox1"));
            QVERIFY(typeInTurn({QStringLiteral("20260301"), QStringLiteral("20260331"), code, code}));
            break;
        case st::StatFrame::Months:
            QTest::mouseClick(w->MaskEdBox3, Qt::LeftButton);
            QVERIFY(typeInTurn({month, month, code, code, QStringLiteral("0A")}));
            break;
        case st::StatFrame::Unit:
            QTest::mouseClick(w->MaskEdBox5, Qt::LeftButton);
            QVERIFY(typeInTurn({month, month, code}));
            break;
        }
        QVERIFY(script.shown().isEmpty());

        QProgressBar *bar = mode == 1 || mode == 5 ? w->ProgressBar1 : mode <= 4 ? w->ProgressBar2 : w->ProgressBar3;
        StatementsAtWork sqlite(st::selectionDb());
        int firedInside = 0, movedInside = 0;
        QTimer beat;
        beat.setInterval(0);
        connect(&beat, &QTimer::timeout, [&] { firedInside += sqlite.working(); });
        connect(bar, &QProgressBar::valueChanged, [&](int value) { movedInside += value > 0 && sqlite.working(); });
        const int every = statisztForm::eventsEveryMs();
        statisztForm::eventsEveryMs() = 0; // the events run at every call back, however short the statements
        const auto restore = qScopeGuard([every] { statisztForm::eventsEveryMs() = every; });
        beat.start();
        QPushButton *button = mode == 1 || mode == 5 ? w->Command4 : mode <= 4 ? w->Command5 : w->Command6;
        button->click();
        beat.stop();

        QVERIFY(script.shown().isEmpty());
        QCOMPARE(m_previews, 1);
        QVERIFY2(firedInside > 0, "the event loop never ran inside the selection's statements");
        QVERIFY2(movedInside > 0, "the bar did not move before a statement gave its first row");
        QCOMPARE(bar->value(), bar->maximum());
    }

    // A file held locked by another program (another workstation, a backup,
    // the sqlite3 tool) from before the session's first list: the list says
    // within one busy time-out that the database is in use, not that a file
    // is missing; once the lock is gone the next list runs.
    void lockedFileAtFirstUseIsReportedAsInUse_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("sheets") << QStringLiteral("lumdata.mdb");
        QTest::newRow("scratch table") << QStringLiteral("lumseged.mdb");
    }
    void lockedFileAtFirstUseIsReportedAsInUse()
    {
        QFETCH(QString, file);
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        unitFixture();
        lum::data::closeAll(); // a new session: no file opened yet
        const QStringList values{QStringLiteral("202603"), QStringLiteral("202603"), QStringLiteral("0100"),
                                 QStringLiteral("0100"), QStringLiteral("01")};
        // The frame filled as a user fills it, then its button clicked.
        const auto runFrame = [&values](statisztForm &w) {
            QTest::mouseClick(w.MaskEdBox3, Qt::LeftButton);
            for (const QString &value : values)
                if (!lum::test::typeKeys(value) || !lum::test::pressKey(Qt::Key_Return))
                    return false;
            QTest::mouseClick(w.Command5, Qt::LeftButton);
            return true;
        };
        lum::ui::Script script;
        {
            lum::test::LockingProcess other(m_folder->file(file));
            QVERIFY(other.isLocked());
            auto w = open(int(st::StatList::InterventionsByUnit));
            QVERIFY(QTest::qWaitForWindowActive(w.get()));
            const lum::test::LockWaitsSeen seen;
            QVERIFY(runFrame(*w));
            QCOMPARE(seen.waits(), 1); // told after one wait
            QCOMPARE(script.texts(),
                     QStringList{QStringLiteral("Hiba lépett fel a nyomtatás során!70\n") + lum::data::kInUseText});
            QCOMPARE(m_previews, 0);
        }
        script.clear();
        auto w = open(int(st::StatList::InterventionsByUnit));
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QVERIFY(runFrame(*w));
        QVERIFY2(script.shown().isEmpty(), qPrintable(script.texts().join(u'|')));
        QCOMPARE(m_previews, 1);
    }

    // A list that meets a file another program holds locked waits for it
    // with the window alive: a timer of the window's thread keeps firing
    // (the window repaints), nothing is said, and once the other program
    // lets go the list is the one a run without the lock gives.
    void listWaitsForALockWithTheWindowAlive_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("sheets") << QStringLiteral("lumdata.mdb");
        QTest::newRow("scratch table") << QStringLiteral("lumseged.mdb");
    }
    void listWaitsForALockWithTheWindowAlive()
    {
        QFETCH(QString, file);
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        unitFixture();
        const QStringList values{QStringLiteral("202603"), QStringLiteral("202603"), QStringLiteral("0100"),
                                 QStringLiteral("0100"), QStringLiteral("01")};
        const auto fillFrame = [&values](statisztForm &w) {
            QTest::mouseClick(w.MaskEdBox3, Qt::LeftButton);
            for (const QString &value : values)
                if (!lum::test::typeKeys(value) || !lum::test::pressKey(Qt::Key_Return))
                    return false;
            return true;
        };
        lum::ui::Script script;
        {
            auto w = open(int(st::StatList::InterventionsByUnit));
            QVERIFY(QTest::qWaitForWindowActive(w.get()));
            QVERIFY(fillFrame(*w));
            QTest::mouseClick(w->Command5, Qt::LeftButton);
        }
        QCOMPARE(m_previews, 1);
        const QStringList unlocked = m_previewed;
        QVERIFY(!unlocked.isEmpty());

        auto w = open(int(st::StatList::InterventionsByUnit));
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QVERIFY(fillFrame(*w));
        lum::test::LockingProcess other(m_folder->file(file));
        QVERIFY(other.isLocked());
        lum::test::EventBeat beat;
        QObject inScope;
        QTimer::singleShot(1500, &inScope, [&] {
            beat.stop();
            other.release();
        });
        QElapsedTimer took;
        took.start();
        QTest::mouseClick(w->Command5, Qt::LeftButton);
        QVERIFY2(took.elapsed() >= 1400, qPrintable(QString::number(took.elapsed())));
        QVERIFY2(script.shown().isEmpty(), qPrintable(script.texts().join(u'|')));
        QCOMPARE(m_previews, 2);
        QCOMPARE(m_previewed, unlocked);
        QVERIFY2(beat.tookEvents(), qPrintable(beat.seen()));
    }

    // The bar is repainted for every pixel its fill grows, not only when
    // QProgressBar judges a step worth a repaint (several pixels): a long
    // list moved the bar a few times a second, and in a year's selection the
    // screen stood still for half a second at a time.
    void barShowsEveryPixelItsFillGrows()
    {
        constexpr int kSheets = 3000;
        {
            lum::data::Transaction tx(lum::data::DbFile::Lumdata);
            for (int i = 1; i <= kSheets; ++i) {
                const QString id = QStringLiteral("R%1").arg(i);
                sheet(id, {{QStringLiteral("Szakrend"), QStringLiteral("0100")},
                           {QStringLiteral("Terites"), QStringLiteral("0A")},
                           {QStringLiteral("F_datum"), QStringLiteral("2026.03.05.")},
                           {QStringLiteral("Naplo"), i}});
                line(id, QStringLiteral("X%1").arg(i % 7), 1);
            }
            tx.commit();
        }
        auto w = open(int(st::StatList::TrafficLog));
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        lum::ui::Script script;
        QTest::mouseClick(w->SSCheck1[7], Qt::LeftButton);
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        QCOMPARE(lum::test::focusedName(), QStringLiteral("MaskEdBox1"));
        for (const QString &typed : {QStringLiteral("20260301"), QStringLiteral("20260331"), QStringLiteral("0100")}) {
            QVERIFY(lum::test::typeKeys(typed));
            QVERIFY(lum::test::pressKey(Qt::Key_Return));
        }
        QVERIFY(lum::test::typeKeys(QStringLiteral("0100")));

        // The fill of every paint of the bar, in pixels of its width.
        std::set<int> painted;
        QProgressBar *bar = w->ProgressBar1;
        struct PaintWatch : QObject {
            std::function<void()> seen;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    seen();
                return false;
            }
        } watch;
        watch.seen = [&] {
            if (bar->maximum() > 0)
                painted.insert(int(qint64(bar->width()) * bar->value() / bar->maximum()));
        };
        bar->installEventFilter(&watch);
        const int every = statisztForm::eventsEveryMs();
        statisztForm::eventsEveryMs() = 0; // the events run at every call back
        const auto restore = qScopeGuard([every] { statisztForm::eventsEveryMs() = every; });
        QVERIFY(lum::test::pressKey(Qt::Key_Return));

        QVERIFY(script.shown().isEmpty());
        QCOMPARE(m_previews, 1);
        QVERIFY2(int(painted.size()) >= bar->width() / 3,
                 qPrintable(QStringLiteral("%1 fills painted over %2 pixels").arg(painted.size()).arg(bar->width())));
    }

    // A refused date or code: its message, then the focus back in the field
    // the message is about, with its text selected for typing over. The user
    // clicks into the frame's first field and types each value, then Enter.
    void refusalReturnsToItsField_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        const QString month = QStringLiteral("202603");
        QTest::newRow("days the wrong way round")
            << 1 << QStringList{QStringLiteral("20260305"), QStringLiteral("20260301")}
            << QStringLiteral("Hibás dátumintervallum (ig>tól)!") << QStringLiteral("MaskEdBox2");
        QTest::newRow("a day left empty")
            << 1 << QStringList{QStringLiteral("20260305"), QString()}
            << QStringLiteral("Hibás dátumintervallum (ig>tól)!") << QStringLiteral("MaskEdBox2");
        QTest::newRow("first unit missing")
            << 1 << QStringList{QStringLiteral("20260301"), QStringLiteral("20260331"), QString(), QString()}
            << QStringLiteral("Szakrendelő: -tól kitöltése kötelező!") << QStringLiteral("Text1");
        QTest::newRow("last referrer missing")
            << 5 << QStringList{QStringLiteral("20260301"), QStringLiteral("20260331"), QStringLiteral("B1"), QString()}
            << QStringLiteral("Szakrendelő: -ig kitöltése kötelező!") << QStringLiteral("Text2");
        QTest::newRow("category in lower case")
            << 3 << QStringList{month, month, QStringLiteral("B1"), QStringLiteral("B9"), QStringLiteral("0a")}
            << QStringLiteral("Nem megfelelő Térítési kategória kód! Beír másikat?") << QStringLiteral("Text5");
        QTest::newRow("first month missing")
            << 8 << QStringList{QString(), QString(), QString()} << QStringLiteral("Dátum: -tól kitöltése kötelező!")
            << QStringLiteral("MaskEdBox5");
        QTest::newRow("last month missing")
            << 7 << QStringList{month, QString(), QStringLiteral("0100")}
            << QStringLiteral("Dátum: -ig kitöltése kötelező!") << QStringLiteral("MaskEdBox6");
        QTest::newRow("TAJ missing") << 6 << QStringList{month, month, QString()}
                                     << QStringLiteral("Munkahelykód kitöltése kötelező!") << QStringLiteral("Text6");
    }
    void refusalReturnsToItsField()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, values);
        QFETCH(QString, message);
        QFETCH(QString, field);
        auto w = open(mode);
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        lum::ui::Script script;
        script.answer(lum::ui::Yes); // "Beír másikat?": yes, another code
        switch (st::statListOf(mode)->frame) {
        case st::StatFrame::Days:
            QTest::mouseClick(w->SSCheck1[0], Qt::LeftButton, {},
                              QPoint(8, w->SSCheck1[0]->height() / 2)); // on its box
            QTest::mouseClick(w->Command2, Qt::LeftButton);
            break;
        case st::StatFrame::Months: QTest::mouseClick(w->MaskEdBox3, Qt::LeftButton); break;
        case st::StatFrame::Unit: QTest::mouseClick(w->MaskEdBox5, Qt::LeftButton); break;
        }
        for (const QString &value : values) {
            QVERIFY(lum::test::typeKeys(value));
            QVERIFY(lum::test::pressKey(Qt::Key_Return));
        }
        QCOMPARE(script.texts(), QStringList{message});
        QCOMPARE(lum::test::focusedName(), field);
        auto *edit = qobject_cast<QLineEdit *>(lum::test::focusedWidget());
        QVERIFY(edit);
        // A value typed is selected whole, to be typed over (an empty field
        // has the cursor at its first place instead).
        if (edit->displayText().contains(QRegularExpression(QStringLiteral("\\w"))))
            QCOMPARE(edit->selectedText(), edit->text());
        QCOMPARE(m_previews, 0);
    }

    // Coming back to the window (from a message box, the preview, another
    // program) keeps the codes typed; a window opened again or given another
    // mode starts with empty code fields.
    void activationKeepsTypedCodes()
    {
        auto w = open(int(st::StatList::ReferrerSummary));
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QWidget other;
        const auto awayAndBack = [&] {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w.get()));
        };
        w->Text3->setText(QStringLiteral("H00001"));
        w->Text4->setText(QStringLiteral("H00009"));
        w->Text5->setText(QStringLiteral("01"));
        awayAndBack();
        QCOMPARE(w->Text3->text(), QStringLiteral("H00001"));
        QCOMPARE(w->Text4->text(), QStringLiteral("H00009"));
        QCOMPARE(w->Text5->text(), QStringLiteral("01"));

        // A run with its preview and message: the codes stay for the next run.
        lum::ui::Script script;
        w->Command5_Click();
        QCOMPARE(script.texts().last(), QStringLiteral("Nincs nyomtatható adat!"));
        awayAndBack();
        QCOMPARE(w->Text3->text(), QStringLiteral("H00001"));

        w->Label1->setText(QString::number(int(st::StatList::InterventionsByUnit)));
        awayAndBack();
        QVERIFY(w->Text3->text().isEmpty() && w->Text4->text().isEmpty() && w->Text5->text().isEmpty());

        w->Text3->setText(QStringLiteral("0100"));
        w->hide();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QVERIFY(w->Text3->text().isEmpty());
    }

    void secondFrameCategoryCheck()
    {
        auto w = open(3);
        lum::ui::Script script;
        w->Text5->setText(QStringLiteral("0a"));
        script.answer(lum::ui::No);
        w->Text5_LostFocus();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Nem megfelelő Térítési kategória kód! Beír másikat?")});
        QCOMPARE(script.last().style, int(lum::ui::YesNo | lum::ui::Critical));
        QVERIFY(!w->Command5->isEnabled());
        w->Text5->setText(QStringLiteral(" 0A "));
        w->Text5_LostFocus();
        QVERIFY(w->Command5->isEnabled());
        QCOMPARE(w->Text5->text(), QStringLiteral(" 0A "));
        // An empty selection: the message, then the preview of the heading.
        w->Command5_Click();
        QCOMPARE(script.texts().last(), QStringLiteral("Nincs nyomtatható adat!"));
        QCOMPARE(m_previews, 1);
        QCOMPARE(m_previewed.size(), 10);
        QVERIFY(w->isVisible());
    }

    void thirdFrameChecks()
    {
        auto w = open(8);
        lum::ui::Script script;
        QTest::keyClick(w->Text6, Qt::Key_Return);
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Dátum: -tól kitöltése kötelező!")});
        w->MaskEdBox5->setMaskText(QStringLiteral("2026.03"));
        w->Command6_Click();
        QCOMPARE(script.texts().last(), QStringLiteral("Dátum: -ig kitöltése kötelező!"));
        w->MaskEdBox6->setMaskText(QStringLiteral("2026.03"));
        w->Command6_Click();
        QCOMPARE(script.texts().last(), QStringLiteral("Munkahelykód kitöltése kötelező!"));
        QCOMPARE(m_previews, 0);
        // All units: an empty code passes.
        w->osszMunkahely->setChecked(true);
        script.clear();
        w->Command6_Click();
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(m_previews, 1);
        QCOMPARE(m_previewed[5], QStringLiteral("Vizitdíj statisztika"));
    }
};

QTEST_MAIN(TestStatsWindow)
#include "tst_stats_window.moc"
