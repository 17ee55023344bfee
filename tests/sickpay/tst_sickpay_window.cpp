// The sick-pay report window driven offscreen: its openings, a run through
// the button and through Enter in the week field, refused checks typed with
// the keyboard only.
#include "data/database.h"
#include "data/sqlerror.h"
#include "data/workfolder.h"
#include "platform/clock.h"
#include "fundreport/fundfiles.h"
#include "platform/fileerrors.h"
#include "platform/mounts.h"
#include "shell/childwindows.h"
#include "shell/nemform.h"
#include "shell/openings.h"
#include "shell/programvalues.h"
#include "sickpay/levform_tappenz.h"
#include "sickpay/weekly.h"
#include "sickpay/windows.h"
#include "tests/support/lockingprocess.h"
#include "tests/support/peers.h"
#include "tests/support/stopatopen.h"
#include "tests/support/stuckmount.h"
#include "tests/support/userkeys.h"
#include "tests/support/waitlimit.h"
#include "tests/support/workfolder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace lum::sickpay;

namespace {

// The sample data's working folder on a day of its week 46.
struct SampleWeek {
    SampleWeek()
    {
        lum::data::closeAll();
        lum::data::loadSampleData(folder.path());
    }
    lum::test::WorkFolder folder;
    lum::clock::FixedClock clock{QDateTime(QDate(2026, 11, 16), QTime(9, 0))};
};

// The weekly report's mode and its unit, doctor and week typed in.
void typeWeeklyRun(Levform_tappenz &w, const QString &week)
{
    w.Label1->setText(QStringLiteral("0"));
    w.Text1->setText(QStringLiteral("120101001"));
    w.Text2->setText(QStringLiteral("51234"));
    w.Text5->setText(week);
}

} // namespace

class TestSickpayWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerWindows(); }

    void menuItemsOpenTheWindowInTheirModes()
    {
        const QDate today(2010, 2, 15);
        const auto weekly = lum::shell::openingForItem(QStringLiteral("hetjel"), today);
        const auto correction = lum::shell::openingForItem(QStringLiteral("javjel"), today);
        QVERIFY(lum::shell::isRegistered(weekly.window));
        QCOMPARE(weekly.window, QStringLiteral("Levform_tappenz"));
        QCOMPARE(weekly.mode, QStringLiteral("0"));
        QCOMPARE(correction.mode, QStringLiteral("1"));
    }

    void runFromTheWindow()
    {
        const SampleWeek sample;
        QTemporaryDir out;
        Levform_tappenz w;
        QCOMPARE(w.Text4->text(), QStringLiteral("2026"));
        lum::shell::setKimenetiUtvonal(out.path() + QLatin1Char('/'));

        // A one-digit week is refused and nothing is fixed.
        typeWeeklyRun(w, QStringLiteral("6"));
        w.Command1->click();
        QCOMPARE(lum::shell::nemform::instance()->SSPanel1->text(), kBadWeek);
        QVERIFY(w.Text1->isEnabledTo(&w));
        lum::shell::nemform::instance()->close(); // the message gives the window back
        QVERIFY(w.isEnabled());

        // Enter in the week field runs the report as the button does.
        w.Text5->setText(QStringLiteral("46"));
        w.Text5->setFocus();
        QTest::keyClick(w.Text5, Qt::Key_Return);
        QCOMPARE(lum::shell::nemform::instance()->SSPanel1->text(), kDone);
        QCOMPARE(w.SSPanel7->text(), QStringLiteral("4"));
        QVERIFY(!w.Text1->isEnabledTo(&w) && !w.Text5->isEnabledTo(&w));
        QVERIFY(w.Command1->isEnabledTo(&w));
        QVERIFY(QFileInfo::exists(QDir(out.path()).filePath(QStringLiteral("k0121001.646"))));
        QVERIFY(QFileInfo::exists(QDir(out.path()).filePath(QStringLiteral("1201.id"))));
        if (auto *m = lum::shell::nemform::instance())
            m->close();
    }

    // A run whose files cannot reach the output folder, clicked through the
    // window: its message box shows every line of the message whole (the
    // files, their number once, the cause), inside the box above its button.
    void undeliveredRunShowsItsWholeMessage()
    {
        const SampleWeek sample;
        QTemporaryDir parent;
        Levform_tappenz w;
        w.show();
        lum::shell::setKimenetiUtvonal(QDir(parent.path()).filePath(QStringLiteral("kihuzott/pendrive/")));
        typeWeeklyRun(w, QStringLiteral("46"));
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        lum::shell::nemform *box = lum::shell::nemform::instance();
        QVERIFY(box);
        const QString text = box->SSPanel1->text();
        QVERIFY2(text.startsWith(QStringLiteral("A jelentés elkészült a munkakönyvtárban")), qPrintable(text));
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QCOMPARE(text.count(QRegularExpression(QStringLiteral("\\([0-9]+\\)"))), 1);
        const QRect place = box->SSPanel1->contentsRect();
        const QFontMetrics metrics(box->SSPanel1->font());
        for (const QString &line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= place.width(), qPrintable(line));
        QVERIFY(int(lines.size()) * metrics.lineSpacing() <= place.height());
        QVERIFY(box->rect().contains(box->SSPanel1->geometry()));
        QVERIFY(box->SSCommand1->y() >= box->SSPanel1->geometry().bottom());
        QVERIFY(box->rect().contains(box->SSCommand1->geometry()));
        box->close();
    }

    // The output folder, a share, stops answering as the marker or the first
    // copy is made in it (the folder asked and compared before): the window
    // goes on taking events, the run says that the report stayed in the
    // working folder because the folder does not answer, naming what did not
    // get there, and once the folder answers again the copies it did not
    // finish are gone, nothing but the marker left there.
    void outputFolderStopsAnsweringMidDelivery_data()
    {
        QTest::addColumn<QString>("openedWhenItStops");
        QTest::addColumn<QString>("told");
        QTest::newRow("the marker") << QStringLiteral("1201.id") << QStringLiteral("1201.id, k0121001.646");
        QTest::newRow("the first copy") << QStringLiteral("k0121001.646.lumaren-tmp-")
                                        << QStringLiteral("\r\nk0121001.646");
    }
    void outputFolderStopsAnsweringMidDelivery()
    {
        QFETCH(QString, openedWhenItStops);
        QFETCH(QString, told);
        REQUIRE_PEER(lum::test::stuckMountAvailable(), lum::test::kStuckMountNeeds);
        const SampleWeek sample;
        QTemporaryDir mounts;
        lum::test::StuckMount share(mounts.path());
        QVERIFY(share.ok());
        const QString out = share.folder();
        lum::test::StopAtOpen stopper(share, out, openedWhenItStops);
        QVERIFY(stopper.ok());
        Levform_tappenz w;
        w.show();
        lum::shell::setKimenetiUtvonal(out + QLatin1Char('/'));
        typeWeeklyRun(w, QStringLiteral("46"));
        lum::test::EventsWhileStopped events(stopper, share);
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        events.stop();
        QVERIFY(stopper.stopped());
        QVERIFY2(events.tookEvents(), qPrintable(events.seen()));
        lum::shell::nemform *box = lum::shell::nemform::instance();
        QVERIFY(box);
        const QString text = box->SSPanel1->text();
        QVERIFY2(text.startsWith(QStringLiteral("A jelentés elkészült a munkakönyvtárban")), qPrintable(text));
        QVERIFY2(text.contains(told) && text.contains(QStringLiteral("(68)")) && text.contains(lum::err::kNoAnswerText),
                 qPrintable(text));
        box->close();
        QVERIFY(QFileInfo::exists(lum::data::workingFolder() + QStringLiteral("/k0121001.646")));

        share.resume();
        const auto left = [&] {
            return QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        };
        // The run's mark, which its end could not remove while the folder did
        // not answer, goes at the next settle; the copies' temporaries go as
        // their abandoned work ends.
        QTRY_VERIFY_WITH_TIMEOUT(lum::mounts::askVolume(out).answered, lum::test::kWaitLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(left().filter(QStringLiteral(".lumaren-tmp-")).isEmpty(), lum::test::kWaitLimitMs);
        lum::fundreport::settleKilledRuns();
        QCOMPARE(left(), QStringList{QStringLiteral("1201.id")});
    }

    // A refused value, typed and run with Enter as a user does: after the
    // message's OK the focus is back in the field the message is about, with
    // its text selected, so the correction replaces the wrong value and
    // nothing else.
    void refusalReturnsTheFocusToItsField_data()
    {
        QTest::addColumn<QStringList>("typed"); // unit, doctor, leader, year, week
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("correction");
        const QString unit = QStringLiteral("120101001"), doctor = QStringLiteral("51234");
        QTest::newRow("week 54") << QStringList{unit, doctor, {}, QStringLiteral("2026"), QStringLiteral("54")}
                                 << kNoSuchWeek << QStringLiteral("Text5") << QStringLiteral("46");
        QTest::newRow("one-digit week") << QStringList{unit, doctor, {}, QStringLiteral("2026"), QStringLiteral("6")}
                                        << kBadWeek << QStringLiteral("Text5") << QStringLiteral("46");
        QTest::newRow("unknown leader") << QStringList{unit, doctor, QStringLiteral("99999"), QStringLiteral("2026"),
                                                       QStringLiteral("46")}
                                        << kNoLeader << QStringLiteral("Text3") << QString();
        QTest::newRow("unknown doctor")
            << QStringList{unit, QStringLiteral("99999"), {}, QStringLiteral("2026"), QStringLiteral("46")} << kNoDoctor
            << QStringLiteral("Text2") << doctor;
        QTest::newRow("unknown unit")
            << QStringList{QStringLiteral("999"), doctor, {}, QStringLiteral("2026"), QStringLiteral("46")} << kNoUnit
            << QStringLiteral("Text1") << unit;
        QTest::newRow("short year") << QStringList{unit, doctor, {}, QStringLiteral("26"), QStringLiteral("46")}
                                    << kBadYear << QStringLiteral("Text4") << QStringLiteral("2026");
    }
    void refusalReturnsTheFocusToItsField()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QString, field);
        QFETCH(QString, correction);
        using namespace lum::test;
        lum::test::WorkFolder folder;
        lum::data::closeAll();
        lum::data::loadSampleData(folder.path());
        QTemporaryDir out;
        lum::clock::FixedClock clock(QDateTime(QDate(2026, 11, 16), QTime(9, 0)));
        Levform_tappenz w;
        w.Label1->setText(QStringLiteral("0"));
        lum::shell::setKimenetiUtvonal(out.path() + QLatin1Char('/'));
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        settleEvents();
        QCOMPARE(focusedName(), QStringLiteral("Text1"));
        // Each field is typed over (its text is selected on entry) and left with Enter.
        for (const QString &value : typed) {
            if (!value.isEmpty())
                QVERIFY(typeKeys(value));
            else
                QVERIFY(pressKey(Qt::Key_Delete));
            QVERIFY(pressKey(Qt::Key_Return));
        }
        auto *box = lum::shell::nemform::instance();
        QVERIFY(box);
        QCOMPARE(box->SSPanel1->text(), message);
        QVERIFY(!w.isEnabled());
        QVERIFY(QTest::qWaitForWindowActive(box));
        QCOMPARE(focusedName(), QStringLiteral("SSCommand1"));
        QVERIFY(pressKey(Qt::Key_Return)); // OK
        QTRY_VERIFY(!lum::shell::nemform::instance());
        QVERIFY(w.isEnabled());
        QTRY_COMPARE(focusedName(), field);
        settleEvents();
        QCOMPARE(focusedName(), field);

        auto *edit = w.findChild<QLineEdit *>(field);
        const QStringList others = [&] {
            QStringList texts;
            for (QLineEdit *f : {w.Text1, w.Text2, w.Text3, w.Text4, w.Text5})
                if (f != edit)
                    texts << f->text();
            return texts;
        }();
        // Tab round the window rests only on controls the user sees and can use.
        for (int i = 0; i < 12; ++i) {
            QVERIFY(pressKey(Qt::Key_Tab));
            QVERIFY2(focusedWidget()->isVisible() && focusedWidget()->isEnabled(), qPrintable(focusedName()));
        }
        while (focusedName() != field)
            QVERIFY(pressKey(Qt::Key_Tab));
        if (correction.isEmpty())
            QVERIFY(pressKey(Qt::Key_Delete));
        else
            QVERIFY(typeKeys(correction));
        QCOMPARE(edit->text(), correction);
        QStringList after;
        for (QLineEdit *f : {w.Text1, w.Text2, w.Text3, w.Text4, w.Text5})
            if (f != edit)
                after << f->text();
        QCOMPARE(after, others);
    }

    // A code typed and left with Tab while another program holds lummod.mdb:
    // after the busy wait the message window says that the name could not be
    // read and why, the name stays empty, and the window takes the user's
    // keys again once the message is closed.
    void lookUpOfAHeldFileIsTold_data()
    {
        QTest::addColumn<int>("tabs"); // from the unit field to the field typed into
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label");
        QTest::newRow("unit") << 0 << QStringLiteral("120101001") << QStringLiteral("Label5");
        QTest::newRow("doctor") << 1 << QStringLiteral("51234") << QStringLiteral("Label6");
        QTest::newRow("leading doctor") << 2 << QStringLiteral("51234") << QStringLiteral("Label7");
    }
    void lookUpOfAHeldFileIsTold()
    {
        QFETCH(int, tabs);
        QFETCH(QString, code);
        QFETCH(QString, label);
        using namespace lum::test;
        REQUIRE_PEER(!LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        WorkFolder folder;
        lum::data::closeAll();
        lum::data::loadSampleData(folder.path());
        shortenBusyWait(200);
        lum::clock::FixedClock clock(QDateTime(QDate(2026, 11, 16), QTime(9, 0)));
        Levform_tappenz w;
        w.Label1->setText(QStringLiteral("0"));
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        settleEvents();
        QCOMPARE(focusedName(), QStringLiteral("Text1"));
        for (int i = 0; i < tabs; ++i)
            QVERIFY(pressKey(Qt::Key_Tab));

        LockingProcess other(folder.file(QStringLiteral("lummod.mdb")));
        QVERIFY(other.isLocked());
        QVERIFY(typeKeys(code));
        QVERIFY(pressKey(Qt::Key_Tab));
        auto *box = lum::shell::nemform::instance();
        QVERIFY(box);
        QCOMPARE(box->SSPanel1->text(), kNameUnreadable + QStringLiteral("\r\n") + lum::data::kInUseText);
        QCOMPARE(w.findChild<QLabel *>(label)->text().trimmed(), QString());
        QVERIFY(!w.isEnabled());
        QVERIFY(QTest::qWaitForWindowActive(box));
        QVERIFY(pressKey(Qt::Key_Return)); // OK
        QTRY_VERIFY(!lum::shell::nemform::instance());
        QVERIFY(w.isEnabled());
    }
};

QTEST_MAIN(TestSickpayWindow)
#include "tst_sickpay_window.moc"
