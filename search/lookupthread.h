#pragma once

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

    // Starts a look-up on the file at `path`, superseding any other. `done`
    // runs on the window's thread with the answer, unless the look-up was
    // superseded, dropped or failed (a failure leaves the window as it is).
    template <typename Answer>
    void start(const QString &path, Work<Answer> work, std::function<void(const Answer &)> done)
    {
        submit(path, [this, work = std::move(work), done = std::move(done)](sqlite3 *db, const std::atomic<bool> &stop,
                                                                            quint64 generation) {
            Answer answer = work(db, stop);
            deliver(generation, [done, answer] { done(answer); });
        });
    }
    // Drops the look-up waiting or running (its answer never comes).
    void drop();
    // Whether a look-up was asked for and its answer has not come yet.
    bool pending() const { return m_pending; }

private:
    using Task = std::function<void(sqlite3 *, const std::atomic<bool> &, quint64)>;
    void submit(const QString &path, Task task);
    void deliver(quint64 generation, std::function<void()> apply);
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    Task m_next;
    QString m_nextPath;
    quint64 m_generation = 0;     // of the newest look-up asked for (under m_mutex)
    sqlite3 *m_running = nullptr; // the connection of the look-up running (under m_mutex)
    std::atomic<bool> m_stop{false};
    bool m_quit = false;
    bool m_pending = false; // the window's thread only
    std::thread m_thread;
};

} // namespace lum::search
