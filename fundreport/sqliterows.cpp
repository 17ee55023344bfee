/*
 * Runs the working tables' rows straight through SQLite. prepare turns a failed prepare into a
 * DbError carrying SQLite's message. RowInsert binds values and steps one row at a time, resetting
 * after each step so one statement serves every row. RowReader steps a SELECT and hands out
 * columns as views into SQLite's own buffers. The free text helpers slice bytes directly when the
 * value is all ASCII, and go through QString only when a byte is 0x80 or above, so their counts
 * and slices match QString's.
 */
#include "fundreport/sqliterows.h"

#include "data/database.h"
#include "data/sqlerror.h"
#include "platform/ansitext.h"

#include <sqlite3.h>

namespace lum::fundreport {
namespace {

lum::data::DbError failure(sqlite3 *db, int resultCode)
{
    return lum::data::sqliteError(resultCode, QString::fromUtf8(sqlite3_errmsg(db)));
}

// The statement returned is owned by the caller; RowInsert and RowReader finalize it in their
// destructors.
sqlite3_stmt *prepare(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    if (!db)
        throw lum::data::DbError(QStringLiteral("no database handle"));
    if (const int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr); rc != SQLITE_OK)
        throw failure(db, rc);
    return statement;
}

// A non-null empty QString, so that next() keeps an empty text apart from SQL Null, which becomes
// an invalid QVariant.
const QString kEmptyText = QStringLiteral("");

// The part of an ASCII text from a byte for so many bytes, cut at its end.
QByteArrayView asciiMid(QByteArrayView ascii, qsizetype from, qsizetype count)
{
    // Both ends are clamped: with 10 bytes, from 8 and count 5 give bytes 8 and 9; a start past
    // the end gives an empty view.
    const qsizetype start = qMin(from, ascii.size());
    return ascii.sliced(start, qMin(count, ascii.size() - start));
}

} // namespace

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

qsizetype charCount(QByteArrayView utf8)
{
    // A non-ASCII value is counted in QString's UTF-16 units, so a character outside the BMP
    // counts as two.
    return isAscii(utf8) ? utf8.size() : QString::fromUtf8(utf8).size();
}

QByteArray charsMid(QByteArrayView utf8, qsizetype from, qsizetype count)
{
    if (isAscii(utf8))
        return asciiMid(utf8, from, count).toByteArray();
    return QString::fromUtf8(utf8).mid(from, count).toUtf8();
}

QByteArray compactDate(QByteArrayView utf8)
{
    QByteArray out;
    compactDate(utf8, out);
    return out;
}

QByteArrayView charsMid(QByteArrayView utf8, qsizetype from, qsizetype count, QByteArray &room)
{
    if (isAscii(utf8))
        return asciiMid(utf8, from, count);
    room = charsMid(utf8, from, count);
    return room;
}

QByteArrayView compactDate(QByteArrayView utf8, QByteArray &room)
{
    if (!isAscii(utf8)) {
        // Each piece is cut by character position through QString: characters 0–3, 5–6 and 8–9,
        // which drops the separators at 4 and 7.
        room = charsMid(utf8, 0, 4) + charsMid(utf8, 5, 2) + charsMid(utf8, 8, 2);
        return room;
    }
    // A date of every record: one text, its room kept.
    room.resize(0);
    room.append(asciiMid(utf8, 0, 4)).append(asciiMid(utf8, 5, 2)).append(asciiMid(utf8, 8, 2));
    return room;
}

void appendCp1250(QByteArray &out, QByteArrayView utf8)
{
    if (isAscii(utf8))
        out.append(utf8);
    else
        lum::text::appendUtf8AsCp1250(out, utf8);
}

RowInsert::RowInsert(sqlite3 *db, const QString &sql) : m_db(db), m_statement(prepare(db, sql)) {}

RowInsert::~RowInsert()
{
    sqlite3_finalize(m_statement);
}

