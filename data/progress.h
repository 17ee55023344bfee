#pragma once

#include "data/database.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QObject;
struct sqlite3;

namespace lum::data {

// Lets the event loop run while a long statement of a connection works: a
// count over a million rows, the sort before the first row of a sorted query,
// an INSERT ... SELECT. SQLite calls back every few thousand instructions of
// the connection's statements; at most every `everyMs` the pump calls its
// function, which by default runs pending events except input (keystrokes and
// clicks wait for the statement's end), so windows repaint and progress bars
// move.
//
// While its function runs, the connection is pumping (isPumping): the
// function runs inside a statement of the connection, and nothing it leads to
// may run a statement on that connection (SQLite forbids even preparing one
// there). The data layer refuses such a statement (exec and prepared throw
// DbError before SQLite is touched); work that only waits for the connection,
// a grid's page read on a repaint or its sort keys sampled on a timer, goes
// through whenNotPumping and runs once the statement has let go. A window
// running a long statement keeps its own actions off while it runs. Pumps of
// one connection nest: the inner one's end gives the connection back to the
// outer one.
class ProgressPump {
public:
    using Pump = std::function<void()>;
    explicit ProgressPump(const QSqlDatabase &database, Pump pump = {}, int everyMs = 40);
    ~ProgressPump();
    ProgressPump(const ProgressPump &) = delete;
    ProgressPump &operator=(const ProgressPump &) = delete;

    // Calls the function now if its interval has passed (for loops between
    // statements, which SQLite does not call back).
    void pumpIfDue();
    // How many times SQLite has called back so far: a measure of the work the
    // connection's statements did, for estimates of how far they are.
    qint64 callbacks() const { return m_callbacks.load(std::memory_order_relaxed); }
    // Runs work (a statement of this pump's connection) on a helper thread
    // while this thread calls the pump's function as often as it asks, and
    // returns when work is done, throwing what it threw. For statements with
    // single steps longer than a repaint may wait, which SQLite does not call
    // back from: a sort's final merge, the freeing of its temporary files,
    // the emptying of a large table, the commit of a year's rows. The
    // connection counts as pumping throughout; SQLite's calls back from the
    // helper thread are only counted. work touches nothing of this thread (no
    // widget, no function of the data layer: SQLite or a QSqlQuery of its own).
    void beside(const std::function<void()> &work);
    // Whether work runs beside now (for the pump's function, called meanwhile).
    bool besideRunning() const { return m_beside.load(std::memory_order_relaxed); }

    // SQLite instructions between two of its calls.
    static constexpr int kInstructionsPerCall = 4000;

private:
    friend ProgressPump *innermostPumpOn(sqlite3 *handle);
    static int onProgress(void *pump);
    void install();

