// Closing the main window through the window manager while a long run works:
// the close waits until the run has ended and the windows that show its
// result or message have been closed by the user, and then ends the program.
// The runs are started from the main window's menu on the sample working
// folder and driven as a user drives them.
#include "app/windows.h"
#include "data/workfolder.h"
#include "exchange/osszemasolasform.h"
#include "fundreport/fundfiles.h"
#include "fundreport/levform.h"
#include "fundreport/regular.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/maskededit.h"
#include "shell/childwindows.h"
#include "shell/lumindul.h"
#include "shell/nemform.h"
#include "shell/openform.h"
#include "statistics/statisztform.h"
#include "tests/app/samplelists.h"
#include "tests/support/peers.h"
#include "tests/support/userkeys.h"
#include "tests/support/workfolder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>
#include <memory>

using lum::shell::lumindul;

namespace {

// The window manager's close of the main window, asked for once, at the
// first moment the run lets events through.
class CloseDuringRun {
public:
    CloseDuringRun(lumindul &main, std::function<bool()> running)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this, &main, running] {
            if (!running())
                return;
            m_timer.stop();
            // As the window manager sends it: a spontaneous close of the
            // main window, which the window opened for the run holds disabled.
            QCloseEvent event;
            QCoreApplication::sendEvent(main.windowHandle(), &event);
            m_asked = true;
            m_endedAtOnce = main.programEnded();
        });
        m_timer.start();
    }
    bool asked() const { return m_asked; }
    bool endedAtOnce() const { return m_endedAtOnce; }

private:
    QTimer m_timer;
    bool m_asked = false;
    bool m_endedAtOnce = false;
};

// While a modal window of the result is open, watches that the program has
// not ended for a while, then closes it as the user does (Enter or Esc).
class ModalResultWatch {
public:
    ModalResultWatch(lumindul &main, Qt::Key closingKey)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, &main, closingKey] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            m_endedMeanwhile |= main.programEnded();
            if (++m_ticks < kTicks)
                return;
            m_ticks = 0;
            ++m_closed;
            if (!lum::test::pressKey(closingKey))
                QTest::keyClick(modal, closingKey); // nothing focused: the window itself takes it
        });
        m_timer.start();
    }
    int closed() const { return m_closed; }
    bool endedMeanwhile() const { return m_endedMeanwhile; }

private:
    static constexpr int kTicks = 10; // the window stays open 100 ms
    QTimer m_timer;
    int m_ticks = 0;
    int m_closed = 0;
    bool m_endedMeanwhile = false;
};

template <typename Window>
Window *loaded(const char *name)
{
    return qobject_cast<Window *>(lum::shell::loadedWindow(QString::fromLatin1(name)));
}

} // namespace

class TestCloseDuringRun : public QObject {
    Q_OBJECT

    std::unique_ptr<lum::test::WorkFolder> m_folder;
    std::unique_ptr<lum::clock::FixedClock> m_clock;
    std::unique_ptr<lumindul> m_main;

private slots:
    void initTestCase() { lum::app::registerAllWindows(); }

