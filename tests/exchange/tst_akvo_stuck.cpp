// The practice system's database on a share that does not answer (a FUSE
// mount whose server is stopped), before the operation asks it or once it
// answered and the database is being opened: the other-parameters window
// and the sheet's save keep taking events, tell the user, and the save still
// stores the sheet.
#include "exchange/akvo.h"
#include "exchange/register.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/setupini.h"
#include "refdata/egyebparform.h"
#include "tests/exchange/filledsheet.h"
#include "tests/support/eventbeat.h"
#include "tests/support/peers.h"
#include "tests/support/stopatopen.h"
#include "tests/support/stuckmount.h"
#include "tests/support/waitlimit.h"
#include "tests/support/workfolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QSqlDatabase>
#include <QtTest>
#include <memory>
#include <optional>

using namespace lum::test::sheet;
using lum::data::DbFile;

class TestAkvoStuck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        REQUIRE_PEER(lum::test::stuckMountAvailable(), lum::test::kStuckMountNeeds);
        lum::exchange::registerWindows();
    }
    void init()
    {
        m_folder = std::make_unique<lum::test::WorkFolder>();
        m_clock = std::make_unique<lum::clock::FixedClock>(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        lum::settings::setIniPath(m_folder->file(QStringLiteral("setup.ini")));
        // A mount of its own for each case: an ask of the last one's may
        // still be under way.
        m_mounts = std::make_unique<QTemporaryDir>();
        m_stuck = std::make_unique<lum::test::StuckMount>(m_mounts->path());
        QVERIFY(m_stuck->ok());
        // The synchronisation on, its database on the share.
        QFile ini(m_folder->file(QStringLiteral("setup.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[AKVO]\r\nSZINK=1\r\nELERES=" + m_stuck->folder().toUtf8() + "\r\n");
        ini.close();
        // The practice system's database on the share, with the provider
        // of the sheets.
        const QString made = m_mounts->filePath(QStringLiteral("AKVO.mdb"));
        lum::data::createFile(DbFile::Akvo, made);
        lum::data::exec(lum::data::openPath(made, kAkvoConnection),
                        QStringLiteral("INSERT INTO SZOLGALTATO (ID, NEV, ORVOSKOD, ANTSZKOD) VALUES (1, 'R', ?, ?)"),
                        {teljesLap().Text13, teljesLap().Text11});
        lum::data::closePath(kAkvoConnection);
        QVERIFY(QFile::copy(made, m_stuck->folder() + QStringLiteral("/AKVO.mdb")));
    }
    void cleanup()
    {
        m_stuck.reset(); // goes on first, then unmounted
        m_mounts.reset();
        m_clock.reset();
        m_folder.reset();
    }

    // Opened with the synchronisation on, the window asks for the provider
    // list: it is told that the share does not answer, and so are the list
    // refresh and the bulk transfer asked for while it still does not.
    void otherParametersWindowOpened_data() { whenTheShareStops(); }
    void otherParametersWindowOpened()
    {
        QFETCH(bool, atOpen);
        std::optional<lum::test::StopAtOpen> stopper;
        stopShare(atOpen, stopper);
        lum::ui::Script script;
        lum::test::EventBeat beat;
        lum::refdata::Egyebparform w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        beat.stop();
        QVERIFY(!stopper || stopper->stopped());
        QVERIFY(m_stuck->stillStopped());
        QVERIFY2(beat.tookEvents(), qPrintable(beat.seen()));
        QCOMPARE(script.texts(), QStringList{lum::exchange::kAkvoNoAnswer});
        QCOMPARE(script.last().icon(), int(lum::ui::Critical));
        QVERIFY(w.Akvo_szink->isChecked());
        QCOMPARE(w.Akvo_eleresi_ut->text(), m_stuck->folder());
        QCOMPARE(w.AKVO_szolg_sel->count(), 0);

        script.clear();
        QTest::mouseClick(w.Command2, Qt::LeftButton);
        QCOMPARE(script.texts(), QStringList{lum::exchange::kAkvoNoAnswer});
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (1, ?, 'Kovács Éva')"), {kTaj});
        script.clear();
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        QCOMPARE(script.texts(), QStringList{lum::exchange::kAkvoNoAnswer});
        QVERIFY(m_stuck->stillStopped());
        QVERIFY(w.SSCommand2->isEnabled()); // the transfer let the window go
    }

    // The save stores the sheet in the program's own database, tells that
    // the share does not answer, and goes on to its closing question; once
    // the share answers again, the patient it could not pass is not there.
    void sheetSaveStoresTheSheet_data() { whenTheShareStops(); }
    void sheetSaveStoresTheSheet()
    {
        QFETCH(bool, atOpen);
        alapadatok();
        QPointer<lum::sheet::lumad> w = filledNewSheet(teljesLap());
        QVERIFY(w);
        QCOMPARE(lum::sheet::lumad::AkvoSzinkBe(), 1);
        std::optional<lum::test::StopAtOpen> stopper;
        stopShare(atOpen, stopper);
        lum::ui::Script script;
        script.answer(lum::ui::Yes).answer(lum::ui::Ok).answer(lum::ui::No); // record the patient; no new sheet
        lum::test::EventBeat beat;
        QTest::mouseClick(w->SSPanel44, Qt::LeftButton);
        beat.stop();
        QVERIFY(!stopper || stopper->stopped());
        QVERIFY(m_stuck->stillStopped());
        QVERIFY2(beat.tookEvents(), qPrintable(beat.seen()));
        QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("BETEG")), 1);
        QCOMPARE(script.texts().mid(1),
                 (QStringList{lum::exchange::kAkvoNoAnswer,
                              QStringLiteral("Adatok eltárolása megtörtént!\r\nKíván új beteget rögzíteni?")}));
        delete w;
        m_stuck->resume();
        QTRY_VERIFY_WITH_TIMEOUT(!operationUnderWay(), lum::test::kWaitLimitMs);
        QCOMPARE(peopleOnTheShare(), 0);
    }

private:
    static inline const QString kAkvoConnection = QStringLiteral("lum:test-akvo");

    // Where the share stops answering: before anything asks it, or as the
    // database is opened, after the folder answered.
    static void whenTheShareStops()
    {
        QTest::addColumn<bool>("atOpen");
        QTest::newRow("before the operation") << false;
        QTest::newRow("as the database is opened") << true;
    }
    void stopShare(bool atOpen, std::optional<lum::test::StopAtOpen> &stopper)
    {
        if (!atOpen) {
            QVERIFY(m_stuck->stop());
            return;
        }
        stopper.emplace(*m_stuck, m_stuck->folder(), QStringLiteral("AKVO.mdb"));
        QVERIFY(stopper->ok());
    }
    // Whether an operation on the share is still under way: each holds a
    // connection of its own while it lasts.
    static bool operationUnderWay()
    {
        for (const QString &name : QSqlDatabase::connectionNames())
            if (name.startsWith(QStringLiteral("lum:akvo-exchange")))
                return true;
        return false;
    }
    int peopleOnTheShare()
    {
        const int count = lum::data::exec(lum::data::openPath(m_stuck->folder() + QStringLiteral("/AKVO.mdb"),
                                                              kAkvoConnection),
                                          QStringLiteral("SELECT COUNT(*) FROM SZEMELY"))
                              .value(0)
                              .toInt();
        lum::data::closePath(kAkvoConnection);
        return count;
    }

    std::unique_ptr<QTemporaryDir> m_mounts;
    std::unique_ptr<lum::test::WorkFolder> m_folder;
    std::unique_ptr<lum::clock::FixedClock> m_clock;
    std::unique_ptr<lum::test::StuckMount> m_stuck;
};

QTEST_MAIN(TestAkvoStuck)
#include "tst_akvo_stuck.moc"
