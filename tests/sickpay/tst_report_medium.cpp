// The report windows with their output medium pulled out after they showed
// it: a FAT stick mounted through FUSE where the desktop mounts media (under
// /media, a folder of this test's own), found by the window as it opens,
// then unmounted lazily with its mount folder left empty on the disk, or
// with the folder removed as well. "Leválogatás" then tells the user that the
// medium was removed, flags no sheet, writes nothing under the empty folder,
// and the stick put back holds what it held.
#include "../fundreport/reportfixture.h"

#include "data/database.h"
#include "fundreport/levform.h"
#include "fundreport/windows.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fileerrors.h"
#include "platform/maskededit.h"
#include "platform/process.h"
#include "shell/lumindul.h"
#include "shell/nemform.h"
#include "sickpay/levform_tappenz.h"
#include "sickpay/weekly.h"
#include "sickpay/windows.h"
#include "tests/support/peers.h"
#include "tests/support/stuckmount.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include <sys/mount.h>
#include <unistd.h>

using lum::data::DbFile;
using lum::test::RemovableMedium;

namespace {

// Where the desktop would mount the stick: the window takes it as the medium.
const QString kStick = QStringLiteral("/media/LUMAREN");

int flaggedSheets()
{
    return lum::data::scalar(DbFile::Lumdata,
                             QStringLiteral("SELECT COUNT(*) FROM BETEG WHERE Floppy = 1 OR Floppy2 = 1"))
        .toInt();
}

QStringList everythingIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestReportMedium : public QObject {
    Q_OBJECT
    QTemporaryDir m_prepared, m_images;
    bool m_media = false;

private slots:
    void initTestCase()
    {
        // A folder of media of this test's own: a tmpfs over /media in a
        // mount namespace no other program sees.
        m_media = ::geteuid() == 0 && RemovableMedium::available(RemovableMedium::Fat) && lum::test::ownMountNamespace()
                  && QDir().mkpath(QStringLiteral("/media"))
                  && ::mount("lumaren-media", "/media", "tmpfs", 0, "size=1m,mode=0755") == 0;
        lum::shell::registerShellWindows();
        lum::fundreport::registerWindows();
        lum::sickpay::registerWindows();
        lum::test::WorkFolder folder;
        lum::test::reports::insertDriverMonth();
        lum::data::closeAll();
        for (const QString &name : QDir(folder.path()).entryList(QDir::Files))
            QVERIFY(QFile::copy(folder.file(name), QDir(m_prepared.path()).filePath(name)));
    }

    // What a failed case wrote where the stick was goes before the next.
    void cleanup()
    {
        if (m_media)
            QDir(kStick).removeRecursively();
    }

    void pulledOutAfterTheWindowShowedIt_data()
    {
        QTest::addColumn<QString>("mode"); // of the fund report window; "weekly": the sick-pay window
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("folderRemoved");
        const QStringList packed{QStringLiteral("kuldo.txt"), QStringLiteral("lum1201.arj")};
        const QStringList eu{QStringLiteral("LUM1201.INT")};
        const QStringList weekly{QStringLiteral("KULDOTPF.txt"), QStringLiteral("KULDOTPK.txt"),
                                 QStringLiteral("k0121001.007")};
        for (const bool removed : {false, true}) {
            const char *folder = removed ? ", folder removed" : ", folder left";
            QTest::addRow("regular%s", folder) << QStringLiteral("0") << packed << removed;
            QTest::addRow("EU%s", folder) << QStringLiteral("E") << eu << removed;
            QTest::addRow("weekly sick-pay%s", folder) << QStringLiteral("weekly") << weekly << removed;
        }
    }
    void pulledOutAfterTheWindowShowedIt()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, files);
        QFETCH(bool, folderRemoved);
        REQUIRE_PEER(m_media, "root, FUSE, fusefat and a tmpfs over /media in a mount namespace of the test's own");
        lum::test::reports::CopiedFolder work(m_prepared.path());
        RemovableMedium stick(RemovableMedium::Fat, m_images.filePath(QStringLiteral("stick.img")), kStick);
        QVERIFY(stick.ok());
        for (const QString &name : files) {
            QFile f(QDir(kStick).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("earlier " + name.toLatin1()) > 0);
        }
        const int flaggedBefore = flaggedSheets();
        const lum::clock::FixedClock clock(QDateTime(QDate(2010, 2, 22), QTime(9, 0)));
        const lum::process::StarterOverride archiver(lum::test::reports::acceptedArchiver);
        int previewed = 0;
        lum::fundreport::levForm::setPreview([&](lum::print::qcPrinter &) { ++previewed; });
        lum::ui::Script script;