    void init()
    {
        m_folder = std::make_unique<lum::test::WorkFolder>(lum::test::WorkFolder::Empty);
        QCOMPARE(lum::data::initWorkingFolder(m_folder->path(), true), QString());
        // The sample's month to report, November 2026, is the last one.
        m_clock = std::make_unique<lum::clock::FixedClock>(QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
        m_main = std::make_unique<lumindul>();
        m_main->show();
        QTRY_VERIFY(m_main->isActiveWindow());
    }

    void cleanup()
    {
        // The program's end told the event loop to quit, which would make the
        // next case's dialogs return at once: the next case starts as a new
        // run of the program does.
        if (m_main && m_main->programEnded()) {
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        }
        lum::ui::setDialogHandler({});
        for (QWidget *w : lum::shell::loadedWindows())
            if (w && w != m_main.get())
                delete w;
        delete lum::shell::nemform::instance();
        m_main.reset();
        m_clock.reset();
        lum::data::closeAll();
        m_folder.reset();
    }

    // The regular fund report: the close asked for while it extracts waits
    // through the packing and the message window that tells the report is
    // delivered; the program ends when the user closes that message.
    void fundReportCloseWaitsForItsMessage()
    {
        REQUIRE_PEER(QFileInfo(lum::fundreport::kArchiver).isExecutable(), "the archiver is not installed");
        lum::ui::Script script;
        m_main->item(QStringLiteral("er"))->trigger();
        auto *report = loaded<lum::fundreport::levForm>("levForm");
        QVERIFY(report);
        QTRY_VERIFY(report->isActiveWindow());
        QCOMPARE(report->MaskEdBox1->maskText(), QStringLiteral("2026.11"));
        // The output folder: the path picker opens on the working folder.
        QTest::mouseClick(report->Command3, Qt::LeftButton);
        auto *picker = loaded<lum::shell::openform>("openform");
        QVERIFY(picker);
        QTRY_VERIFY(picker->isActiveWindow());
        QTest::mouseClick(picker->Command1, Qt::LeftButton);
        QTRY_VERIFY(report->isActiveWindow());

        QPointer<lum::fundreport::levForm> running(report);
        CloseDuringRun close(*m_main, [running] { return running && running->isRunning(); });
        QTest::mouseClick(report->Command1, Qt::LeftButton);
        QVERIFY2(script.shown().isEmpty(), qPrintable(script.texts().join(u'|')));
        QVERIFY(close.asked());
        QVERIFY2(!close.endedAtOnce(), "the program ended in the middle of the run");

        lum::shell::nemform *message = lum::shell::nemform::instance();
        QVERIFY(message && message->isVisible());
        QCOMPARE(message->SSPanel1->text(), lum::fundreport::kPackedText);
        QTest::qWait(150);
        QVERIFY2(!m_main->programEnded(), "the program ended under the run's message");
        QTRY_VERIFY(message->isActiveWindow());
        QTest::keyClick(message, Qt::Key_Return); // no control of it has the focus: the window takes the key
        QTRY_VERIFY(m_main->programEnded());
    }

    // The traffic log: the close asked for while the list is built waits
    // through its preview; the program ends when the user closes the preview
    // (the window of the list closes itself after it).
    void statisticsListCloseWaitsForItsPreview()
    {
        lum::ui::Script script;
        auto *stats = lum::test::trafficLogOfNovember(*m_main);
        QVERIFY(stats);

        QPointer<lum::statistics::statisztForm> running(stats);
        CloseDuringRun close(*m_main, [running] { return running && running->isRunning(); });
        ModalResultWatch preview(*m_main, Qt::Key_Escape);
        QVERIFY(lum::test::pressKey(Qt::Key_Return)); // Enter in the last field runs the list
        QVERIFY2(script.shown().isEmpty(), qPrintable(script.texts().join(u'|')));
        QVERIFY(close.asked());
        QVERIFY2(!close.endedAtOnce(), "the program ended in the middle of the run");
        QCOMPARE(preview.closed(), 1);
        QVERIFY2(!preview.endedMeanwhile(), "the program ended under the list's preview");
        QTRY_VERIFY(m_main->programEnded());
    }

    // The daily backup: the close asked for while the sheets are exported
    // waits through the box that tells where the backup went; the program
    // ends when the user answers it.
    void backupCloseWaitsForItsBox()
    {
        QStringList boxes;
        ModalResultWatch box(*m_main, Qt::Key_Return);
        lum::ui::setDialogHandler({[&](const lum::ui::Shown &shown, QWidget *parent) {
                                       boxes << shown.text;
                                       QMessageBox drawn(QMessageBox::Information, shown.title, shown.text,
                                                         QMessageBox::Ok, parent);
                                       drawn.exec();
                                       return int(lum::ui::Ok);
                                   },
                                   {}});
        m_main->item(QStringLiteral("napiment"))->trigger();
        auto *backup = loaded<lum::exchange::OsszeMasolasForm>("OsszeMasolasForm");
        QVERIFY(backup);
        QTRY_VERIFY(backup->isActiveWindow());
        QCOMPARE(lum::test::focusedName(), QStringLiteral("Tol"));
        QVERIFY(lum::test::typeKeys(QStringLiteral("20261101")) && lum::test::pressKey(Qt::Key_Return));
        QVERIFY(lum::test::typeKeys(QStringLiteral("20261130")));

        QPointer<lum::exchange::OsszeMasolasForm> running(backup);
        CloseDuringRun close(*m_main, [running] { return running && running->isRunning(); });
        QTest::mouseClick(backup->Indit, Qt::LeftButton);
        QVERIFY(close.asked());
        QVERIFY2(!close.endedAtOnce(), "the program ended in the middle of the run");
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QStringLiteral("Az összemásolás elkészült")), qPrintable(boxes.first()));
        QCOMPARE(box.closed(), 1);
        QVERIFY2(!box.endedMeanwhile(), "the program ended under the backup's box");
        QTRY_VERIFY(m_main->programEnded());
    }

private:
};

QTEST_MAIN(TestCloseDuringRun)
#include "tst_closeduringrun.moc"
