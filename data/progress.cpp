#include "data/progress.h"

#include "data/database.h"

#include <QCoreApplication>
#include <sqlite3.h>

namespace lum::data {
namespace {

// SQLite calls back after this many steps of its machine: a few microseconds
// of work, so the clock is read often enough for any interval.
constexpr int kInstructionsPerCall = 1000;

} // namespace

ProgressPump::ProgressPump(sqlite3 *handle, std::function<void()> callback, int intervalMs)
    : m_handle(handle), m_callback(std::move(callback)), m_intervalMs(intervalMs)
{
    m_sinceCalled.start();
    if (m_handle && m_callback)
        sqlite3_progress_handler(m_handle, kInstructionsPerCall, &ProgressPump::onProgress, this);
}

ProgressPump::ProgressPump(const QSqlDatabase &database, std::function<void()> callback, int intervalMs)
    : ProgressPump(handleOf(database), std::move(callback), intervalMs)
{
}

ProgressPump::~ProgressPump()
{
    if (m_handle && m_callback)
        sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
}

int ProgressPump::onProgress(void *pump)
{
    auto *self = static_cast<ProgressPump *>(pump);
    // Never from within its own callback.
    if (!self->m_calling && self->m_sinceCalled.elapsed() >= self->m_intervalMs) {
        self->m_calling = true;
        self->m_callback();
        self->m_calling = false;
        self->m_sinceCalled.restart();
    }
    return 0; // never interrupts the statement
}

std::vector<std::unique_ptr<ProgressPump>> pumpsOn(std::initializer_list<DbFile> files,
                                                   const std::function<void()> &callback)
{
    std::vector<std::unique_ptr<ProgressPump>> pumps;
    for (const DbFile file : files) {
        try {
            pumps.push_back(std::make_unique<ProgressPump>(db(file), callback));
        } catch (const DbError &) {
        }
    }
    return pumps;
}

void runEventsWithoutInput()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace lum::data
