// The mount table and the volumes asked with a time limit.
#include "platform/folderwork.h"
#include "platform/mounts.h"
#include "tests/support/peers.h"
#include "tests/support/stuckmount.h"
#include "tests/support/waitlimit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>
#include <stdexcept>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lum::mounts;

namespace {

// A device folder as the system's: block devices under devices/, named in
// class/block/ and numbered in dev/block/ by links.
class FakeSys {
public:
    FakeSys() { m_root = m_dir.path(); }
    QString root() const { return m_root; }

    void disk(const QString &name, const QString &number, bool removable)
    {
        const QString folder = m_root + QStringLiteral("/devices/") + name;
        QDir().mkpath(folder);
        write(folder + QStringLiteral("/removable"), removable ? "1\n" : "0\n");
        link(folder, name, number);
    }
    void partition(const QString &disk, const QString &name, const QString &number)
    {
        const QString folder = m_root + QStringLiteral("/devices/") + disk + u'/' + name;
        QDir().mkpath(folder);
        write(folder + QStringLiteral("/partition"), "1\n");
        link(folder, name, number);
    }

private:
    void link(const QString &folder, const QString &name, const QString &number)
    {
        QDir().mkpath(m_root + QStringLiteral("/class/block"));
        QDir().mkpath(m_root + QStringLiteral("/dev/block"));
        QFile::link(folder, m_root + QStringLiteral("/class/block/") + name);
        QFile::link(folder, m_root + QStringLiteral("/dev/block/") + number);
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir m_dir;
    QString m_root;
};

const char *const kNeeds = "root, FUSE and fusefat (scripts/install-deps.sh) are needed";

Mount mount(const QString &folder, const QByteArray &source, const QByteArray &kind = "vfat",
            const QByteArray &device = "8:17")
{
    return {folder, source, kind, device};
}

} // namespace

class TestMounts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_canStop = ::geteuid() == 0 && lum::test::RemovableMedium::available(lum::test::RemovableMedium::Fat)
                    && lum::test::ownMountNamespace();
    }

    void tableLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("device");
        QTest::newRow("no optional fields") << QByteArray("22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw")
                                            << QStringLiteral("/") << QByteArray("/dev/sda1") << QByteArray("ext4")
                                            << QByteArray("8:1");
        QTest::newRow("optional fields")
            << QByteArray("36 35 8:17 / /media/usb rw,nosuid shared:7 master:1 - vfat /dev/sdb1 rw,fmask=0022")
            << QStringLiteral("/media/usb") << QByteArray("/dev/sdb1") << QByteArray("vfat") << QByteArray("8:17");
        QTest::newRow("blanks and a backslash written as octal")
            << QByteArray("40 22 0:45 / /mnt/k\\303\\251t\\040sz\\303\\263\\134x rw - fuse.fusefat my\\040image rw")
            << QStringLiteral("/mnt/két szó\\x") << QByteArray("my image") << QByteArray("fuse.fusefat")
            << QByteArray("0:45");
    }
    void tableLines()
    {
        QFETCH(QByteArray, line);
        const QList<Mount> mounts = parseMountInfo(line + "\nnot a line of the table\n\n" + line);
        QCOMPARE(mounts.size(), 2);
        QFETCH(QString, folder);
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, device);
        QCOMPARE(mounts.at(0).folder, folder);
        QCOMPARE(mounts.at(0).source, source);
        QCOMPARE(mounts.at(0).kind, kind);
        QCOMPARE(mounts.at(0).device, device);
    }

    // This process's own table names its root and, as the system reads it,
    // every mount folder the system lists.
    void ownTable()
    {
        const QList<Mount> table = mountTable();
        QVERIFY(std::any_of(table.begin(), table.end(), [](const Mount &m) { return m.folder == u"/"; }));
        QFile mounts(QStringLiteral("/proc/self/mounts"));
        QVERIFY(mounts.open(QIODevice::ReadOnly));
        QCOMPARE(table.size(), mounts.readAll().count('\n'));
    }

    void userVolumes_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<bool>("user");
        QTest::newRow("root") << QStringLiteral("/") << QByteArray("ext4") << true;
        QTest::newRow("start-up root") << QStringLiteral("/") << QByteArray("rootfs") << false;
        QTest::newRow("medium") << QStringLiteral("/media/usb") << QByteArray("vfat") << true;
        QTest::newRow("run") << QStringLiteral("/run") << QByteArray("tmpfs") << true;
        QTest::newRow("devices") << QStringLiteral("/dev") << QByteArray("devtmpfs") << false;
        QTest::newRow("under /dev") << QStringLiteral("/dev/shm") << QByteArray("tmpfs") << false;
        QTest::newRow("under /proc") << QStringLiteral("/proc/sys/fs/binfmt_misc") << QByteArray("binfmt_misc") << false;
        QTest::newRow("under /sys") << QStringLiteral("/sys/fs/cgroup") << QByteArray("cgroup2") << false;
        QTest::newRow("/var/run") << QStringLiteral("/var/run") << QByteArray("tmpfs") << false;
        QTest::newRow("/var/lock/x") << QStringLiteral("/var/lock/x") << QByteArray("tmpfs") << false;
        QTest::newRow("only a name alike") << QStringLiteral("/devices") << QByteArray("ext4") << true;
        QTest::newRow("/system") << QStringLiteral("/system") << QByteArray("ext4") << true;
    }
    void userVolumes()
    {
        QFETCH(QString, folder);
        QFETCH(QByteArray, kind);
        QFETCH(bool, user);
        QCOMPARE(isUserVolume(mount(folder, "/dev/sda1", kind)), user);
    }

    void removableMedia_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("device");
        QTest::addColumn<bool>("removable");
        QTest::newRow("partition of a removable disk") << QStringLiteral("/mnt/usb") << QByteArray("/dev/sdb1")
                                                       << QByteArray("vfat") << QByteArray("8:17") << true;
        QTest::newRow("a removable disk whole") << QStringLiteral("/mnt/usb") << QByteArray("/dev/sdb")
                                                << QByteArray("vfat") << QByteArray("8:16") << true;
        QTest::newRow("a fixed disk") << QStringLiteral("/mnt/data") << QByteArray("/dev/sda1") << QByteArray("ext4")
                                      << QByteArray("8:1") << false;
        QTest::newRow("under /media, whatever its source")
            << QStringLiteral("/media/anna/KULDO") << QByteArray("/dev/sda1") << QByteArray("ext4") << QByteArray("8:1") << true;
        QTest::newRow("under /run/media") << QStringLiteral("/run/media/anna/KULDO") << QByteArray("fusefat")
                                          << QByteArray("fuse.fusefat") << QByteArray("0:45") << true;
        QTest::newRow("/media itself") << QStringLiteral("/media") << QByteArray("tmpfs") << QByteArray("tmpfs")
                                       << QByteArray("0:30") << false;
        QTest::newRow("FUSE of an image") << QStringLiteral("/mnt/img") << QByteArray("fusefat")
                                          << QByteArray("fuse.fusefat") << QByteArray("0:45") << false;
        QTest::newRow("FUSE of a removable device") << QStringLiteral("/mnt/exfat") << QByteArray("/dev/sdb1")
                                                    << QByteArray("fuseblk") << QByteArray("8:17") << true;
        QTest::newRow("FUSE of a loop device") << QStringLiteral("/mnt/exfat") << QByteArray("/dev/loop0")
                                               << QByteArray("fuseblk") << QByteArray("7:0") << false;
        QTest::newRow("named otherwise, by its numbers") << QStringLiteral("/mnt/secret") << QByteArray("/dev/mapper/usb")
                                                         << QByteArray("ext4") << QByteArray("8:17") << true;
        QTest::newRow("a device the system does not know") << QStringLiteral("/mnt/x") << QByteArray("/dev/nincs")
                                                           << QByteArray("ext4") << QByteArray("0:51") << false;
        QTest::newRow("a network share") << QStringLiteral("/mnt/share") << QByteArray("//server/share")
                                         << QByteArray("cifs") << QByteArray("0:60") << false;
    }
    void removableMedia()
    {
        FakeSys sys;
        sys.disk(QStringLiteral("sda"), QStringLiteral("8:0"), false);
        sys.partition(QStringLiteral("sda"), QStringLiteral("sda1"), QStringLiteral("8:1"));
        sys.disk(QStringLiteral("sdb"), QStringLiteral("8:16"), true);
        sys.partition(QStringLiteral("sdb"), QStringLiteral("sdb1"), QStringLiteral("8:17"));
        sys.disk(QStringLiteral("loop0"), QStringLiteral("7:0"), false);
        QFETCH(QString, folder);
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, device);
        QFETCH(bool, removable);
        QCOMPARE(isRemovableMedium(mount(folder, source, kind, device), sys.root()), removable);
    }

    void volumesThatAnswer()
    {
        QTemporaryDir dir;
        const QList<Volume> answers = askVolumes({dir.path(), QStringLiteral("/nincs/ilyen"), dir.path()});
        QCOMPARE(answers.size(), 3);
        QVERIFY(answers.at(0).answered && answers.at(0).valid && answers.at(0).ready);
        QVERIFY(answers.at(0).bytesTotal > 0);
        QCOMPARE(answers.at(0).rootPath, QStorageInfo(dir.path()).rootPath());
        QVERIFY(answers.at(1).answered && !answers.at(1).valid); // a folder that is not there
        QVERIFY(answers.at(2).answered && answers.at(2).valid); // the same path twice: one answer for both
        QVERIFY(askVolumes({}).isEmpty());
    }

    // The helper threads that asked wait a while for the next work; a child
    // of fork() has none of them (a killed run's child makes its record,
    // which asks its folders), and its asks and folder work are done all the
    // same.
    void askedInAForkedChild()
    {
        QTemporaryDir dir;
        QVERIFY(askVolume(dir.path()).answered);
        QCOMPARE(runWhileAnswering(dir.path(), [](const std::atomic<bool> &) {}), FolderWork::End::Done);
        const pid_t child = ::fork();
        if (child == 0) {
            const bool answered = askVolume(dir.path(), 10000).answered;
            auto ran = std::make_shared<std::atomic<bool>>(false);
            const FolderWork::End end =
                runWhileAnswering(dir.path(), [ran](const std::atomic<bool> &) { *ran = true; });
            ::_exit((answered ? 0 : 1) | (end == FolderWork::End::Done && *ran ? 0 : 2));
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // A mount that does not answer is passed over once the limit is up; the
    // wait runs the program's events, and an ask of it still under way is
    // not made again.
    void aMountThatDoesNotAnswer()
    {
        REQUIRE_PEER(m_canStop, kNeeds);
        QTemporaryDir dir;
        lum::test::StuckMount stuck(dir.path());
        QVERIFY(stuck.ok());
        QVERIFY(stuck.stop());

        bool eventsRan = false;
        QTimer::singleShot(0, this, [&] { eventsRan = true; });
        const QList<Volume> answers = askVolumes({stuck.folder(), dir.path()});
        QVERIFY(stuck.stillStopped());
        QVERIFY(eventsRan);
        QVERIFY(!answers.at(0).answered);
        QVERIFY(answers.at(1).answered && answers.at(1).valid);

        // The first ask is still held by the mount: no second one joins it.
        QVERIFY(!askVolume(stuck.folder(), 60000).answered);
        QVERIFY(stuck.stillStopped());

        // Listed as a drive with no disk in it, beside the ones that answer.
        const QStringList folders = volumeFolders(mountTable());
        QVERIFY(stuck.stillStopped());
        QVERIFY(folders.contains(stuck.folder()));
        QVERIFY(folders.contains(QStringLiteral("/")));

        // A program that asked it ends as it would otherwise: the thread
        // still held by the mount holds neither it nor its exit.
        QProcess asker;
        asker.start(QStringLiteral(MOUNTS_ASKER), {stuck.folder()});
        QVERIFY(asker.waitForFinished(60000));
        QVERIFY(stuck.stillStopped());
        QCOMPARE(asker.exitStatus(), QProcess::NormalExit);
        QCOMPARE(asker.exitCode(), 1);

        // Once it answers again it is asked again.
        stuck.resume();
        QTRY_VERIFY_WITH_TIMEOUT(askVolume(stuck.folder()).answered, 30000);
        QVERIFY(askVolume(stuck.folder()).valid);
    }

    // Two threads asking one folder at the same moment (a run's step and its
    // window's watch) both have it answer: an ask of it under way elsewhere
    // that answers at once is not taken for one held by its mount.
    void concurrentAsksOfOneFolderAllAnswer()
    {
        QTemporaryDir dir;
        std::atomic<int> unanswered{0};
        const auto ask = [&] {
            for (int i = 0; i < 1500; ++i)
                if (!(i % 2 ? answers(dir.path()) : askFolder(dir.path()).answered))
                    ++unanswered;
        };
        std::thread other(ask);
        ask();
        other.join();
        QCOMPARE(unanswered.load(), 0);
    }

    // The light ask (only the file system's statistics) tells the same: a
    // folder that is there or not answers, a stopped mount does not, even
    // where its folder's attributes were just looked up (a cache answers
    // those), and answers again once it goes on.
    void lightAskOfAMountThatDoesNotAnswer()
    {
        QTemporaryDir dir;
        QVERIFY(answers(dir.path()));
        QVERIFY(answers(QStringLiteral("/nincs/ilyen")));
        const QList<Volume> folders = askFolders({dir.path() + QStringLiteral("/."), QStringLiteral("/nincs/ilyen")});
        QVERIFY(folders.at(0).answered && folders.at(0).valid);
        QCOMPARE(folders.at(0).canonicalPath, QFileInfo(dir.path()).canonicalFilePath());
        QVERIFY(folders.at(1).answered && !folders.at(1).valid && folders.at(1).canonicalPath.isEmpty());
        REQUIRE_PEER(m_canStop, kNeeds);
        lum::test::StuckMount stuck(dir.path());
        QVERIFY(stuck.ok());
        QVERIFY(QFileInfo(stuck.folder()).isDir());
        QVERIFY(answers(stuck.folder()));
        QVERIFY(stuck.stop());
        QVERIFY(!answers(stuck.folder(), 500));
        QVERIFY(!askFolder(stuck.folder(), 500).answered);
        QVERIFY(stuck.stillStopped());
        stuck.resume();
        QTRY_VERIFY_WITH_TIMEOUT(answers(stuck.folder()), 30000);
    }

    // Work done beside the thread in a folder: its steps in their order, a
    // step's exception thrown in the wait and the later steps dropped.
    void workBesideInItsOrder()
    {
        QTemporaryDir dir;
        FolderWork work;
        auto done = std::make_shared<QStringList>();
        work.post([done](const std::atomic<bool> &) { *done << QStringLiteral("1"); });
        work.post([done](const std::atomic<bool> &) { *done << QStringLiteral("2"); });
        QCOMPARE(work.wait(dir.path()), FolderWork::End::Done);
        QCOMPARE(*done, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        work.post([](const std::atomic<bool> &) { throw std::runtime_error("disk"); });
        work.post([done](const std::atomic<bool> &) { *done << QStringLiteral("3"); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, work.wait(dir.path()));
        QCOMPARE(done->size(), 2);
    }

    // The folder stops answering while a step runs: the wait runs the
    // program's events and ends once the folder does not answer when asked,
    // the step held in the kernel meanwhile. Once the folder answers again,
    // that step ends knowing that its wait was given up, the later step is
    // dropped and what was kept goes on the work's thread. A program whose
    // work is held so ends as it would otherwise.
    void workInAFolderThatStopsAnswering()
    {
        REQUIRE_PEER(m_canStop, kNeeds);
        QTemporaryDir dir;
        lum::test::StuckMount stuck(dir.path());
        QVERIFY(stuck.ok());
        QVERIFY(stuck.stop());
        struct Kept {
            explicit Kept(std::shared_ptr<std::atomic<bool>> whenGone) : gone(std::move(whenGone)) {}
            ~Kept() { *gone = true; }
            std::shared_ptr<std::atomic<bool>> gone;
        };
        auto gone = std::make_shared<std::atomic<bool>>(false);
        auto steps = std::make_shared<std::atomic<int>>(0);
        auto toldGivenUp = std::make_shared<std::atomic<bool>>(false);
        const QString file = stuck.folder() + QStringLiteral("/held.txt");
        bool eventsRan = false;
        QTimer::singleShot(0, this, [&] { eventsRan = true; });
        FolderWork::End end = FolderWork::End::Done;
        {
            FolderWork work;
            work.keep(std::make_shared<Kept>(gone));
            work.post([file, steps, toldGivenUp](const std::atomic<bool> &gaveUp) {
                QFile held(file);
                (void)held.open(QIODevice::WriteOnly);
                *toldGivenUp = gaveUp.load();
                ++*steps;
            });
            work.post([steps](const std::atomic<bool> &) { *steps += 10; });
            end = work.wait(stuck.folder());
        }
        QCOMPARE(end, FolderWork::End::NoAnswer);
        QVERIFY(stuck.stillStopped());
        QVERIFY(eventsRan);
        QCOMPARE(steps->load(), 0);
        QVERIFY(!*gone);

        QProcess worker;
        worker.start(QStringLiteral(MOUNTS_ASKER), {QStringLiteral("--work"), stuck.folder()});
        QVERIFY(worker.waitForFinished(60000));
        QVERIFY(stuck.stillStopped());
        QCOMPARE(worker.exitStatus(), QProcess::NormalExit);
        QCOMPARE(worker.exitCode(), 1);

        stuck.resume();
        QTRY_VERIFY_WITH_TIMEOUT(gone->load(), lum::test::kWaitLimitMs);
        QCOMPARE(steps->load(), 1);
        QVERIFY(toldGivenUp->load());
    }

    // The first removable medium that answers is the one taken; one that
    // does not answer is passed over as one that is not there.
    void firstMediumThatAnswers()
    {
        REQUIRE_PEER(m_canStop, kNeeds);
        QTemporaryDir dir;
        lum::test::StuckMount stuck(dir.path());
        QVERIFY(stuck.ok());
        const QString other = dir.path() + QStringLiteral("/other");
        QVERIFY(QDir().mkpath(other));
        FakeSys sys;
        sys.disk(QStringLiteral("sdy"), QStringLiteral("8:32"), true);
        sys.disk(QStringLiteral("sdz"), QStringLiteral("8:48"), true);
        sys.disk(QStringLiteral("sda"), QStringLiteral("8:0"), false);
        const QList<Mount> table = {mount(QStringLiteral("/"), "/dev/sda", "ext4", "8:0"),
                                    mount(dir.path(), "/dev/sda", "ext4", "8:0"),
                                    mount(stuck.folder(), "/dev/sdz", "vfat", "8:48"),
                                    mount(other, "/dev/sdy", "vfat", "8:32")};
        QCOMPARE(firstRemovableMedium(table, sys.root()), stuck.folder());
        QVERIFY(stuck.stop());
        bool eventsRan = false;
        QTimer::singleShot(0, this, [&] { eventsRan = true; });
        QCOMPARE(firstRemovableMedium(table, sys.root()), other);
        QVERIFY(stuck.stillStopped());
        QVERIFY(eventsRan);
        QCOMPARE(firstRemovableMedium(table.mid(0, 3), sys.root()), QString());
    }

    // Whether a run may still write where a window fixed its folder, from
    // the table then and now: a medium must still be mounted at its mount
    // folder (the same or another one), a folder of a disk still be on it.
    void placeStillThere_data()
    {
        QTest::addColumn<QStringList>("then"); // "folder major:minor" of each mount, in order
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("now");
        QTest::addColumn<bool>("there");
        const QString root = QStringLiteral("/ 0:20"), stick = QStringLiteral("/media/stick 8:17");
        QTest::newRow("medium still in") << QStringList{root, stick} << QStringLiteral("/media/stick")
                                         << QStringList{root, stick} << true;
        QTest::newRow("medium pulled out, its folder left")
            << QStringList{root, stick} << QStringLiteral("/media/stick") << QStringList{root} << false;
        QTest::newRow("folder below a medium pulled out")
            << QStringList{root, stick} << QStringLiteral("/media/stick/jelentes") << QStringList{root} << false;
        QTest::newRow("another medium in its place") << QStringList{root, stick} << QStringLiteral("/media/stick")
                                                     << QStringList{root, QStringLiteral("/media/stick 8:33")} << true;
        QTest::newRow("a medium of a longer name stays")
            << QStringList{root, stick, QStringLiteral("/media/stick2 8:33")} << QStringLiteral("/media/stick")
            << QStringList{root, QStringLiteral("/media/stick2 8:33")} << false;
        QTest::newRow("the upper of two media at one folder pulled out")
            << QStringList{root, stick, QStringLiteral("/media/stick 8:33")} << QStringLiteral("/media/stick")
            << QStringList{root, stick} << true;
        QTest::newRow("folder of the disk, a medium put in elsewhere")
            << QStringList{root} << QStringLiteral("/home/orvos/jelentes") << QStringList{root, stick} << true;
        QTest::newRow("folder of the disk, a medium mounted over it")
            << QStringList{root} << QStringLiteral("/mnt/usb") << QStringList{root, QStringLiteral("/mnt/usb 8:17")}
            << false;
        QTest::newRow("table not readable")
            << QStringList{root, stick} << QStringLiteral("/media/stick") << QStringList{} << true;
        QTest::newRow("nothing fixed") << QStringList{root, stick} << QString() << QStringList{root} << true;
    }
    void placeStillThere()
    {
        QFETCH(QStringList, then);
        QFETCH(QString, folder);
        QFETCH(QStringList, now);
        QFETCH(bool, there);
        const auto table = [](const QStringList &mounts) {
            QList<Mount> t;
            for (const QString &m : mounts)
                t << mount(m.section(u' ', 0, 0), "/dev/x", "vfat", m.section(u' ', 1).toLatin1());
            return t;
        };
        Place place = placeIn(folder, table(then));
        if (folder.isEmpty())
            place = {};
        QCOMPARE(stillThere(place, table(now)), there);
    }

    // A real medium: fixed through a link to its folder, pulled out lazily
    // (the folder left empty), put in again, then its folder removed.
    void mediumPulledOutAndPutBack()
    {
        REQUIRE_PEER(m_canStop, kNeeds);
        QTemporaryDir dir;
        lum::test::RemovableMedium stick(lum::test::RemovableMedium::Fat, dir.filePath(QStringLiteral("stick.img")),
                                         dir.filePath(QStringLiteral("stick")));
        QVERIFY(stick.ok());
        const QString link = dir.filePath(QStringLiteral("kimenet"));
        QVERIFY(QFile::link(stick.folder(), link));
        const FixedFolder fixed(link + u'/');
        QCOMPARE(fixed.place.mountFolder, QFileInfo(stick.folder()).canonicalFilePath());
        QVERIFY(fixed.place.medium);
        QVERIFY(stillThere(fixed.place));
        QVERIFY(::umount2(QFile::encodeName(stick.folder()).constData(), MNT_DETACH) == 0);
        QVERIFY(stick.pulledOut());
        QVERIFY(QFileInfo(stick.folder()).isDir());
        QVERIFY(!stillThere(fixed.place));
        QVERIFY(stick.mount());
        QVERIFY(stillThere(fixed.place));
        QVERIFY(stick.unmount());
        QVERIFY(QDir().rmdir(stick.folder()));
        QVERIFY(!stillThere(fixed.place));
        // A folder of the disk stays where it is.
        QVERIFY(stillThere(FixedFolder(dir.path()).place));
        QVERIFY(!FixedFolder(dir.path()).place.mountFolder.isEmpty());
    }

private:
    bool m_canStop = false;
};

QTEST_MAIN(TestMounts)
#include "tst_mounts.moc"
