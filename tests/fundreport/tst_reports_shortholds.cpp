// The regular report inside its window's run while another workstation
// holds its files for short spells, each ending within the busy time-out.
#include "otherprogram.h"
#include "reportfixture.h"

#include "data/progress.h"
#include "fundreport/regular.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/process.h"
#include "tests/support/peers.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace lum::fundreport;
using namespace lum::test::reports;

class TestReportsShortHolds : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_folders = std::make_unique<PreparedFolders>(); }
    void init() { m_clock = std::make_unique<lum::clock::FixedClock>(QDateTime(QDate(2010, 2, 15), QTime(9, 0))); }
    void cleanup() { m_clock.reset(); }

    // Inside the report window's run another workstation holds the sheets
    // for 3 s from before the run, and then for 2.5 s the file the run needs
    // next: the working tables' file (written) or the sheets (read, which
    // holds back the flags' commit). Each hold ends within the busy time-out:
    // the run waits both out, delivers and flags.
    void shortHoldsDuringTheRunAreWaitedOut_data()
    {
        QTest::addColumn<QString>("second");
        QTest::newRow("the working tables written") << "lumseged.mdb";
        QTest::newRow("the sheets read at the delivery") << "lumdata.mdb";
    }
    void shortHoldsDuringTheRunAreWaitedOut()
    {
        QFETCH(QString, second);
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        CopiedFolder folder(m_folders->goldenMonth());
        QTemporaryDir out;
        const lum::process::StarterOverride archiver{acceptedArchiver};
        lum::ui::Script script;
        OtherProgram first(folder.file(QStringLiteral("lumdata.mdb")));
        // Each hold ends with ROLLBACK: the tool waits for no lock, and its
        // COMMIT of even an unchanged write transaction needs the file to
        // itself: meeting the run's momentary read lock as the run tries
        // again, it would fail and keep the file held to the end.
        first.send(QStringLiteral("BEGIN IMMEDIATE;\nSELECT 'held';\n.shell sleep 3\nROLLBACK;\n"));
        QVERIFY(first.waitFor("held"));
        OtherProgram then(folder.file(second));
        bool secondHeld = false;
        int asked = 0;
        const auto holdSecond = [&] {
            if (secondHeld)
                return;
            ++asked;
            then.send(
                second == u"lumseged.mdb"
                    ? QStringLiteral("BEGIN IMMEDIATE;\nSELECT 'held';\n.shell sleep 2.5\nROLLBACK;\n")
                    : QStringLiteral("BEGIN;\nSELECT 'held ' || COUNT(*) FROM BETEG;\n.shell sleep 2.5\nROLLBACK;\n"));
            secondHeld = then.waitFor("held");
        };
        RunFeedback fb;
        if (second == u"lumseged.mdb")
            fb.preparing = [&](int, int) { holdSecond(); };
        else
            fb.delivering = holdSecond;
        RunResult r;
        {
            const lum::data::OneLockWait run;
            r = runRegularReport(QStringLiteral("2010.01"), QStringLiteral("2010.01"), out.path() + u'/', fb);
        }
        // The run's own account first: a run that stopped before the second
        // hold says why, rather than only that the hold never came.
        QVERIFY2(script.shown().isEmpty(), qPrintable(script.texts().join(u'|')));
        QCOMPARE(r.end, RunEnd::Delivered);
        QVERIFY2(secondHeld, qPrintable(QStringLiteral("asked %1 times; ").arg(asked) + then.state()));
        QCOMPARE(folderFiles(out.path()), (QStringList{QStringLiteral("1201.id"), QStringLiteral("id.txt"),
                                                       QStringLiteral("kuldo.txt"), QStringLiteral("lum1201.arj")}));
        for (const char *id : {"A010000001", "A010000002", "A010000006", "A010000007"})
            QVERIFY2(flag(QString::fromLatin1(id), "Floppy") == 1, id);
    }

private:
    std::unique_ptr<PreparedFolders> m_folders;
    std::unique_ptr<lum::clock::FixedClock> m_clock;
};

QTEST_MAIN(TestReportsShortHolds)
#include "tst_reports_shortholds.moc"
