// The entry window as the program opens it: "Adatok felvitele" of the main
// window on a working folder made with the sample data.
#include "data/database.h"
#include "data/workfolder.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/setupini.h"
#include "shell/childwindows.h"
#include "shell/lumindul.h"
#include "sheet/lumad.h"
#include "sheet/lumad_open.h"
#include "sheet/lumad_widgets.h"

#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

// Drives the sheet the way a user would. A temporary working folder is filled with sample data,
// the settings and the clock are pinned, and the main window runs the "adfelv" item. The test then
// fills in a sheet, stores it, and checks the database and both windows. The Script object records
// every dialog shown and hands out queued answers, so it must exist before anything can raise a
// dialog.
class TestLumadApp : public QObject {
    Q_OBJECT

private slots:
    void menuOpensNewSheetOnSampleFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // initWorkingFolder reports success with an empty string.
        QCOMPARE(lum::data::initWorkingFolder(dir.path(), true), QString());
        lum::data::setWorkingFolder(dir.path());
        // The ini file lives in the temporary folder, so settings written during the run vanish
        // with it.
        lum::settings::setIniPath(dir.filePath(QStringLiteral("setup.ini")));
        // Pinning the time makes the sheet's time field read exactly "10:05".
        lum::clock::FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 5, 0)));
        lum::ui::Script script;
        lum::sheet::registerWindows();
        {
            // Scoped so that main is destroyed before the cleanup below runs.
            lum::shell::lumindul main;
            main.show();
            main.runItem(QStringLiteral("adfelv"));
            // On failure, the message lists the dialog texts shown, joined by "|", so it shows why
            // no sheet opened.
            QVERIFY2(lum::sheet::lumad::instance(), qPrintable(script.texts().join(QLatin1Char('|'))));
            lum::sheet::lumad *w = lum::sheet::lumad::instance();
            QVERIFY(w->isVisible());
            // While the sheet is open the main window is disabled; it is enabled again once the
            // sheet closes.
            QVERIFY(!main.isEnabled());
            QCOMPARE(w->text(w->SSPanel54).left(3), QStringLiteral("A01"));
            QCOMPARE(w->text(w->MaskEdBox3), QStringLiteral("10:05"));
            // A sheet recorded with the sample code tables and stored.
            w->setText(w->Text11, QStringLiteral("120101001"));
            w->setText(w->Text13, QStringLiteral("51234"));
            w->setText(w->Text15, QStringLiteral("123456788"));
            w->setText(w->Text16, QStringLiteral("1"));
            w->setText(w->Text4, QStringLiteral("Minta Béla"));
            w->setText(w->Text5, QStringLiteral("7300"));
            // Entering 7300 fills Text6 from the sample tables without the test setting it.
            QCOMPARE(w->text(w->Text6), QStringLiteral("Kékfalva"));
            w->setText(w->Text7, QStringLiteral("Fő tér 1."));
            w->setText(w->Text9, QStringLiteral("Minta Anna"));
            w->setText(w->Text17, QStringLiteral("1"));
            w->setText(w->MaskEdBox4, QStringLiteral("1970.05.06."));
            w->setText(w->Text31, QStringLiteral("E0390"));
            QCOMPARE(w->text(w->SSPanel36), QStringLiteral("Pajzsmirigy-alulműködés, k.m.n."));
            w->findChild<QWidget *>(QStringLiteral("Text36"))->setFocus();
            // Pressing F2 on the focused Text36 fills in a code instead of typing it.
            QTest::keyClick(w->findChild<QWidget *>(QStringLiteral("Text36")), Qt::Key_F2);
            QCOMPARE(w->text(w->Text36), QStringLiteral("11010"));
            w->SSCommand5_Click();
            QCOMPARE(w->interventionRowCount(), 1);
            // Earlier dialog texts are dropped, so the check below counts only the dialogs raised
            // by storing.
            script.clear();
            // Yes: record the new patient; No: no next sheet.
            script.answer(lum::ui::Yes).answer(lum::ui::No);
            // The two queued answers are used in the order the dialogs appear.
            w->SSPanel44_Click();
            // Lets queued events run, so the sheet can close before instance() is checked.
            QCoreApplication::processEvents();
            QVERIFY2(script.texts().size() == 2 && script.texts().last().contains(QStringLiteral("Kíván új beteget")),
                     qPrintable(script.texts().join(QLatin1Char('|'))));
            // One sheet of this workstation ("A01"); the sample's month to report came from "A02".
            QCOMPARE(lum::data::scalar(lum::data::DbFile::Lumdata,
                                       QStringLiteral("SELECT COUNT(*) FROM BETEG WHERE substr(Azonosito, 1, 3) = 'A01'")).toInt(), 1);
            QVERIFY(main.isEnabled());
            QVERIFY(!lum::sheet::lumad::instance());
        }
        // Resets global state (the "Uj" operation, the ini path and the open database files) so
        // later tests start fresh.
        lum::shell::unregisterOperation(QStringLiteral("Uj"));
        lum::settings::setIniPath(QString());
        lum::data::closeAll();
    }
};

QTEST_MAIN(TestLumadApp)
#include "tst_lumad_app.moc"
