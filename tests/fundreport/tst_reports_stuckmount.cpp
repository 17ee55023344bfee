// The report window and its path picker beside a mount elsewhere on the
// machine that does not answer (as a network share whose server went away).
#include "reportfixture.h"

#include "data/database.h"
#include "fundreport/fundfiles.h"
#include "fundreport/levform.h"
#include "fundreport/windows.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fileerrors.h"
#include "platform/maskededit.h"
#include "platform/mounts.h"
#include "platform/process.h"
#include "print/document.h"
#include "shell/childwindows.h"
#include "shell/lumindul.h"
#include "shell/nemform.h"
#include "shell/openform.h"
#include "shell/programvalues.h"
#include "tests/support/eventbeat.h"
#include "tests/support/peers.h"
#include "tests/support/stopatopen.h"
#include "tests/support/stuckmount.h"
#include "tests/support/waitlimit.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

#include <sys/inotify.h>
#include <unistd.h>

using namespace lum::fundreport;
using namespace lum::test::reports;

class TestReportsStuckMount : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        REQUIRE_PEER(lum::test::stuckMountAvailable(), lum::test::kStuckMountNeeds);
        lum::shell::registerShellWindows();
        registerWindows();
    }
    void init()
    {
        m_stuck = std::make_unique<lum::test::StuckMount>(m_dir.path());
        QVERIFY(m_stuck->ok());
    }
    void cleanup()
    {
        if (QWidget *picker = lum::shell::loadedWindow(QStringLiteral("openform")))
            delete picker;
        m_stuck.reset(); // goes on first, then unmounted
    }

    // The window starts from the same medium as without the mount, and is
    // built while the mount still does not answer.
    void reportWindowOpens()
    {
        const QString medium = lum::shell::defaultOutputFolder();
        QVERIFY(m_stuck->stop());
        levForm w;
        w.Label1->setText(QStringLiteral("2")); // the EU report
        w.show();
        QVERIFY(m_stuck->stillStopped());
        QCOMPARE(w.SSPanel11->text(), medium.isEmpty() ? lum::shell::kNincsFloppy : medium);
        QCOMPARE(lum::shell::kimenetiUtvonal(), medium);
    }

    // The picker lists the mount as a drive with no disk in it; the window's
    // events go on while the mounts are asked, and choosing it is told as a
    // drive without a disk, the folder list staying where it was.
    void pickerListsItAsADriveNotReady()
    {
        levForm w;
        w.show();
        QVERIFY(m_stuck->stop());
        lum::test::EventBeat beat;
        const int firedBefore = beat.fired();
        w.Command3_Click();
        auto *picker = qobject_cast<lum::shell::openform *>(lum::shell::loadedWindow(QStringLiteral("openform")));
        QVERIFY(picker);
        QVERIFY(m_stuck->stillStopped());
        QVERIFY2(beat.fired() > firedBefore, "the window's events waited while the mounts were asked");
        QStringList drives;
        for (int i = 0; i < picker->Drive1->count(); ++i)
            drives << picker->Drive1->itemText(i);
        QVERIFY2(drives.contains(m_stuck->folder()), qPrintable(drives.join(u' ')));
        QVERIFY(drives.contains(QStringLiteral("/")));

        picker->Form_Activate();
        const QString folder = picker->Dir1->path();
        lum::ui::Script script;
        picker->Drive1_Change(m_stuck->folder());
        QVERIFY(m_stuck->stillStopped());
        QCOMPARE(script.texts(), QStringList{lum::shell::kNincsFloppy});
        QCOMPARE(picker->Dir1->path(), folder);
    }

    // The output folder stops answering as the write test is made in it,
    // once the run's first progress shows, or as the marker is made in it,
    // the folder asked before each, or as the report's files are written
    // there to take their names: the window takes events, the run ends
    // told that the folder does not answer before anything more of it is
    // written there, no sheet is flagged, and once the folder answers again
    // it holds nothing but the empty files begun.
    void regularRunWhoseOutputFolderStopsAnswering_data()
    {
        QTest::addColumn<QString>("opened"); // the file whose opening stops it; none: the first progress
        QTest::addColumn<QString>("told"); // before the number and the cause
        QTest::addColumn<QStringList>("left");
        const QString notRun = QStringLiteral("Hiba történt! Leválogatás nem futtatható");
        const QString notWritten = QStringLiteral("Hiba történt az adatkiírás során!");
        QTest::newRow("the write test") << QStringLiteral("id.txt") << notRun << QStringList{QStringLiteral("id.txt")};
        QTest::newRow("the first progress") << QString() << notWritten << QStringList{QStringLiteral("id.txt")};
        QTest::newRow("the marker") << QStringLiteral("1201.id") << notWritten
                                    << QStringList{QStringLiteral("1201.id"), QStringLiteral("id.txt")};
        QTest::newRow("the names") << QStringLiteral("kuldo.txt.lumaren-tmp-") << notWritten
                                   << QStringList{QStringLiteral("1201.id"), QStringLiteral("id.txt")};
    }
    void regularRunWhoseOutputFolderStopsAnswering()
    {
        QFETCH(QString, opened);
        QFETCH(QString, told);
        QFETCH(QStringList, left);
        PreparedFolders prepared;
        lum::clock::FixedClock clock(QDateTime(QDate(2010, 2, 15), QTime(9, 0)));
        CopiedFolder folder(prepared.goldenMonth());
        lum::process::StarterOverride archiver(acceptedArchiver);
        const QString flagsBefore = flags();
        const QString out = m_stuck->folder();
        lum::ui::Script script;
        levForm w;
        openForJanuary(w, QStringLiteral("0"), out);
        std::optional<lum::test::StopAtOpen> stopper;
        bool stopped = false;
        if (!opened.isEmpty()) {
            stopper.emplace(*m_stuck, out, opened);
            QVERIFY(stopper->ok());
        } else {
            connect(w.ProgressBar1, &QProgressBar::valueChanged, &w, [&] {
                if (w.ProgressBar1->maximum() > 0 && !stopped)
                    stopped = m_stuck->stop();
            });
        }
        lum::test::EventsWhileStopped events(
            [&] { return (stopper ? stopper->stopped() : stopped) && m_stuck->stillStopped(); });
        w.Leval_Futtat();
        events.stop();
        QVERIFY(stopper ? stopper->stopped() : stopped);
        QVERIFY(m_stuck->stillStopped());
        QVERIFY2(events.tookEvents(), qPrintable(events.seen()));
        QCOMPARE(script.texts(), QStringList{told + QStringLiteral("68\n") + lum::err::kNoAnswerText});
        QCOMPARE(flags(), flagsBefore);
        QVERIFY(w.Command1->isEnabled()); // ready for another run
        m_stuck->resume();
        // The abandoned set's temporaries go as its work ends; the run's
        // mark, which its end could not remove, at the next settle.
        QTRY_VERIFY_WITH_TIMEOUT(lum::mounts::askVolume(out).answered, lum::test::kWaitLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(folderFiles(out).filter(QStringLiteral(".lumaren-tmp-")).isEmpty(),
                                 lum::test::kWaitLimitMs);
        lum::fundreport::settleKilledRuns();
        QTRY_COMPARE_WITH_TIMEOUT(folderFiles(out), left, lum::test::kWaitLimitMs);
        QVERIFY(!QFileInfo::exists(folder.file(QStringLiteral("lum1201.arj"))));
        QVERIFY(!QFileInfo::exists(folder.file(QStringLiteral("kuldo.txt"))));
        QTRY_COMPARE_WITH_TIMEOUT(folderFiles(folder.path()).filter(QStringLiteral(".lumaren-")), QStringList(),
                                  lum::test::kWaitLimitMs);
    }

    // The output folder stops answering once the report's files have their
    // names and its sheets are flagged, as the run is about to end: the run's
    // mark there is not waited for (the window takes events, the report is
    // told delivered) but waits for the folder, and goes at the first settle
    // once the folder answers again.
    void regularRunWhoseOutputFolderStopsAnsweringAsItEnds()
    {
        PreparedFolders prepared;
        lum::clock::FixedClock clock(QDateTime(QDate(2010, 2, 15), QTime(9, 0)));
        CopiedFolder folder(prepared.goldenMonth());
        lum::process::StarterOverride archiver(acceptedArchiver);
        const QString out = m_stuck->folder();
        lum::ui::Script script;
        levForm w;
        openForJanuary(w, QStringLiteral("0"), out);
        // The run's last step before it ends enables the progress window's
        // button again.
        bool stopped = false;
        EventWatch watch([&](QObject *object, QEvent *event) {
            lum::shell::nemform *progress = lum::shell::nemform::instance();
            if (!stopped && event->type() == QEvent::EnabledChange && progress && object == progress->SSCommand1
                && progress->SSCommand1->isEnabled())
                stopped = m_stuck->stop();
        });
        runBesideTheStop(w, stopped);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(script.texts(), QStringList());
        QVERIFY(QFileInfo::exists(folder.file(QStringLiteral("lum1201.arj"))));
        m_stuck->resume();
        // Once the run's own ask of the folder, left to answer on its own,
        // has answered.
        QTRY_VERIFY_WITH_TIMEOUT(lum::mounts::askVolume(out).answered, lum::test::kWaitLimitMs);
        const auto marks = [&] {
            return QDir(out).entryList({QStringLiteral(".lumaren-*")}, QDir::Files | QDir::Hidden);
        };
        QCOMPARE(marks().size(), 1); // the run's mark, left while the folder did not answer
        lum::fundreport::settleKilledRuns();
        QCOMPARE(marks(), QStringList());
        QVERIFY(folderFiles(out).contains(QStringLiteral("lum1201.arj")));
        QStringList left = QDir(folder.path()).entryList({QStringLiteral(".lumaren-*")}, QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    }

    // The EU report's output folder does not answer when the run starts:
    // told before anything is written, the window ready for another run.
    void euRunWhoseOutputFolderDoesNotAnswer()
    {
        PreparedFolders prepared;
        lum::clock::FixedClock clock(QDateTime(QDate(2010, 2, 15), QTime(9, 0)));
        CopiedFolder folder(prepared.goldenMonth());
        const QString out = m_stuck->folder();
        lum::ui::Script script;
        levForm w;
        openForJanuary(w, QStringLiteral("E"), out);
        QVERIFY(m_stuck->stop());
        lum::test::EventBeat beat;
        w.Leval_Futtat();
        beat.stop();
        QVERIFY(m_stuck->stillStopped());
        QVERIFY2(beat.tookEvents(), qPrintable(beat.seen()));
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Hiba történt az adatkiírás során!68\n")
                                             + lum::err::kNoAnswerText});
        QVERIFY(w.Command1->isEnabled());
        m_stuck->resume();
        QCOMPARE(folderFiles(out), QStringList());
        QVERIFY(!QFileInfo::exists(folder.file(QStringLiteral("LUM1201.INT"))));
    }

    // The EU report's output folder stops answering while the report and its
    // copy are written as the records are made: the window goes on taking
    // events, the run is told that the folder does not answer, and once it
    // answers again neither folder holds anything of the run.
    void euRunWhoseOutputFolderStopsAnsweringMidCopy()
    {
        PreparedFolders prepared;
        lum::clock::FixedClock clock(QDateTime(QDate(2010, 2, 15), QTime(9, 0)));
        CopiedFolder folder(prepared.goldenMonth());
        // One EU sheet in the month.
        lum::data::exec(lum::data::DbFile::Lumdata,
                        QStringLiteral("UPDATE BETEG SET EU_LAP = '1' WHERE Azonosito = 'A010000001'"));
        lum::data::exec(lum::data::DbFile::Lumdata,
                        QStringLiteral("INSERT INTO EU_ADATL (EU_AZON, NYOMT_JELL, MUNK_AZON, ELLAT_AZON, BIZT_SZAM, "
                                       "BIZT_ORSZ, NYOMT_TOL) VALUES ('A010000001', 'E112', '123456789', '17', "
                                       "'AT123456', 'AT', '2010.01.01.')"));
        const QString out = m_stuck->folder();
        lum::ui::Script script;
        levForm w;
        openForJanuary(w, QStringLiteral("E"), out);
        // A delivered report's cover note would be shown: counted instead.
        int previewed = 0;
        levForm::setPreview([&](lum::print::qcPrinter &) { ++previewed; });
        const auto previewBack = qScopeGuard([] { levForm::setPreview({}); });
        lum::test::StopAtOpen stopper(*m_stuck, out, QStringLiteral("LUM1201.INT.lumaren-tmp-"));
        QVERIFY(stopper.ok());
        lum::test::EventsWhileStopped events(stopper, *m_stuck);
        w.Leval_Futtat();
        events.stop();
        QVERIFY(stopper.stopped());
        QVERIFY2(events.tookEvents(), qPrintable(events.seen()));
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Hiba történt az adatkiírás során!68\n")
                                             + lum::err::kNoAnswerText});
        QCOMPARE(previewed, 0);
        QVERIFY(w.Command1->isEnabled());
        // The run's mark, which its end could not remove while the folder
        // did not answer, goes at the next settle; the streamed files' own
        // temporaries go as their abandoned work ends. Its last step on them
        // removes the working folder's temporary, made after the medium's
        // once the medium answers again: watched for on the working folder,
        // a local disk. Only then is the medium listed, as a listing taken
        // while that work still makes or removes its files there may leave
        // one out.
        const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        QVERIFY(watch >= 0);
        const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(folder.path()).constData(), IN_DELETE) >= 0);
        bool workingTemporaryRemoved = false;
        const auto removalSeen = [&] {
            alignas(inotify_event) char buffer[4096];
            for (ssize_t size; !workingTemporaryRemoved && (size = ::read(watch, buffer, sizeof buffer)) > 0;)
                for (ssize_t at = 0; at < size;) {
                    const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                    workingTemporaryRemoved = workingTemporaryRemoved
                                              || (event->len > 0 && QByteArray(event->name).contains(".lumaren-tmp-"));
                    at += ssize_t(sizeof(inotify_event) + event->len);
                }
            return workingTemporaryRemoved;
        };
        m_stuck->resume();
        QTRY_VERIFY_WITH_TIMEOUT(lum::mounts::askVolume(out).answered, lum::test::kWaitLimitMs);
        QVERIFY(!stopper.stoppedAt().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(removalSeen(), lum::test::kWaitLimitMs);
        QVERIFY(!QFileInfo::exists(stopper.stoppedAt()));
        const auto workingTemporaries = [&] {
            return QDir(folder.path()).entryList({QStringLiteral("*.lumaren-tmp-*")}, QDir::Files | QDir::Hidden);
        };
        QCOMPARE(workingTemporaries(), QStringList());
        QCOMPARE(folderFiles(out).filter(QStringLiteral(".lumaren-tmp-")), QStringList());
        lum::fundreport::settleKilledRuns();
        QCOMPARE(folderFiles(out), QStringList());
        QVERIFY(!QFileInfo::exists(folder.file(QStringLiteral("LUM1201.INT"))));
        QCOMPARE(workingTemporaries(), QStringList());
    }