void RowInsert::bindText(int column, QByteArrayView utf8)
{
    // An empty view may have no data pointer, which SQLite would bind as Null; "" keeps it a text.
    // SQLITE_TRANSIENT makes SQLite copy the bytes, and SQLite's parameters count from 1.
    sqlite3_bind_text(m_statement, column + 1, utf8.isEmpty() ? "" : utf8.data(), int(utf8.size()), SQLITE_TRANSIENT);
}

void RowInsert::bindKeptText(int column, QByteArrayView utf8)
{
    // SQLITE_STATIC makes SQLite read the caller's bytes in place, with no copy.
    sqlite3_bind_text(m_statement, column + 1, utf8.isEmpty() ? "" : utf8.data(), int(utf8.size()), SQLITE_STATIC);
}

void RowInsert::bindNull(int column)
{
    sqlite3_bind_null(m_statement, column + 1);
}

void RowInsert::bindAllNull()
{
    // Bindings outlive a reset, so this is the way to set every parameter back to Null.
    sqlite3_clear_bindings(m_statement);
}

void RowInsert::bindInteger(int column, qint64 value)
{
    sqlite3_bind_int64(m_statement, column + 1, value);
}

void RowInsert::insertBound()
{
    const int result = sqlite3_step(m_statement);
    // The reset comes before the throw, so the statement can take the next row even after a failed
    // one; the bindings stay as they were.
    sqlite3_reset(m_statement);
    if (result != SQLITE_DONE)
        throw failure(m_db, result);
}

void RowInsert::insert(const QVariantList &row)
{
    // Every non-null value is bound as text, whatever its type. Parameters past row.size() keep
    // their earlier bindings.
    for (int i = 0; i < row.size(); ++i) {
        if (row[i].isNull())
            bindNull(i);
        else
            bindText(i, row[i].toString().toUtf8());
    }
    insertBound();
}

RowReader::RowReader(sqlite3 *db, const QString &sql, const QVariantList &parameters)
    : m_db(db), m_statement(prepare(db, sql))
{
    restart(parameters);
}

void RowReader::restart(const QVariantList &parameters)
{
    sqlite3_reset(m_statement);
    for (int i = 0; i < parameters.size(); ++i) {
        // Only a qint64 is bound as an integer; every other value is bound as its text.
        if (parameters[i].typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(m_statement, i + 1, parameters[i].toLongLong());
            continue;
        }
        const QByteArray text = parameters[i].toString().toUtf8();
        sqlite3_bind_text(m_statement, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
}

RowReader::~RowReader()
{
    sqlite3_finalize(m_statement);
}

bool RowReader::step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_DONE)
        return false;
    if (result != SQLITE_ROW)
        throw failure(m_db, result);
    return true;
}

bool RowReader::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QByteArrayView RowReader::text(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL: return {};
    // The text is kept per column in m_fractions, so the returned view stays valid like SQLite's
    // own text.
    case SQLITE_FLOAT:
        // Qt's driver gives a double, whose text is Qt's shortest form.
        if (m_fractions.size() <= column)
            m_fractions.resize(column + 1);
        m_fractions[column] = QVariant(sqlite3_column_double(m_statement, column)).toString().toUtf8();
        return m_fractions[column];
    default: {
        // For an integer, SQLite converts the value to its digits in its own buffer, which stays
        // valid until the next step.
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return QByteArrayView(bytes, sqlite3_column_bytes(m_statement, column));
    }
    }
}

double RowReader::number(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return sqlite3_column_double(m_statement, column);
    default: return QString::fromUtf8(text(column)).toDouble();
    }
}

qint64 RowReader::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

bool RowReader::next(QVariantList &row)
{
    if (!step())
        return false;
    const int columns = sqlite3_column_count(m_statement);
    // The row is sized to the statement's column count, whatever size the caller passed in.
    row.resize(columns);
    for (int c = 0; c < columns; ++c) {
        if (isNull(c)) {
            row[c] = QVariant();
            continue;
        }
        const QByteArrayView bytes = text(c);
        row[c] = bytes.isEmpty() ? QVariant(kEmptyText) : QVariant(QString::fromUtf8(bytes));
    }
    return true;
}

} // namespace lum::fundreport
