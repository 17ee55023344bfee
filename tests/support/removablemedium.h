#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include <memory>

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

// A removable medium as the fund's reports go on: an image file formatted
// FAT or exFAT, mounted at a folder through FUSE (no kernel driver needed;
// root, as CI runs the tests). Neither file system has hard links, and both
// number their files anew at every mount, in the order they are looked up.
// The medium is taken out and put in again with unmount() and mount(); the
// folder then stays, empty, as a fixed mount point does. Unmounted (and its
// loop device freed) when the object goes. Made in a test program, it is
// in the program's own mount namespace (mountnamespace.h): no other program
// sees it, and if the test is killed its server goes with it.
namespace lum::test {

class RemovableMedium {
public:
    enum Kind { Fat, ExFat };

    RemovableMedium(Kind kind, const QString &image, const QString &folder)
        : m_kind(kind), m_image(image), m_folder(QDir(folder).absolutePath())
    {
        QDir().mkpath(m_folder);
        QFile file(m_image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(32) << 20))
            return;
        file.close();
        const bool made = kind == Fat ? run(QStringLiteral("mkfs.vfat"), {m_image})
                                      : run(QStringLiteral("mkfs.exfat"), {m_image});
        if (!made)
            return;
        if (kind == ExFat) {
            // exFAT through FUSE wants a block device.
            QProcess losetup;
            losetup.start(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), m_image});
            if (!losetup.waitForFinished(10000) || losetup.exitCode() != 0)
                return;
            m_device = QString::fromLocal8Bit(losetup.readAllStandardOutput()).trimmed();
            if (m_device.isEmpty())
                return;
            // The device goes by itself once nobody has it open: this
            // object holds it while it lives, its FUSE server while mounted;
            // a test killed with it mounted leaves no device behind.
            m_deviceFd = ::open(QFile::encodeName(m_device).constData(), O_RDWR | O_CLOEXEC);
            loop_info64 info{};
            if (m_deviceFd < 0 || ::ioctl(m_deviceFd, LOOP_GET_STATUS64, &info) != 0)
                return;
            info.lo_flags |= LO_FLAGS_AUTOCLEAR;
            if (::ioctl(m_deviceFd, LOOP_SET_STATUS64, &info) != 0)
                return;
        }
        m_ok = mount();
    }
    ~RemovableMedium()
    {
        unmount();
        if (m_deviceFd >= 0)
            ::close(m_deviceFd);
        if (!m_device.isEmpty())
            run(QStringLiteral("losetup"), {QStringLiteral("-d"), m_device});
    }
    RemovableMedium(const RemovableMedium &) = delete;
    RemovableMedium &operator=(const RemovableMedium &) = delete;

    // Formatted and mounted when made.
    bool ok() const { return m_ok; }
    QString folder() const { return m_folder; }
    // The process serving a FAT medium while it is mounted; 0 otherwise.
    qint64 serverPid() const { return m_daemon ? m_daemon->processId() : 0; }

    bool mount()
    {
        if (m_mounted)
            return true;
        if (m_kind == ExFat) {
            m_mounted = run(QStringLiteral("mount.exfat-fuse"), {m_device, m_folder});
        } else {
            // In the foreground, so that unmount() can wait until the image is written.
            m_daemon = std::make_unique<QProcess>();
            m_daemon->setStandardOutputFile(QProcess::nullDevice());
            m_daemon->setStandardErrorFile(QProcess::nullDevice());
            m_daemon->start(QStringLiteral("fusefat"), {QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("rw+"),
                                                       m_image, m_folder});
            if (!m_daemon->waitForStarted(10000))
                return false;
            for (int i = 0; i < 500 && !isMounted(); ++i)
                QThread::msleep(10);
            m_mounted = isMounted();
        }
        return m_mounted;
    }

    // Takes the medium out: every byte on the image first.
    bool unmount()
    {
        if (!m_mounted)
            return true;
        const QByteArray folder = QFile::encodeName(m_folder);
        // A file system a killed process just used may be busy for a moment.
        bool done = false;
        for (int i = 0; i < 200 && !done; ++i) {
            done = ::umount2(folder.constData(), 0) == 0 || !isMounted();
            if (!done)
                QThread::msleep(20);
        }
        if (!done)
            return false;
        if (m_daemon) {
            m_daemon->waitForFinished(10000);
            m_daemon.reset();
        }
        m_mounted = false;
        return true;
    }

    // After the medium was pulled out (unmounted lazily, by the run under
    // test): waits until its file system is let go and its image written,
    // so that it can be put in again. FAT only (its daemon runs in the
    // foreground).
    bool pulledOut()
    {
        if (!m_mounted)
            return true;
        if (isMounted() && ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH) != 0)
            return false;
        if (m_daemon && !m_daemon->waitForFinished(60000))
            return false;
        m_daemon.reset();
        m_mounted = false;
        return true;
    }

    bool isMounted() const
    {
        QFile mounts(QStringLiteral("/proc/self/mounts"));
        if (!mounts.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : mounts.readAll().split('\n'))
            if (line.split(' ').value(1) == QFile::encodeName(m_folder))
                return true;
        return false;
    }

    // Whether the programs this needs are there (dosfstools, exfatprogs,
    // exfat-fuse, fusefat) and FUSE can be used.
    static bool available(Kind kind)
    {
        const QStringList programs = kind == Fat ? QStringList{QStringLiteral("mkfs.vfat"), QStringLiteral("fusefat")}
                                                 : QStringList{QStringLiteral("mkfs.exfat"), QStringLiteral("mount.exfat-fuse"),
                                                               QStringLiteral("losetup")};
        for (const QString &p : programs)
            if (QStandardPaths::findExecutable(p).isEmpty()
                && QStandardPaths::findExecutable(p, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")}).isEmpty())
                return false;
        return QFile::exists(QStringLiteral("/dev/fuse"));
    }

private:
    static bool run(const QString &program, const QStringList &arguments)
    {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(program, arguments);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    Kind m_kind;
    QString m_image, m_folder, m_device;
    int m_deviceFd = -1;
    std::unique_ptr<QProcess> m_daemon;
    bool m_mounted = false;
    bool m_ok = false;
};

} // namespace lum::test
