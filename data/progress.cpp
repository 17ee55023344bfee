#include "data/progress.h"

#include "data/attached.h"
#include "data/database.h"
#include "data/helperconnection.h"
#include "data/sqlerror.h"
#include "platform/process.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlError>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <mutex>
#include <sqlite3.h>
#include <unordered_map>
#include <utility>

namespace lum::data {

ProgressPump *innermostPumpOn(sqlite3 *handle);

namespace {

// The pumps alive, innermost first; all on the thread of the windows.
ProgressPump *g_innermost = nullptr;

// Connections whose pump's function is running, with its depth (the events
// of one pump may run a statement of another connection that pumps too).
QHash<sqlite3 *, int> &pumpingNow()
{
    static QHash<sqlite3 *, int> pumping;
    return pumping;
}

// Work waiting for its connection to stop pumping.
struct Waiting {
    sqlite3 *handle = nullptr;
    QPointer<QObject> context;
    std::function<void()> work;
};
std::vector<Waiting> &waiting()
{
    static std::vector<Waiting> list;
    return list;
}

void waitFor(sqlite3 *handle, QObject *context, std::function<void()> work)
{
    if (!isPumping(handle)) {
        work();
        return;
    }
    waiting().push_back({handle, context, std::move(work)});
}

// The pump's events are over: the work that waited for the connection runs
// from the event loop. Inside the next pump of the same statement it finds
// the connection busy again and waits for that pump's end; from a loop
// outside every statement of the connection it runs.
void releaseWaiting(sqlite3 *handle)
{
    std::vector<Waiting> released;
    auto &list = waiting();
    for (auto it = list.begin(); it != list.end();) {
        if (it->handle == handle) {
            released.push_back(std::move(*it));
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    for (Waiting &w : released) {
        if (!w.context)
            continue;
        QObject *context = w.context.data();
        QTimer::singleShot(0, context, [handle, context, work = std::move(w.work)] { waitFor(handle, context, work); });
    }
}

// Runs events while the connection counts as pumping; the work that waited
// for the connection is released once they are over.
void asPumping(sqlite3 *handle, const std::function<void()> &events)
{
    if (handle)
        ++pumpingNow()[handle];
    const auto outside = qScopeGuard([handle] {
        if (handle && --pumpingNow()[handle] <= 0) {
            pumpingNow().remove(handle);
            releaseWaiting(handle);
        }
    });
    events();
}

// SQLite's calls of the progress handlers on this thread: the instructions
// the statements running here have gone through.
thread_local qint64 t_progressCalls = 0;
// Statements run beside the thread of the windows while it waited for no
// lock (NoLockWaits) wait for none either.
thread_local bool t_besideWithoutWaits = false;

// How far a connection has got, as far as its busy handler can see: the
// instructions run on the thread (its statement's, while it steps), the
// transaction each of its files is in, and the pages it has written to them.
// While SQLite tries one lock again none of these moves; each moves only once
// a lock the statement needed was taken and the statement went on: its
// instructions ran, a file's read or write transaction began, or the pages
// that needed a file's exclusive lock were written.
struct Headway {
    qint64 instructions = 0;
    quint64 transactions = 0;
    int pagesWritten = 0;
    bool operator==(const Headway &) const = default;
};

Headway headwayOf(sqlite3 *handle)
{
    Headway h;
    h.instructions = t_progressCalls;
    for (int i = 0; const char *schema = sqlite3_db_name(handle, i); ++i)
        h.transactions = h.transactions * 3 + sqlite3_txn_state(handle, schema);
    int highest = 0;
    sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_WRITE, &h.pagesWritten, &highest, 0);
    return h;
}

// One connection's wait for another program's lock.
struct LockWait {
    sqlite3 *handle = nullptr;
    std::atomic<int> timeoutMs = kBusyTimeoutMs;
    QElapsedTimer since;               // from the wait's first try
    Headway atRetry;                   // how far the connection had got when SQLite last tried again
    std::atomic<bool> refused = false; // a run's write statement was refused the lock for good
};

std::mutex &lockWaitsMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::unordered_map<sqlite3 *, std::unique_ptr<LockWait>> &lockWaits()
{
    static std::unordered_map<sqlite3 *, std::unique_ptr<LockWait>> waits;
    return waits;
}

// A wait on the thread of the windows lets events through once it has lasted
// this long (a lock let go at once stops nothing), then between sleeps of at
// most 10 ms: on a busy machine the thread wakes late, and the window should
// still not stand for a tenth of a second.
constexpr qint64 kEventsAfterMs = 20;
constexpr int kWindowSleepsMs[] = {1, 2, 5, 10};
// Elsewhere the wait sleeps as SQLite's own busy time-out does.
constexpr int kPlainSleepsMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};

template <std::size_t N>
int sleepOf(const int (&sleeps)[N], int count)
{
    return sleeps[std::min<std::size_t>(std::size_t(count), N - 1)];
}

// The sign that the program waits; all on the thread of the windows.
std::function<void(bool)> &lockWaitSign()
{
    static std::function<void(bool)> sign;
    return sign;
}
bool g_signShown = false;
QElapsedTimer g_lastWaitEvents; // when a wait last let events through
int g_waitLettingEvents = 0;    // waits letting events through now
int g_noLockWaits = 0;          // NoLockWaits alive
// OneLockWait: how many are alive; whether the run's one wait has been
// spent on a hold that lasted (a wait of any of its threads gave up); whether
// a statement of the run has been stopped for a lock refused after that.
std::atomic<int> g_oneLockWait = 0;
std::atomic<bool> g_runWaitSpent = false;
std::atomic<bool> g_runStoppedForLock = false;
// Connections marked refused (LockWait::refused): while there are none, a
// progress call looks nothing up.
std::atomic<int> g_refusedConnections = 0;
constexpr int kSignOffAfterMs = 60;

void markRefused(LockWait &wait)
{
    if (!wait.refused.exchange(true))
        g_refusedConnections.fetch_add(1);
}

void unmarkRefused(LockWait &wait)
{
    if (wait.refused.exchange(false))
        g_refusedConnections.fetch_sub(1);
}

// A run's wait that gives up: the run's one wait is spent (unless the
// connection was told not to wait at all), and a connection inside a write
// transaction is marked. SQLite goes on with a statement whose cache spill
// was refused (it keeps the pages in memory) and does not call the handler
// again within that step: the connection's progress handler stops it
// (stopsForRefusedLock).
void runWaitGivesUp(LockWait &wait)
{
    if (wait.timeoutMs.load(std::memory_order_relaxed) > 0)
        g_runWaitSpent.store(true);
    if (g_runWaitSpent.load() && sqlite3_txn_state(wait.handle, nullptr) == SQLITE_TXN_WRITE)
        markRefused(wait);
}

void lockWaitOver()
{
    if (!g_signShown)
        return;
    g_signShown = false;
    if (lockWaitSign())
        lockWaitSign()(false);
}

// The sign goes once no wait has let events through for a while: SQLite
// does not call the handler back when it has the lock. Never from inside a
// wait's own events: that wait goes on, however long an event took.
void signOffWhenOver()
{
    if (!g_signShown)
        return;
    if (g_waitLettingEvents == 0 && g_lastWaitEvents.elapsed() >= kSignOffAfterMs)
        lockWaitOver();
    else
        QTimer::singleShot(kSignOffAfterMs, QCoreApplication::instance(), signOffWhenOver);
}

void showWaiting(qint64 waited)
{
    g_lastWaitEvents.start();
    if (g_signShown || waited < kLockWaitSignAfterMs || !lockWaitSign())
        return;
    g_signShown = true;
    lockWaitSign()(true);
    QTimer::singleShot(kSignOffAfterMs, QCoreApplication::instance(), signOffWhenOver);
}

bool onWindowThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// SQLite's busy handler: 1 tries the lock again, 0 gives up (the statement
// fails with SQLITE_BUSY).
int onBusy(void *arg, int count)
{
    auto *wait = static_cast<LockWait *>(arg);
    const bool windows = onWindowThread();
    if (windows ? g_noLockWaits > 0 : t_besideWithoutWaits)
        return 0;
    // Inside a run (OneLockWait) each wait has the time-out from its own
    // first try: a wait that ends with the lock taken leaves the run's wait
    // whole, and waits of the run's threads at the same moment run side by
    // side. The first that gives up spends the run's wait: from then on no
    // statement waits. SQLite counts the calls of one step on, past a lock
    // taken: a call after the statement got further than at the last try
    // (headwayOf) is a new wait. However long a try takes (each lock call a
    // round trip to a file server), a wait that never gets the lock ends
    // its time-out after its first try.
    const bool inRun = g_oneLockWait.load(std::memory_order_relaxed) > 0;
    if (count == 0 || (inRun && headwayOf(wait->handle) != wait->atRetry))
        wait->since.start();
    const auto left = [wait] { return wait->timeoutMs.load(std::memory_order_relaxed) - wait->since.elapsed(); };
    const auto giveUp = [&] {
        if (inRun)
            runWaitGivesUp(*wait);
        if (windows)
            lockWaitOver();
        return 0;
    };
    if ((inRun && g_runWaitSpent.load()) || left() <= 0)
        return giveUp();
    const auto retry = [wait] {
        wait->atRetry = headwayOf(wait->handle);
        return 1;
    };
    if (!windows) {
        sqlite3_sleep(int(std::min<qint64>(sleepOf(kPlainSleepsMs, count), left())));
        return retry();
    }
    if (const qint64 waited = wait->since.elapsed(); waited >= kEventsAfterMs) {
        showWaiting(waited);
        ++g_waitLettingEvents;
        try {
            // A pump of the connection runs its own function (the window's
            // bar keeps its pace); none lets the window's events through.
            if (ProgressPump *pump = innermostPumpOn(wait->handle))
                pump->pumpIfDue();
            else
                asPumping(wait->handle, runEventsWithoutInput);
        } catch (...) {
            // Nothing may pass through SQLite's own frames.
            --g_waitLettingEvents;
            lockWaitOver();
            return 0;
        }
        --g_waitLettingEvents;
    }
    if (const qint64 still = left(); still > 0)
        sqlite3_sleep(int(std::min<qint64>(sleepOf(kWindowSleepsMs, count), still)));
    return retry();
}

// Whether the statement running on the connection stops now: its run's
// wait was spent while it was refused a lock inside its write transaction.
// The mark goes once the connection's write transaction has ended.
bool stopsForRefusedLock(sqlite3 *handle)
{
    if (g_refusedConnections.load(std::memory_order_relaxed) == 0)
        return false;
    LockWait *wait = nullptr;
    {
        const std::lock_guard guard(lockWaitsMutex());
        const auto it = lockWaits().find(handle);
        if (it == lockWaits().end() || !it->second->refused.load())
            return false;
        wait = it->second.get();
    }
    // Called from inside a statement of the connection: the connection
    // stays open while it runs.
    if (sqlite3_txn_state(handle, nullptr) != SQLITE_TXN_WRITE) {
        unmarkRefused(*wait);
        return false;
    }
    g_runStoppedForLock.store(true);
    return true;
}

// The progress handler of a connection without a pump.
int onPlainProgress(void *handle)
{
    ++t_progressCalls;
    return stopsForRefusedLock(static_cast<sqlite3 *>(handle)) ? 1 : 0;
}

// A connection with a wait of ours and no pump has the plain progress
// handler; any other none.
void installPlainProgress(sqlite3 *handle, bool waits)
{
    if (waits)
        sqlite3_progress_handler(handle, ProgressPump::kInstructionsPerCall, &onPlainProgress, handle);
    else
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
}

bool hasLockWait(sqlite3 *handle)
{
    const std::lock_guard guard(lockWaitsMutex());
    return lockWaits().count(handle) != 0;
}

// Forgets what the last run left: its spent wait, its marks, its stop.
void newRunWait()
{
    g_runWaitSpent.store(false);
    g_runStoppedForLock.store(false);
    const std::lock_guard guard(lockWaitsMutex());
    for (auto &[handle, wait] : lockWaits())
        unmarkRefused(*wait);
}

} // namespace

ProgressPump *innermostPumpOn(sqlite3 *handle)
{
    ProgressPump *pump = g_innermost;
    while (handle && pump && pump->m_handle != handle)
        pump = pump->m_outer;
    return handle ? pump : nullptr;
}

bool isPumping(sqlite3 *handle)
{
    return handle && pumpingNow().value(handle) > 0;
}

bool hasPump(sqlite3 *handle)
{
    return handle && innermostPumpOn(handle) != nullptr;
}

bool isPumping(const QSqlDatabase &database)
{
    return database.isValid() && database.isOpen() && isPumping(handleOf(database));
}

void whenNotPumping(const QSqlDatabase &database, QObject *context, std::function<void()> work)
{
    waitFor(database.isValid() && database.isOpen() ? handleOf(database) : nullptr, context, std::move(work));
}

ProgressPump::ProgressPump(const QSqlDatabase &database, Pump pump, int everyMs)
    : m_handle(handleOf(database)), m_pump(pump ? std::move(pump) : Pump(runEventsWithoutInput)), m_everyMs(everyMs),
      m_outer(g_innermost)
{
    g_innermost = this;
    m_since.start();
    install();
}

ProgressPump::~ProgressPump()
{
    // Out of the chain wherever it stands: pumps kept together (pumpsOn) may
    // end in any order.
    ProgressPump *inner = nullptr;
    for (ProgressPump *p = g_innermost; p && p != this; p = p->m_outer)
        inner = p;
    if (inner)
        inner->m_outer = m_outer;
    else
        g_innermost = m_outer;
    if (!m_handle)
        return;
    // A pump inside this one on the same connection keeps its handler.
    for (ProgressPump *p = g_innermost; p && p != m_outer; p = p->m_outer)
        if (p->m_handle == m_handle)
            return;
    // The connection goes back to the nearest outer pump of the same
    // connection, or to none.
    ProgressPump *outer = m_outer;
    while (outer && outer->m_handle != m_handle)
        outer = outer->m_outer;
    if (outer)
        outer->install();
    else
        installPlainProgress(m_handle, hasLockWait(m_handle));
}

void ProgressPump::install()
{
    if (m_handle)
        sqlite3_progress_handler(m_handle, kInstructionsPerCall, &ProgressPump::onProgress, this);
}

void ProgressPump::pumpIfDue()
{
    if (m_inside || m_since.elapsed() < m_everyMs)
        return;
    m_inside = true;
    const auto outside = qScopeGuard([this] {
        m_inside = false;
        m_since.start();
    });
    asPumping(m_handle, m_pump);
}

void ProgressPump::beside(const std::function<void()> &work)
{
    m_beside.store(true);
    const auto back = qScopeGuard([this] { m_beside.store(false); });
    // The work is the window thread's statement: it waits for another
    // program's lock as a statement of that thread would.
    const bool withoutWaits = g_noLockWaits > 0;
    // Short slices: the pump's function decides how often events run.
    process::runBeside(
        [&work, withoutWaits] {
            const bool before = std::exchange(t_besideWithoutWaits, withoutWaits);
            const auto restore = qScopeGuard([before] { t_besideWithoutWaits = before; });
            work();
        },
        [this] { pumpIfDue(); }, 5);
}

int ProgressPump::onProgress(void *pump)
{
    auto *self = static_cast<ProgressPump *>(pump);
    self->m_callbacks.fetch_add(1, std::memory_order_relaxed);
    ++t_progressCalls;
    // On whichever thread the statement runs.
    if (stopsForRefusedLock(self->m_handle))
        return 1;
    // From the helper thread of beside(): the waiting thread pumps.
    if (self->m_beside.load(std::memory_order_relaxed))
        return 0;
    try {
        self->pumpIfDue();
    } catch (...) {
        // Nothing may pass through SQLite's own frames: the statement stops
        // instead and fails as interrupted.
        return 1;
    }
    return 0;
}

qint64 execBeside(const QSqlDatabase &database, const QString &sql, const QVariantList &values)
{
    sqlite3 *handle = handleOf(database);
    if (!handle)
        throw DbError(QStringLiteral("not an SQLite connection"));
    refuseWhilePumping(handle, sql);
    // Taken out of Qt's values here: only SQLite's own calls run beside.
    const QByteArray text = sql.toUtf8();
    const std::vector<BoundValue> bound = boundValues(values);
    qint64 changed = 0;
    const auto run = [&] {
        int rc = SQLITE_OK;
        const Statement statement = prepared(handle, text, bound, rc);
        if (statement) {
            while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {}
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        }
        if (rc != SQLITE_OK)
            throw sqliteError(rc, QString::fromUtf8(sqlite3_errmsg(handle)), sql);
        changed = sqlite3_changes64(handle);
    };
    if (ProgressPump *pump = innermostPumpOn(handle))
        pump->beside(run);
    else
        run();
    return changed;
}

void stepBeside(const QSqlDatabase &database, const std::function<void()> &work)
{
    if (ProgressPump *pump = innermostPumpOn(handleOf(database)))
        pump->beside(work);
    else
        work();
}

QSqlQuery queryBeside(const QSqlDatabase &database, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = boundQuery(database, sql, values);
    bool ran = false;
    // Nothing but the query itself on the helper thread.
    stepBeside(database, [&] { ran = query.exec(); });
    if (!ran)
        throw sqlError(query.lastError(), sql);
    return query;
}

std::vector<std::unique_ptr<ProgressPump>> pumpsOn(std::initializer_list<DbFile> files, const ProgressPump::Pump &pump)
{
    std::vector<std::unique_ptr<ProgressPump>> pumps;
    for (const DbFile file : files) {
        try {
            pumps.push_back(std::make_unique<ProgressPump>(db(file), pump));
        } catch (const DbError &) {
        }
    }
    return pumps;
}

void waitForLocks(sqlite3 *handle, int timeoutMs)
{
    if (!handle)
        return;
    LockWait *wait = nullptr;
    {
        const std::lock_guard guard(lockWaitsMutex());
        std::unique_ptr<LockWait> &slot = lockWaits()[handle];
        if (!slot)
            slot = std::make_unique<LockWait>();
        slot->handle = handle;
        wait = slot.get();
    }
    wait->timeoutMs.store(timeoutMs, std::memory_order_relaxed);
    sqlite3_busy_handler(handle, &onBusy, wait);
    // Pumps live on the thread of the windows only.
    if (!onWindowThread() || !hasPump(handle))
        installPlainProgress(handle, true);
}

void forgetLockWait(sqlite3 *handle)
{
    if (!handle)
        return;
    sqlite3_busy_handler(handle, nullptr, nullptr);
    if (!onWindowThread() || !hasPump(handle))
        installPlainProgress(handle, false);
    const std::lock_guard guard(lockWaitsMutex());
    if (const auto it = lockWaits().find(handle); it != lockWaits().end()) {
        unmarkRefused(*it->second);
        lockWaits().erase(it);
    }
}

void setLockWaitSign(std::function<void(bool waiting)> sign)
{
    lockWaitOver();
    lockWaitSign() = std::move(sign);
}

OneLockWait::OneLockWait()
{
    if (g_oneLockWait.fetch_add(1) == 0)
        newRunWait();
}

OneLockWait::~OneLockWait()
{
    if (g_oneLockWait.fetch_sub(1) == 1)
        newRunWait();
}

bool stoppedForLock()
{
    return g_runStoppedForLock.load();
}

NoLockWaits::NoLockWaits()
{
    ++g_noLockWaits;
}

NoLockWaits::~NoLockWaits()
{
    --g_noLockWaits;
}

void runEventsWithoutInput()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void runEventsAndRepaint()
{
    runEventsWithoutInput();
    QCoreApplication::sendPostedEvents();
}

} // namespace lum::data
