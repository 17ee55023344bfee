#include "data/rowids.h"

#include "data/collation.h"
#include "data/database.h"
#include "data/helperconnection.h"
#include "data/sqlerror.h"

#include <QDateTime>
#include <QThread>
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace lum::data {
namespace {

constexpr std::size_t kMaxParts = 8;

// Read-only connections of the helpers, kept from one scan to the next per
// file: a connection's first walk costs about twice a later one (its page
// cache is fresh memory, and a page fault is dear), so eight fresh ones
// walking an index side by side took as long as one warm walk of all of it.
// A kept connection holds no lock between scans; it is dropped when the
// file under its path is no longer the one it opened (a restored copy). The
// helpers only ever read the file the caller's connection has open: when
// another file stands at the path, they step aside (readSideBySide).
class HelperPool {
public:
    static HelperPool &instance()
    {
        static HelperPool pool;
        return pool;
    }
    ~HelperPool() { close({}); }

    // Up to `count` kept connections on the file (fewer when fewer are kept).
    std::vector<sqlite3 *> take(const QByteArray &path, std::size_t count)
    {
        const std::optional<FileId> now = fileId(path);
        const std::lock_guard lock(m_mutex);
        std::vector<Kept> &kept = m_kept[path];
        std::vector<sqlite3 *> taken;
        for (auto it = kept.begin(); it != kept.end();) {
            if (!now || it->file != *now) {
                sqlite3_close(it->db);
                it = kept.erase(it);
            } else if (taken.size() < count) {
                taken.push_back(it->db);
                it = kept.erase(it);
            } else {
                ++it;
            }
        }
        return taken;
    }
    void give(const QByteArray &path, sqlite3 *db)
    {
        const std::optional<FileId> now = fileId(path);
        const std::lock_guard lock(m_mutex);
        std::vector<Kept> &kept = m_kept[path];
        if (now && kept.size() <= kMaxParts) // an index's split has a part more, for the empty values
            kept.push_back({db, *now});
        else
            sqlite3_close(db);
    }
    // Closes the connections kept on a file (every file: empty path).
    void close(const QByteArray &path)
    {
        const std::lock_guard lock(m_mutex);
        for (auto it = m_kept.begin(); it != m_kept.end();) {
            if (!path.isEmpty() && it->first != path) {
                ++it;
                continue;
            }
            for (const Kept &k : it->second)
                sqlite3_close(k.db);
            it = m_kept.erase(it);
        }
    }

private:
    struct FileId {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileId &) const = default;
    };
    struct Kept {
        sqlite3 *db = nullptr;
        FileId file;
    };
    static std::optional<FileId> fileId(const QByteArray &path)
    {
        struct stat st {};
        if (::stat(path.constData(), &st) != 0)
            return std::nullopt;
        return FileId{st.st_dev, st.st_ino};
    }
    std::mutex m_mutex;
    std::map<QByteArray, std::vector<Kept>> m_kept;
};

// Appends the first column of every row of the statement to `out`; false
// on a failure (or when another part failed meanwhile).
bool readInto(sqlite3 *db, const QByteArray &sql, const std::vector<BoundValue> &values, std::vector<qint64> &out,
              const std::atomic<bool> &failed)
{
    int rc = SQLITE_OK;
    const Statement statement = prepared(db, sql, values, rc);
    if (!statement)
        return false;
    while (!failed.load(std::memory_order_relaxed)) {
        rc = sqlite3_step(statement.get());
        if (rc != SQLITE_ROW)
            return rc == SQLITE_DONE;
        out.push_back(sqlite3_column_int64(statement.get(), 0));
    }
    return false;
}

// Reads each statement with its values side by side (the last on the
// calling thread), each on a helper connection of the file (a kept one where
// there is one), and appends their rowids to `out` in the statements'
// order; nothing when any of them failed, or when the helpers' file was not
// the one the caller's connection has open (checked after the reads: before
// them, the source was only chosen on a connection whose file was at its path).
bool readSideBySide(sqlite3 *caller, const QByteArray &path, const std::vector<QByteArray> &sql,
                    const std::vector<std::vector<BoundValue>> &values, RowidList &out)
{
    const std::size_t parts = sql.size();
    std::vector<sqlite3 *> dbs = HelperPool::instance().take(path, parts);
    dbs.resize(parts, nullptr);
    std::vector<std::vector<qint64>> rowids(parts);
    std::atomic<bool> failed = false;
    const auto read = [&](std::size_t i) {
        if (!dbs[i])
            dbs[i] = openHelperConnection(path);
        if (!dbs[i] || !readInto(dbs[i], sql[i], values[i], rowids[i], failed))
            failed = true;
    };
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(parts);
        for (std::size_t i = 0; i + 1 < parts; ++i)
            helpers.emplace_back(read, i);
        read(parts - 1);
    }
    // A helper whose file is not the caller's read other rows (and a kept
    // one would go on doing so): the caller reads on its own connection.
    if (!failed && fileHasMoved(caller))
        failed = true;
    for (sqlite3 *db : dbs)
        if (db && fileHasMoved(db))
            failed = true;
    // A connection that failed may be in any state: only the others are kept.
    for (sqlite3 *db : dbs)
        if (db && !failed)
            HelperPool::instance().give(path, db);
        else if (db)
            sqlite3_close(db);
    if (failed)
        return false;
    for (std::vector<qint64> &part : rowids) {
        out.insert(out.end(), part.cbegin(), part.cend());
        std::vector<qint64>().swap(part);
    }
    return true;
}

