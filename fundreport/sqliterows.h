#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

// The working tables' rows bound and read straight through SQLite: a report
// moves tens of thousands of rows of fifty-odd texts, for which a QVariant
// per value through the Qt driver costs more than the database work.
namespace lum::fundreport {

// The SQLite handle of a kept connection.
sqlite3 *handleOf(const QSqlDatabase &database);

// A prepared INSERT; insert() binds each value as text, or Null.
class RowInsert {
public:
    RowInsert(sqlite3 *db, const QString &sql);
    ~RowInsert();
    RowInsert(const RowInsert &) = delete;
    RowInsert &operator=(const RowInsert &) = delete;
    void insert(const QVariantList &row);

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
};

// A SELECT read row by row; next() fills the row with texts, or invalid
// QVariants for Null. Throws DbError on a failure.
class RowReader {
public:
    RowReader(sqlite3 *db, const QString &sql);
    ~RowReader();
    RowReader(const RowReader &) = delete;
    RowReader &operator=(const RowReader &) = delete;
    bool next(QVariantList &row);

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
};

} // namespace lum::fundreport
