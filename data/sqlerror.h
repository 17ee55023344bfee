#pragma once

#include "data/database.h"

class QSqlError;
struct sqlite3;

namespace lum::data {

// The one form of a failed statement, transaction or script: the message
// holds the database's reason and the statement (for the log), the reason
// the database engine's own text alone (SQLite's, not the driver's "Unable
// to fetch row"), and a full disk or a file-size limit is number 61.
DbError sqlError(const QSqlError &error, const QString &statement = {});
DbError sqliteError(int resultCode, const QString &text, const QString &statement = {});
// No statement is prepared or run on a connection while one of its
// statements lets events through: throws the refusal (see progress.h).
void refuseWhilePumping(sqlite3 *handle, const QString &sql);

} // namespace lum::data
