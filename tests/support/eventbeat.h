#pragma once

// A timer of the window thread that fires every few milliseconds while the
// window's events run: a test shows with it that a run let the window take
// events (tookEvents), never how long they waited. How long a window stood
// still is a benchmark's figure (bench/paintprobe.h): on a machine busy with
// other work any bound on it fails now and then. The longest stretch the
// timer could not fire is kept only to be printed with a failure.
// Header only: for tests that link Qt's Test module.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <algorithm>

namespace lum::test {

// How many firings show that the window took events during a run. A run that
// held the window's thread throughout lets the timer fire once at most, as
// it ends (a late timer fires once, not once for each firing it missed); a
// run that lets events through lets it fire at every chance it gives them
// past the interval, tens of times in a run of a second even on a loaded
// machine. A count, not a time.
constexpr int kAliveBeats = 3;

class EventBeat {
public:
    explicit EventBeat(int everyMs = 15)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            note();
            ++m_fired;
        });
        m_last.start();
        m_timer.start(everyMs);
    }
    EventBeat(const EventBeat &) = delete;
    EventBeat &operator=(const EventBeat &) = delete;

    // Ends the measure; the stretch since the last firing counts.
    void stop()
    {
        if (!m_timer.isActive())
            return;
        note();
        m_timer.stop();
    }
    // Whether the window took events during the run (see kAliveBeats).
    bool tookEvents() const { return m_fired >= kAliveBeats; }
    int fired() const { return m_fired; }
    // While it still runs, the stretch since its last firing counts too.
    qint64 longestGapMs() const { return m_timer.isActive() ? std::max(m_longest, m_last.elapsed()) : m_longest; }
    // What it saw, for a failure's message.
    QString seen() const
    {
        return QStringLiteral("the window took events %1 times, the longest stretch without them %2 ms")
            .arg(m_fired)
            .arg(longestGapMs());
    }

private:
    void note() { m_longest = std::max(m_longest, m_last.restart()); }

    QTimer m_timer;
    QElapsedTimer m_last;
    qint64 m_longest = 0;
    int m_fired = 0;
};

} // namespace lum::test
