// The sick-pay report window driven offscreen: its openings, a run through
// the button and through Enter in the week field, a refused check.
#include "data/database.h"
#include "data/workfolder.h"
#include "platform/clock.h"
#include "shell/childwindows.h"
#include "shell/nemform.h"
#include "shell/openings.h"
#include "shell/programvalues.h"
#include "sickpay/levform_tappenz.h"
#include "sickpay/weekly.h"
#include "sickpay/windows.h"
#include "tests/support/workfolder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace lum::sickpay;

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
        lum::test::WorkFolder folder;
        lum::data::closeAll();
        lum::data::loadSampleData(folder.path());
        QTemporaryDir out;
        lum::clock::FixedClock clock(QDateTime(QDate(2026, 11, 16), QTime(9, 0)));
        Levform_tappenz w;
        QCOMPARE(w.Text4->text(), QStringLiteral("2026"));
        w.Label1->setText(QStringLiteral("0"));
        lum::shell::setKimenetiUtvonal(out.path() + QLatin1Char('/'));

        // A one-digit week is refused and nothing is fixed.
        w.Text1->setText(QStringLiteral("120101001"));
        w.Text2->setText(QStringLiteral("51234"));
        w.Text5->setText(QStringLiteral("6"));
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
};

QTEST_MAIN(TestSickpayWindow)
#include "tst_sickpay_window.moc"
