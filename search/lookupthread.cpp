/*
 * Runs a window's look-ups one at a time on a worker thread with its own read-only SQLite
 * connection, and lets tests stop each look-up before it starts. submit and drop replace the
 * waiting task under m_mutex, raise the generation and interrupt the running statement. run takes
 * the newest task, passes the test hold, opens or reuses the connection for the path and runs the
 * task. deliver posts the result to the object's thread and discards it if the generation has
 * moved on. One process-wide Hold, with its own mutex, is shared by every LookUpThread and by
 * LookUpHold.
 */
#include "search/lookupthread.h"

#include "data/collation.h"
#include "data/database.h"
#include "data/sqlerror.h"

#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <chrono>
#include <sqlite3.h>

namespace lum::search {
namespace {

// The test's hold on the look-ups (one at a time, for every window).
struct Hold {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    int failing = 0; // look-ups at the hold that are to fail
    // arrived counts the look-ups that met a live hold, and ended counts those of them already
    // finished; ended() waits until the two are equal.
    int arrived = 0, ended = 0;

    static Hold &instance()
    {
        static Hold hold;
        return hold;
    }
    template <typename Until>
    bool waitFor(Until until)
    {
        std::unique_lock lock(mutex);
        // Gives up after 20 seconds and returns the predicate's value, so a test waiting in vain
        // gets false instead of hanging.
        return changed.wait_for(lock, std::chrono::seconds(20), until);
    }
};

// A look-up's way past the hold: it waits there while a hold lives (and its
// thread is not ending), and is counted as ended when it is destroyed.
class Passage {
public:
    explicit Passage(const std::atomic<bool> &ending)
    {
        Hold &h = Hold::instance();
        std::unique_lock lock(h.mutex);
        if (!h.held)
            return;
        m_counted = true;
        ++h.arrived;
        h.changed.notify_all();
        // Also wakes when the thread's destructor sets ending and notifies changed, so a held
        // look-up never blocks the join.
        h.changed.wait(lock, [&h, &ending] { return !h.held || h.failing > 0 || ending; });
        if (h.failing > 0) { // also when told so before the hold was opened
            m_fails = true;
            --h.failing;
        }
    }
    ~Passage()
    {
        // Only a passage that counted its arrival counts its end, which keeps ended never above
        // arrived.
        if (!m_counted)
            return;
        Hold &h = Hold::instance();
        const std::lock_guard lock(h.mutex);
        ++h.ended;
        h.changed.notify_all();
    }
    Passage(const Passage &) = delete;
    Passage &operator=(const Passage &) = delete;
    bool fails() const { return m_fails; }

private:
    bool m_counted = false;
    bool m_fails = false;
};

} // namespace

LookUpHold::LookUpHold()
{
    Hold &h = Hold::instance();
    const std::lock_guard lock(h.mutex);
    h.held = true;
    h.failing = 0;
    // A new hold starts its counts from zero, so look-ups from an earlier hold cannot satisfy
    // arrived(n).
    h.arrived = h.ended = 0;
}

LookUpHold::~LookUpHold()
{
    open();
}

bool LookUpHold::arrived(int n)
{
    Hold &h = Hold::instance();
    return h.waitFor([&h, n] { return h.arrived >= n; });
}

void LookUpHold::letFail()
{
    Hold &h = Hold::instance();
    const std::lock_guard lock(h.mutex);
    ++h.failing;
    h.changed.notify_all();
}

void LookUpHold::open()
{
    Hold &h = Hold::instance();
    const std::lock_guard lock(h.mutex);
    h.held = false;
    h.changed.notify_all();
}

bool LookUpHold::ended()
{
    Hold &h = Hold::instance();
    return h.waitFor([&h] { return h.ended == h.arrived; });
}

LookUpThread::LookUpThread(QObject *parent) : QObject(parent), m_thread([this] { run(); }) {}

LookUpThread::~LookUpThread()
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
        m_ending = true;
        m_next = nullptr;
        m_nextFailed = nullptr;
        m_stop = true;
        // m_running is set and cleared under this mutex, so the interrupt only reaches a
        // connection that is running a task.
        if (m_running)
            sqlite3_interrupt(m_running);
    }
    m_wake.notify_all();
    {
        Hold &h = Hold::instance(); // a look-up held there goes on to its end
        const std::lock_guard lock(h.mutex);
        h.changed.notify_all();
    }
    m_thread.join();
}

