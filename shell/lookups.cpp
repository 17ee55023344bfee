/*
 * Maps codes and ids to names, points or a patient's name with TAJ through the lookup layer,
 * falling back to 0, "0", "-1" or empty text when nothing is found; Ellatasok_Listaja reads a
 * sheet's intervention codes and names each one.
 */
#include "shell/lookups.h"

#include "data/database.h"
#include "data/lookups.h"

#include <QSqlQuery>
#include <QVariant>

namespace lum::shell {

using lum::data::DbFile;

double Beav_Pontszam(const QString &code)
{
    const auto found = lookup::intervention(code);
    return found ? found->points : 0.0;
}

QString Beav_Megnevezes(const QString &code)
{
    const auto found = lookup::intervention(code);
    return found ? found->name : QStringLiteral("0");
}

QString Paciens_Nev_Taj(qint32 id)
{
    const auto found = lookup::patientById(id);
    return found ? found->name + QStringLiteral(" (") + found->taj + QLatin1Char(')') : QStringLiteral("-1");
}

QString Orvos_Neve(const QString &code)
{
    return lookup::doctorName(code).value_or(QString());
}

QString Szakrend_Neve(const QString &code)
{
    const auto found = lookup::unit(code);
    return found ? found->name : QString();
}

QString Ellatasok_Listaja(const QString &sheetId)
{
    QSqlQuery &q = lum::data::prepared(DbFile::Lumdata, QStringLiteral("SELECT Beav FROM EUSZOLG WHERE Azonosito = ? ORDER BY rowid"));
    q.bindValue(0, sheetId);
    lum::data::exec(q);
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString();
    // All codes are collected and the statement finished before any Beav_Megnevezes look-up runs.
    q.finish();
    QStringList entries;
    for (const QString &code : codes)
        entries << QLatin1Char(' ') + Beav_Megnevezes(code) + QLatin1Char('(') + code + QLatin1Char(')');
    // Each entry begins with a space, so codes A1, B2 give " NameA(A1), NameB(B2)"; an unknown
    // code appears as " 0(code)".
    return entries.join(QLatin1Char(','));
}

} // namespace lum::shell
