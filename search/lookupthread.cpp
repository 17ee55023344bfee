#include "search/lookupthread.h"

#include "data/collation.h"
#include "data/database.h"

#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <sqlite3.h>

namespace lum::search {

LookUpThread::LookUpThread(QObject *parent) : QObject(parent), m_thread([this] { run(); }) {}

LookUpThread::~LookUpThread()
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
        m_next = nullptr;
        m_stop = true;
        if (m_running)
            sqlite3_interrupt(m_running);
    }
    m_wake.notify_all();
    m_thread.join();
}

void LookUpThread::submit(const QString &path, Task task)
{
    {
        const std::lock_guard lock(m_mutex);
        ++m_generation;
        m_next = std::move(task);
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
    m_stop = true;
    if (m_running)
        sqlite3_interrupt(m_running);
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
            m_pending = false;
            if (apply)
                apply();
        },
        Qt::QueuedConnection);
}

void LookUpThread::run()
{
    sqlite3 *db = nullptr;
    QString openPath;
    for (;;) {
        Task task;
        QString path;
        quint64 generation = 0;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || m_next; });
            if (m_quit)
                break;
            task = std::move(m_next);
            m_next = nullptr;
            path = m_nextPath;
            generation = m_generation;
            m_stop = false;
        }
        if (!db || path != openPath) {
            sqlite3_close(db);
            db = nullptr;
            const QByteArray file = QFile::encodeName(path);
            if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
                != SQLITE_OK) {
                sqlite3_close(db);
                db = nullptr;
                deliver(generation, {}); // no answer: the window stays where it is
                continue;
            }
            sqlite3_busy_timeout(db, 5000);
            lum::data::registerSqliteFunctions(db);
            openPath = path;
        }
        {
            const std::lock_guard lock(m_mutex);
            if (generation != m_generation)
                continue; // superseded before it began
            m_running = db;
        }
        try {
            task(db, m_stop, generation);
        } catch (const lum::data::DbError &) {
            // superseded (interrupted) or unreadable: no answer, the window stays where it is
            deliver(generation, {});
        }
        const std::lock_guard lock(m_mutex);
        m_running = nullptr;
    }
    sqlite3_close(db);
}

} // namespace lum::search
