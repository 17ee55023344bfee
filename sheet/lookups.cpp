#include "sheet/lookups.h"

#include "data/database.h"
#include "codes/kodlistak.h"

#include <QSqlQuery>
#include <QVariant>

namespace lum::sheet {
namespace {

using lum::data::DbFile;

const QString kBlank = QStringLiteral(" ");

// The first row whose key equals the trimmed code; nullopt when none.
bool firstRow(DbFile file, const QString &sql, const QString &code, QSqlQuery *&out)
{
    QSqlQuery &q = lum::data::prepared(file, sql);
    q.addBindValue(code.trimmed());
    lum::data::exec(q);
    out = &q;
    return q.next();
}

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

bool tableEmpty(DbFile file, const QString &table)
{
    return !lum::data::hasRow(file, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(table));
}

} // namespace

LookupValues &lookupValues()
{
    static LookupValues values;
    return values;
}

QString Visszaad_szakrend(const QString &code)
{
    QSqlQuery *q = nullptr;
    if (firstRow(DbFile::Lummod,
                 QStringLiteral("SELECT REND_NEV FROM SZAKREND WHERE REND_KOD = ? ORDER BY rowid LIMIT 1"), code, q))
        lookupValues().RendNev = textOf(q->value(0));
    else
        lookupValues().RendNev = kBlank;
    q->finish();
    return lookupValues().RendNev;
}

double Visszaad_szakrend_szorzo(const QString &code)
{
    QSqlQuery *q = nullptr;
    if (firstRow(DbFile::Lummod,
                 QStringLiteral("SELECT SZORZO FROM SZAKREND WHERE REND_KOD = ? ORDER BY rowid LIMIT 1"), code, q))
        lookupValues().RendSzorzo = q->value(0).toDouble();
    else
        lookupValues().RendSzorzo = 1;
    q->finish();
    return lookupValues().RendSzorzo;
}

QString Visszaad_beav(const QString &code)
{
    QSqlQuery *q = nullptr;
    if (firstRow(DbFile::Beav,
                 QStringLiteral("SELECT BEAV_NEV, NEMET_PONT FROM BEAV WHERE BEAV_KOD = ? ORDER BY rowid LIMIT 1"),
                 code, q)) {
        lookupValues().BeavNev = textOf(q->value(0));
        lookupValues().BeavPont = q->value(1).toDouble();
    } else {
        lookupValues().BeavNev = kBlank;
        lookupValues().BeavPont = 0;
    }
    q->finish();
    return lookupValues().BeavNev;
}

QString Visszaad_Diagnos(const QString &code)
{
    QSqlQuery *q = nullptr;
    if (firstRow(DbFile::Diagnos,
                 QStringLiteral("SELECT D_NEV FROM DIAGNOS WHERE D_KOD = ? ORDER BY rowid LIMIT 1"), code, q))
        lookupValues().DiagNev = textOf(q->value(0));
    else
        lookupValues().DiagNev = kBlank;
    q->finish();
    return lookupValues().DiagNev;
}

QString Visszaad_bekuldo(const QString &code)
{
    QSqlQuery *q = nullptr;
    if (firstRow(DbFile::Lummod, QStringLiteral("SELECT NEV FROM BEKULDO WHERE KOD = ? ORDER BY rowid LIMIT 1"),
                 code, q)) {
        lookupValues().BekuldoNev = textOf(q->value(0));
        q->finish();
    } else {
        q->finish();
        if (!tableEmpty(DbFile::Lummod, QStringLiteral("BEKULDO")))
            lookupValues().BekuldoNev = kBlank;
    }
    return lookupValues().BekuldoNev;
}

QString Visszaad_orvos(const QString &code)
{
    QSqlQuery *q = nullptr;
    QString result;
    if (firstRow(DbFile::Lummod, QStringLiteral("SELECT NEV FROM ORVOSOK WHERE ORVKOD = ? ORDER BY rowid LIMIT 1"),
                 code, q)) {
        result = textOf(q->value(0));
        q->finish();
    } else {
        q->finish();
        if (!tableEmpty(DbFile::Lummod, QStringLiteral("ORVOSOK")))
            result = kBlank;
    }
    return result;
}

QString Visszaad_VizDijNev(const QString &code)
{
    return codes::leiras(codes::Kodlista::Vizitdij, code);
}

QString Visszaad_VizDijFizModNev(const QString &code)
{
    return codes::leiras(codes::Kodlista::VizitdijFizMod, code);
}

} // namespace lum::sheet
