// The report window and its path picker beside a mount elsewhere on the
// machine that does not answer (as a network share whose server went away).
#include "fundreport/levform.h"
#include "fundreport/windows.h"
#include "platform/dialogs.h"
#include "shell/childwindows.h"
#include "shell/lumindul.h"
#include "shell/openform.h"
#include "shell/programvalues.h"
#include "tests/support/eventbeat.h"
#include "tests/support/peers.h"
#include "tests/support/stuckmount.h"

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace lum::fundreport;

class TestReportsStuckMount : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        REQUIRE_PEER(::geteuid() == 0 && lum::test::RemovableMedium::available(lum::test::RemovableMedium::Fat)
                         && lum::test::ownMountNamespace(),
                     "root, FUSE and fusefat (scripts/install-deps.sh) are needed");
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

private:
    QTemporaryDir m_dir;
    std::unique_ptr<lum::test::StuckMount> m_stuck;
};

QTEST_MAIN(TestReportsStuckMount)
#include "tst_reports_stuckmount.moc"