void LookUpThread::submit(const QString &path, Task task, Failed failed)
{
    {
        const std::lock_guard lock(m_mutex);
        // Example: two quick submits give generations 1 and 2. The answer posted with 1 then meets
        // m_generation 2 and is dropped.
        ++m_generation;
        m_next = std::move(task);
        m_nextFailed = std::move(failed);
        m_nextPath = path;
        m_stop = true; // the running look-up is superseded
        if (m_running)
            sqlite3_interrupt(m_running);
    }
    m_pending = true;
    m_wake.notify_all();
}

void LookUpThread::drop()
{
    const std::lock_guard lock(m_mutex);
    ++m_generation;
    m_next = nullptr;
    m_nextFailed = nullptr;
    m_stop = true;
    if (m_running)
        sqlite3_interrupt(m_running);
    // The old generation's answer is already stale, so it cannot set pending back to false or true
    // later.
    m_pending = false;
}

void LookUpThread::deliver(quint64 generation, std::function<void()> apply)
{
    QMetaObject::invokeMethod(
        this,
        [this, generation, apply = std::move(apply)] {
            {
                const std::lock_guard lock(m_mutex);
                if (generation != m_generation)
                    return; // a newer look-up was asked for meanwhile
            }
            // A failure without a callback still goes through deliver with an empty apply, so
            // pending() falls to false for every outcome of the newest look-up.
            m_pending = false;
            if (apply)
                apply();
        },
        Qt::QueuedConnection);
}

void LookUpThread::deliverFailure(quint64 generation, const Failed &failed, const lum::data::DbError &error)
{
    if (failed)
        deliver(generation, [failed, error] { failed(error); });
    else
        deliver(generation, {});
}

void LookUpThread::run()
{
    sqlite3 *db = nullptr;
    QString openPath;
    for (;;) {
        Task task;
        Failed failed;
        QString path;
        quint64 generation = 0;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || m_next; });
            if (m_quit)
                break;
            task = std::move(m_next);
            failed = std::move(m_nextFailed);
            m_next = nullptr;
            m_nextFailed = nullptr;
            path = m_nextPath;
            generation = m_generation;
            // Cleared only once the task is taken; a submit after this point sets it again and
            // interrupts.
            m_stop = false;
        }
        // Lives until the end of the iteration, so the test's ended count rises only after the
        // answer has been queued.
        const Passage passage(m_ending);
        if (passage.fails()) {
            deliverFailure(generation, failed,
                           lum::data::sqliteError(SQLITE_BUSY, QStringLiteral("database is locked")));
            continue;
        }
        // The connection is reused while the path stays the same. A new path closes the old
        // connection first, and sqlite3_close on a null pointer does nothing.
        if (!db || path != openPath) {
            sqlite3_close(db);
            db = nullptr;
            const QByteArray file = QFile::encodeName(path);
            if (const int rc =
                    sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
                rc != SQLITE_OK) {
                const lum::data::DbError error =
                    lum::data::sqliteError(rc, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString());
                sqlite3_close(db);
                db = nullptr;
                deliverFailure(generation, failed, error); // no answer: the list stays where it is
                continue;
            }
            sqlite3_busy_timeout(db, lum::data::kBusyTimeoutMs);
            lum::data::registerSqliteFunctions(db);
            openPath = path;
        }
        {
            const std::lock_guard lock(m_mutex);
            // The open may have taken long. A submit or drop in the meantime has changed the
            // generation, and the newer task waits in m_next.
            if (generation != m_generation)
                continue; // superseded before it began
            m_running = db;
        }
        try {
            task(db, m_stop, generation);
        } catch (const lum::data::DbError &error) {
            // superseded (interrupted: never delivered) or unreadable: no
            // answer, the list stays where it is
            deliverFailure(generation, failed, error);
        }
        const std::lock_guard lock(m_mutex);
        // Cleared under the mutex so that no later submit, drop or destructor interrupts a
        // connection that is idle or about to close.
        m_running = nullptr;
    }
    sqlite3_close(db);
}

} // namespace lum::search
