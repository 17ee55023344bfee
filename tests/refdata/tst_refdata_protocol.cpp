// The windows of the reference data opened through the main window's
// child-window protocol: registered by name, the table index written into
// Label9 after showing, read at activation; closing enables the main window.
#include "data/database.h"
#include "platform/dialogs.h"
#include "platform/setupini.h"
#include "data/pagedmodel.h"
#include "refdata/egyebparform.h"
#include "refdata/gepazonform.h"
#include "refdata/intad.h"
#include "refdata/karbform.h"
#include "refdata/windows.h"
#include "shell/childwindows.h"
#include "shell/openings.h"
#include "tests/support/workfolder.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

using namespace lum::refdata;

class TestRefdataProtocol : public QObject {
    Q_OBJECT
private slots:
    // The windows are registered by name once, before any test opens a child.
    void initTestCase() { registerWindows(); }
    // Clearing the ini path after each test keeps the next one from using the previous work
    // folder's file.
    void cleanup() { lum::settings::setIniPath(QString()); }

    // Each row pairs a menu item with the object name of the window it must open.
    void menuItemsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::newRow("int") << "int" << "intad";
        QTest::newRow("gepazon") << "gepazon" << "gepazonform";
        QTest::newRow("egyebek") << "egyebek" << "Egyebparform";
        QTest::newRow("orvos") << "orvos" << "karbform";
    }
    void menuItemsOpenTheirWindows()
    {
        QFETCH(QString, item);
        QFETCH(QString, window);
        lum::test::WorkFolder folder;
        lum::settings::setIniPath(folder.file("setup.ini"));
        lum::ui::Script script;
        QWidget main;
        // A bare widget named lumindul serves as the main window; opening the child disables it,
        // as checked below.
        main.setObjectName("lumindul");
        lum::shell::setMainWindow(&main);
        main.show();
        QPointer<QWidget> child = lum::shell::openChild(lum::shell::openingForItem(item, QDate(2026, 12, 14)));
        QVERIFY(child);
        QCOMPARE(child->objectName(), window);
        QVERIFY(!main.isEnabled());
        // A window kept above the main window counts as active with it for
        // the window system: wait until the window itself is activated.
        QTRY_VERIFY(child->isActiveWindow());
        // The doctor item opens the table browser on index 6, seen in Label9 and Combo1, with a
        // count of 0 in the empty database.
        if (auto *browser = qobject_cast<karbform *>(child.data())) {
            QCOMPARE(browser->Label9->text(), QStringLiteral("6"));
            QCOMPARE(browser->Combo1->currentIndex(), 6);
            QCOMPARE(browser->Label1->text(), QStringLiteral("0"));
        }
        // The QPointer turns null once the child is destroyed, so the wait covers its deletion
        // before the main window's state is checked.
        child->close();
        QTRY_VERIFY(!child);
        QVERIFY(main.isEnabled());
        // The main widget lives on this stack, so it is unregistered before it goes out of scope.
        lum::shell::setMainWindow(nullptr);
    }

    void aNewInstallationIsSetUpThroughTheWindows()
    {
        lum::test::WorkFolder folder;
        lum::settings::setIniPath(folder.file("setup.ini"));
        lum::ui::Script script;
        QWidget main;
        lum::shell::setMainWindow(&main);
        main.show();

        // The institution question's opening shows the institution window.
        auto *institution = qobject_cast<intad *>(lum::shell::openChild(lum::shell::institutionQuestionOpening()));
        QVERIFY(institution);
        QTRY_VERIFY(institution->isActiveWindow());
        institution->Text1->setText("Rendelőintézet");
        institution->Text2->setText("1234");
        institution->Text3->setText("12345");
        institution->Text4->setText("123456789");
        institution->Text5->setText("Pécs");
        institution->Text8->setText("0201");
        // The store must write exactly one intezet row; SSCommand2 then closes the window, after
        // which the main window must be enabled again.
        institution->SSCommand1_Click();
        QCOMPARE(lum::data::scalar(lum::data::DbFile::Lumdata, "SELECT COUNT(*) FROM intezet").toInt(), 1);
        institution->SSCommand2_Click();
        QTRY_VERIFY(main.isEnabled());

        auto *workstation = qobject_cast<gepazonform *>(
            lum::shell::openChild(lum::shell::openingForItem("gepazon", QDate(2026, 12, 14))));
        QVERIFY(workstation);
        QTRY_VERIFY(workstation->isActiveWindow());
        workstation->Text1->setText("K01");
        // Only the store is clicked here; the wait below expects it alone to close the window.
        workstation->SSCommand1_Click();
        QTRY_VERIFY(main.isEnabled());

        // The specialty and doctor browsers each open a new record with SSPanel4, fill its fields
        // and save it with their own button.
        for (const char *item : {"szakrendkarbm", "orvos"}) {
            QPointer<karbform> browser = qobject_cast<karbform *>(
                lum::shell::openChild(lum::shell::openingForItem(item, QDate(2026, 12, 14))));
            QVERIFY(browser);
            QTRY_VERIFY(browser->isActiveWindow());
            browser->SSPanel4_Click();
            if (QByteArray(item) == "orvos") {
                browser->Text3[0]->setText("12345");
                browser->Text3[1]->setText("Dr. Kiss Anna");
                browser->Text3[2]->setText("1");
                browser->SSCommand3_Click();
            } else {
                browser->Text14[0]->setText("123456789");
                browser->Text14[1]->setText("Belgyógyászat");
                // The multiplier is typed with a decimal comma; the check at the end expects
                // SZORZO to read back as 1.5.
                browser->Text14[2]->setText("1,5");
                browser->SSCommand11_Click();
            }
            // Label1 keeps the count from loading, 0, while the model already holds the one saved
            // row.
            QCOMPARE(browser->Label1->text(), QStringLiteral("0")); // the count is the loaded one
            QCOMPARE(browser->Data1->rowCount(), 1);
            // SSPanel6 closes the browser; the guarded pointer becomes null on deletion.
            browser->SSPanel6_Click();
            QTRY_VERIFY(!browser);
            QVERIFY(main.isEnabled());
        }
        // The workstation identifier lands in Lumdata, the doctor and specialty rows in Lummod.
        QCOMPARE(lum::data::scalar(lum::data::DbFile::Lumdata, "SELECT Gepazon FROM Gepazonosito").toString(),
                 QStringLiteral("K01"));
        QCOMPARE(lum::data::scalar(lum::data::DbFile::Lummod, "SELECT COUNT(*) FROM ORVOSOK").toInt(), 1);
        QCOMPARE(lum::data::scalar(lum::data::DbFile::Lummod, "SELECT SZORZO FROM SZAKREND").toDouble(), 1.5);
        lum::shell::setMainWindow(nullptr);
    }
};

QTEST_MAIN(TestRefdataProtocol)
#include "tst_refdata_protocol.moc"
