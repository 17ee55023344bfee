/*
 * Runs queued steps on a helper thread while the calling thread waits and keeps asking whether the
 * folder still answers. FolderWork and its serving loop share one State through a shared_ptr, so
 * the loop outlives the object. The mutex guards every field except gaveUp, which a running step
 * reads without it. The order is: post steps, then wait; destruction only marks closing, and the
 * loop ends once the queue is empty.
 */
#include "platform/folderwork.h"

#include "platform/mounts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace lum::mounts {

struct FolderWork::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Step> steps;
    std::vector<std::shared_ptr<void>> kept;
    std::exception_ptr failure;
    std::atomic<bool> gaveUp{false};
    bool running = false; // a step is under way
    bool closing = false; // no step comes any more
};

namespace {

// A slice of the window thread's wait, after which its events run.
constexpr int kWaitSliceMs = 20;

void serve(const std::shared_ptr<FolderWork::State> &state)
{
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, [&] { return state->closing || !state->steps.empty(); });
        if (state->steps.empty())
            break; // closing, every step ran
        FolderWork::Step step = std::move(state->steps.front());
        state->steps.pop_front();
        // Once the wait was given up or a step threw, later steps are popped but not run. They are
        // still destroyed on this thread.
        const bool dropped = state->gaveUp || state->failure;
        // running keeps wait from ending while the queue is empty but this step is still under
        // way.
        state->running = true;
        lock.unlock();
        std::exception_ptr failure;
        if (!dropped) {
            try {
                step(state->gaveUp);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        // What it held goes here, the lock let go: its end may touch the
        // folder, and the window's thread never waits for that.
        step = {};
        lock.lock();
        state->running = false;
        if (failure && !state->failure)
            state->failure = failure;
        state->changed.notify_all();
    }
    // What was kept goes on this thread, the lock let go: its end may touch
    // the folder.
    std::vector<std::shared_ptr<void>> kept = std::move(state->kept);
    lock.unlock();
    kept.clear();
}

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

FolderWork::FolderWork() : m_state(std::make_shared<State>())
{
    // The loop gets its own copy of the state pointer, so the state lives as long as either side
    // does.
    runOnHelperThread([state = m_state] { serve(state); });
}

FolderWork::~FolderWork()
{
    // This only marks closing and wakes the loop. Queued steps still run unless the wait was given
    // up, and the thread is never joined.
    std::lock_guard lock(m_state->mutex);
    m_state->closing = true;
    m_state->changed.notify_all();
}

void FolderWork::post(Step step)
{
    std::lock_guard lock(m_state->mutex);
    m_state->steps.push_back(std::move(step));
    m_state->changed.notify_all();
}

void FolderWork::keep(std::shared_ptr<void> object)
{
    std::lock_guard lock(m_state->mutex);
    m_state->kept.push_back(std::move(object));
}

FolderWork::End FolderWork::wait(const QString &folder)
{
    const bool events = onMainThread();
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    std::unique_lock lock(m_state->mutex);
    const auto over = [&] { return m_state->gaveUp || (!m_state->running && m_state->steps.empty()); };
    while (!over()) {
        m_state->changed.wait_for(lock, std::chrono::milliseconds(kWaitSliceMs), over);
        if (over())
            break;
        // The lock is let go while events run and the folder is asked, so the step's thread can
        // finish and update the state meanwhile. Example: a four-second step on a share that
        // answers is asked at about one, two and three seconds and ends Done. A first failed
        // answer sets gaveUp instead: the running step sees its flag, and later steps are dropped.
        lock.unlock();
        if (events)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        bool answers = true;
        if (sinceAsked.elapsed() >= kAskWhileWorkingMs) {
            answers = lum::mounts::answers(folder);
            sinceAsked.restart();
        }
        lock.lock();
        if (!answers && !over()) {
            m_state->gaveUp = true;
            m_state->changed.notify_all();
        }
    }
    // A given-up wait reports NoAnswer even if a step threw. Otherwise the failure is taken out of
    // the state, so it is thrown only once.
    if (m_state->gaveUp)
        return End::NoAnswer;
    if (std::exception_ptr failure = std::exchange(m_state->failure, nullptr))
        std::rethrow_exception(failure);
    return End::Done;
}

FolderWork::End runWhileAnswering(const QString &folder, FolderWork::Step work)
{
    // The local FolderWork is destroyed on return, which only closes it. A step still running
    // after NoAnswer ends on the helper thread.
    FolderWork beside;
    beside.post(std::move(work));
    return beside.wait(folder);
}

} // namespace lum::mounts
