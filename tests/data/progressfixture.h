#pragma once

// What the tests of the pump and of the waits for another program's lock
// share: a long statement, a small table of the working file, the sign of a
// wait. Header only: for tests that link Qt's Test module.
#include "data/database.h"
#include "data/progress.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace lum::test {

using lum::data::DbFile;

// A statement that works a while before its one row: counts a few hundred
// thousand generated numbers.
inline void longCount()
{
    lum::data::exec(DbFile::Lumseged, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                                     "WHERE i < 200000) SELECT COUNT(*) FROM n"));
}

// A table of the working file, w (n) with 1, 2 and 3, and the connection.
inline QSqlDatabase tableOfThree()
{
    QSqlDatabase seged = lum::data::db(DbFile::Lumseged);
    lum::data::exec(seged, QStringLiteral("CREATE TABLE w (n INTEGER)"));
    lum::data::exec(seged, QStringLiteral("INSERT INTO w VALUES (1), (2), (3)"));
    return seged;
}

// Records the sign of a lock wait while it lives.
class SignsShown {
public:
    SignsShown()
    {
        lum::data::setLockWaitSign([this](bool waiting) { shown << waiting; });
    }
    ~SignsShown() { lum::data::setLockWaitSign({}); }
    QList<bool> shown;
};

} // namespace lum::test
