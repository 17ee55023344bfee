#pragma once

#include "data/database.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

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
// While it is set, the function runs inside a statement of the connection:
// nothing it leads to may use that connection (SQLite forbids it; a window
// running a long statement keeps its own actions off while it runs, and the
// window it belongs to does not read the database on a repaint or a timer).
// A statement that the function's events start on the same connection does
// not pump again. Pumps of one connection nest: the inner one's end gives the
// connection back to the outer one.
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
    qint64 callbacks() const { return m_callbacks; }

    // SQLite instructions between two of its calls.
    static constexpr int kInstructionsPerCall = 4000;

private:
    static int onProgress(void *pump);
    void install();

    sqlite3 *m_handle = nullptr;
    Pump m_pump;
    int m_everyMs;
    QElapsedTimer m_since;
    qint64 m_callbacks = 0;
    bool m_inside = false;
    ProgressPump *m_outer = nullptr; // the pump this one covers, on any connection
};

// Pumps on the connections of the working folder's files, each with the
// function; a file that cannot be opened gets none (the run that needs it
// says so itself).
std::vector<std::unique_ptr<ProgressPump>> pumpsOn(std::initializer_list<DbFile> files, const ProgressPump::Pump &pump);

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
