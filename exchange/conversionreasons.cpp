/*
 * Turns a failed row write or file operation into a Hungarian reason for the user. rowRefusal
 * reduces the engine code to SQLite's primary result code and handles only constraint, mismatch
 * and too-big failures; for a constraint failure it asks the table itself, first for a stored row
 * sharing a whole unique key with the refused row, then for a required column the row left empty.
 * Any other code yields nothing, so the caller tells it as the file's failure. The two file
 * helpers map an errno or a Qt file error onto fixed reasons, and a full disk is told by its own
 * text alone.
 */
#include "exchange/conversionreasons.h"

#include "data/sqlerror.h"
#include "platform/fileerrors.h"

#include <QSqlQuery>
#include <cerrno>
#include <sqlite3.h>

namespace lum::exchange {
namespace {

// A value named in a reason is cut to this many characters.
constexpr int kShownChars = 40;

// A byte array is named by its size, so a 300-byte blob shows as „300 bájt”; a 50-character text
// keeps its first 40 characters followed by "...".
QString shownValue(const QVariant &value)
{
    QString text = value.typeId() == QMetaType::QByteArray ? QStringLiteral("%1 bájt").arg(value.toByteArray().size())
                                                           : value.toString();
    if (text.size() > kShownChars)
        text = text.left(kShownChars) + QStringLiteral("...");
    return QStringLiteral("„%1”").arg(text);
}

// Column names are matched case-insensitively; -1 means the row does not give the column.
int columnOf(const QStringList &columns, const QString &name)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The columns of each unique index of the table (its primary key's among
// them), in the index's order; an index over an expression is left out.
QList<QStringList> uniqueKeys(const RefusingTable &t)
{
    QList<QStringList> keys;
    QSqlQuery indexes(t.db);
    indexes.prepare(QStringLiteral("SELECT name FROM pragma_index_list(?, ?) WHERE \"unique\" = 1"));
    indexes.addBindValue(t.name);
    indexes.addBindValue(t.schema);
    // If the index list cannot be read, no key is offered, and a constraint failure falls through
    // to the required-column check.
    if (!indexes.exec())
        return keys;
    while (indexes.next()) {
        QSqlQuery info(t.db);
        info.prepare(QStringLiteral("SELECT name FROM pragma_index_info(?, ?) ORDER BY seqno"));
        info.addBindValue(indexes.value(0));
        info.addBindValue(t.schema);
        // A failed index-info query drops only that index.
        if (!info.exec())
            continue;
        QStringList key;
        bool named = true;
        while (info.next()) {
            // An index over an expression reports a null name for that position, so the whole key
            // is dropped rather than matched on its other columns.
            named = named && !info.value(0).isNull();
            key << info.value(0).toString();
        }
        if (named && !key.isEmpty())
            keys << key;
    }
    return keys;
}

// The columns and values of a unique index that a stored row already has,
// as the row would have given them; empty when no such row is found.
QString heldIdentifier(const RefusingTable &t, const QStringList &columns, const QVariantList &values)
{
    const QString table = data::quoted(t.schema) + QLatin1Char('.') + data::quoted(t.name);
    for (const QStringList &key : uniqueKeys(t)) {
        QStringList conditions, named;
        QVariantList bound;
        for (const QString &column : key) {
            const int at = columnOf(columns, column);
            // A missing or null value ends the key. Unique indexes in SQLite hold any number of
            // nulls, so such a key cannot be the one refused.
            if (at < 0 || values.value(at).isNull())
                break;
            conditions << data::quoted(column) + QStringLiteral(" = ?");
            bound << values.at(at);
            named << QStringLiteral("%1 %2").arg(column, shownValue(values.at(at)));
        }
        if (conditions.size() != key.size())
            continue; // a key the row does not give whole cannot be the one
        QSqlQuery held(t.db);
        held.prepare(
            QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(table, conditions.join(QStringLiteral(" AND "))));
        for (const QVariant &v : bound)
            held.addBindValue(v);
        // The first key whose values a stored row holds is named, for example „TAJ „123456789””
        // with one such part per column of the key.
        if (held.exec() && held.next())
            return named.join(QStringLiteral(", "));
    }
    return {};
}

// A column that takes no empty value and has no default, left empty by the row.
QString emptyRequiredColumn(const RefusingTable &t, const QStringList &columns, const QVariantList &values)
{
    QSqlQuery info(t.db);
    info.prepare(
        QStringLiteral("SELECT name FROM pragma_table_info(?, ?) WHERE \"notnull\" = 1 AND dflt_value IS NULL"));
    info.addBindValue(t.name);
    info.addBindValue(t.schema);
    if (!info.exec())
        return {};
    while (info.next()) {
        const int at = columnOf(columns, info.value(0).toString());
        if (at < 0 || values.value(at).isNull())
            return info.value(0).toString();
    }
    return {};
}

// Why a file operation failed other than for a full disk (errno).
QString fileFailureReason(int errnoValue)
{
    // Unlisted errno values get the general "not reachable" reason.
    switch (errnoValue) {
    case EACCES:
    case EPERM: return QStringLiteral("nincs jogosultság az állomány írásához");
    case EROFS: return QStringLiteral("a lemez csak olvasható");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("az állományt egy másik program használja");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("az állomány vagy a mappája nem található");
    case EIO:
    case ENOMEDIUM:
    case ENODEV:
    case ENXIO: return QStringLiteral("a lemez nem olvasható vagy nem írható");
    default: return QStringLiteral("az állomány nem érhető el");
    }
}

} // namespace

std::optional<RowRefusal> rowRefusal(const RefusingTable &table, const data::DbError &error, const QStringList &columns,
                                     const QVariantList &values)
{
    // Extended codes keep the primary code in their low byte: SQLITE_CONSTRAINT_UNIQUE (2067) &
    // 0xff gives SQLITE_CONSTRAINT (19).
    switch (error.engineCode & 0xff) { // SQLite's primary result code
    case SQLITE_CONSTRAINT: {
        // The duplicate check runs first, and only that reason sets duplicateIdentifier. A refusal
        // that neither check explains gets the general rules text.
        if (const QString held = heldIdentifier(table, columns, values); !held.isEmpty())
            return RowRefusal{QStringLiteral("ismétlődő azonosító, a(z) %1 már szerepel a táblában").arg(held), true};
        if (const QString empty = emptyRequiredColumn(table, columns, values); !empty.isEmpty())
            return RowRefusal{QStringLiteral("a(z) %1 mező nem maradhat üres").arg(empty)};
        return RowRefusal{QStringLiteral("a sor egy értéke nem felel meg a tábla szabályainak")};
    }
    case SQLITE_MISMATCH: return RowRefusal{QStringLiteral("a sor egy értéke nem illik a mezőjébe")};
    case SQLITE_TOOBIG: return RowRefusal{QStringLiteral("a sor egy értéke túl nagy")};
    // Nothing here means the failure is the file's, not the row's.
    default: return std::nullopt;
    }
}

QString fileFailureText(const QString &what, int errnoValue)
{
    // A full disk drops `what` altogether and gives only the full-disk text.
    if (err::fromErrno(errnoValue) == err::DiskFull)
        return err::kDiskFullText;
    return QStringLiteral("%1: %2").arg(what, fileFailureReason(errnoValue));
}

QString fileReadFailureReason(QFileDevice::FileError error, const QString &path)
{
    // The path goes to err::errorNumberFor together with Qt's error; codes not listed here get the
    // general reason.
    switch (err::errorNumberFor(error, path)) {
    case err::PermissionDenied: return QStringLiteral("nincs jogosultság az olvasásához");
    case err::FileNotFound: return QStringLiteral("az állomány nem található");
    case err::PathNotFound: return QStringLiteral("a mappája nem található");
    case err::DiskNotReady:
    case err::DeviceUnavailable: return QStringLiteral("a lemez nem olvasható");
    default: return QStringLiteral("az állomány nem érhető el");
    }
}

} // namespace lum::exchange
