#pragma once

#include "data/database.h"

#include <QElapsedTimer>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

struct sqlite3;
class QSqlDatabase;

// Progress from inside a long statement (an INSERT ... SELECT of a month, an
// UPDATE of a period's flags): while a pump lives, SQLite calls back now and
// then as the statements of its connection work, and the callback runs at
// most once per interval, so that a window can repaint and move its progress
// while one statement takes seconds. The callback must not use the
// connection (SQLite forbids it), and must not throw. One pump per connection
// at a time: the destructor removes the connection's progress handler.
namespace lum::data {

class ProgressPump {
public:
    static constexpr int kDefaultIntervalMs = 50;

    ProgressPump(sqlite3 *handle, std::function<void()> callback, int intervalMs = kDefaultIntervalMs);
    ProgressPump(const QSqlDatabase &database, std::function<void()> callback, int intervalMs = kDefaultIntervalMs);
    ~ProgressPump();
    ProgressPump(const ProgressPump &) = delete;
    ProgressPump &operator=(const ProgressPump &) = delete;

private:
    static int onProgress(void *pump);

    sqlite3 *m_handle = nullptr;
    std::function<void()> m_callback;
    int m_intervalMs = kDefaultIntervalMs;
    QElapsedTimer m_sinceCalled;
    bool m_calling = false;
};

// Pumps on the connections of the working folder's files, each with the
// callback; a file that cannot be opened gets none (the run that needs it
// tells that itself).
std::vector<std::unique_ptr<ProgressPump>> pumpsOn(std::initializer_list<DbFile> files,
                                                   const std::function<void()> &callback);

// The callback of a window that shows a run: the event loop runs once
// without the user's input (which the window must not take mid-run), so
// the window repaints and its timers fire.
void runEventsWithoutInput();

} // namespace lum::data
