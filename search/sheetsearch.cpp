#include "search/sheetsearch.h"

#include "data/collation.h"
#include "data/database.h"

#include <QSet>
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

// Up to this many matches are sorted in the list's order; more are looked
// for among the list's rows, this many rows at most, where at least one in a
// few hundred matches.
constexpr int kKevesTalalat = 2000;
constexpr int kAtnezettSorok = 2000;

// The first of up to kAtnezettSorok rows of the list, from the row `elso`
// on in the direction of the search, that meets the condition; -1 when none
// does, `vegig` telling whether the list's end was reached. A page of the
// list at a time, each page's rows read by their rowids (never through the
// condition's index, which would pass every match); the position of the row
// found is known without counting.
int sorokKozt(const lum::data::PagedModel &model, const QString &cond, const QVariantList &values, int elso, bool hatra,
              bool *vegig)
{
    const int lepes = hatra ? -1 : 1;
    const int lap = lum::data::PagedModel::kPageRows;
    const int sorok = model.rowCount();
    int sor = elso;
    for (int atnezve = 0; sor >= 0 && sor < sorok && atnezve < kAtnezettSorok;) {
        const int vege = hatra ? (sor / lap) * lap : std::min(sorok, (sor / lap + 1) * lap) - 1; // the page's edge
        QVector<int> lapSorai;
        QVariantList ids;
        QStringList jelek;
        for (int r = sor; hatra ? r >= vege : r <= vege; r += lepes) {
            lapSorai << r;
            ids << model.rowId(r);
            jelek << QStringLiteral("?");
        }
        QSet<qint64> talalt;
        QSqlQuery q = lum::data::exec(model.database(),
                                      QStringLiteral("SELECT rowid FROM %1 NOT INDEXED WHERE rowid IN (%2) AND %3")
                                          .arg(lum::data::quoted(model.table()), jelek.join(QLatin1Char(',')), cond),
                                      ids + values);
        while (q.next())
            talalt.insert(q.value(0).toLongLong());
        for (int i = 0; i < lapSorai.size(); ++i)
            if (talalt.contains(ids.at(i).toLongLong()))
                return lapSorai.at(i);
        atnezve += int(lapSorai.size());
        sor = vege + lepes;
    }
    *vegig = sor < 0 || sor >= sorok;
    return -1;
}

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
        return Feltetel{QStringLiteral("Szem_szam >= ? AND Szem_szam < ? AND ")
                            + lum::data::prefixClause(QStringLiteral("Szem_szam")),
                        {t, rangeEnd(t), t},
                        QStringLiteral("Szem_szam")};
    case KeresesiMod::Datum:
        // the date as typed, blanks included
        return Feltetel{QStringLiteral("F_datum >= ? AND F_datum < ? AND ")
                            + lum::data::prefixClause(QStringLiteral("F_datum")),
                        {typed, rangeEnd(typed), typed},
                        QStringLiteral("F_datum")};
    case KeresesiMod::Naplo: {
        const auto naplo = naploSzam(t);
        if (!naplo || ev.trimmed().isEmpty())
            return std::nullopt;
        return Feltetel{QStringLiteral("Naplo = ? AND substr(F_datum, 1, 4) = ?"), {*naplo, ev.trimmed()}, QString()};
    }
    case KeresesiMod::Nev:
        break;
    }
    return std::nullopt;
}

Feltetel tajFeltetel(const QString &taj)
{
    return Feltetel{QStringLiteral("Szem_szam = ?"), {taj}, QStringLiteral("Szem_szam")};
}

std::optional<Feltetel> nevFeltetel(const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return Feltetel{QStringLiteral("Neve >= ? AND Neve < ? AND ") + lum::data::prefixClause(QStringLiteral("Neve")),
                    {t, rangeEnd(t), t},
                    QStringLiteral("Neve")};
}

