// The report window and the flag reset window, driven offscreen.
#include "reportfixture.h"

#include "data/database.h"
#include "data/sqlerror.h"
#include "fundreport/eureport.h"
#include "fundreport/flagreset.h"
#include "fundreport/flujform.h"
#include "fundreport/levform.h"
#include "fundreport/period.h"
#include "fundreport/regular.h"
#include "fundreport/windows.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/maskededit.h"
#include "print/document.h"
#include "shell/childwindows.h"
#include "shell/nemform.h"
#include "shell/openings.h"
#include "shell/programvalues.h"
#include "tests/support/eventbeat.h"
#include "tests/support/lockingprocess.h"
#include "tests/support/peers.h"
#include "tests/support/slowwrites.h"
#include "tests/support/userkeys.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <optional>
#include <sqlite3.h>

using namespace lum::fundreport;
using namespace lum::test::reports;

class TestReportWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_folders = std::make_unique<PreparedFolders>();
        registerWindows();
    }

    // The menu items and the toolbar button open the windows registered here.
    void menuItemsOpenTheseWindows()
    {
        const QDate today(2010, 2, 15);
        for (const char *item : {"er", "jav", "eujel", "flmen"})
            QVERIFY2(lum::shell::isRegistered(lum::shell::openingForItem(QString::fromLatin1(item), today).window),
                     item);
        QCOMPARE(lum::shell::openingForItem(QStringLiteral("er"), today).mode, QStringLiteral("0"));
    }

    // The period is proposed once, when the mode is known; a typed period
    // survives a later activation (the return from the path picker).
    void periodProposedOnceAndItsKeys()
    {
        lum::clock::FixedClock clock(QDateTime(QDate(2010, 1, 15), QTime(9, 0)));
        levForm w;
        w.Form_Activate(); // shown, mode not yet written
        QCOMPARE(w.MaskEdBox1->maskText(), kEmptyMonth);
        w.Label1->setText(QStringLiteral("0"));
        w.Form_Activate();
        QCOMPARE(w.MaskEdBox1->maskText(), QStringLiteral("2009.12"));
        QCOMPARE(w.MaskEdBox2->maskText(), QStringLiteral("2009.12"));
        QVERIFY(w.Elsz->isHidden());
        w.MaskEdBox1->setMaskText(QStringLiteral("2009.10"));
        w.Form_Activate();
        QCOMPARE(w.MaskEdBox1->maskText(), QStringLiteral("2009.10"));

        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        w.MaskEdBox1->setFocus();
        QTest::keyClick(w.MaskEdBox1, Qt::Key_A); // a letter is dropped
        QCOMPARE(w.MaskEdBox1->maskText(), QStringLiteral("2009.10"));
        QTest::keyClick(w.MaskEdBox1, Qt::Key_Return);
        QTRY_VERIFY(w.MaskEdBox2->hasFocus());
        QTest::keyClick(w.MaskEdBox2, Qt::Key_Return); // regular mode: the focus stays
        QVERIFY(w.MaskEdBox2->hasFocus());
        QTest::keyClick(w.MaskEdBox2, Qt::Key_Up);
        QTRY_VERIFY(w.MaskEdBox1->hasFocus());
    }

    void correctionModeShowsTheSettlementPeriod()
    {
        lum::clock::FixedClock clock(QDateTime(QDate(2010, 2, 20), QTime(9, 0)));
        levForm w;
        w.Label1->setText(QStringLiteral("1"));
        w.Form_Activate();
        QVERIFY(!w.Elsz->isHidden());
        QCOMPARE(w.MaskEdBox1->maskText(), QStringLiteral("2009.12"));
        QCOMPARE(w.Elsz->maskText(), QStringLiteral("2010.01"));
    }

    // The settlement period selects its whole text when entered, so typing
    // replaces the proposed month, and takes the colours of the period fields.
    void settlementPeriodSelectsItsTextOnFocus()
    {
        lum::clock::FixedClock clock(QDateTime(QDate(2010, 2, 20), QTime(9, 0)));
        levForm w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Label1->setText(QStringLiteral("1"));
        w.Form_Activate();
        w.activateWindow();
        w.MaskEdBox2->setFocus();
        QTest::keyClick(w.MaskEdBox2, Qt::Key_Return);
        QTRY_VERIFY(w.Elsz->hasFocus());
        QTRY_COMPARE(w.Elsz->selectedText(), QStringLiteral("2010.01"));
        QCOMPARE(w.Elsz->palette().color(QPalette::Base), QColor(255, 255, 255));
        QCOMPARE(w.Elsz->palette().color(QPalette::Text), QColor(192, 0, 0));
        QTest::keyClicks(w.Elsz, QStringLiteral("200912"));
        QCOMPARE(w.Elsz->maskText(), QStringLiteral("2009.12"));
        QTest::keyClick(w.Elsz, Qt::Key_Up);
        QTRY_VERIFY(w.MaskEdBox2->hasFocus());
        QCOMPARE(w.Elsz->palette().color(QPalette::Base), QColor(192, 192, 192));
    }

    // The EU report reads one month: a month after the proposed one runs,
    // whatever the hidden end field holds.
    void euReportTakesAMonthAfterTheProposedOne()
    {
        lum::clock::FixedClock clock(QDateTime(QDate(2010, 2, 15), QTime(9, 0)));
        CopiedFolder folder(m_folders->goldenMonth());
        QTemporaryDir out;
        lum::ui::Script script;
        levForm w;
        openInMode(w, QStringLiteral("E"), out.path());
        QCOMPARE(w.MaskEdBox2->maskText(), QStringLiteral("2010.01"));
        w.MaskEdBox1->setMaskText(QStringLiteral("2010.02"));
        w.Leval_Futtat();
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.last().text, kNoEuSheets); // the month was run, it has no EU sheet
        QVERIFY(!w.MaskEdBox2->hasFocus());
        // An empty first month is still refused.
        w.MaskEdBox1->setMaskText(kEmptyMonth);
        w.Leval_Futtat();
        QCOMPARE(script.last().text, QStringLiteral("Hibás induló dátum!"));
        QCOMPARE(checkPeriod(QStringLiteral("2010.02"), QStringLiteral("2010.01"), kEmptyMonth, false, false),
                 PeriodProblem::None);
        QCOMPARE(checkPeriod(QStringLiteral("2010.02"), kEmptyMonth, kEmptyMonth, false, false),
                 PeriodProblem::EmptyLast);
    }

    // A run from the window: progress shown, the message window's final text,
    // only closing left; a bad period never starts.
    void runFromTheWindow()
    {
        REQUIRE_PEER(QFileInfo(kArchiver).isExecutable(), "the archiver is not installed");
        lum::clock::FixedClock clock(QDateTime(QDate(2010, 2, 15), QTime(9, 0)));
        CopiedFolder folder(m_folders->goldenMonth());
        QTemporaryDir out;
        lum::ui::Script script;
        levForm w;
        openInMode(w, QStringLiteral("0"), out.path());

        w.MaskEdBox2->setMaskText(QStringLiteral("2009.12")); // before the first month
        w.Leval_Futtat();
        QCOMPARE(script.last().text, QStringLiteral("Hibás vég dátum!"));
        QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("id.txt"))));

        w.MaskEdBox1->setMaskText(QStringLiteral("2009.01"));
        w.MaskEdBox2->setMaskText(QStringLiteral("2010.01"));
        script.clear();
        w.Leval_Futtat();
        QCOMPARE(script.shown().size(), 0);
        QCOMPARE(w.Label4->text(), QStringLiteral("5")); // sheets of 2009.12 and 2010.01
        QCOMPARE(w.SSPanel7->text(), QStringLiteral("5"));
        QCOMPARE(w.Label2->text(), QStringLiteral("Kiírás: 5"));
        QCOMPARE(w.Label3->text(), QStringLiteral("100,00 %"));
        // Busy while it delivered, the bar ends as the writing left it.
        QCOMPARE(w.ProgressBar1->maximum(), 5);
        QCOMPARE(w.ProgressBar1->value(), 5);
        // The counts of the run: 5 sheets of the period, 5 records sent (the
        // sheet of seven lines takes two, the one without lines none), and
        // their 12 intervention codes.
        QCOMPARE(w.SSPanel8->text(), QStringLiteral("5"));
        QCOMPARE(w.SSPanel9->text(), QStringLiteral("5"));
        QCOMPARE(w.SSPanel10->text(), QStringLiteral("12"));
        QVERIFY(!w.Command1->isEnabled() && !w.Command3->isEnabled() && !w.MaskEdBox1->isEnabled());
        lum::shell::nemform *message = lum::shell::nemform::instance();
        QVERIFY(message);
        QCOMPARE(message->SSPanel1->text(), kPackedText);
        QVERIFY(message->SSCommand1->isEnabled());
        QVERIFY(QFileInfo::exists(out.filePath(QStringLiteral("lum1201.arj"))));
        message->close();
        QVERIFY(w.isEnabled());
    }

    // Modes "1" and "E" run from the window: the correction report is packed
    // and delivered and leaves only closing; the EU report is copied, its
    // cover note previewed, and the window stays ready for another month.
    void correctionAndEuRunsFromTheWindow()
    {
        REQUIRE_PEER(QFileInfo(kArchiver).isExecutable(), "the archiver is not installed");
        lum::clock::FixedClock clock(QDateTime(QDate(2010, 2, 15), QTime(9, 0)));
        CopiedFolder folder(m_folders->goldenMonth());
        addEuSheets();
        QTemporaryDir out;
        lum::ui::Script script;
        {
            levForm w;
            w.Label1->setText(QStringLiteral("1"));
            w.Form_Activate();
            QVERIFY(w.Command1->isEnabled());
            w.SSPanel11->setText(out.path() + u'/'); // the path picker's answer
            lum::shell::setKimenetiUtvonal(out.path() + u'/');
            w.MaskEdBox1->setMaskText(QStringLiteral("2010.01"));
            w.MaskEdBox2->setMaskText(QStringLiteral("2010.01"));
            w.Elsz->setMaskText(QStringLiteral("2010.02"));
            w.Leval_Futtat();
            QVERIFY2(script.shown().isEmpty(), qPrintable(script.texts().join(u'|')));
            const QStringList delivered = QDir(out.path()).entryList(QDir::Files);
            QVERIFY2(delivered.contains(QStringLiteral("lum1201.arj"))
                         && delivered.contains(QStringLiteral("kuldo2.txt")),
                     qPrintable(delivered.join(u' ') + u'|' + w.Label2->text() + u'|' + w.Label4->text()));
            QCOMPARE(flag(QStringLiteral("A010000005"), "Floppy2"), 1);
            QVERIFY(!w.Command1->isEnabled());
            if (lum::shell::nemform *message = lum::shell::nemform::instance())
                message->close();
        }
        int previewed = 0;
        levForm::setPreview([&](lum::print::qcPrinter &) { ++previewed; });
        {
            levForm w;
            w.Label1->setText(QStringLiteral("E"));
            w.Form_Activate();
            QVERIFY(w.Command1->isEnabled());
            w.SSPanel11->setText(out.path() + u'/'); // the path picker's answer
            lum::shell::setKimenetiUtvonal(out.path() + u'/');
            w.MaskEdBox1->setMaskText(QStringLiteral("2010.01"));
            w.MaskEdBox2->setMaskText(QStringLiteral("2010.01"));
            w.Leval_Futtat();
            QVERIFY2(script.shown().isEmpty(), qPrintable(script.texts().join(u'|')));
            QCOMPARE(previewed, 1);
            QCOMPARE(w.Label4->text(), QStringLiteral("2"));
            QCOMPARE(w.SSPanel7->text(), QStringLiteral("2"));
            // The month's sheets passed while it was read, the selected ones
            // at its end: the bar full, not left busy by the delivery.
            QCOMPARE(w.Label2->text(), QStringLiteral("Kiírás: 2"));
            QCOMPARE(w.Label3->text(), QStringLiteral("100,00 %"));
            QCOMPARE(w.ProgressBar1->maximum(), 2);
            QCOMPARE(w.ProgressBar1->value(), 2);
            // Two EU sheets in the month, one of them with its EU data: one
            // record; the EU file carries no interventions to count.
            QCOMPARE(w.SSPanel8->text(), QStringLiteral("2"));
            QCOMPARE(w.SSPanel9->text(), QStringLiteral("1"));
            QCOMPARE(w.SSPanel10->text(), QString());
            QCOMPARE(readFile(out.filePath(QStringLiteral("LUM1201.INT"))).size(), 277 + 2);
            QVERIFY(w.Command1->isEnabled() && w.Command3->isEnabled());
            w.MaskEdBox1->setMaskText(QStringLiteral("2010.03"));
            w.MaskEdBox2->setMaskText(QStringLiteral("2010.03"));
            w.Leval_Futtat();
            QCOMPARE(script.last().text, kNoEuSheets);
            QCOMPARE(previewed, 1);
            QCOMPARE(w.SSPanel9->text(), QStringLiteral("0")); // nothing was sent this time
        }
        levForm::setPreview({});
    }

    // Every run of these windows keeps its window painted from inside its
    // statements: a timer of the window's thread fires while a single write
    // of the run is still working (here each written row takes a while).
    void runsRepaintFromInsideTheirStatements_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<int>("file");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("table");
        QTest::newRow("regular report: the working table") << "0" << int(lum::data::DbFile::Lumseged) << "INSERT"
                                                           << "Leval_er";
        QTest::newRow("EU report: the unit counts") << "E" << int(lum::data::DbFile::Lumseged) << "INSERT"
                                                    << "Leval";
        QTest::newRow("flag reset: the flags") << "reset" << int(lum::data::DbFile::Lumdata) << "UPDATE"
                                               << "BETEG";
    }
    void runsRepaintFromInsideTheirStatements()
    {
        QFETCH(QString, run);
        QFETCH(int, file);
        QFETCH(QString, event);
        QFETCH(QString, table);
        lum::clock::FixedClock clock(QDateTime(QDate(2010, 2, 15), QTime(9, 0)));
        CopiedFolder folder(m_folders->goldenMonth());
        addEuSheets();
        if (run == u"reset") // three sheets of the month reported
            lum::data::exec(
                lum::data::DbFile::Lumdata,
                QStringLiteral("UPDATE BETEG SET Floppy = 1 WHERE Azonosito IN ('A010000001', 'A010000002')"));
        QTemporaryDir out;
        lum::ui::Script script;
        levForm::setPreview([](lum::print::qcPrinter &) {});
        const auto previewBack = qScopeGuard([] { levForm::setPreview({}); });

        int firedInside = 0;
        QTimer look;
        connect(&look, &QTimer::timeout, [&] { firedInside += lum::test::SlowWrites::inside() ? 1 : 0; });
        {
            lum::test::SlowWrites slow(lum::data::db(lum::data::DbFile(file)), event, table);
            look.start(10);
            if (run == u"reset") {
                flujForm w;
                w.MaskEdBox1->setMaskText(QStringLiteral("2010.01"));
                w.MaskEdBox2->setMaskText(QStringLiteral("2010.01"));
                w.Floppy_Visszaallit();
                QCOMPARE(script.last().text, kResetDone);
                QCOMPARE(w.ProgressBar1->maximum(), 3); // no longer busy: the sheets reset
            } else {
                levForm w;
                openInMode(w, run, out.path());
                w.MaskEdBox1->setMaskText(QStringLiteral("2010.01"));
                w.MaskEdBox2->setMaskText(QStringLiteral("2010.01"));
                w.Leval_Futtat();
                QVERIFY(w.ProgressBar1->maximum() > 0);
            }
            look.stop();
        }
        if (lum::shell::nemform *message = lum::shell::nemform::instance())
            message->close();
        QVERIFY2(firedInside > 0, "the window's timers waited for the run's statements");
    }

    // A file held locked by another program (another workstation, a backup,
    // the sqlite3 tool) from before the session's first report: the run says
    // within one busy time-out that the database is in use, not that a file
    // is missing, and the run writes nothing.
    void lockedFileAtFirstUseIsReportedAsInUse_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("forWriting"); // the other program reads, only writes nothing
        QTest::addColumn<QString>("message");
        const QString extraction =
            QStringLiteral("Hiba történt! Leválogatás nem futtatható70\n") + lum::data::kInUseText;
        QTest::newRow("regular report, sheets") << "0"
                                                << "lumdata.mdb" << false << extraction;
        QTest::newRow("regular report, working tables") << "0"
                                                        << "lumseged.mdb" << false << extraction;
        QTest::newRow("EU report, sheets")
            << "E"
            << "lumdata.mdb" << false
            << QStringLiteral("Hiba történt az adatkiírás során!70\n") + lum::data::kInUseText;
        // The run holds the sheets until their flags are stored: a file held
        // for writing refuses it before anything is written.
        QTest::newRow("correction report, sheets held for writing") << "1"
                                                                    << "lumdata.mdb" << true << extraction;
    }
    void lockedFileAtFirstUseIsReportedAsInUse()
    {
        QFETCH(QString, mode);
        QFETCH(QString, file);
        QFETCH(bool, forWriting);
        QFETCH(QString, message);
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        lum::clock::FixedClock clock(QDateTime(QDate(2010, 2, 15), QTime(9, 0)));
        CopiedFolder folder(m_folders->goldenMonth());
        lum::data::closeAll(); // a new session: no file opened yet
        QTemporaryDir out;
        lum::ui::Script script;
        lum::test::LockingProcess other(folder.file(file), forWriting ? lum::test::LockingProcess::Reserved
                                                                      : lum::test::LockingProcess::Exclusive);
        QVERIFY(other.isLocked());
        levForm w;
        w.Label1->setText(mode);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.SSPanel11->setText(out.path() + u'/'); // the path picker's answer
        lum::shell::setKimenetiUtvonal(out.path() + u'/');
        QElapsedTimer took;
        took.start();
        QTest::mouseClick(w.Command1, Qt::LeftButton); // the proposed period
        // Told after one busy time-out at most, not two (the lock is held throughout).
        QVERIFY2(took.elapsed() < 2 * lum::data::kBusyTimeoutMs,
                 qPrintable(QStringLiteral("%1 ms").arg(took.elapsed())));
        QCOMPARE(script.texts(), QStringList{message});
        QCOMPARE(folderFiles(out.path()).filter(QStringLiteral(".arj")), QStringList());
        if (forWriting)
            QCOMPARE(folderFiles(out.path()), QStringList());
        QVERIFY(w.Command1->isEnabled());
    }

    // The EU report meets another program's lock once its file is made and
    // is being delivered. A run told as delivered has its file whole in both
    // folders; one told as failed has nothing under the report's name in
    // either. lumdata.mdb: the run took all it needs of it (the institution
    // for the cover note too) before the file, so it delivers. The working
    // tables (the counts the cover note lists) and the code tables (the
    // units' names) are taken before the file takes its name, so the run
    // fails with the in-use text and leaves no file.
    void euReportMeetingALockAfterItsFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("sheets") << "lumdata.mdb" << true;
        QTest::newRow("working tables") << "lumseged.mdb" << false;
        QTest::newRow("code tables") << "lummod.mdb" << false;
    }
    void euReportMeetingALockAfterItsFile()
    {
        QFETCH(QString, file);
        QFETCH(bool, delivered);
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        lum::clock::FixedClock clock(QDateTime(QDate(2010, 2, 15), QTime(9, 0)));
        CopiedFolder folder(m_folders->goldenMonth());
        addEuSheets();
        lum::test::shortenBusyWait(300); // each failure as the full time-out gives it, sooner
        QTemporaryDir out;
        lum::ui::Script script;
        int previewed = 0;
        levForm::setPreview([&](lum::print::qcPrinter &) { ++previewed; });
        const auto previewBack = qScopeGuard([] { levForm::setPreview({}); });
        levForm w;
        openInMode(w, QStringLiteral("E"), out.path());
        w.MaskEdBox1->setMaskText(QStringLiteral("2010.01"));

        // The other program takes its lock when the window shows the
        // delivery: the month read (its count shown), the bar busy again.
        std::optional<lum::test::LockingProcess> other;
        bool heldThen = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            if (other || w.Label4->text().isEmpty() || w.ProgressBar1->maximum() != 0)
                return;
            other.emplace(folder.file(file));
            heldThen = other->isLocked() && lockedForOthers(folder.file(file));
        });
        watch.start(0);
        w.Leval_Futtat();
        watch.stop();
        QVERIFY2(heldThen, "the other program did not hold the file while the report was delivered");

        const QString name = QStringLiteral("LUM1201.INT");
        if (delivered) {
            QVERIFY2(script.shown().isEmpty(), qPrintable(script.texts().join(u'|')));
            QCOMPARE(previewed, 1);
            QCOMPARE(w.SSPanel9->text(), QStringLiteral("1"));
            QCOMPARE(readFile(out.filePath(name)).size(), 277 + 2);
            COMPARE_BYTES(readFile(folder.file(name)), readFile(out.filePath(name)));
        } else {
            QCOMPARE(script.texts(),
                     QStringList{QStringLiteral("Hiba történt az adatkiírás során!70\n") + lum::data::kInUseText});
            QCOMPARE(previewed, 0);
            QVERIFY(!QFileInfo::exists(folder.file(name)));
            QCOMPARE(folderFiles(out.path()), QStringList());
        }
        // No temporary file is left behind either.
        for (const QString &f : folderFiles(folder.path()))
            QVERIFY2(!f.startsWith(name + u'.'), qPrintable(f));
        QVERIFY(w.Command1->isEnabled());
    }

    // A report that meets a file another program holds locked waits for it
    // with the window alive: a timer of the window's thread keeps firing
    // (the window repaints), and once the other program lets go the run
    // delivers the report a run without the lock delivers, and flags it.
    void reportWaitsForALockWithTheWindowAlive_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("sheets") << QStringLiteral("lumdata.mdb");
        QTest::newRow("working tables") << QStringLiteral("lumseged.mdb");
    }
    void reportWaitsForALockWithTheWindowAlive()
    {
        QFETCH(QString, file);
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        REQUIRE_PEER(QFileInfo(kArchiver).isExecutable(), "the archiver is not installed");
        lum::clock::FixedClock clock(QDateTime(QDate(2010, 2, 15), QTime(9, 0)));
        CopiedFolder folder(m_folders->goldenMonth());
        QTemporaryDir out;
        lum::ui::Script script;
        levForm w;
        w.Label1->setText(QStringLiteral("0"));
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.SSPanel11->setText(out.path() + u'/'); // the path picker's answer
        lum::shell::setKimenetiUtvonal(out.path() + u'/');
        {
            lum::test::LockingProcess other(folder.file(file));
            QVERIFY(other.isLocked());
            lum::test::EventBeat beat;
            QObject inScope;
            QTimer::singleShot(1500, &inScope, [&] {
                beat.stop();
                other.release();
            });
            QElapsedTimer took;
            took.start();
            QTest::mouseClick(w.Command1, Qt::LeftButton); // the proposed period, 2010.01
            QVERIFY2(took.elapsed() >= 1400, qPrintable(QString::number(took.elapsed())));
            QVERIFY2(beat.tookEvents(), qPrintable(beat.seen()));
        }
        QVERIFY2(script.shown().isEmpty(), qPrintable(script.texts().join(u'|')));
        lum::shell::nemform *message = lum::shell::nemform::instance();
        QVERIFY(message);
        QCOMPARE(message->SSPanel1->text(), kPackedText);
        message->close();
        COMPARE_BYTES(readFile(folder.file(QStringLiteral("lum1201.amb"))),
                      golden(QStringLiteral("regular/lum1201.amb")));
        COMPARE_BYTES(readFile(out.filePath(QStringLiteral("kuldo.txt"))), golden(QStringLiteral("regular/kuldo.txt")));
        QVERIFY(QFileInfo::exists(out.filePath(QStringLiteral("lum1201.arj"))));
        QCOMPARE(flag(QStringLiteral("A010000001"), "Floppy"), 1);
    }

    // A refused period puts the focus back in the field it is about, its
    // text selected, however the user left it: typing over it corrects it.
    void refusedPeriodsReturnTheFocus_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("keys"); // typed into the focused field; \r Enter, \x7f Delete
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("report, first month") << "0"
                                             << "\x7f"
                                             << "Hibás induló dátum!"
                                             << "MaskEdBox1";
        QTest::newRow("report, last month") << "0"
                                            << "\r\x7f"
                                            << "Hibás vég dátum!"
                                            << "MaskEdBox2";
        QTest::newRow("correction, settlement") << "1"
                                                << "\r\r\x7f"
                                                << "Hibás elszámolási időszak dátum!"
                                                << "Elsz";
        QTest::newRow("flag reset, first month") << "reset"
                                                 << "" << QString(kNoFirstMonth) << "MaskEdBox1";
        QTest::newRow("flag reset, last month") << "reset"
                                                << "201001\r" << QString(kNoLastMonth) << "MaskEdBox2";
    }
    void refusedPeriodsReturnTheFocus()
    {
        QFETCH(QString, window);
        QFETCH(QString, keys);
        QFETCH(QString, message);
        QFETCH(QString, field);
        lum::clock::FixedClock clock(QDateTime(QDate(2010, 2, 20), QTime(9, 0)));
        CopiedFolder folder(m_folders->schema());
        lum::ui::Script script;
        std::unique_ptr<QWidget> w;
        QPushButton *run = nullptr;
        if (window == u"reset") {
            auto *reset = new flujForm;
            run = reset->Command1;
            w.reset(reset);
        } else {
            auto *report = new levForm;
            report->Label1->setText(window);
            run = report->Command1;
            w.reset(report);
        }
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTRY_COMPARE(lum::test::focusedName(), QStringLiteral("MaskEdBox1"));
        for (const QChar key : keys) {
            if (key == u'\r')
                QVERIFY(lum::test::pressKey(Qt::Key_Return));
            else if (key == u'\x7f')
                QVERIFY(lum::test::pressKey(Qt::Key_Delete));
            else
                QVERIFY(lum::test::typeKeys(QString(key)));
        }
        QTest::mouseClick(run, Qt::LeftButton);
        QCOMPARE(script.texts(), QStringList{message});
        lum::test::settleEvents();
        QCOMPARE(lum::test::focusedName(), field);
        auto *refused = w->findChild<lum::ui::MaskedEdit *>(field);
        QVERIFY(refused->hasSelectedText());
        // What the user types next replaces the refused value.
        QVERIFY(lum::test::typeKeys(QStringLiteral("200912")));
        QCOMPARE(refused->maskText(), QStringLiteral("2009.12"));
    }

    void flagResetWindow()
    {
        CopiedFolder folder(m_folders->schema());
        insertSheet(QStringLiteral("S1"), {{"F_datum", QStringLiteral("2009.03.31.")}, {"Floppy", 1}, {"Floppy2", 1}});
        insertSheet(QStringLiteral("S2"), {{"F_datum", QStringLiteral("2009.02.01.")}, {"Floppy", 0}, {"Floppy2", 1}});
        lum::ui::Script script;
        flujForm w;
        QVERIFY(w.Option3->isChecked());
        w.Floppy_Visszaallit();
        QCOMPARE(script.last().text, kNoFirstMonth);
        QCOMPARE(script.last().icon(), int(lum::ui::Critical));
        w.MaskEdBox1->setMaskText(QStringLiteral("2009.01"));
        w.Floppy_Visszaallit();
        QCOMPARE(script.last().text, kNoLastMonth);
        w.MaskEdBox2->setMaskText(QStringLiteral("2009.03"));
        w.Option1->setChecked(true);
        QVERIFY(!w.Option3->isChecked());
        w.Floppy_Visszaallit();
        QCOMPARE(script.last().text, kResetDone);
        QCOMPARE(script.last().icon(), int(lum::ui::Information));
        QCOMPARE(w.Label2->text(), QStringLiteral("1"));
        QCOMPARE(flag(QStringLiteral("S1"), "Floppy2"), 1);
        w.Floppy_Visszaallit();
        QCOMPARE(script.last().text, kNothingToReset);
        QCOMPARE(script.last().icon(), int(lum::ui::Exclamation));
        QCOMPARE(w.Label2->text(), QStringLiteral("0"));
    }

