#include "search/sheetsearch.h"

#include "data/collation.h"
#include "data/database.h"

#include <QSqlQuery>
#include <cmath>
#include <limits>

namespace lum::search {
namespace {

using lum::data::DbFile;

// Every text that begins with the prefix sorts below this bound.
QString rangeEnd(const QString &prefix)
{
    return prefix + QChar(0xFFFF);
}

// How many candidates a move looks at before it gives up on a narrowed list.
constexpr int kJeloltek = 5000;

} // namespace

QStringList lapOszlopok()
{
    return {"SZEM_SZAM", "SZAKREND", "IGENYLO", "ORVKOD", "NAPLO", "TERITES", "DIAG1", "DIAG2", "DIAG3", "DIAG4",
            "DIAG5", "F_DATUM", "F_IDO", "AZONOSITO", "FLOPPY", "TIPUS", "ELL_TIP", "BALESET1", "BALESET2", "TOVA",
            "LABOR", "RTG", "CTMR", "FIZIO", "K_KEP", "UTKLTG", "RECEPT", "GYOGYSEG", "GYOGYFURD", "FELH1",
            "FELH2", "FELH3", "FELH4", "FELH5", "JAV", "ER_AZON", "ENAPLO", "EDATUM", "FLOPPY2", "T_DATUM",
            "T_IDO", "BEUT_BNO", "NOTE", "EU_LAP"};
}

QStringList lapFejlecek()
{
    return {"TAJ", "Szakrendelő", "Beküldő", "Orv.kód", "Napló", "Tér. kat.", "DIAG1", "DIAG2", "DIAG3", "DIAG4",
            "DIAG5", "Felv. dátum", "Felv. idő", "AZONOSITÓ", "FLOPPY", "TIPUS", "Ell. tip.", "Baleset 1",
            "Baleset 2", "Tov. küld.", "Labor", "Röntgen", "CTMR", "Fizio.", "Ker. kép.", "Utiktg.", "RECEPT",
            "Gyógyseg", "Gyógyfürd.", "FELH1", "FELH2", "FELH3", "FELH4", "FELH5", "JAV", "ER_AZON", "ENAPLO",
            "EDATUM", "FLOPPY2", "T_DATUM", "T_IDO", "BEUT_BNO", "Megjegyzés", "EU_LAP"};
}

QStringList paciensOszlopok()
{
    return {"ID", "Taj", "Azon_Tipus", "Nem", "Szul_Dat", "Neve", "Irszam", "City", "Cim", "Anyja_neve",
            "Leanykori_neve", "Allampol_rov", "KgySzam", "KgyLe"};
}

QStringList paciensFejlecek()
{
    return {"ID", "TAJ", "Azon_Tipus", "Nem", "Szül. dátum", "Név", "Ir.szám", "Lakhely", "Cím", "Anyja neve",
            "Leanykori_neve", "Allampol_rov", "KgySzam", "KgyLe"};
}

QStringList evszamok(int aktualisEv)
{
    QStringList out;
    for (int ev = aktualisEv; ev >= 2007; --ev)
        out << QString::number(ev);
    return out;
}

std::optional<qint32> naploSzam(const QString &typed)
{
    QString t = typed.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    const double kerekitett = std::nearbyint(v); // halves to the even number
    if (kerekitett < double(std::numeric_limits<qint32>::min()) || kerekitett > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(kerekitett);
}

std::optional<Feltetel> feltetel(KeresesiMod mod, const QString &typed, const QString &ev)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    switch (mod) {
    case KeresesiMod::Taj:
        return Feltetel{QStringLiteral("Szem_szam >= ? AND Szem_szam < ? AND ") + lum::data::prefixClause(QStringLiteral("Szem_szam")),
                        {t, rangeEnd(t), t}};
    case KeresesiMod::Datum:
        // the date as typed, blanks included
        return Feltetel{QStringLiteral("F_datum >= ? AND F_datum < ? AND ") + lum::data::prefixClause(QStringLiteral("F_datum")),
                        {typed, rangeEnd(typed), typed}};
    case KeresesiMod::Naplo: {
        const auto naplo = naploSzam(t);
        if (!naplo || ev.trimmed().isEmpty())
            return std::nullopt;
        return Feltetel{QStringLiteral("Naplo = ? AND substr(F_datum, 1, 4) = ?"), {*naplo, ev.trimmed()}};
    }
    case KeresesiMod::Nev:
        break;
    }
    return std::nullopt;
}

Feltetel tajFeltetel(const QString &taj)
{
    return Feltetel{QStringLiteral("Szem_szam = ?"), {taj}};
}

std::optional<PaciensTalalat> elsoPaciens(const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QSqlQuery q = lum::data::exec(DbFile::Lumdata,
                                  QStringLiteral("SELECT rowid, TAJ FROM Paciensek WHERE Neve >= ? AND Neve < ? AND ")
                                      + lum::data::prefixClause(QStringLiteral("Neve"))
                                      + QStringLiteral(" ORDER BY rowid LIMIT 1"),
                                  {t, rangeEnd(t), t});
    if (!q.next())
        return std::nullopt;
    return PaciensTalalat{q.value(0).toLongLong(), q.value(1).isNull() ? QString() : q.value(1).toString()};
}

int talalat(const lum::data::PagedModel &model, const Feltetel &f, Irany irany, int aktualis)
{
    const bool hatra = irany == Irany::Elozo || irany == Irany::Utolso;
    const bool lepes = irany == Irany::Elozo || irany == Irany::Kovetkezo;
    if (lepes && (aktualis < 0 || aktualis >= model.rowCount()))
        return -1;
    const bool csokkeno = model.isDescending() != hatra; // the direction of the read
    const QString dir = csokkeno ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    const QString oszlop = model.isOrdered() ? lum::data::quoted(model.fieldName(model.orderColumn())) : QString();
    QString where = QStringLiteral("(") + f.where + QLatin1Char(')');
    QVariantList values = f.values;
    if (lepes) {
        // strictly beyond the current row in the direction of the read
        const qint64 id = model.rowId(aktualis);
        const QString cmp = csokkeno ? QStringLiteral("<") : QStringLiteral(">");
        if (oszlop.isEmpty()) {
            where += QStringLiteral(" AND rowid ") + cmp + QStringLiteral(" ?");
            values << id;
        } else {
            const QVariant v = model.value(aktualis, model.orderColumn());
            if (v.isNull()) {
                where += csokkeno ? QStringLiteral(" AND %1 IS NULL AND rowid < ?").arg(oszlop)
                                  : QStringLiteral(" AND (%1 IS NOT NULL OR rowid > ?)").arg(oszlop);
                values << id;
            } else {
                where += QStringLiteral(" AND (%1 %2 ? OR (%1 = ? AND rowid %2 ?)%3)")
                             .arg(oszlop, cmp, csokkeno ? QStringLiteral(" OR %1 IS NULL").arg(oszlop) : QString());
                values << v << v << id;
            }
        }
    }
    const QString order = oszlop.isEmpty() ? QStringLiteral("rowid") + dir
                                           : oszlop + dir + QStringLiteral(", rowid") + dir;
    QSqlQuery q = lum::data::exec(model.database(),
                                  QStringLiteral("SELECT rowid FROM BETEG WHERE %1 ORDER BY %2 LIMIT %3")
                                      .arg(where, order)
                                      .arg(kJeloltek),
                                  values);
    while (q.next()) {
        const int row = model.rowOf(q.value(0).toLongLong());
        if (row >= 0)
            return row;
    }
    return -1;
}

} // namespace lum::search
