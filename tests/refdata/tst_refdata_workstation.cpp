// The workstation identifier where the new sheet meets it: one rule and one
// message in the sheet and in the workstation window, and a new sheet refused
// for a missing or wrong identifier shows the window where it is set.
#include "data/database.h"
#include "platform/dialogs.h"
#include "refdata/gepazonform.h"
#include "refdata/windows.h"
#include "refdata/workstation.h"
#include "shell/childwindows.h"
#include "shell/startchecks.h"
#include "sheet/lumad_open.h"
#include "sheet/newsheet.h"
#include "tests/support/workfolder.h"

#include <QLineEdit>
#include <QtTest>

using namespace lum::refdata;
using lum::data::DbFile;

class TestRefdataWorkstation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerWindows(); }

    void theRule_data()
    {
        QTest::addColumn<QString>("gepazon");
        QTest::addColumn<int>("fault");
        QTest::newRow("three") << "AB1" << int(GepazonFault::None);
        QTest::newRow("trailing blank") << "AB " << int(GepazonFault::None);
        QTest::newRow("blank inside") << "A B" << int(GepazonFault::None);
        QTest::newRow("empty") << "" << int(GepazonFault::Empty);
        QTest::newRow("blanks") << "   " << int(GepazonFault::Empty);
        QTest::newRow("two") << "AB" << int(GepazonFault::WrongLength);
        QTest::newRow("blank and letter") << " A" << int(GepazonFault::WrongLength);
        QTest::newRow("four") << "AB12" << int(GepazonFault::WrongLength);
    }
    // The new sheet and the window agree on every identifier: what the window
    // stores the sheet takes, what it refuses the sheet refuses, with the same
    // text for a wrong length.
    void theRule()
    {
        QFETCH(QString, gepazon);
        QFETCH(int, fault);
        QCOMPARE(int(gepazonFault(gepazon)), fault);
        lum::test::WorkFolder folder;
        const lum::sheet::Azonosito azon = lum::sheet::kovetkezoAzonosito(gepazon, QStringLiteral("AB10000041"));
        const Outcome stored = storeGepazon(gepazon);
        QCOMPARE(azon.hiba.isEmpty(), stored.ok());
        if (fault == int(GepazonFault::WrongLength))
            QCOMPARE(azon.hiba, stored.message);
        if (fault == int(GepazonFault::None))
            QCOMPARE(azon.azonosito, gepazon + QStringLiteral("0000042"));
    }

    void aRefusedNewSheetShowsTheWorkstationWindow_data()
    {
        QTest::addColumn<bool>("row");
        QTest::addColumn<QString>("gepazon");
        QTest::addColumn<QString>("message");
        QTest::newRow("no row") << false << QString() << "Üres a gépazonosító!";
        QTest::newRow("blanks") << true << "   " << "Üres a gépazonosító!";
        QTest::newRow("two characters") << true << "AB" << "A gépazonosítónak pontosan három karakterből kell állnia!";
    }
    void aRefusedNewSheetShowsTheWorkstationWindow()
    {
        QFETCH(bool, row);
        QFETCH(QString, gepazon);
        QFETCH(QString, message);
        lum::test::WorkFolder folder;
        if (row)
            lum::data::exec(DbFile::Lumdata, QStringLiteral("INSERT INTO Gepazonosito (Gepazon) VALUES (?)"), {gepazon});
        lum::ui::Script script;
        QWidget main;
        lum::shell::setMainWindow(&main);
        main.show();

        QVERIFY(lum::sheet::gepazonHibas());
        QVERIFY(!lum::sheet::openNewSheet());
        QCOMPARE(script.texts(), QStringList{message});
        auto *window = qobject_cast<gepazonform *>(lum::shell::loadedWindow(QStringLiteral("gepazonform")));
        QVERIFY(window && window->isVisible());
        QVERIFY(!main.isEnabled());
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCOMPARE(window->Text1->text(), gepazon);

        window->Text1->setText(QStringLiteral("K01"));
        window->SSCommand1_Click();
        QTRY_VERIFY(main.isEnabled());
        QVERIFY(!lum::sheet::gepazonHibas());
        QCOMPARE(lum::sheet::kovetkezoAzonosito(loadGepazon(), QString()).azonosito, QStringLiteral("K010000001"));
        lum::shell::setMainWindow(nullptr);
    }

    // The first start asks for the identifier while none is stored; the
    // length rule is the window's and the sheet's business.
    void missingAtFirstStart_data()
    {
        QTest::addColumn<bool>("row");
        QTest::addColumn<QString>("gepazon");
        QTest::addColumn<bool>("missing");
        QTest::newRow("no row") << false << QString() << true;
        QTest::newRow("blanks") << true << "   " << true;
        QTest::newRow("set") << true << "K01" << false;
    }
    void missingAtFirstStart()
    {
        QFETCH(bool, row);
        QFETCH(QString, gepazon);
        QFETCH(bool, missing);
        lum::test::WorkFolder folder;
        if (row)
            lum::data::exec(DbFile::Lumdata, QStringLiteral("INSERT INTO Gepazonosito (Gepazon) VALUES (?)"), {gepazon});
        QCOMPARE(lum::shell::checks::workstationMissing(), missing);
    }
};

QTEST_MAIN(TestRefdataWorkstation)
#include "tst_refdata_workstation.moc"