private:
    // Two sheets of the golden month with an EU sheet, one of them with its EU data (one record).
    static void addEuSheets()
    {
        lum::data::exec(
            lum::data::DbFile::Lumdata,
            QStringLiteral("UPDATE BETEG SET EU_LAP = '1' WHERE Azonosito IN ('A010000001', 'A010000002')"));
        lum::data::exec(lum::data::DbFile::Lumdata,
                        QStringLiteral("INSERT INTO EU_ADATL (EU_AZON, NYOMT_JELL, MUNK_AZON, BIZT_ORSZ) "
                                       "VALUES ('A010000002', 'E112', '120104001', 'AT')"));
    }

    // Whether another program holds the file so that no other connection
    // may even read it now (asked without waiting).
    static bool lockedForOthers(const QString &path)
    {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return false;
        }
        const int rc = sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return rc == SQLITE_BUSY;
    }

    // The window as the main window opens it in a mode, with the path
    // picker's answer for the output folder.
    static void openInMode(levForm &w, const QString &mode, const QString &outputFolder)
    {
        w.Label1->setText(mode);
        w.Form_Activate();
        w.SSPanel11->setText(outputFolder + u'/');
        lum::shell::setKimenetiUtvonal(outputFolder + u'/');
    }

    std::unique_ptr<PreparedFolders> m_folders;
};

QTEST_MAIN(TestReportWindows)
#include "tst_reports_windows.moc"
