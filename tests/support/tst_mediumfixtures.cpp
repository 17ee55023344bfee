#include "tests/support/mountnamespace.h"
#include "tests/support/peers.h"
#include "tests/support/removablemedium.h"
#include "tests/support/waitlimit.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

using lum::test::RemovableMedium;

namespace {

QStringList processes()
{
    QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    pids.removeIf([](const QString &name) {
        bool number = false;
        name.toLongLong(&number);
        return !number;
    });
    return pids;
}

QByteArray readProc(const QString &pid, const char *what)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid, QLatin1String(what)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mount namespace of the process ("mnt:[number]").
QByteArray namespaceOf(const QString &pid)
{
    char target[64] = {};
    const ssize_t size = ::readlink(QFile::encodeName(QStringLiteral("/proc/%1/ns/mnt").arg(pid)).constData(), target,
                                    sizeof target - 1);
    return size > 0 ? QByteArray(target, size) : QByteArray();
}

// The processes still running with the folder among their arguments (a
// FUSE server names its mount point), the holder that mounted it aside.
QStringList serversOf(const QString &folder)
{
    QStringList found;
    const QByteArray name = QFile::encodeName(folder);
    for (const QString &pid : processes())
        if (readProc(pid, "cmdline").split('\0').contains(name)
            && readProc(pid, "comm").trimmed() != "medium_holder")
            found << pid;
    return found;
}

// The processes, on the whole machine, whose mount namespace has the folder
// mounted.
QStringList mountsOf(const QString &folder)
{
    QStringList found;
    const QByteArray name = QFile::encodeName(folder);
    for (const QString &pid : processes())
        for (const QByteArray &line : readProc(pid, "mounts").split('\n'))
            if (line.split(' ').value(1) == name) {
                found << pid;
                break;
            }
    return found;
}

// The loop devices backed by the image.
QStringList devicesOf(const QString &image)
{
    QStringList found;
    const QDir block(QStringLiteral("/sys/block"));
    for (const QString &device : block.entryList({QStringLiteral("loop*")}, QDir::Dirs)) {
        QFile backing(block.filePath(device + QStringLiteral("/loop/backing_file")));
        if (backing.open(QIODevice::ReadOnly) && backing.readAll().trimmed() == QFile::encodeName(image))
            found << device;
    }
    return found;
}

bool waitFor(const std::function<bool()> &condition)
{
    for (QDeadlineTimer limit(lum::test::kWaitLimitMs); !condition();) {
        if (limit.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace

class tst_mediumfixtures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        REQUIRE_PEER(::geteuid() == 0 && lum::test::madeOwnMountNamespace(),
                     "mount namespaces and FUSE mounts need root");
    }

    void killedTestLeavesNoServerNorMount_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("FAT") << int(RemovableMedium::Fat);
        QTest::newRow("exFAT") << int(RemovableMedium::ExFat);
    }

    // A test program killed with its medium mounted (CTest's limit, Qt
    // Test's time-out, a crash: nothing of its own runs any more) leaves no
    // FUSE server, no mount in any namespace and no loop device behind.
    void killedTestLeavesNoServerNorMount()
    {
        QFETCH(int, kind);
        REQUIRE_PEER(RemovableMedium::available(RemovableMedium::Kind(kind)), "FUSE with the FAT and exFAT tools");
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("medium.img"));
        const QString folder = dir.filePath(QStringLiteral("medium"));
        QProcess holder;
        // Started as CTest starts a test program, not as a child that shares
        // this program's namespace.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QString::fromLatin1(lum::test::kMountNamespaceOwner));
        holder.setProcessEnvironment(env);
        holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        holder.start(QStringLiteral(MEDIUM_HOLDER),
                     {kind == RemovableMedium::Fat ? QStringLiteral("fat") : QStringLiteral("exfat"), image, folder});
        QVERIFY(waitFor([&] {
            holder.waitForReadyRead(50);
            return holder.state() != QProcess::Running || holder.peek(64).contains("mounted");
        }));
        QVERIFY2(holder.state() == QProcess::Running, "the medium could not be mounted");
        const QString holderPid = QString::number(holder.processId());
        // Mounted where the holder is, served, and seen by nobody else.
        QCOMPARE(mountsOf(folder).isEmpty(), false);
        QVERIFY(!serversOf(folder).isEmpty());
        QVERIFY(namespaceOf(holderPid) != namespaceOf(QStringLiteral("self")));
        for (const QString &pid : mountsOf(folder))
            QVERIFY2(namespaceOf(pid) == namespaceOf(holderPid),
                     qPrintable(QStringLiteral("another process sees the medium: ") + pid));
        if (kind == RemovableMedium::ExFat)
            QCOMPARE(devicesOf(image).size(), 1);

        QCOMPARE(::kill(pid_t(holder.processId()), SIGKILL), 0);
        QVERIFY(holder.waitForFinished(lum::test::kWaitLimitMs));
        QVERIFY2(waitFor([&] { return serversOf(folder).isEmpty(); }),
                 qPrintable(QStringLiteral("still serving: ") + serversOf(folder).join(QLatin1Char(' '))));
        QVERIFY2(waitFor([&] { return mountsOf(folder).isEmpty(); }),
                 qPrintable(QStringLiteral("still mounted for: ") + mountsOf(folder).join(QLatin1Char(' '))));
        QVERIFY2(waitFor([&] { return devicesOf(image).isEmpty(); }),
                 qPrintable(QStringLiteral("loop device left: ") + devicesOf(image).join(QLatin1Char(' '))));
    }

    // Another program on the machine that makes a mount namespace of its own
    // copies every mount of the machine's namespace: a test's medium is not
    // among them, so a medium pulled out lazily is let go at once and can be
    // put in again.
    void pulledOutBesideAnotherNamespace()
    {
        REQUIRE_PEER(RemovableMedium::available(RemovableMedium::Fat), "FUSE with the FAT tools");
        QTemporaryDir dir;
        RemovableMedium medium(RemovableMedium::Fat, dir.filePath(QStringLiteral("medium.img")),
                               dir.filePath(QStringLiteral("medium")));
        QVERIFY(medium.ok());
        // The program that started this one is in the namespace the machine's
        // other programs share.
        QProcess other;
        other.start(QStringLiteral("nsenter"),
                    {QStringLiteral("--mount=/proc/%1/ns/mnt").arg(::getppid()), QStringLiteral("unshare"),
                     QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("unchanged"),
                     QStringLiteral("sleep"), QStringLiteral("600")});
        QVERIFY(other.waitForStarted());
        const QString otherPid = QString::number(other.processId());
        QVERIFY(waitFor([&] { return readProc(otherPid, "comm").trimmed() == "sleep"; }));
        QVERIFY(namespaceOf(otherPid) != namespaceOf(QStringLiteral("self")));

        QCOMPARE(::umount2(QFile::encodeName(medium.folder()).constData(), MNT_DETACH), 0);
        const bool pulledOut = medium.pulledOut();
        other.kill();
        other.waitForFinished();
        QVERIFY(pulledOut);
        QVERIFY(medium.mount());
    }
};

QTEST_GUILESS_MAIN(tst_mediumfixtures)
#include "tst_mediumfixtures.moc"
