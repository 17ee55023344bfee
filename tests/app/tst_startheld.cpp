// The whole program started while another program holds lumdata.mdb locked
// (the sqlite3 tool inside BEGIN EXCLUSIVE), as main() starts it: the main
// window is on the screen at once, the start waits for the file one busy
// time-out and tells it in one box; a return to the main window while the
// file stays held neither waits nor tells it again, and once the file is free
// the activation's checks run as ever. A close given through the window
// system during the wait is carried out once the box is answered. The links
// of a folder of the previous release are worked out with the main window on
// the screen.
#include "app/startup.h"
#include "app/windows.h"
#include "data/database.h"
#include "data/sqlerror.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/maskededit.h"
#include "shell/lumindul.h"
#include "tests/support/lockingprocess.h"
#include "tests/support/peers.h"
#include "tests/support/programswitch.h"
#include "tests/support/queuedclose.h"
#include "tests/support/waitlimit.h"
#include "tests/support/workfolder.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>

using lum::shell::lumindul;

namespace {

// A box the program showed, and when (from the start).
struct Box {
    QString text;
    qint64 atMs = 0;
};

lumindul *shownMainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *main = qobject_cast<lumindul *>(w);
            main && main->isVisible() && main->windowHandle() && main->windowHandle()->isExposed())
            return main;
    return nullptr;
}

// Runs the program as main() does; `look` is called every 20 ms from the
// start on, also while the start waits. Returns the program's exit code, 99
// when it had not ended within `limitMs`.
int runProgram(const std::function<void()> &look, int limitMs,
               const lum::shell::StartUpSteps &steps = lum::app::startUpSteps())
{
    QTimer looking;
    QObject::connect(&looking, &QTimer::timeout, look);
    looking.start(20);
    QTimer watchdog; // a test must never hang
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QApplication::exit(99); });
    watchdog.start(limitMs);
    const int code = lum::shell::runProgram(steps);
    lum::data::closeAll();
    return code;
}

} // namespace

class TestStartHeld : public QObject {
    Q_OBJECT

    QElapsedTimer m_sinceStart;
    QList<Box> m_boxes;

private slots:
    void initTestCase() { lum::app::registerAllWindows(); }

    void init()
    {
        m_boxes.clear();
        lum::data::closeAll(); // a new run of the program: no file opened yet
    }
    void cleanup() { lum::ui::setDialogHandler({}); }

