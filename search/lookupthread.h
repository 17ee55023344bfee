#pragma once

#include "data/database.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct sqlite3;

namespace lum::search {

// Runs the look-ups of a window one at a time on a thread of their own, each
// on a read-only connection of that thread to the database file, so that the
// window never waits for one: it paints what the user typed and goes on
// taking keys. A newer look-up supersedes the one running (SQLite's
// interrupt ends its statement) and the one waiting; only the answer of the
// newest look-up is handed back, on the window's thread, and only while no
// newer look-up was asked for or dropped since.
//
// The connection reads what is committed, which is everything the program
// wrote: the windows that write commit before they return to the user.
class LookUpThread : public QObject {
    Q_OBJECT
public:
    // A look-up: run on the thread with its connection and a flag that is set
    // when it is superseded; returns what `Done` receives.
    template <typename Answer>
    using Work = std::function<Answer(sqlite3 *db, const std::atomic<bool> &superseded)>;

    explicit LookUpThread(QObject *parent = nullptr);
    ~LookUpThread() override;

    // What a look-up that failed receives: why the file could not be read.
    using Failed = std::function<void(const lum::data::DbError &)>;

    // Starts a look-up on the file at `path`, superseding any other. `done`
    // runs on the window's thread with the answer, unless the look-up was
    // superseded, dropped or failed; `failed` runs there instead when it
    // failed (the file unreadable: held by another program, damaged), with
    // the failure, unless superseded or dropped.
    template <typename Answer>
    void start(const QString &path, Work<Answer> work, std::function<void(const Answer &)> done, Failed failed = {})
    {
        submit(
            path,
            [this, work = std::move(work), done = std::move(done)](sqlite3 *db, const std::atomic<bool> &stop,
                                                                   quint64 generation) {
                Answer answer = work(db, stop);
                deliver(generation, [done, answer] { done(answer); });
            },
            std::move(failed));
    }
    // Drops the look-up waiting or running (its answer never comes).
    void drop();
    // Whether a look-up was asked for and its answer has not come yet.
    bool pending() const { return m_pending; }

private:
    using Task = std::function<void(sqlite3 *, const std::atomic<bool> &, quint64)>;
    void submit(const QString &path, Task task, Failed failed);
    void deliver(quint64 generation, std::function<void()> apply);
    void deliverFailure(quint64 generation, const Failed &failed, const lum::data::DbError &error);
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    Task m_next;
    Failed m_nextFailed;
    QString m_nextPath;
    quint64 m_generation = 0;     // of the newest look-up asked for (under m_mutex)
    sqlite3 *m_running = nullptr; // the connection of the look-up running (under m_mutex)
    std::atomic<bool> m_stop{false};
    bool m_quit = false;
    std::atomic<bool> m_ending{false}; // m_quit, for a look-up held by a test
    bool m_pending = false;            // the window's thread only
    std::thread m_thread;
};

// For tests: while a hold lives, every look-up waits before it begins until
// the test lets it go on, to run or to fail as a look-up of an unreadable file
// does, so that a test can act while a look-up is surely under way.
class LookUpHold {
public:
    LookUpHold();
    ~LookUpHold(); // lets every look-up go on
    LookUpHold(const LookUpHold &) = delete;
    LookUpHold &operator=(const LookUpHold &) = delete;

    // Until `n` look-ups in all have come to the hold (false after 20 s).
    [[nodiscard]] bool arrived(int n = 1);
    // The next look-up at the hold fails, as one that meets another
    // program's lock on the file does.
    void letFail();
    // Every look-up runs from now on.
    void open();
    // Until every look-up that came to the hold has gone on and ended, its
    // answer (if any) posted to the window (false after 20 s).
    [[nodiscard]] bool ended();
};

} // namespace lum::search
