#pragma once

#include "tests/support/eventbeat.h"
#include "tests/support/stuckmount.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

// Stops a StuckMount at the moment the program opens a file of one of its
// folders whose name holds a text: the open is held (a permission event of
// the kernel's file access notification) until the mount's process stands
// still, so the open itself, or the first step after it, waits on the mount.
// Whatever the program asked before (whether the folder answers, the folder
// compared) passed: it stops answering mid-step, at a point the test names,
// whatever the machine's load. Needs root; made before the mount is stopped.
namespace lum::test {

class StopAtOpen {
public:
    StopAtOpen(StuckMount &mount, const QString &folder, const QString &namePart)
        : m_mount(mount), m_namePart(namePart.toUtf8())
    {
        m_fd = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE);
        if (m_fd < 0 || ::pipe2(m_quit, O_CLOEXEC) != 0)
            return;
        if (::fanotify_mark(m_fd, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD,
                            folder.toLocal8Bit().constData())
            != 0)
            return;
        m_thread = std::thread([this] { watch(); });
    }
    // Lets every open held go on.
    ~StopAtOpen()
    {
        if (m_thread.joinable()) {
            const char end = 0;
            (void)::write(m_quit[1], &end, 1);
            m_thread.join();
        }
        for (int fd : {m_fd, m_quit[0], m_quit[1]})
            if (fd >= 0)
                ::close(fd);
    }
    StopAtOpen(const StopAtOpen &) = delete;
    StopAtOpen &operator=(const StopAtOpen &) = delete;

    bool ok() const { return m_thread.joinable(); }
    // Whether it stopped the mount (asked after the step, before the
    // mount's own stillStopped()).
    bool stopped() const { return m_stopped.load(std::memory_order_acquire); }
    // The file whose open it stopped at (empty before): the one the
    // program's stuck step went on with once the mount answered again.
    QString stoppedAt() const { return stopped() ? m_stoppedAt : QString(); }

private:
    void watch()
    {
        alignas(fanotify_event_metadata) char buffer[4096];
        for (;;) {
            pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_quit[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
                return;
            const ssize_t size = ::read(m_fd, buffer, sizeof buffer);
            if (size <= 0)
                return;
            auto *event = reinterpret_cast<const fanotify_event_metadata *>(buffer);
            for (ssize_t left = size; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                if (event->fd < 0)
                    continue;
                char path[4096] = {};
                const QByteArray link = "/proc/self/fd/" + QByteArray::number(event->fd);
                const ssize_t length = ::readlink(link.constData(), path, sizeof path - 1);
                // Its file goes before the mount stops: closing it then
                // would wait on the mount.
                ::close(event->fd);
                const QByteArray name = length > 0 ? QByteArray(path, length).mid(QByteArray(path, length).lastIndexOf('/') + 1)
                                                   : QByteArray();
                if (!m_stopped.load() && name.contains(m_namePart) && m_mount.stop()) {
                    m_stoppedAt = QString::fromLocal8Bit(path, length);
                    m_stopped.store(true, std::memory_order_release);
                }
                const fanotify_response allow{event->fd, FAN_ALLOW};
                (void)::write(m_fd, &allow, sizeof allow);
            }
        }
    }

    StuckMount &m_mount;
    QByteArray m_namePart;
    int m_fd = -1;
    int m_quit[2] = {-1, -1};
    QString m_stoppedAt; // written once, before m_stopped
    std::atomic<bool> m_stopped{false};
    std::thread m_thread;
};

// Counts the window's events (a timer's firings) while the mount stands
// still after the stop: whether the window went on taking events while the
// folder did not answer, whatever it did before the stop.
class EventsWhileStopped {
public:
    // Counted while stopped() holds.
    explicit EventsWhileStopped(const std::function<bool()> &stopped)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [stopped, this] {
            if (stopped())
                ++m_fired;
        });
        m_timer.start(15);
    }
    EventsWhileStopped(const StopAtOpen &stopper, const StuckMount &mount)
        : EventsWhileStopped([&stopper, &mount] { return stopper.stopped() && mount.stillStopped(); })
    {
    }
    void stop() { m_timer.stop(); }
    bool tookEvents() const { return m_fired >= kAliveBeats; }
    QString seen() const
    {
        return QStringLiteral("the window took events %1 times while the mount stood still").arg(m_fired);
    }

private:
    QTimer m_timer;
    int m_fired = 0;
};

} // namespace lum::test
