#pragma once

#include "data/database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <optional>

// Reading and writing the generated record structs (records.h). A record
// struct R has table(), columns() in schema order, values() in the same order
// and read(QSqlRecord). Column and table names come from the schema, never
// from typed text; values are always bound.
namespace lum::data {

inline QVariant toVariant(const QString &v) { return v; }
inline QVariant toVariant(bool v) { return v ? 1 : 0; }
inline QVariant toVariant(qint64 v) { return v; }
inline QVariant toVariant(const std::optional<qint64> &v) { return v ? QVariant(*v) : QVariant(QMetaType::fromType<qint64>()); }
inline QVariant toVariant(const std::optional<double> &v) { return v ? QVariant(*v) : QVariant(QMetaType::fromType<double>()); }

inline void fromVariant(const QVariant &v, QString &out) { out = v.isNull() ? QString() : v.toString(); }
inline void fromVariant(const QVariant &v, bool &out) { out = !v.isNull() && v.toLongLong() != 0; }
inline void fromVariant(const QVariant &v, qint64 &out) { out = v.toLongLong(); }
inline void fromVariant(const QVariant &v, std::optional<qint64> &out)
{
    out = v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
}
inline void fromVariant(const QVariant &v, std::optional<double> &out)
{
    out = v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

inline QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// INSERT of every column of the record.
template <class R>
void insert(QSqlDatabase database, const R &row)
{
    QStringList names;
    for (const QString &c : R::columns())
        names << quoted(c);
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quoted(R::table()), names.join(QStringLiteral(", ")),
                                 QStringList(R::columns().size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    QSqlQuery &q = prepared(database, sql);
    for (const QVariant &v : row.values())
        q.addBindValue(v);
    exec(q);
}
template <class R>
void insert(const R &row)
{
    insert(db(R::file), row);
}

// UPDATE of every column of the rows chosen by a WHERE clause of the
// program's own text, with its values bound.
template <class R>
int update(QSqlDatabase database, const R &row, const QString &where, const QVariantList &whereValues)
{
    QStringList sets;
    for (const QString &c : R::columns())
        sets << quoted(c) + QStringLiteral(" = ?");
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(quoted(R::table()), sets.join(QStringLiteral(", ")), where);
    QSqlQuery &q = prepared(database, sql);
    for (const QVariant &v : row.values())
        q.addBindValue(v);
    for (const QVariant &v : whereValues)
        q.addBindValue(v);
    exec(q);
    return q.numRowsAffected();
}
template <class R>
int update(const R &row, const QString &where, const QVariantList &whereValues)
{
    return update(db(R::file), row, where, whereValues);
}

// The first row chosen by a WHERE clause (empty text: the first row of the table).
template <class R>
std::optional<R> selectOne(QSqlDatabase database, const QString &where = QString(),
                           const QVariantList &whereValues = {}, const QString &orderBy = QString())
{
    QStringList names;
    for (const QString &c : R::columns())
        names << quoted(c);
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), quoted(R::table()));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    sql += QStringLiteral(" LIMIT 1");
    QSqlQuery &q = prepared(database, sql);
    for (const QVariant &v : whereValues)
        q.addBindValue(v);
    exec(q);
    if (!q.next())
        return std::nullopt;
    R row;
    row.read(q.record());
    q.finish();
    return row;
}
template <class R>
std::optional<R> selectOne(const QString &where = QString(), const QVariantList &whereValues = {},
                           const QString &orderBy = QString())
{
    return selectOne<R>(db(R::file), where, whereValues, orderBy);
}

} // namespace lum::data
