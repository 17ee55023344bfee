#include "tests/support/waitlimit.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <signal.h>

// The script CTest runs every test program through (cmake/RunQtTest.sh).
class tst_testrunner : public QObject {
    Q_OBJECT

private slots:
    // Told to end (an interrupted CTest, a CI run that gives up), the script
    // ends the program and all it started, even what ignores the request,
    // and does not count the run as passed.
    void toldToEndEndsTheProgramAndItsChildren()
    {
        const QString runner = qEnvironmentVariable("LUMAREN_SOURCE_DIR") + QStringLiteral("/cmake/RunQtTest.sh");
        QVERIFY2(QFile::exists(runner), qPrintable(runner));
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(QStringLiteral("child"));
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QStringLiteral("sh"), {runner, QStringLiteral("sh"), QStringLiteral("-c"),
                                         QStringLiteral("trap '' TERM; sleep 600 & echo $! > \"$1.new\"; "
                                                        "mv \"$1.new\" \"$1\"; wait"),
                                         QStringLiteral("program"), pidFile});
        QVERIFY(run.waitForStarted());
        qint64 child = 0;
        for (QDeadlineTimer limit(lum::test::kWaitLimitMs); child == 0 && !limit.hasExpired();) {
            QFile file(pidFile);
            if (file.open(QIODevice::ReadOnly))
                child = file.readAll().trimmed().toLongLong();
            else
                QThread::msleep(20);
        }
        QVERIFY(child > 0);
        QCOMPARE(::kill(pid_t(child), 0), 0);

        run.terminate();
        QVERIFY(run.waitForFinished(lum::test::kWaitLimitMs));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QVERIFY(run.exitCode() != 0);
        // Killed with its group; init reaps it once its parent is gone too.
        bool gone = false;
        for (QDeadlineTimer limit(lum::test::kWaitLimitMs); !gone && !limit.hasExpired();) {
            gone = ::kill(pid_t(child), 0) != 0;
            if (!gone)
                QThread::msleep(20);
        }
        if (!gone)
            ::kill(pid_t(child), SIGKILL);
        QVERIFY2(gone, "the program's child outlived the script");
    }
};

QTEST_GUILESS_MAIN(tst_testrunner)
#include "tst_testrunner.moc"
