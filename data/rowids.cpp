#include "data/rowids.h"

#include "data/collation.h"
#include "data/database.h"
#include "data/sqlerror.h"

#include <QDateTime>
#include <QThread>
#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace lum::data {
namespace {

// A value as it is bound, taken out of its QVariant before any helper thread
// starts (the helpers share nothing of Qt's).
struct BoundValue {
    enum Kind { Null, Integer, Real, Text, Blob } kind = Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;
};

// The value as Qt's SQLite driver binds it, so that a list read here holds
// the rows a QSqlQuery with the same values would give.
BoundValue boundValue(const QVariant &v)
{
    BoundValue b;
    switch (v.typeId()) {
    case QMetaType::UnknownType: return b;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        b.kind = BoundValue::Integer;
        b.integer = v.toLongLong();
        return b;
    case QMetaType::Double:
        b.kind = BoundValue::Real;
        b.real = v.toDouble();
        return b;
    case QMetaType::QByteArray:
        if (v.toByteArray().isNull())
            return b;
        b.kind = BoundValue::Blob;
        b.bytes = v.toByteArray();
        return b;
    case QMetaType::QString:
        if (v.toString().isNull())
            return b;
        break;
    case QMetaType::QDateTime:
        if (v.toDateTime().isNull())
            return b;
        b.kind = BoundValue::Text;
        b.bytes = v.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
        return b;
    case QMetaType::QTime:
        if (v.toTime().isNull())
            return b;
        b.kind = BoundValue::Text;
        b.bytes = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8();
        return b;
    case QMetaType::QDate:
        if (v.toDate().isNull())
            return b;
        break;
    default: break;
    }
    b.kind = BoundValue::Text;
    b.bytes = v.toString().toUtf8();
    return b;
}

std::vector<BoundValue> boundValues(const QVariantList &values)
{
    std::vector<BoundValue> bound;
    bound.reserve(values.size());
    for (const QVariant &v : values)
        bound.push_back(boundValue(v));
    return bound;
}

int bind(sqlite3_stmt *statement, int at, const BoundValue &v)
{
    switch (v.kind) {
    case BoundValue::Null: return sqlite3_bind_null(statement, at);
    case BoundValue::Integer: return sqlite3_bind_int64(statement, at, v.integer);
    case BoundValue::Real: return sqlite3_bind_double(statement, at, v.real);
    case BoundValue::Text:
        return sqlite3_bind_text(statement, at, v.bytes.constData(), int(v.bytes.size()), SQLITE_STATIC);
    case BoundValue::Blob:
        return sqlite3_bind_blob(statement, at, v.bytes.constData(), int(v.bytes.size()), SQLITE_STATIC);
    }
    return SQLITE_MISUSE;
}

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// The statement with its values bound, or null with the result code.
Statement prepared(sqlite3 *db, const QByteArray &sql, const std::vector<BoundValue> &values, int &rc)
{
    sqlite3_stmt *s = nullptr;
    rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr);
    Statement statement(s, &sqlite3_finalize);
    for (int i = 0; rc == SQLITE_OK && i < int(values.size()); ++i)
        rc = bind(s, i + 1, values[i]);
    if (rc != SQLITE_OK)
        statement.reset();
    return statement;
}

// One range of rowids read on a connection of its own.
struct Part {
    qint64 from = 0;
    qint64 to = 0;
    std::vector<qint64> rowids;
};

void scanPart(const QByteArray &path, const QByteArray &sql, std::vector<BoundValue> values, Part &part,
              std::atomic<bool> &failed)
{
    sqlite3 *raw = nullptr;
    const int opened = sqlite3_open_v2(path.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    if (opened != SQLITE_OK) {
        failed = true;
        return;
    }
    sqlite3_busy_timeout(raw, 5000);
    registerSqliteFunctions(raw);
    BoundValue from, to;
    from.kind = to.kind = BoundValue::Integer;
    from.integer = part.from;
    to.integer = part.to;
    values.push_back(from);
    values.push_back(to);
    int rc = SQLITE_OK;
    const Statement statement = prepared(raw, sql, values, rc);
    if (!statement) {
        failed = true;
        return;
    }
    while (!failed.load(std::memory_order_relaxed)) {
        rc = sqlite3_step(statement.get());
        if (rc == SQLITE_ROW) {
            part.rowids.push_back(sqlite3_column_int64(statement.get(), 0));
            continue;
        }
        if (rc != SQLITE_DONE)
            failed = true;
        return;
    }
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
    if (parts <= 0)
        parts = std::min(QThread::idealThreadCount(), 8);
    sqlite3 *db = handleOf(database);
    if (parts < 2 || !db || !sqlite3_get_autocommit(db))
        return false;
    const char *file = sqlite3_db_filename(db, "main");
    if (!file || !*file)
        return false;
    const QByteArray path(file);
    // A temporary table of that name hides the stored one from this
    // connection only.
    QSqlQuery shadow =
        exec(database, QStringLiteral("SELECT 1 FROM temp.sqlite_master WHERE name = ? COLLATE NOCASE"), {table});
    if (shadow.next())
        return false;
    QSqlQuery range = exec(
        database, QStringLiteral("SELECT (SELECT MIN(rowid) FROM %1), (SELECT MAX(rowid) FROM %1)").arg(quoted(table)));
    if (!range.next() || range.isNull(0))
        return false;
    const qint64 low = range.value(0).toLongLong(), high = range.value(1).toLongLong();
    // The range of rowids is what each part passes (the gaps included).
    if (high - low + 1 < std::max<qint64>(minRows, parts))
        return false;

    const QByteArray sql =
        QStringLiteral("SELECT rowid FROM %1%2 rowid BETWEEN ? AND ? ORDER BY rowid")
            .arg(quoted(table), where.isEmpty() ? QStringLiteral(" WHERE") : where + QStringLiteral(" AND"))
            .toUtf8();
    const std::vector<BoundValue> bound = boundValues(values);
    std::vector<Part> ranges(parts);
    const qint64 span = high - low + 1;
    for (int i = 0; i < parts; ++i) {
        ranges[i].from = low + span / parts * i;
        ranges[i].to = i + 1 == parts ? high : low + span / parts * (i + 1) - 1;
    }
    std::atomic<bool> failed = false;
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(parts - 1);
        for (int i = 1; i < parts; ++i)
            helpers.emplace_back(scanPart, path, sql, bound, std::ref(ranges[i]), std::ref(failed));
        scanPart(path, sql, bound, ranges[0], failed);
    }
    if (failed)
        return false;
    for (Part &p : ranges) {
        out.insert(out.end(), p.rowids.cbegin(), p.rowids.cend());
        std::vector<qint64>().swap(p.rowids);
    }
    return true;
}

} // namespace lum::data