private:
    // Runs the window's report, whose run stops the mount on its way: the
    // window took events meanwhile and the mount still stands still.
    void runBesideTheStop(levForm &w, const bool &stopped)
    {
        lum::test::EventBeat beat;
        w.Leval_Futtat();
        beat.stop();
        QVERIFY(stopped);
        QVERIFY(m_stuck->stillStopped());
        QVERIFY2(beat.tookEvents(), qPrintable(beat.seen()));
    }

    // Calls its function with every event of the program while it lives.
    class EventWatch : public QObject {
    public:
        explicit EventWatch(std::function<void(QObject *, QEvent *)> seen) : m_seen(std::move(seen))
        {
            qApp->installEventFilter(this);
        }
        bool eventFilter(QObject *object, QEvent *event) override
        {
            m_seen(object, event);
            return false;
        }

    private:
        std::function<void(QObject *, QEvent *)> m_seen;
    };


    // The report flags of every sheet.
    static QString flags()
    {
        return lum::data::scalar(lum::data::DbFile::Lumdata,
                                 QStringLiteral("SELECT group_concat(Floppy || '/' || Floppy2) FROM BETEG"))
            .toString();
    }
    // The window as the main window opens it in a mode, the output folder
    // chosen in the path picker, the period January 2010.
    static void openForJanuary(levForm &w, const QString &mode, const QString &outputFolder)
    {
        w.Label1->setText(mode);
        w.Form_Activate();
        w.SSPanel11->setText(outputFolder + u'/');
        lum::shell::setKimenetiUtvonal(outputFolder + u'/');
        w.MaskEdBox1->setMaskText(QStringLiteral("2010.01"));
        w.MaskEdBox2->setMaskText(QStringLiteral("2010.01"));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<lum::test::StuckMount> m_stuck;
};

QTEST_MAIN(TestReportsStuckMount)
#include "tst_reports_stuckmount.moc"
