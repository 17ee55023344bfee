/*
 * Reads the rows of one query ahead of their use, in batches of up to kBatchRows rows whose cells
 * keep their type, their number and an offset and length into one text buffer per batch, UTF-8
 * bytes or UTF-16 units as Texts asks. When asked to run beside, and a helper's read-only
 * connection would see what the caller's sees, a thread fills batches from a pool of kBatches and
 * hands them over through a ring of ready batches under m_mutex and m_changed; next() takes them
 * and gives the used one back. Otherwise, or when the helper cannot prepare, the caller's own
 * connection fills one batch per call. The accessors read the row that next() last moved to, so
 * next() comes before any cell.
 */
#include "data/readahead.h"

#include "data/database.h"
#include "data/helperconnection.h"
#include "data/progress.h"
#include "data/sqlerror.h"

#include <QStringDecoder>
#include <QVariant>
#include <sqlite3.h>

#include <charconv>
#include <chrono>
#include <iterator>
#include <utility>

namespace lum::data {

// What the helper needs to run the query as the caller would; onCaller holds the statement when
// the caller's connection reads instead.
struct ReadAhead::Source {
    sqlite3 *caller = nullptr;
    QByteArray path;
    std::vector<std::pair<QByteArray, QByteArray>> attached; // schema name, file
    QByteArray sql;
    std::vector<BoundValue> values; // bound without a copy: kept while read
    Statement onCaller{nullptr, &sqlite3_finalize};
};

namespace {

// Takes the connection's last message, so it belongs right after the failing call, before anything
// else runs on db.
DbError failure(sqlite3 *db, int resultCode)
{
    return sqliteError(resultCode, QString::fromUtf8(sqlite3_errmsg(db)));
}

// Whether a helper's connection would see what the caller's sees; its file
// and attached files when it would.
bool helperSeesAsCaller(sqlite3 *caller, QByteArray &path, std::vector<std::pair<QByteArray, QByteArray>> &attached)
{
    // Rows of an open transaction are the caller's alone.
    if (!sqlite3_get_autocommit(caller))
        return false;
    const char *file = sqlite3_db_filename(caller, "main");
    // An empty name stands for a database in memory or a temporary one, which a second connection
    // cannot open.
    if (!file || !*file || fileHasMoved(caller))
        return false;
    path = file;
    int rc = SQLITE_OK;
    // A temporary table or view could hide a stored one of its name.
    {
        const Statement temporary = prepared(caller, "SELECT 1 FROM temp.sqlite_master LIMIT 1", {}, rc);
        // Any row, or a failed step, keeps the query on the caller.
        if (!temporary || sqlite3_step(temporary.get()) != SQLITE_DONE)
            return false;
    }
    const Statement list = prepared(caller, "PRAGMA database_list", {}, rc);
    if (!list)
        return false;
    while ((rc = sqlite3_step(list.get())) == SQLITE_ROW) {
        const QByteArray name(reinterpret_cast<const char *>(sqlite3_column_text(list.get(), 1)));
        const QByteArray attachedFile(reinterpret_cast<const char *>(sqlite3_column_text(list.get(), 2)));
        if (name == "main" || name == "temp")
            continue;
        if (attachedFile.isEmpty())
            return false; // a database in memory
        attached.emplace_back(name, attachedFile);
    }
    // A step that fails refuses the helper rather than leaving it with only part of the attached
    // files.
    return rc == SQLITE_DONE;
}

// The helper's connection: the caller's file and attached files, read only;
// null when any of them cannot be opened there.
sqlite3 *openLikeCaller(const QByteArray &path, const std::vector<std::pair<QByteArray, QByteArray>> &attached)
{
    sqlite3 *db = openHelperConnection(path);
    for (const auto &[name, file] : attached) {
        if (!db)
            break;
        int rc = SQLITE_OK;
        // The schema name goes in as a quoted identifier with each double quote doubled (a"b
        // becomes "a""b"); the file is bound, so it needs no quoting.
        const Statement attach = prepared(db, "ATTACH DATABASE ? AS \"" + QByteArray(name).replace('"', "\"\"") + '"',
                                          {boundValue(QString::fromUtf8(file))}, rc);
        // On failure the connection is closed and nulled, and the loop stops at its next turn.
        if (!attach || sqlite3_step(attach.get()) != SQLITE_DONE) {
            sqlite3_close(db);
            db = nullptr;
        }
    }
    return db;
}

// Appends a valid UTF-8 text as UTF-16, making no text of its own (ASCII
// widened unit by unit); false, with nothing appended, for one that is not
// valid UTF-8.
bool appendUtf8(QString &out, const char *bytes, qsizetype size)
{
    // Room for the worst case is made first and the tail cut back at the end: "é" is 2 bytes and 1
    // unit, so 2 units are added and 1 removed.
    const qsizetype at = out.size();
    out.resize(at + size); // UTF-16 takes no more units than UTF-8 bytes
    QChar *units = out.data() + at;
    qsizetype i = 0;
    // The ASCII prefix needs no decoder: each byte is its own unit.
    for (; i < size && static_cast<unsigned char>(bytes[i]) < 0x80; ++i)
        units[i] = QLatin1Char(bytes[i]);
    if (i < size) {
        // Stateless: each value is whole, so no partial sequence carries into the next call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QChar *end = utf8.appendToBuffer(units + i, QByteArrayView(bytes + i, size - i));
        // On invalid bytes the buffer goes back to its old size, so the caller can append SQLite's
        // own conversion in its place.
        if (utf8.hasError()) {
            out.resize(at);
            return false;
        }
        i = end - units;
    }
    out.resize(at + i);
    return true;
}

} // namespace

// All kBatches batches are made here and start free. The helper thread starts only when beside is
// asked for and its connection would see the caller's rows; otherwise the statement is prepared on
// the caller at once, and a failure throws from the constructor.
ReadAhead::ReadAhead(const QSqlDatabase &caller, const QString &sql, const QVariantList &values, bool beside,
                     Texts texts)
    : m_source(std::make_unique<Source>())
{
    Source &source = *m_source;
    source.caller = handleOf(caller);
    if (!source.caller)
        throw DbError(QStringLiteral("no database handle"));
    source.sql = sql.toUtf8();
    source.values = boundValues(values);
    for (std::size_t i = 0; i < kBatches; ++i) {
        m_batches.push_back(std::make_unique<Batch>());
        m_batches.back()->utf8 = texts == Texts::Utf8;
        m_free.push_back(m_batches.back().get());
    }
    if (beside && helperSeesAsCaller(source.caller, source.path, source.attached))
        m_helper = std::thread([this] { read(); });
    else
        readOnCaller();
}

ReadAhead::~ReadAhead()
{
    if (!m_helper.joinable())
        return;
    {
        // Stop is set and the reading connection interrupted under the mutex, so the helper ends
        // before the join, whether it waits for a free batch or is inside a step.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
        if (m_reading)
            sqlite3_interrupt(m_reading);
    }
    m_changed.notify_all();
    m_helper.join();
}

// Returns true when the batch is full, and false when a step gave no row; rc then holds
// SQLITE_DONE at the end, or else the error, and the batch keeps the rows read before it.
bool ReadAhead::fill(Batch &batch, sqlite3_stmt *statement, int &rc)
{
    const int columns = sqlite3_column_count(statement);
    batch.columns = columns;
    batch.cells.clear();
    batch.units.resize(0);
    batch.bytes.resize(0);
    batch.rows = 0;
    const bool utf8 = batch.utf8;
    auto size = [&] { return utf8 ? batch.bytes.size() : batch.units.size(); };
    while (batch.rows < kBatchRows) {
        rc = sqlite3_step(statement);
        if (rc != SQLITE_ROW)
            return false;
        for (int c = 0; c < columns; ++c) {
            Cell &cell = batch.cells.emplace_back();
            cell.type = sqlite3_column_type(statement, c);
            // Every cell, numbers included, gets its text at the end of the buffer: an integer 42
            // adds "42" with at set to the old size and length 2, while a null adds nothing and
            // has length 0.
            cell.at = size();
            switch (cell.type) {
            case SQLITE_NULL: break;
            case SQLITE_INTEGER: {
                cell.integer = sqlite3_column_int64(statement, c);
                // 24 chars hold any 64-bit integer: at most 19 digits and a sign.
                char digits[24];
                const auto written = std::to_chars(std::begin(digits), std::end(digits), cell.integer);
                if (utf8)
                    batch.bytes.append(digits, written.ptr - digits);
                else
                    batch.units += QLatin1StringView(digits, written.ptr - digits);
                break;
            }
            case SQLITE_FLOAT:
                cell.real = sqlite3_column_double(statement, c);
                if (utf8)
                    batch.bytes += QVariant(cell.real).toString().toUtf8();
                else
                    batch.units += QVariant(cell.real).toString();
                break;
            default: {
                // The stored bytes as they are; as UTF-16 a text that is not
                // valid UTF-8 as the driver reads it, through SQLite's own
                // conversion.
                const bool blob = cell.type == SQLITE_BLOB;
                const char *bytes = blob ? static_cast<const char *>(sqlite3_column_blob(statement, c))
                                         : reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
                // The length is read after the pointer, so it is the length of the form just asked
                // for.
                const int length = sqlite3_column_bytes(statement, c);
                if (utf8)
                    batch.bytes.append(bytes, length);
                else if (blob)
                    batch.units += QString::fromUtf8(bytes, length);
                else if (!appendUtf8(batch.units, bytes, length)) {
                    const auto *units = static_cast<const QChar *>(sqlite3_column_text16(statement, c));
                    // bytes16 counts bytes, so it is halved to get units.
                    batch.units.append(units, sqlite3_column_bytes16(statement, c) / qsizetype(sizeof(QChar)));
                }
            }
            }
            cell.length = size() - cell.at;
        }
        ++batch.rows;
    }
    return true;
}

// The helper's progress handler: it only counts, as a measure of the work done, and never stops
// the statement.
int ReadAhead::counted(void *readAhead)
{
    static_cast<ReadAhead *>(readAhead)->m_work.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void ReadAhead::read()
{
    const Source &source = *m_source;
    // Opened on the helper thread itself; a failure to open, attach or prepare sets m_unavailable,
    // and the caller then reads instead.
    sqlite3 *db = openLikeCaller(source.path, source.attached);
    int rc = SQLITE_OK;
    Statement statement{nullptr, &sqlite3_finalize};
    if (db)
        statement = prepared(db, source.sql, source.values, rc);
    if (statement)
        sqlite3_progress_handler(db, ProgressPump::kInstructionsPerCall, &ReadAhead::counted, this);
    {
        const std::lock_guard lock(m_mutex);
        if (statement)
            m_reading = db;
        else
            m_unavailable = true;
    }
    for (bool more = bool(statement); more;) {
        Batch *batch = nullptr;
        {
            std::unique_lock lock(m_mutex);
            // Waits for a batch the caller has given back; with kBatches batches in all, the
            // helper stays at most that many ahead.
            m_changed.wait(lock, [this] { return m_stop || !m_free.empty(); });
            if (m_stop)
                break;
            batch = m_free.back();
            m_free.pop_back();
        }
        more = fill(*batch, statement.get(), rc);
        {
            const std::lock_guard lock(m_mutex);
            // Ready batches form a ring from m_readyFirst, which never holds more than kBatches
            // since only that many exist. The last batch goes in even when empty or failed, so
            // rows read before an error reach the caller before the error does.
            m_ready[(m_readyFirst + m_readyCount++) % kBatches] = batch;
            if (!more) {
                m_done = true;
                if (rc != SQLITE_DONE) {
                    m_errorCode = rc;
                    m_error = QString::fromUtf8(sqlite3_errmsg(db));
                }
            }
        }
        m_changed.notify_all();
    }
    {
        // Cleared before the close, so the destructor never interrupts a connection that is being
        // closed.
        const std::lock_guard lock(m_mutex);
        m_reading = nullptr;
    }
    m_changed.notify_all();
    // Finalized before the close, which fails while a statement of the connection is still open.
    statement.reset();
    sqlite3_close(db);
}

void ReadAhead::readOnCaller()
{
    Source &source = *m_source;
    int rc = SQLITE_OK;
    source.onCaller = prepared(source.caller, source.sql, source.values, rc);
    if (!source.onCaller)
        throw failure(source.caller, rc);
    m_onCaller = true;
    if (!m_current)
        m_current = m_free.back();
}

// Makes the next batch current, returning false once no rows are left. On the caller, the final
// partial batch comes back with the end noted in m_ended, and the next call empties it and returns
// false: 3 rows, then DONE, gives true and then false.
bool ReadAhead::takeBatch(const std::function<void()> &waiting)
{
    if (m_onCaller) {
        if (m_ended) {
            m_current->rows = 0;
            return false;
        }
        int rc = SQLITE_OK;
        m_ended = !fill(*m_current, m_source->onCaller.get(), rc);
        if (m_ended && rc != SQLITE_DONE)
            throw failure(m_source->caller, rc);
        return m_current->rows > 0;
    }
    std::unique_lock lock(m_mutex);
    // The batch in use goes back first, so the helper can refill it while this thread waits.
    if (m_current) {
        m_free.push_back(std::exchange(m_current, nullptr));
        m_changed.notify_all();
    }
    for (;;) {
        if (m_readyCount > 0) {
            m_current = m_ready[m_readyFirst];
            m_readyFirst = (m_readyFirst + 1) % kBatches;
            --m_readyCount;
            return true;
        }
        // The error is checked before m_done, which the helper sets along with it, and is taken
        // only once: a later call sees m_done and returns false.
        if (m_errorCode != 0) {
            const int code = std::exchange(m_errorCode, 0);
            throw sqliteError(code, m_error);
        }
        if (m_done)
            return false;
        if (m_unavailable) {
            // The helper could not open, attach or prepare what the caller
            // can: the caller reads, and reports whatever fails there.
            lock.unlock();
            m_helper.join();
            readOnCaller();
            return takeBatch(waiting);
        }
        // Without a function the wait lasts until the helper's next batch. With one, the function
        // runs every kWaitSliceMs that the helper stays silent, outside the lock so the helper can
        // hand over meanwhile.
        if (!waiting) {
            m_changed.wait(lock);
            continue;
        }
        if (m_changed.wait_for(lock, std::chrono::milliseconds(kWaitSliceMs)) == std::cv_status::no_timeout)
            continue;
        lock.unlock();
        waiting();
        lock.lock();
    }
}

bool ReadAhead::next(const std::function<void()> &waiting)
{
    // m_row counts the rows taken from the current batch; a batch of 0 rows is skipped.
    while (!m_current || m_row >= m_current->rows) {
        if (!takeBatch(waiting))
            return false;
        m_row = 0;
    }
    ++m_row;
    return true;
}

const ReadAhead::Cell &ReadAhead::cell(int column) const
{
    // m_row is one past the row: with m_row 2 and 3 columns, column 1 is cell 4.
    return m_current->cells[(m_row - 1) * std::size_t(m_current->columns) + std::size_t(column)];
}

bool ReadAhead::isNull(int column) const
{
    return cell(column).type == SQLITE_NULL;
}

QStringView ReadAhead::text(int column) const
{
    const Cell &c = cell(column);
    // Reads the units buffer, which only a UTF-16 batch fills; utf8() is its counterpart for a
    // UTF-8 batch.
    return QStringView(m_current->units).mid(c.at, c.length);
}

QByteArrayView ReadAhead::utf8(int column) const
{
    const Cell &c = cell(column);
    return QByteArrayView(m_current->bytes).sliced(c.at, c.length);
}

double ReadAhead::number(int column) const
{
    const Cell &c = cell(column);
    switch (c.type) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER: return double(c.integer);
    case SQLITE_FLOAT: return c.real;
    // Text is parsed as Qt reads a number, giving 0 when it is not one.
    default: return m_current->utf8 ? QString::fromUtf8(utf8(column)).toDouble() : text(column).toDouble();
    }
}

qint64 ReadAhead::integer(int column) const
{
    const Cell &c = cell(column);
    switch (c.type) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER: return c.integer;
    case SQLITE_FLOAT: return QVariant(c.real).toLongLong();
    default: return m_current->utf8 ? QString::fromUtf8(utf8(column)).toLongLong() : text(column).toLongLong();
    }
}

} // namespace lum::data
