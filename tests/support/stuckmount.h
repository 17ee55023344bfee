#pragma once

#include "tests/support/mountnamespace.h"
#include "tests/support/removablemedium.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

// A mount that does not answer, as a network share whose server went away:
// a FAT image mounted through FUSE whose serving process is stopped. Whatever
// asks it (its size, its folder) waits in the kernel until the process goes
// on. Needs root and FUSE (RemovableMedium::available(Fat)).
namespace lum::test {

// Whether the test process is in a mount namespace of its own, whose mounts
// no other program on the machine sees, so that only the test meets a mount
// it stops. A test program has made one at its start (mountnamespace.h);
// another process is moved into one: call first, from the main thread,
// before any mount is made: the threads and processes it starts from then
// on share it.
inline bool ownMountNamespace()
{
    if (madeOwnMountNamespace())
        return true;
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Whether a stuck mount can be made here: root, FUSE with fusefat, and a
// mount namespace of the test's own; kStuckMountNeeds says what is missing.
inline bool stuckMountAvailable()
{
    return ::geteuid() == 0 && RemovableMedium::available(RemovableMedium::Fat) && ownMountNamespace();
}
inline constexpr char kStuckMountNeeds[] = "root, FUSE and fusefat (scripts/install-deps.sh) are needed";

// The mount's process goes on when the object goes (also when the test
// failed), and at the latest after kLongestStopS seconds or when the test
// process ends, crashed or not: a watcher process sees to that, so code that
// waits on the mount makes its test fail instead of holding it, and the mount
// is never left stopped. Unmounted when the object goes.
class StuckMount {
public:
    static constexpr int kLongestStopS = 20;

    explicit StuckMount(const QString &dir)
        : m_medium(RemovableMedium::Fat, dir + QStringLiteral("/stuck.img"), dir + QStringLiteral("/stuck"))
    {
    }
    ~StuckMount() { resume(); } // before the medium unmounts
    StuckMount(const StuckMount &) = delete;
    StuckMount &operator=(const StuckMount &) = delete;

    bool ok() const { return m_medium.ok() && m_medium.serverPid() > 0; }
    QString folder() const { return m_medium.folder(); }

    // Stops the mount's process; true once it stands still.
    bool stop()
    {
        m_pid = m_medium.serverPid();
        if (m_pid <= 0 || ::kill(pid_t(m_pid), SIGSTOP) != 0)
            return false;
        m_stopped = true;
        for (QDeadlineTimer limit(10000); !stillStopped() && !limit.hasExpired();)
            QThread::msleep(10);
        static const QString watcher = QStringLiteral(
            "i=0\n"
            "while kill -0 \"$1\" 2>/dev/null && [ \"$i\" -lt \"$3\" ]; do\n"
            "  case \"$(cut -d' ' -f3 /proc/$2/stat 2>/dev/null)\" in T|t) ;; *) exit 0 ;; esac\n"
            "  sleep 0.1; i=$((i+1))\n"
            "done\n"
            "kill -CONT \"$2\" 2>/dev/null\n"
            "kill -0 \"$1\" 2>/dev/null || kill -TERM \"$2\" 2>/dev/null\n");
        const bool watched = QProcess::startDetached(
            QStringLiteral("/bin/sh"), {QStringLiteral("-c"), watcher, QStringLiteral("watcher"),
                                        QString::number(::getpid()), QString::number(m_pid),
                                        QString::number(kLongestStopS * 10)});
        return watched && stillStopped();
    }

    // Whether its process still stands still: what a test asserts of a
    // window that answered beside it.
    bool stillStopped() const
    {
        if (!m_stopped)
            return false;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        const qsizetype end = text.lastIndexOf(')');
        return end > 0 && end + 2 < text.size() && (text.at(end + 2) == 'T' || text.at(end + 2) == 't');
    }

    void resume()
    {
        if (m_stopped)
            ::kill(pid_t(m_pid), SIGCONT);
        m_stopped = false;
    }

private:
    RemovableMedium m_medium;
    qint64 m_pid = 0;
    bool m_stopped = false;
};

} // namespace lum::test
