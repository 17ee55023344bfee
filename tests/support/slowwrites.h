#pragma once

// A write that takes its time inside SQLite's own machine, for tests of what
// must happen while one statement runs (a window repainting, its timers
// firing): a temporary trigger makes every row written into a table count the
// pairs of a temporary table first, and marks the time it spends doing so.
// Header only: for tests that link SQLite.
#include "data/database.h"

#include <QSqlDatabase>
#include <QString>
#include <sqlite3.h>

namespace lum::test {

class SlowWrites {
public:
    // Every INSERT or UPDATE (event) of a row of table on the connection
    // takes the time of pairsRoot² steps (2,500: a tenth of a second or so).
    SlowWrites(const QSqlDatabase &database, const QString &event, const QString &table, int pairsRoot = 2500)
        : m_database(database)
    {
        sqlite3_create_function(data::handleOf(m_database), "lum_test_inside", 1, SQLITE_UTF8, nullptr, &mark, nullptr,
                                nullptr);
        data::exec(m_database, QStringLiteral("CREATE TEMP TABLE lum_test_pairs (x)"));
        data::exec(m_database, QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
                                              "WHERE x < %1) INSERT INTO temp.lum_test_pairs SELECT x FROM n")
                                   .arg(pairsRoot));
        data::exec(m_database, QStringLiteral("CREATE TEMP TRIGGER lum_test_slow AFTER %1 ON %2 BEGIN "
                                              "SELECT lum_test_inside(1); "
                                              "SELECT count(*) FROM temp.lum_test_pairs a, temp.lum_test_pairs b; "
                                              "SELECT lum_test_inside(0); END")
                                   .arg(event, table));
    }
    ~SlowWrites()
    {
        data::exec(m_database, QStringLiteral("DROP TRIGGER temp.lum_test_slow"));
        data::exec(m_database, QStringLiteral("DROP TABLE temp.lum_test_pairs"));
        inside() = false;
    }
    SlowWrites(const SlowWrites &) = delete;
    SlowWrites &operator=(const SlowWrites &) = delete;

    // True while a slow write is working.
    static bool &inside()
    {
        static bool now = false;
        return now;
    }

private:
    static void mark(sqlite3_context *context, int, sqlite3_value **values)
    {
        inside() = sqlite3_value_int(values[0]) != 0;
        sqlite3_result_null(context);
    }

    QSqlDatabase m_database;
};

} // namespace lum::test
