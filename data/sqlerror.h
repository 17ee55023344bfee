#pragma once

#include "data/database.h"

class QSqlError;
class QSqlQuery;
struct sqlite3;

namespace lum::data {

// The one form of a failed statement, transaction or script: the message
// holds the database's reason and the statement (for the log), the reason
// the database engine's own text alone (SQLite's, not the driver's "Unable
// to fetch row"), a full disk or a file-size limit is number 61, and a file
// locked by another program number 70 (below).
DbError sqlError(const QSqlError &error, const QString &statement = {});
DbError sqliteError(int resultCode, const QString &text, const QString &statement = {});
// A file that another program (another workstation's program, a backup, the
// sqlite3 tool) still holds locked when the busy time-out has passed
// (SQLITE_BUSY) is number 70, as a file in use was, with this reason.
inline const QString kInUseText = QStringLiteral("Az adatbázist egy másik program használja, próbálja újra később!");
bool isInUse(const DbError &error);
// A file the program may read but not write (a read-only file or medium).
inline const QString kReadOnlyText = QStringLiteral("Az adatbázis-állomány csak olvasható, nem írható!");
bool isReadOnly(const DbError &error);
// What a user reads of a failed statement: the in-use text above for a
// file another program holds, the full-disk text for a full disk (61), the
// read-only text, the program's own words for its own refusals, and for any
// other failure of the database engine a plain sentence with the engine's
// number. Never SQLite's English text nor the statement: those are the
// message, for the log.
QString userReason(const DbError &error);
// The same for whatever a window caught: a database failure as above, any
// other exception its own text.
QString userReason(const std::exception &error);
// A window's failure text (its words and number as ever), followed on a line
// of its own by the reason when the database was in use by another program.
QString withInUse(const QString &failure, const DbError &error);
// No statement is prepared or run on a connection while one of its
// statements lets events through: throws the refusal (see progress.h).
void refuseWhilePumping(sqlite3 *handle, const QString &sql);
// A forward-only query of the connection, prepared, its values bound, not
// yet run; refused as above.
QSqlQuery boundQuery(const QSqlDatabase &database, const QString &sql, const QVariantList &values);

} // namespace lum::data