    sqlite3 *m_handle = nullptr;
    Pump m_pump;
    int m_everyMs;
    QElapsedTimer m_since;
    std::atomic<qint64> m_callbacks = 0;
    std::atomic<bool> m_beside = false; // a statement runs on a helper thread (beside)
    bool m_inside = false;
    ProgressPump *m_outer = nullptr; // the pump this one covers, on any connection
};

// Whether a statement of the connection is letting events through at this
// moment (a pump's function is running on it): no statement may start on the
// connection until it returns.
bool isPumping(const QSqlDatabase &database);
bool isPumping(sqlite3 *handle);
// Whether a pump lives on the connection, letting events through now or not.
bool hasPump(sqlite3 *handle);

// Runs work that needs the connection once no statement of it is letting
// events through: at once when none is; otherwise it waits until the pump's
// events are over and then runs from the event loop, as soon as it finds the
// connection free (a later pump of the same statement puts it back to wait).
// Nothing runs once `context` is gone.
void whenNotPumping(const QSqlDatabase &database, QObject *context, std::function<void()> work);

// Runs a statement that returns no rows (DELETE, INSERT ... SELECT, COMMIT)
// with its values bound, through the innermost pump of the connection's
// beside() when it has one, else at once; returns the rows it changed.
qint64 execBeside(const QSqlDatabase &database, const QString &sql, const QVariantList &values = {});

// Runs work, a step of a statement of the connection (a QSqlQuery's next()),
// through the innermost pump of the connection's beside() when it has one,
// else at once.
void stepBeside(const QSqlDatabase &database, const std::function<void()> &work);

// A query run as exec() does, its first step (where a sorted query sorts)
// through the innermost pump of the connection's beside() when it has one.
// The rows are read from this thread.
QSqlQuery queryBeside(const QSqlDatabase &database, const QString &sql, const QVariantList &values = {});

// Pumps on the connections of the working folder's files, each with the
// function; a file that cannot be opened gets none (the run that needs it
// says so itself).
std::vector<std::unique_ptr<ProgressPump>> pumpsOn(std::initializer_list<DbFile> files, const ProgressPump::Pump &pump);

// How a statement waits for a file another program (another workstation, a
// backup, the sqlite3 tool) holds locked: SQLite's busy handler on the
// connection, at most timeoutMs from the statement's first try before the
// statement fails with the lock (error 70, sqlerror.h). On the thread of the
// windows the wait keeps them alive: from its first tens of milliseconds on,
// between short sleeps (10 ms at most), it lets events through, the
// connection's pump's function where the connection has a pump (a window's
// bar keeps its pace), else runEventsWithoutInput; meanwhile the connection is
// pumping (isPumping), so nothing those events lead to starts a statement on
// it. On any other thread (a helper's statement, one run beside) it only
// sleeps. Every connection the program opens on a file of its own waits so;
// setting it again only changes the time (a time of 0 waits not at all). A
// connection without a pump gets a progress handler of its own too, which
// stops a run's statement whose lock stayed refused (OneLockWait).
void waitForLocks(sqlite3 *handle, int timeoutMs = kBusyTimeoutMs);
// Forgets the connection's wait, before the connection is closed.
void forgetLockWait(sqlite3 *handle);
// What shows the user that the program waits for another program's lock:
// called with true once a wait on the thread of the windows has lasted a
// moment (kLockWaitSignAfterMs), with false once no wait has gone on for a
// while, or at once when the wait gives up. The program shows a wait cursor
// (shell); without a sign nothing is shown.
void setLockWaitSign(std::function<void(bool waiting)> sign);
inline constexpr int kLockWaitSignAfterMs = 150;

// While one lives, no statement on the thread of the windows waits for
// another program's lock, nor one that thread runs beside itself
// (ProgressPump::beside): a file held locked fails at once (70), as with a
// time of 0, on every connection, those opened meanwhile included, and the
// run's one wait is not spent on it. For the steps of the start before the
// main window is on the screen, which have no window to keep alive nor to
// tell the wait in, and for work that can as well be done later (the closing
// sheets' links before an export): what they cannot do then is done when
// the file is free (the main window's activation waits, and tells the lock).
// Helpers' own connections wait as before.
class NoLockWaits {
public:
    NoLockWaits();
    ~NoLockWaits();
    NoLockWaits(const NoLockWaits &) = delete;
    NoLockWaits &operator=(const NoLockWaits &) = delete;
};

// One wait for each thing the user does. While one lives, the statements of
// the program's connections (on the thread of the windows and beside it)
// wait for another program's lock as one run: each wait has the busy
// time-out of its connection from its own first try, so a hold that ends is
// waited out however many of them the run meets (a wait that ends with the
// lock taken gives its time back), and waits of the run's threads at the
// same moment count once. A wait is over when the statement gets further
// (the lock taken), never because a try of the lock took long: one that
// never gets the lock ends the time-out after its first try, however slow
// each lock call is. A hold that lasts the time-out spends the run's
// one wait: that wait fails with the lock (70), and from then on every
// statement that needs a lock fails at once. A write statement SQLite would
// let go on in memory (a cache spill the other program's read refuses: SQLite
// keeps the pages and goes on, the commit failing at the end) stops there
// instead, at the connection's next progress call, and fails as the file in
// use (stoppedForLock); its transaction is taken back as for any failure, so
// every file stays as it was. Nested ones share the outermost's wait. Every
// long run of a window holds one (shell::LongRun).
class OneLockWait {
public:
    OneLockWait();
    ~OneLockWait();
    OneLockWait(const OneLockWait &) = delete;
    OneLockWait &operator=(const OneLockWait &) = delete;
};
// Whether the run under way has stopped a statement because a lock stayed
// refused once its one wait was spent. SQLite reports such a statement as
// interrupted; the data layer tells it as the file in use (70, sqlerror.h).
// False again once the outermost OneLockWait has gone.
bool stoppedForLock();

// The events a window lets through while it runs: repaints, timers and the
// window system's own, but no keystroke or click (an input handled inside a
// statement could start another statement on the same connection, which
// SQLite does not allow from there; input waits for the run to go on). The
// pumps' default function.
void runEventsWithoutInput();
// The same, then the events those posted in turn (a bar's repaint, a busy
// bar's next frame): what changed is painted within the one call instead of
// at the next. For windows that show a long run's progress.
void runEventsAndRepaint();

} // namespace lum::data
