#pragma once

#include "data/database.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

// The working tables' rows bound and read straight through SQLite: a report
// moves tens of thousands of rows of fifty-odd texts, for which a QVariant
// per value through the Qt driver costs more than the database work. The
// values are read as the bytes SQLite holds (UTF-8), in the form in which
// Qt's driver would have given them.
namespace lum::fundreport {

using lum::data::handleOf;

// A prepared INSERT (or UPDATE); insert() binds each value as text, or Null; or bind the
// values one by one (bindText, bindNull) and insertBound().
class RowInsert {
public:
    RowInsert(sqlite3 *db, const QString &sql);
    ~RowInsert();
    RowInsert(const RowInsert &) = delete;
    RowInsert &operator=(const RowInsert &) = delete;
    void insert(const QVariantList &row);
    void bindText(int column, QByteArrayView utf8); // an empty text stays text, never Null
    // As bindText, without a copy: the bytes must stay valid until insertBound().
    void bindKeptText(int column, QByteArrayView utf8);
    void bindNull(int column);
    void bindAllNull();
    void bindInteger(int column, qint64 value);
    void insertBound();

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
};

// A SELECT read row by row, its parameters bound as given. next() fills
// the row with texts, or invalid QVariants for Null; or step() and read the
// columns of the current row. Throws DbError on a failure.
class RowReader {
public:
    RowReader(sqlite3 *db, const QString &sql, const QVariantList &parameters = {});
    ~RowReader();
    RowReader(const RowReader &) = delete;
    RowReader &operator=(const RowReader &) = delete;
    bool next(QVariantList &row);
    // Runs the statement again from its start with new parameters.
    void restart(const QVariantList &parameters);

    bool step();
    bool isNull(int column) const;
    // The value as text, UTF-8; a whole number as its digits, a fraction as
    // Qt writes it. Valid until the next step; empty for Null.
    QByteArrayView text(int column) const;
    // The value as a number, as QVariant::toDouble reads the driver's value
    // (a text that is not a number is 0).
    double number(int column) const;
    qint64 integer(int column) const;

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    mutable QList<QByteArray> m_fractions; // the texts of the fractions read, by column
};

// The text of a UTF-8 value in Windows-1250, appended to out.
void appendCp1250(QByteArray &out, QByteArrayView utf8);
// Whether the bytes are all ASCII (one byte a character).
bool isAscii(QByteArrayView bytes);
// The length of a UTF-8 value in characters (as QString counts them).
qsizetype charCount(QByteArrayView utf8);
// Characters from..from+count of a UTF-8 value, as QString::mid takes them.
QByteArray charsMid(QByteArrayView utf8, qsizetype from, qsizetype count);
// Characters 1-4, 6-7 and 9-10 of a stored date ("yyyy.mm.dd." gives yyyymmdd).
QByteArray compactDate(QByteArrayView utf8);
// The same two into room the caller keeps from one record to the next: an
// ASCII value makes no new text. The view lasts until the room is used again.
QByteArrayView charsMid(QByteArrayView utf8, qsizetype from, qsizetype count, QByteArray &room);
QByteArrayView compactDate(QByteArrayView utf8, QByteArray &room);

} // namespace lum::fundreport
