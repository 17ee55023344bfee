#pragma once

// A timer of the window thread that fires every few milliseconds and notes
// the longest stretch it could not fire: how long the window's events
// waited. Measures from its start until stop(), or until now while it runs.
// Header only: for tests that link Qt's Test module.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

namespace lum::test {

// The longest stretch a test lets the window's events wait. The program lets
// them run every 10 ms while it waits; the bound leaves room for a test
// machine loaded by the rest of the suite, and still fails by far a wait that
// stops the window (seconds).
constexpr qint64 kLongestQuietMs = 250;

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
    // While it still runs, the stretch since its last firing counts too.
    qint64 longestGapMs() const { return m_timer.isActive() ? std::max(m_longest, m_last.elapsed()) : m_longest; }
    int fired() const { return m_fired; }

private:
    void note() { m_longest = std::max(m_longest, m_last.restart()); }

    QTimer m_timer;
    QElapsedTimer m_last;
    qint64 m_longest = 0;
    int m_fired = 0;
};

} // namespace lum::test
