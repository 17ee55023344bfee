#include "shell/lookups.h"

#include "data/database.h"

#include <QSqlQuery>
#include <QVariant>

namespace lum::shell {

using lum::data::DbFile;

namespace {

// The first row of a look-up, or an invalid value when no row matches.
QSqlQuery &firstRow(DbFile file, const QString &sql, const QVariant &key, bool *found)
{
    QSqlQuery &q = lum::data::prepared(file, sql);
    q.bindValue(0, key);
    lum::data::exec(q);
    *found = q.next();
    return q;
}

} // namespace

double Beav_Pontszam(const QString &code)
{
    bool found = false;
    QSqlQuery &q = firstRow(DbFile::Beav, QStringLiteral("SELECT NEMET_PONT FROM BEAV WHERE BEAV_KOD = ? LIMIT 1"), code, &found);
    const double points = found ? q.value(0).toDouble() : 0.0; // an empty value counts 0 points
    q.finish();
    return points;
}

QString Beav_Megnevezes(const QString &code)
{
    bool found = false;
    QSqlQuery &q = firstRow(DbFile::Beav, QStringLiteral("SELECT BEAV_NEV FROM BEAV WHERE BEAV_KOD = ? LIMIT 1"), code, &found);
    const QString name = found ? q.value(0).toString() : QStringLiteral("0");
    q.finish();
    return name;
}

QString Paciens_Nev_Taj(qint32 id)
{
    bool found = false;
    QSqlQuery &q = firstRow(DbFile::Lumdata, QStringLiteral("SELECT Neve, TAJ FROM Paciensek WHERE ID = ? LIMIT 1"), id, &found);
    const QString text = found ? q.value(0).toString() + QStringLiteral(" (") + q.value(1).toString() + QLatin1Char(')')
                               : QStringLiteral("-1");
    q.finish();
    return text;
}

QString Orvos_Neve(const QString &code)
{
    bool found = false;
    QSqlQuery &q = firstRow(DbFile::Lummod, QStringLiteral("SELECT NEV FROM ORVOSOK WHERE ORVKOD = ? LIMIT 1"), code, &found);
    const QString name = found ? q.value(0).toString() : QString();
    q.finish();
    return name;
}

QString Szakrend_Neve(const QString &code)
{
    bool found = false;
    QSqlQuery &q = firstRow(DbFile::Lummod, QStringLiteral("SELECT REND_NEV FROM SZAKREND WHERE REND_KOD = ? LIMIT 1"), code, &found);
    const QString name = found ? q.value(0).toString() : QString();
    q.finish();
    return name;
}

QString Ellatasok_Listaja(const QString &sheetId)
{
    QSqlQuery &q = lum::data::prepared(DbFile::Lumdata, QStringLiteral("SELECT Beav FROM EUSZOLG WHERE Azonosito = ? ORDER BY rowid"));
    q.bindValue(0, sheetId);
    lum::data::exec(q);
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString();
    q.finish();
    QStringList entries;
    for (const QString &code : codes)
        entries << QLatin1Char(' ') + Beav_Megnevezes(code) + QLatin1Char('(') + code + QLatin1Char(')');
    return entries.join(QLatin1Char(','));
}

} // namespace lum::shell