// What a side-by-side read works on: the file the helpers open and the
// table's lowest and highest rowid.
struct Source {
    sqlite3 *db = nullptr; // the caller's connection
    QByteArray path;
    qint64 low = 0;
    qint64 high = 0;
};

// The source of a read in `parts` parts (0: one per core), none where the
// read is not worth it or the helpers' rows could differ from what the
// caller's connection reads; `parts` becomes the number of parts.
std::optional<Source> sourceFor(const QSqlDatabase &database, const QString &table, qint64 minRows, int &parts)
{
    parts = parts > 0 ? parts : std::min(QThread::idealThreadCount(), int(kMaxParts));
    sqlite3 *db = handleOf(database);
    if (parts < 2 || !db || !sqlite3_get_autocommit(db))
        return std::nullopt;
    const char *file = sqlite3_db_filename(db, "main");
    if (!file || !*file)
        return std::nullopt;
    // The helpers open the file at the path: when that is no longer the file
    // this connection has open (another lumdata.mdb renamed over it while
    // the program runs), they would list rows of another file than the one
    // whose values the grid shows.
    if (fileHasMoved(db))
        return std::nullopt;
    // A temporary table of that name hides the stored one from this
    // connection only.
    QSqlQuery shadow =
        exec(database, QStringLiteral("SELECT 1 FROM temp.sqlite_master WHERE name = ? COLLATE NOCASE"), {table});
    if (shadow.next())
        return std::nullopt;
    QSqlQuery range = exec(
        database, QStringLiteral("SELECT (SELECT MIN(rowid) FROM %1), (SELECT MAX(rowid) FROM %1)").arg(quoted(table)));
    if (!range.next() || range.isNull(0))
        return std::nullopt;
    const qint64 low = range.value(0).toLongLong(), high = range.value(1).toLongLong();
    if (high - low + 1 < std::max<qint64>(minRows, parts))
        return std::nullopt;
    return Source{db, QByteArray(file), low, high};
}

BoundValue integerValue(qint64 v)
{
    BoundValue b;
    b.kind = BoundValue::Integer;
    b.integer = v;
    return b;
}

QString andWhere(const QString &where)
{
    return where.isEmpty() ? QStringLiteral(" WHERE ") : where + QStringLiteral(" AND ");
}

// A part of an index's order: the column's values from `from` (inclusive)
// up to `to` (exclusive), either end open when not given.
struct ValueRange {
    std::optional<BoundValue> from;
    std::optional<BoundValue> to;

    // The condition on the column and its values.
    QString condition(const QString &column) const
    {
        QStringList parts;
        if (from)
            parts << column + QStringLiteral(" >= ?");
        if (to)
            parts << column + QStringLiteral(" < ?");
        if (parts.isEmpty())
            parts << column + QStringLiteral(" IS NOT NULL");
        return parts.join(QStringLiteral(" AND "));
    }
    std::vector<BoundValue> values() const
    {
        std::vector<BoundValue> v;
        if (from)
            v.push_back(*from);
        if (to)
            v.push_back(*to);
        return v;
    }
};

