#pragma once

// Counts the program's waits for another program's lock as the user sees
// them: each wait of the windows' thread that lasts more than a moment shows
// the wait sign once (lum::data::setLockWaitSign). A test shows with it that
// a run waited once, or not at all, whatever the machine's load: a count,
// not a time. Optionally something is done when the first wait shows (a
// lock let go a while into the wait, never before the run meets it).
// Replaces the program's own sign while it lives.
// Header only.
#include "data/progress.h"

#include <functional>
#include <utility>

namespace lum::test {

class LockWaitsSeen {
public:
    explicit LockWaitsSeen(std::function<void()> atFirstWait = {}) : m_atFirstWait(std::move(atFirstWait))
    {
        lum::data::setLockWaitSign([this](bool waiting) {
            if (!waiting)
                return;
            if (++m_waits == 1 && m_atFirstWait)
                m_atFirstWait();
        });
    }
    ~LockWaitsSeen() { lum::data::setLockWaitSign({}); }
    LockWaitsSeen(const LockWaitsSeen &) = delete;
    LockWaitsSeen &operator=(const LockWaitsSeen &) = delete;

    int waits() const { return m_waits; }

private:
    std::function<void()> m_atFirstWait;
    int m_waits = 0;
};

} // namespace lum::test
