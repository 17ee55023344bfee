#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <deque>

// The lists of rowids behind a sorted or narrowed grid: read straight from
// SQLite (a list of millions costs a QVariant each through Qt's driver more
// than the database's own work) and kept in blocks, so that a growing list
// is never copied whole.
namespace lum::data {

using RowidList = std::deque<qint64>;

// Appends the first column of every row of a select, with its values bound,
// to `out`. Throws DbError on a failure.
void readRowids(const QSqlDatabase &database, const QString &sql, const QVariantList &values, RowidList &out);

// The rowids of a table's rows that a WHERE clause (" WHERE ...", its
// values bound to its "?" in order) passes, in stored order, read in `parts`
// ranges of rowids side by side, each on a read-only connection of its own
// (0 parts: one per core, at most eight). Only the committed rows are read,
// which are all of them while the connection has no transaction open.
// Returns false with `out` untouched where that is not worth it or cannot
// give the connection's own answer: fewer than `minRows` rowids in the
// table's range, one core, a database in memory, an open transaction, a
// temporary table of that name, a file at the connection's path that is not
// the one the connection has open (another file renamed over it), or any
// refusal on a helper connection (a function only the caller's connection
// knows, a lock). The caller then
// reads them on its own connection, which also reports any error.
constexpr qint64 kSideBySideRows = 200000;
bool scanSideBySide(const QSqlDatabase &database, const QString &table, const QString &where,
                    const QVariantList &values, RowidList &out, qint64 minRows = kSideBySideRows, int parts = 0);
// The same along an index that leads with `column`, in ranges of its
// values (cut at values of rows spread over the table), the rows with no
// value in a part of their own; the rowids in the order "column, rowid".
bool scanIndexSideBySide(const QSqlDatabase &database, const QString &table, const QString &index,
                         const QString &column, const QString &where, const QVariantList &values, RowidList &out,
                         qint64 minRows = kSideBySideRows, int parts = 0);

// Closes the helpers' connections kept on a connection's file (before the
// connection itself closes).
void closeSideBySide(const QSqlDatabase &database);

} // namespace lum::data
