#pragma once

#include "data/database.h"

#include <QFileDevice>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// What the conversions tell the user of a write that failed, in the user's
// words: never SQLite's or the system's English text. A row that its table
// refuses by the table's own rules (an identifier it already holds, a
// required column left empty) is that row's; anything else (a full disk,
// another program's lock, a read-only or failing disk) is the file's and is
// told as data::userReason tells it, never blamed on a row.
namespace lum::exchange {

// A table a row was written into: its connection, the file's name in it
// ("main" or the name it is attached under) and the table's stored name.
struct RefusingTable {
    QSqlDatabase db;
    QString schema;
    QString name;
};

struct RowRefusal {
    QString reason;
    bool duplicateIdentifier = false;
};

// Why the table refused the row of these columns and values, or nothing when
// the failure is not the row's. An identifier the table already holds (a
// unique index over columns the row gives) is named as such, with the
// columns and the values.
std::optional<RowRefusal> rowRefusal(const RefusingTable &table, const data::DbError &error, const QStringList &columns,
                                     const QVariantList &values);

// What a file that could not be made, copied or renamed tells, from the
// system's error number (errno): for a full disk the full-disk text alone
// (the disk's failure, not the file's), otherwise what failed and why.
QString fileFailureText(const QString &what, int errnoValue);
// Why a file could not be opened or read (Qt's file error), in the user's
// words.
QString fileReadFailureReason(QFileDevice::FileError error, const QString &path);

} // namespace lum::exchange
