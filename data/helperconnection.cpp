/*
 * Converts Qt values into plain bound values and runs the SQLite side of the helper threads.
 * `boundValues` turns a `QVariantList` into `BoundValue`s on the calling thread. `prepared` then
 * compiles a statement on a helper's own connection and binds those values by position, and
 * `openHelperConnection` opens that connection read-only with the program's functions. Bound texts
 * and blobs are only pointed to, so the vector must live until the statement is finalized.
 * `fileHasMoved` tells whether the connection still reads the file now at its path.
 */
#include "data/helperconnection.h"

#include "data/collation.h"
#include "data/database.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <sqlite3.h>

namespace lum::data {

// As Qt's SQLite driver binds the value.
BoundValue boundValue(const QVariant &v)
{
    // The kind starts as `Null`, so an unknown-type `QVariant` binds as SQL NULL.
    BoundValue b;
    switch (v.typeId()) {
    case QMetaType::UnknownType: return b;
    // Bool and the listed integer types bind as a 64-bit integer, so true becomes 1.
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
        // A null byte array binds as NULL, while an empty non-null one binds as a zero-length
        // blob.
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
    // A time binds as text with milliseconds, for example "14:07:09.250".
    case QMetaType::QTime:
        if (v.toTime().isNull())
            return b;
        b.kind = BoundValue::Text;
        b.bytes = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8();
        return b;
    // A valid date, a non-null string and any type without its own case fall through to the shared
    // branch below, which binds `toString()` as UTF-8 text.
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

namespace {

int bind(sqlite3_stmt *statement, int at, const BoundValue &v)
{
    switch (v.kind) {
    case BoundValue::Null: return sqlite3_bind_null(statement, at);
    case BoundValue::Integer: return sqlite3_bind_int64(statement, at, v.integer);
    case BoundValue::Real: return sqlite3_bind_double(statement, at, v.real);
    case BoundValue::Text:
        // `SQLITE_STATIC` makes SQLite keep a pointer into bytes instead of a copy.
        return sqlite3_bind_text(statement, at, v.bytes.constData(), int(v.bytes.size()), SQLITE_STATIC);
    case BoundValue::Blob:
        return sqlite3_bind_blob(statement, at, v.bytes.constData(), int(v.bytes.size()), SQLITE_STATIC);
    }
    // Reached only when kind holds a value outside the enum.
    return SQLITE_MISUSE;
}

} // namespace

Statement prepared(sqlite3 *db, const QByteArray &sql, const std::vector<BoundValue> &values, int &rc)
{
    sqlite3_stmt *s = nullptr;
    rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr);
    // Wrapping before binding makes finalize run even when a bind fails; a failed prepare leaves
    // `s` null.
    Statement statement(s, &sqlite3_finalize);
    // Positions are 1-based, and binding stops at the first failing bind, whose code stays in `rc`
    // while the statement is dropped.
    for (int i = 0; rc == SQLITE_OK && i < int(values.size()); ++i)
        rc = bind(s, i + 1, values[i]);
    if (rc != SQLITE_OK)
        statement.reset();
    return statement;
}

sqlite3 *openHelperConnection(const QByteArray &path)
{
    sqlite3 *db = nullptr;
    // SQLite may hand back a handle even when opening fails, so it is closed before returning
    // null.
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    registerSqliteFunctions(db);
    // A helper only passes pages once: a small cache, reused.
    sqlite3_exec(db, "PRAGMA cache_size = -1024", nullptr, nullptr, nullptr);
    return db;
}

bool fileHasMoved(sqlite3 *db)
{
    int moved = 1;
    // `moved` stays 1 when the query itself fails, so a connection that cannot tell counts as
    // moved.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return true;
    return moved != 0;
}

} // namespace lum::data