    // One wait, one box, the main window on the screen before the wait is
    // over; a return from another program with the file still held takes no
    // wait and no box; once the file is free, a return runs every check (a
    // new installation: the institution question). The lock is held
    // throughout, so a wait lasts the whole busy time-out.
    void startWaitsOnceWithTheMainWindowOnTheScreen()
    {
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        lum::test::WorkFolder folder; // a new installation: no institution record
        lum::test::LockingProcess other(folder.file(QStringLiteral("lumdata.mdb")));
        QVERIFY(other.isLocked());
        lum::ui::setDialogHandler({[this](const lum::ui::Shown &shown, QWidget *) {
                                       m_boxes.append({shown.text, m_sinceStart.elapsed()});
                                       // The institution question: not now.
                                       return shown.buttons() == lum::ui::YesNo ? int(lum::ui::No)
                                                                                : lum::ui::firstAnswer(shown.style);
                                   },
                                   {}});

        qint64 mainShownAt = -1;
        qint64 returnHeldMs = -1;
        int boxesAfterReturnHeld = -1;
        bool returnedFree = false;
        bool afterTheStart = false;
        const auto returns = [&] {
            lumindul *main = shownMainWindow();
            // Switched to another program and back, the file still held.
            QElapsedTimer took;
            took.start();
            if (!lum::test::useAnotherProgram() || !lum::test::clickInto(main))
                return QApplication::exit(98);
            returnHeldMs = took.elapsed();
            boxesAfterReturnHeld = int(m_boxes.size());
            // The other program lets go; the next return runs the checks.
            if (!other.releaseAndWait())
                return QApplication::exit(97);
            returnedFree = lum::test::useAnotherProgram() && lum::test::clickInto(main);
            QApplication::exit(0);
        };
        m_sinceStart.start();
        const int code = runProgram(
            [&] {
                if (mainShownAt < 0 && shownMainWindow())
                    mainShownAt = m_sinceStart.elapsed();
                if (!afterTheStart && !m_boxes.isEmpty()) {
                    afterTheStart = true;
                    QTimer::singleShot(100, returns);
                }
            },
            lum::test::kWaitLimitMs);
        QCOMPARE(code, 0);

        QVERIFY2(mainShownAt >= 0 && mainShownAt < lum::data::kBusyTimeoutMs, qPrintable(QString::number(mainShownAt)));
        QVERIFY(!m_boxes.isEmpty());
        QCOMPARE(m_boxes.first().text, QStringLiteral("Az egyéb paraméterek nem olvashatók! ") + lum::data::kInUseText);
        // After one busy time-out, not two.
        QVERIFY2(m_boxes.first().atMs >= lum::data::kBusyTimeoutMs
                     && m_boxes.first().atMs < 2 * lum::data::kBusyTimeoutMs,
                 qPrintable(QString::number(m_boxes.first().atMs)));

        QCOMPARE(boxesAfterReturnHeld, 1);
        QVERIFY2(returnHeldMs >= 0 && returnHeldMs < lum::data::kBusyTimeoutMs,
                 qPrintable(QString::number(returnHeldMs)));

        QVERIFY(returnedFree);
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes.at(1).text, QStringLiteral("Az intézeti adatok nincsenek kitöltve!Kívánja most kitölteni?"));
    }

    // The close box used while the start waits: Qt holds it with the user's
    // input through the wait; the box that tells the lock opens, the user
    // answers it, and then the program ends.
    void closeDuringTheWaitIsCarriedOutAfterTheBox()
    {
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        lum::test::WorkFolder folder;
        lum::test::LockingProcess other(folder.file(QStringLiteral("lumdata.mdb")));
        QVERIFY(other.isLocked());
        QPointer<lumindul> main;
        bool endedUnderTheBox = false;
        lum::ui::setDialogHandler({[&](const lum::ui::Shown &shown, QWidget *parent) {
                                       m_boxes.append({shown.text, m_sinceStart.elapsed()});
                                       QMessageBox drawn(QMessageBox::Critical, shown.title, shown.text,
                                                         QMessageBox::Ok, parent);
                                       // Read for a moment, then OK with Enter.
                                       QTimer::singleShot(200, &drawn, [&] {
                                           endedUnderTheBox = !main || main->programEnded();
                                           QTest::keyClick(&drawn, Qt::Key_Return);
                                       });
                                       drawn.exec();
                                       return int(lum::ui::Ok);
                                   },
                                   {}});

        qint64 closedAt = -1;
        m_sinceStart.start();
        const int code = runProgram(
            [&] {
                if (!main)
                    main = shownMainWindow();
                // Once the wait shows (its cursor): the close box.
                const QCursor *cursor = QGuiApplication::overrideCursor();
                if (main && closedAt < 0 && cursor && cursor->shape() == Qt::WaitCursor) {
                    closedAt = m_sinceStart.elapsed();
                    lum::test::queueWindowSystemClose(main);
                }
            },
            lum::test::kWaitLimitMs);

        QVERIFY(closedAt >= 0);
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(closedAt < m_boxes.first().atMs, "the close was not given during the wait");
        QCOMPARE(m_boxes.first().text, QStringLiteral("Az egyéb paraméterek nem olvashatók! ") + lum::data::kInUseText);
        QVERIFY2(!endedUnderTheBox, "the program ended before the box was answered");
        QCOMPARE(code, 0); // 99: the close was dropped, the program went on
    }

    // A folder as the previous release leaves it, its closing sheets never
    // linked: the start's work-out runs with the main window on the screen,
    // the window's events going on, its date and time shown; the
    // activation's checks (a new installation: the institution question) run
    // after it. A close of the main window given through the window system
    // during the work-out ends the program once it is over, no check run.
    void theLinksAreWorkedOutWithTheMainWindowOnTheScreen_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("then the checks") << false;
        QTest::newRow("a close during it") << true;
    }
    void theLinksAreWorkedOutWithTheMainWindowOnTheScreen()
    {
        QFETCH(bool, close);
        lum::test::WorkFolder folder; // a new installation: no institution record
        QVERIFY(!lum::data::hasTable(lum::data::DbFile::Lumdata, QStringLiteral("TappenzZaras")));
        lum::data::closeAll();
        lum::ui::setDialogHandler({[this](const lum::ui::Shown &shown, QWidget *) {
                                       m_boxes.append({shown.text, m_sinceStart.elapsed()});
                                       return shown.buttons() == lum::ui::YesNo ? int(lum::ui::No)
                                                                                : lum::ui::firstAnswer(shown.style);
                                   },
                                   {}});
        const lum::clock::FixedClock clock(QDateTime(QDate(2026, 12, 10), QTime(9, 30, 15)));
        lum::shell::StartUpSteps steps = lum::app::startUpSteps();
        bool onScreenAtTheWorkOut = false;
        QStringList dateAndTimeShown;
        bool workedOut = false;
        int boxesBeforeItsEnd = -1;
        steps.onScreen = [&, workOut = steps.onScreen] {
            lumindul *main = shownMainWindow();
            onScreenAtTheWorkOut = main != nullptr;
            if (main)
                dateAndTimeShown = QStringList{main->MaskEdBox5->displayText(), main->MaskEdBox6->displayText()};
            if (close && main)
                lum::test::queueWindowSystemClose(main);
            // What the work-out's pumps let through: the close waits.
            lum::data::runEventsWithoutInput();
            workOut();
            boxesBeforeItsEnd = int(m_boxes.size());
            workedOut = lum::data::hasTable(lum::data::DbFile::Lumdata, QStringLiteral("TappenzZaras"));
        };
        m_sinceStart.start();
        const int code = runProgram(
            [&] {
                if (!close && m_boxes.size() == 1)
                    QApplication::exit(0);
            },
            lum::test::kWaitLimitMs, steps);
        QCOMPARE(code, 0); // 99: the close was dropped, or the checks never ran
        QVERIFY(onScreenAtTheWorkOut);
        // What the main window shows meanwhile: the date and time, not empty fields.
        QCOMPARE(dateAndTimeShown, QStringList({QStringLiteral("2026.12.10."), QStringLiteral("09:30:15")}));
        QVERIFY(workedOut);
        QCOMPARE(boxesBeforeItsEnd, 0);
        if (close)
            QVERIFY(m_boxes.isEmpty());
        else
            QCOMPARE(m_boxes.value(0).text,
                     QStringLiteral("Az intézeti adatok nincsenek kitöltve!Kívánja most kitölteni?"));
    }

    // The start's step on the screen is made of parts (the report files of
    // killed runs settled, then the closing links worked out): its small
    // window says the part under way, from the first part's text on.
    void startUpStepSaysEachPart()
    {
        lum::test::WorkFolder folder;
        lum::data::closeAll();
        lum::ui::setDialogHandler({[](const lum::ui::Shown &shown, QWidget *) {
                                       return shown.buttons() == lum::ui::YesNo ? int(lum::ui::No)
                                                                                : lum::ui::firstAnswer(shown.style);
                                   },
                                   {}});
        const auto shownText = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == u"startUpStep" && w->isVisible())
                    if (const auto *label = w->findChild<QLabel *>(QStringLiteral("text")))
                        return label->text();
            return QString();
        };
        // Each part lasts until the small window shows what it says.
        const auto partShown = [&](const QString &text) {
            QElapsedTimer waited;
            waited.start();
            while (shownText() != text && waited.elapsed() < lum::test::kWaitLimitMs)
                lum::data::runEventsWithoutInput();
            return shownText();
        };
        lum::shell::StartUpSteps steps = lum::app::startUpSteps();
        QStringList shown;
        steps.onScreen = [&] {
            shown << partShown(lum::app::kSettlingText);
            lum::shell::setStartUpStepText(lum::app::kClosingLinksText);
            shown << partShown(lum::app::kClosingLinksText);
            QApplication::exit(0);
        };
        QCOMPARE(runProgram([] {}, lum::test::kWaitLimitMs, steps), 0);
        QCOMPARE(shown, QStringList({lum::app::kSettlingText, lum::app::kClosingLinksText}));
        // No step on the screen: nothing to tell, nothing breaks.
        lum::shell::setStartUpStepText(lum::app::kSettlingText);
    }
};

QTEST_MAIN(TestStartHeld)
#include "tst_startheld.moc"
