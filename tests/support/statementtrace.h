#pragma once

#include "data/database.h"

#include <QStringList>
#include <sqlite3.h>

namespace lum::test {

// The statements a connection runs while the object lives, as written
// (with their "?"), in order: which way a read went.
class StatementTrace {
public:
    explicit StatementTrace(const QSqlDatabase &database) : m_handle(lum::data::handleOf(database))
    {
        sqlite3_trace_v2(
            m_handle, SQLITE_TRACE_STMT,
            [](unsigned, void *list, void *stmt, void *) {
                static_cast<QStringList *>(list)->append(
                    QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(stmt))));
                return 0;
            },
            &m_statements);
    }
    ~StatementTrace() { stop(); }
    StatementTrace(const StatementTrace &) = delete;
    StatementTrace &operator=(const StatementTrace &) = delete;

    // Stops the tracing; the statements stay.
    void stop()
    {
        if (m_handle)
            sqlite3_trace_v2(m_handle, 0, nullptr, nullptr);
        m_handle = nullptr;
    }
    const QStringList &statements() const { return m_statements; }

private:
    sqlite3 *m_handle = nullptr;
    QStringList m_statements;
};

} // namespace lum::test
