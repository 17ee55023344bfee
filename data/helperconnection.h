#pragma once

#include <QByteArray>
#include <QVariantList>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// What the data layer's helper threads share: a read-only connection of
// their own to a file, statements with the values bound as Qt's SQLite driver
// binds them (so that a helper reads the rows a QSqlQuery with the same
// values would give), and the check that the file at a path is still the one
// a connection has open. Used inside the data layer (rowids.cpp,
// readahead.cpp).
namespace lum::data {

// A value as it is bound, taken out of its QVariant before any helper thread
// starts (the helpers share nothing of Qt's).
struct BoundValue {
    enum Kind { Null, Integer, Real, Text, Blob } kind = Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;
};
BoundValue boundValue(const QVariant &v);
std::vector<BoundValue> boundValues(const QVariantList &values);

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)>;
// The statement with its values bound, or null with the result code. Texts
// are bound without a copy: the values must outlive the statement.
Statement prepared(sqlite3 *db, const QByteArray &sql, const std::vector<BoundValue> &values, int &rc);

// A read-only connection to the file, for a helper thread (null when it
// cannot be opened): the program's collation and functions registered, a
// busy time-out, a small page cache (a helper passes its pages once).
sqlite3 *openHelperConnection(const QByteArray &path);

// Whether the file a connection has open is no longer the one at its path
// (another file renamed over it, or the file deleted): the connection goes on
// reading the file it opened, while a connection opened now would read
// another. Taken as moved when the connection cannot tell.
bool fileHasMoved(sqlite3 *db);

} // namespace lum::data