int talalat(const lum::data::PagedModel &model, const Feltetel &f, Irany irany, int aktualis)
{
    const bool hatra = irany == Irany::Elozo || irany == Irany::Utolso;
    const bool lepes = irany == Irany::Elozo || irany == Irany::Kovetkezo;
    const int sorok = model.rowCount();
    if (lepes && (aktualis < 0 || aktualis >= sorok))
        return -1;
    if (sorok == 0)
        return -1;
    const QSqlDatabase db = model.database();
    const QString tabla = lum::data::quoted(model.table());
    const QString cond = QStringLiteral("(") + f.where + QLatin1Char(')');
    const QVariantList &values = f.values;

    // The list ordered on the condition's own column: its index gives the
    // matches in the list's order.
    const bool sajatSorrend = model.isOrdered() && !f.oszlop.isEmpty()
                              && model.fieldName(model.orderColumn()).compare(f.oszlop, Qt::CaseInsensitive) == 0;
    if (!sajatSorrend) {
        // 1. How many match, up to the few that are sorted.
        QSqlQuery n = lum::data::exec(db,
                                      QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE %2 LIMIT %3)")
                                          .arg(tabla, cond)
                                          .arg(kKevesTalalat + 1),
                                      values);
        const int darab = n.next() ? n.value(0).toInt() : 0;
        if (darab == 0)
            return -1;
        // 2. Many matches: one soon turns up among the list's own rows.
        if (darab > kKevesTalalat) {
            const int elso = lepes ? aktualis + (hatra ? -1 : 1) : (hatra ? sorok - 1 : 0);
            bool vegig = false;
            const int row = sorokKozt(model, cond, values, elso, hatra, &vegig);
            if (row >= 0 || vegig)
                return row;
        }
    }

    // 3. The first match in the list's order among all matches (few, or
    // crowded beyond the rows passed above), and its position in the list.
    const bool csokkeno = model.isDescending() != hatra; // the direction of the read
    const QString dir = csokkeno ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    const QString oszlop = model.isOrdered() ? lum::data::quoted(model.fieldName(model.orderColumn())) : QString();
    QString hatar; // strictly beyond the current row in the direction of the read
    QVariantList hatarErtekek;
    if (lepes) {
        const qint64 id = model.rowId(aktualis);
        const QString cmp = csokkeno ? QStringLiteral("<") : QStringLiteral(">");
        if (oszlop.isEmpty()) {
            hatar = QStringLiteral(" AND b.rowid ") + cmp + QStringLiteral(" ?");
            hatarErtekek << id;
        } else {
            const QString b = QStringLiteral("b.") + oszlop;
            const QVariant v = model.value(aktualis, model.orderColumn());
            if (v.isNull()) {
                hatar = csokkeno ? QStringLiteral(" AND %1 IS NULL AND b.rowid < ?").arg(b)
                                 : QStringLiteral(" AND (%1 IS NOT NULL OR b.rowid > ?)").arg(b);
                hatarErtekek << id;
            } else {
                hatar = QStringLiteral(" AND (%1 %2 ? OR (%1 = ? AND b.rowid %2 ?)%3)")
                            .arg(b, cmp, csokkeno ? QStringLiteral(" OR %1 IS NULL").arg(b) : QString());
                hatarErtekek << v << v << id;
            }
        }
    }
    const QString order = oszlop.isEmpty() ? QStringLiteral("b.rowid") + dir
                                           : QStringLiteral("b.") + oszlop + dir + QStringLiteral(", b.rowid") + dir;
    // Unless the order's own index gives the matches in order, the matches
    // are the outer loop (CROSS JOIN keeps that order of the loops): the
    // list's order is a sort of the few matches, never a walk of the whole
    // table along the order's index. A narrowed list holds only some of the
    // matches: the first of them that it holds, among the first few.
    const int jeloltek = model.isFiltered() ? kKevesTalalat : 1;
    QSqlQuery q = lum::data::exec(
        db,
        (sajatSorrend ? QStringLiteral("SELECT b.rowid FROM %1 AS b WHERE %2%3 ORDER BY %4 LIMIT %5")
                      : QStringLiteral("SELECT b.rowid FROM (SELECT rowid AS r FROM %1 WHERE %2) AS m "
                                       "CROSS JOIN %1 AS b ON b.rowid = m.r WHERE 1%3 ORDER BY %4 LIMIT %5"))
            .arg(tabla, cond, hatar, order)
            .arg(jeloltek),
        values + hatarErtekek);
    while (q.next()) {
        const int row = model.rowOf(q.value(0).toLongLong());
        if (row >= 0)
            return row;
    }
    return -1;
}

} // namespace lum::search
