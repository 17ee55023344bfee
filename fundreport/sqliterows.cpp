#include "fundreport/sqliterows.h"

#include "data/database.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace lum::fundreport {
namespace {
sqlite3_stmt *prepare(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    if (!db || sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        throw lum::data::DbError(db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("no database handle"));
    return statement;
}
const QString kEmptyText = QStringLiteral("");
} // namespace

sqlite3 *handleOf(const QSqlDatabase &database)
{
    const QVariant handle = database.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(handle.constData());
    return nullptr;
}

RowInsert::RowInsert(sqlite3 *db, const QString &sql) : m_db(db), m_statement(prepare(db, sql)) {}

RowInsert::~RowInsert()
{
    sqlite3_finalize(m_statement);
}

void RowInsert::insert(const QVariantList &row)
{
    for (int i = 0; i < row.size(); ++i) {
        if (row[i].isNull()) {
            sqlite3_bind_null(m_statement, i + 1);
            continue;
        }
        const QByteArray text = row[i].toString().toUtf8();
        // An empty text is bound as text, never as Null.
        sqlite3_bind_text(m_statement, i + 1, text.isEmpty() ? "" : text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    const int result = sqlite3_step(m_statement);
    sqlite3_reset(m_statement);
    if (result != SQLITE_DONE)
        throw lum::data::DbError(QString::fromUtf8(sqlite3_errmsg(m_db)));
}

RowReader::RowReader(sqlite3 *db, const QString &sql) : m_db(db), m_statement(prepare(db, sql)) {}

RowReader::~RowReader()
{
    sqlite3_finalize(m_statement);
}

bool RowReader::next(QVariantList &row)
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_DONE)
        return false;
    if (result != SQLITE_ROW)
        throw lum::data::DbError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    const int columns = sqlite3_column_count(m_statement);
    row.resize(columns);
    for (int c = 0; c < columns; ++c) {
        if (sqlite3_column_type(m_statement, c) == SQLITE_NULL) {
            row[c] = QVariant();
            continue;
        }
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, c));
        const int bytes = sqlite3_column_bytes(m_statement, c);
        row[c] = bytes == 0 ? QVariant(kEmptyText) : QVariant(QString::fromUtf8(text, bytes));
    }
    return true;
}

} // namespace lum::fundreport