// The ranges of the column's values (empty values left out), cut at the
// values of rows spread over the table, in the column's own order and
// comparison: equal values are one cut, so all rows of one value fall in
// one range. The sampled rows are read by rowid, never along an index.
std::vector<ValueRange> valueRanges(const QSqlDatabase &database, const QString &table, const QString &column,
                                    qint64 low, qint64 high, int parts)
{
    constexpr int perPart = 8;
    const int samples = parts * perPart;
    QStringList marks;
    QVariantList sampled;
    for (int i = 0; i < samples; ++i) {
        marks << QStringLiteral("?");
        sampled << low + (high - low) / samples * i;
    }
    const QString col = quoted(column);
    QSqlQuery q = exec(database,
                       QStringLiteral("SELECT %1 FROM %2 NOT INDEXED WHERE rowid IN (%3) AND %1 IS NOT NULL "
                                      "GROUP BY %1 ORDER BY %1")
                           .arg(col, quoted(table), marks.join(QLatin1Char(','))),
                       sampled);
    QVariantList distinct;
    while (q.next())
        distinct << q.value(0);
    std::vector<ValueRange> ranges(1);
    for (qsizetype i = 1, last = -1; i < parts; ++i) {
        const qsizetype at = distinct.size() * i / parts;
        if (at > last && at < distinct.size()) {
            const BoundValue cut = boundValue(distinct.at(at));
            ranges.back().to = cut;
            ranges.push_back({cut, std::nullopt});
            last = at;
        }
    }
    return ranges;
}

} // namespace

void readRowids(const QSqlDatabase &database, const QString &sql, const QVariantList &values, RowidList &out)
{
    sqlite3 *db = handleOf(database);
    if (!db)
        throw DbError(QStringLiteral("not an SQLite connection"));
    const QByteArray text = sql.toUtf8();
    const std::vector<BoundValue> bound = boundValues(values);
    int rc = SQLITE_OK;
    const Statement statement = prepared(db, text, bound, rc);
    if (!statement)
        throw sqliteError(rc, QString::fromUtf8(sqlite3_errmsg(db)), sql);
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        out.push_back(sqlite3_column_int64(statement.get(), 0));
    if (rc != SQLITE_DONE)
        throw sqliteError(rc, QString::fromUtf8(sqlite3_errmsg(db)), sql);
}

bool scanSideBySide(const QSqlDatabase &database, const QString &table, const QString &where,
                    const QVariantList &values, RowidList &out, qint64 minRows, int parts)
{
    const std::optional<Source> source = sourceFor(database, table, minRows, parts);
    if (!source)
        return false;
    // The range of rowids is what each part passes (the gaps included).
    const qint64 low = source->low, high = source->high;
    const qint64 span = high - low + 1;
    const QByteArray sql = QStringLiteral("SELECT rowid FROM %1%2rowid BETWEEN ? AND ? ORDER BY rowid")
                               .arg(quoted(table), andWhere(where))
                               .toUtf8();
    std::vector<QByteArray> statements(parts, sql);
    std::vector<std::vector<BoundValue>> bound(parts, boundValues(values));
    for (int i = 0; i < parts; ++i) {
        bound[i].push_back(integerValue(low + span / parts * i));
        bound[i].push_back(integerValue(i + 1 == parts ? high : low + span / parts * (i + 1) - 1));
    }
    return readSideBySide(source->db, source->path, statements, bound, out);
}

bool scanIndexSideBySide(const QSqlDatabase &database, const QString &table, const QString &index,
                         const QString &column, const QString &where, const QVariantList &values, RowidList &out,
                         qint64 minRows, int parts)
{
    const std::optional<Source> source = sourceFor(database, table, minRows, parts);
    if (!source)
        return false;
    // The empty values first (they come first in the index), then the
    // ranges of values; each part in the index's order.
    const QString col = quoted(column);
    const QString head =
        QStringLiteral("SELECT rowid FROM %1 INDEXED BY %2%3").arg(quoted(table), quoted(index), andWhere(where));
    const QString tail = QStringLiteral(" ORDER BY %1, rowid").arg(col);
    std::vector<QByteArray> statements{(head + col + QStringLiteral(" IS NULL") + tail).toUtf8()};
    std::vector<std::vector<BoundValue>> bound{boundValues(values)};
    for (const ValueRange &r : valueRanges(database, table, column, source->low, source->high, parts)) {
        statements.push_back((head + r.condition(col) + tail).toUtf8());
        bound.push_back(boundValues(values));
        const std::vector<BoundValue> ends = r.values();
        bound.back().insert(bound.back().end(), ends.cbegin(), ends.cend());
    }
    return readSideBySide(source->db, source->path, statements, bound, out);
}

void closeSideBySide(const QSqlDatabase &database)
{
    sqlite3 *db = handleOf(database);
    const char *file = db ? sqlite3_db_filename(db, "main") : nullptr;
    if (file && *file)
        HelperPool::instance().close(QByteArray(file));
}

} // namespace lum::data
