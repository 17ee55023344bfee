#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

// A database of another program (or of an earlier version of this one), read
// table by table. The conversions read through this interface only, so that
// the same conversion runs on an Access file, a dBASE folder or an SQLite file.
namespace lum::exchange {

// Opening or reading a source failed; the text is shown to the user. The
// number is the file error's (platform/fileerrors.h) where one applies: 70
// for a file another program holds.
class SourceError : public std::runtime_error {
public:
    explicit SourceError(const QString &text, int number = 0) : std::runtime_error(text.toStdString()), number(number)
    {
    }
    QString text() const { return QString::fromStdString(what()); }
    int number = 0;
};

class SourceDb {
public:
    virtual ~SourceDb() = default;
    // The table names as the source stores them.
    virtual QStringList tables() const = 0;
    // The column names of a table, in the source's own order.
    virtual QStringList columns(const QString &table) const = 0;
    virtual qint64 rowCount(const QString &table) const = 0;
    // Calls `row` with each row's values in column order, in the source's
    // order; `row` returns false to stop. Values are null, QString, qint64,
    // double, bool, QDate / QDateTime or QByteArray.
    virtual void readRows(const QString &table, const std::function<bool(const QVariantList &)> &row) const = 0;

    // The stored spelling of a table name, matched without regard to case;
    // empty when there is no such table.
    QString findTable(const QString &name) const;
};

// The place of a column among a table's columns, matched without regard to
// case (the first such column); -1 when there is none.
int columnIndex(const QStringList &columns, const QString &name);

// An SQLite file as a source (opened read-only). A file another program
// holds, or one that is damaged or no database, throws a SourceError that
// says so, whichever read meets it, never passing as a file without tables
// or rows.
std::unique_ptr<SourceDb> openSqliteSource(const QString &path);
// A database file of either kind: an Access file (recognised by its header,
// not its name) through the Access reader, any other file as SQLite.
std::unique_ptr<SourceDb> openDatabaseSource(const QString &path, const QString &password = QString());

} // namespace lum::exchange