        // The window as the menu opens it: it shows the stick it found.
        std::unique_ptr<QWidget> window;
        QPushButton *run = nullptr;
        if (mode == u"weekly") {
            auto *w = new lum::sickpay::Levform_tappenz;
            window.reset(w);
            w->Label1->setText(QStringLiteral("0"));
            w->show();
            QCOMPARE(w->SSPanel11->text(), kStick + u'/');
            const std::pair<QLineEdit *, QString> typed[] = {{w->Text1, QStringLiteral("120101001")},
                                                             {w->Text2, QStringLiteral("12345")},
                                                             {w->Text5, QStringLiteral("07")}};
            for (const auto &[field, text] : typed) {
                field->setFocus();
                QTest::keyClicks(field, text);
            }
            QCOMPARE(w->Text4->text(), QStringLiteral("2010"));
            run = w->Command1;
        } else {
            auto *w = new lum::fundreport::levForm;
            window.reset(w);
            w->Label1->setText(mode);
            w->show();
            w->Form_Activate();
            QCOMPARE(w->SSPanel11->text(), kStick + u'/');
            w->MaskEdBox1->setMaskText(QStringLiteral("2010.01"));
            w->MaskEdBox2->setMaskText(QStringLiteral("2010.01"));
            run = w->Command1;
        }

        // The stick is pulled out; the desktop may remove its folder.
        QVERIFY(stick.pulledOut());
        if (folderRemoved)
            QVERIFY(QDir().rmdir(kStick));
        QVERIFY(run->isEnabled());
        QTest::mouseClick(run, Qt::LeftButton);

        if (mode == u"weekly") {
            auto *box = lum::shell::nemform::instance();
            QVERIFY(box);
            const QString told = box->SSPanel1->text();
            QVERIFY2(told.contains(QStringLiteral("(68)")) && told.endsWith(u'\n' + lum::err::kMediumRemovedText),
                     qPrintable(told));
            QVERIFY(told != lum::sickpay::kDone);
            box->close();
        } else {
            QCOMPARE(script.texts(), QStringList{QStringLiteral("Hiba történt az adatkiírás során!68\n")
                                                 + lum::err::kMediumRemovedText});
            QCOMPARE(previewed, 0);
            if (auto *box = lum::shell::nemform::instance())
                box->close();
        }
        QCOMPARE(flaggedSheets(), flaggedBefore);
        // Nothing on the disk where the stick was.
        if (folderRemoved)
            QVERIFY(!QFileInfo::exists(kStick));
        else
            QCOMPARE(everythingIn(kStick), QStringList());

        // Put back, the stick holds its earlier files and nothing more.
        QVERIFY(QDir().mkpath(kStick));
        QVERIFY(stick.mount());
        for (const QString &name : files)
            QCOMPARE(lum::test::readFile(QDir(kStick).filePath(name)), "earlier " + name.toLatin1());
        QCOMPARE(everythingIn(kStick).size(), files.size());
        window.reset();
        QVERIFY(stick.unmount());
        QVERIFY(QDir().rmdir(kStick));
    }
};

QTEST_MAIN(TestReportMedium)
#include "tst_report_medium.moc"
