// One copy per working folder, and a folder that cannot be written told apart
// from another copy.
#include "platform/singleinstance.h"
#include "tests/support/peers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Writes the lock file with the content and dates it an hour back (what a
// start before a power cut left).
void leaveLock(const QString &folder, const QByteArray &content)
{
    const QString path = QDir(folder).filePath(QStringLiteral("lumaren.lock"));
    QFile lock(path);
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(content);
    lock.close();
    const timeval hourAgo{::time(nullptr) - 3600, 0};
    const timeval times[2] = {hourAgo, hourAgo};
    QCOMPARE(::utimes(QFile::encodeName(path).constData(), times), 0);
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void secondCopyIsToldAndLockIsFreedAfterwards()
    {
        QTemporaryDir dir;
        {
            lum::SingleInstance first(dir.path());
            QVERIFY(!first.anotherWasRunning());
            QVERIFY(!first.folderNotWritable());
            lum::SingleInstance second(dir.path());
            QVERIFY(second.anotherWasRunning());
            QVERIFY(!second.folderNotWritable());
        }
        lum::SingleInstance again(dir.path());
        QVERIFY(!again.anotherWasRunning());
    }

    void folderThatCannotBeWrittenIsNamed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("read-only") << QStringLiteral("read-only");
        QTest::newRow("missing") << QStringLiteral("missing");
        QTest::newRow("a file, not a folder") << QStringLiteral("file");
    }
    void folderThatCannotBeWrittenIsNamed()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("munka"));
        QByteArray mounted;
        if (kind == QStringLiteral("read-only")) {
            QVERIFY(QDir().mkpath(folder));
            if (::geteuid() == 0) {
                // Permission bits do not stop root: a read-only file system does.
                mounted = QFile::encodeName(folder);
                REQUIRE_PEER(::mount("tmpfs", mounted.constData(), "tmpfs", MS_RDONLY, "size=16k") == 0,
                             "no read-only file system can be mounted here");
            } else {
                QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            }
        } else if (kind == QStringLiteral("file")) {
            QFile f(folder);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const auto restore = qScopeGuard([&] {
            if (!mounted.isEmpty())
                ::umount2(mounted.constData(), MNT_DETACH);
            else if (kind == QStringLiteral("read-only"))
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });

        lum::SingleInstance instance(folder);
        QVERIFY(instance.folderNotWritable());
        QVERIFY(!instance.anotherWasRunning());
        const QString text = instance.folderNotWritableText();
        QVERIFY2(text.contains(folder), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("nem lehet írni")));
        QVERIFY(!text.contains(QStringLiteral("példányban")));
    }

    // A copy that is gone left its lock in a folder that has since become
    // read-only: the lock cannot be taken over, and the folder is what is
    // wrong, not another copy.
    void staleLockInReadOnlyFolderNamesTheFolder()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("munka"));
        QVERIFY(QDir().mkpath(folder));
        {
            // The lock of a copy that ended without removing it: a process that no longer runs.
            QProcess gone;
            gone.start(QStringLiteral("/bin/true"));
            QVERIFY(gone.waitForFinished());
            QFile lock(QDir(folder).filePath(QStringLiteral("lumaren.lock")));
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write(QByteArray::number(gone.processId()) + "\nlumaren\n" + QSysInfo::machineHostName().toUtf8()
                       + "\n");
        }
        QVERIFY2(::geteuid() == 0, "a read-only bind mount is made for this test (run as root, as CI does)");
        const QByteArray path = QFile::encodeName(folder);
        QCOMPARE(::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr), 0);
        const auto unmount = qScopeGuard([&] { ::umount2(path.constData(), MNT_DETACH); });
        QCOMPARE(::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);

        lum::SingleInstance instance(folder);
        QVERIFY(!instance.anotherWasRunning());
        QVERIFY(instance.folderNotWritable());
        QVERIFY(instance.folderNotWritableText().startsWith(QStringLiteral("A munkakönyvtárba nem lehet írni: ")));
    }

    // A lock whose owner cannot be read and that no running copy holds is
    // taken over, and then names this copy; the same lock held by a running
    // copy (its flock) is another copy.
    void lockWithoutReadableOwner_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("zeros of an unwritten block") << QByteArray(64, '\0');
        QTest::newRow("no process number") << QByteArray("lumaren\nhost\n");
        QTest::newRow("only a line end") << QByteArray("\n");
    }
    void lockWithoutReadableOwner()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lumaren.lock"));
        leaveLock(dir.path(), content);
        {
            // A running copy holds its lock for the run.
            const int held = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(held >= 0);
            const auto release = qScopeGuard([&] { ::close(held); });
            QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
            lum::SingleInstance second(dir.path());
            QVERIFY(second.anotherWasRunning());
            QVERIFY(!second.folderNotWritable());
        }
        {
            lum::SingleInstance instance(dir.path());
            QVERIFY(!instance.anotherWasRunning());
            QVERIFY(!instance.folderNotWritable());
            QFile lock(path);
            QVERIFY(lock.open(QIODevice::ReadOnly));
            QCOMPARE(lock.readLine().trimmed(), QByteArray::number(QCoreApplication::applicationPid()));
            lum::SingleInstance second(dir.path());
            QVERIFY(second.anotherWasRunning());
        }
        QVERIFY(!QFile::exists(path));
    }

    // A lock left by a copy that is gone: on this machine it is taken over;
    // one of another machine stays, and the message names that machine and
    // the file.
    void lockLeftByAGoneCopy()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lumaren.lock"));
        QProcess gone;
        gone.start(QStringLiteral("/bin/true"));
        QVERIFY(gone.waitForStarted());
        const QByteArray pid = QByteArray::number(gone.processId()); // no number once it has finished
        QVERIFY(gone.waitForFinished());
        leaveLock(dir.path(), pid + "\nlumaren\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        {
            lum::SingleInstance instance(dir.path());
            QVERIFY(!instance.anotherWasRunning());
            QVERIFY(instance.otherMachine().isEmpty());
        }
        leaveLock(dir.path(), pid + "\nlumaren\nRENDELO-2\n");
        lum::SingleInstance instance(dir.path());
        QVERIFY(instance.anotherWasRunning());
        QCOMPARE(instance.otherMachine(), QStringLiteral("RENDELO-2"));
        const QString text = instance.anotherCopyText();
        QVERIFY2(text.startsWith(QStringLiteral("A program már fut egy példányban!\r\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("RENDELO-2")) && text.contains(QDir::toNativeSeparators(path)),
                 qPrintable(text));
        QVERIFY(QFile::exists(path));
    }

    // A live copy's lock in a read-only folder is still another copy.
    void liveLockInReadOnlyFolderIsAnotherCopy()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("munka"));
        QVERIFY(QDir().mkpath(folder));
        lum::SingleInstance first(folder);
        QVERIFY(!first.folderNotWritable());
        QVERIFY2(::geteuid() == 0, "a read-only bind mount is made for this test (run as root, as CI does)");
        const QByteArray path = QFile::encodeName(folder);
        QCOMPARE(::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr), 0);
        const auto unmount = qScopeGuard([&] { ::umount2(path.constData(), MNT_DETACH); });
        QCOMPARE(::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
        lum::SingleInstance second(folder);
        QVERIFY(second.anotherWasRunning());
        QVERIFY(!second.folderNotWritable());
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
