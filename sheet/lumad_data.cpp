#include "sheet/lumad_data.h"

#include "data/collation.h"
#include "data/database.h"

#include <QSqlQuery>
#include <QVariant>

namespace lum::sheet::lumaddata {

using lum::data::DbFile;

namespace {

QString text(const QSqlQuery &q, int i)
{
    return q.value(i).isNull() ? QString() : q.value(i).toString();
}

// Upper bound of a prefix range: every text that begins with the prefix sorts
// below it.
QString rangeEnd(const QString &prefix)
{
    return prefix + QChar(0xFFFF);
}

QStringList entries(DbFile file, const QString &sql)
{
    QStringList out;
    QSqlQuery q = lum::data::exec(file, sql);
    while (q.next())
        out << text(q, 0) + QStringLiteral(" - ") + text(q, 1);
    return out;
}

// The name of the first code that starts with the typed prefix. The range
// condition lets the code's index find the rows; the literal prefix test
// decides. Table and columns are the program's own names.
std::optional<QString> firstNameByPrefix(DbFile file, const QString &table, const QString &code,
                                         const QString &name, const QString &prefix)
{
    QSqlQuery &q = lum::data::prepared(
        file, QStringLiteral("SELECT %1 FROM %2 WHERE %3 >= ? AND %3 < ? AND ").arg(name, table, code)
                  + lum::data::prefixClause(code) + QStringLiteral(" ORDER BY %1 LIMIT 1").arg(code));
    q.addBindValue(prefix);
    q.addBindValue(rangeEnd(prefix));
    q.addBindValue(prefix);
    lum::data::exec(q);
    if (!q.next())
        return std::nullopt;
    const QString value = text(q, 0);
    q.finish();
    return value;
}

} // namespace

bool patientsEmpty()
{
    return !lum::data::hasRow(DbFile::Lumdata, QStringLiteral("SELECT 1 FROM Paciensek LIMIT 1"));
}

std::optional<PatientRow> patientByTajPrefix(const QString &prefix)
{
    // The range uses the TAJ index; the prefix test keeps the exact meaning
    // ("the first n characters equal the text").
    QSqlQuery &q = lum::data::prepared(
        DbFile::Lumdata,
        QStringLiteral("SELECT TAJ, Neve, Irszam, City, Cim, Allampol_rov, Anyja_neve, Leanykori_neve, "
                       "KgySzam, KgyLe, Azon_tipus, Nem, Szul_dat FROM Paciensek "
                       "WHERE TAJ >= ? AND TAJ < ? AND ") + lum::data::prefixClause(QStringLiteral("TAJ"))
            + QStringLiteral(" ORDER BY TAJ LIMIT 1"));
    q.addBindValue(prefix);
    q.addBindValue(rangeEnd(prefix));
    q.addBindValue(prefix);
    lum::data::exec(q);
    if (!q.next())
        return std::nullopt;
    PatientRow r;
    r.TAJ = text(q, 0);
    r.Neve = text(q, 1);
    r.Irszam = text(q, 2);
    r.City = text(q, 3);
    r.Cim = text(q, 4);
    r.Allampol_rov = text(q, 5);
    r.Anyja_neve = text(q, 6);
    r.Leanykori_neve = text(q, 7);
    r.KgySzam = text(q, 8);
    r.kgyLeNull = q.value(9).isNull();
    r.KgyLe = text(q, 9);
    r.Azon_tipus = text(q, 10);
    r.Nem = text(q, 11);
    r.Szul_dat = text(q, 12);
    q.finish();
    return r;
}

QStringList patientListEntries()
{
    QStringList out;
    QSqlQuery q = lum::data::exec(DbFile::Lumdata,
                                  QStringLiteral("SELECT TAJ, Neve, Irszam, City, Cim FROM Paciensek ORDER BY rowid"));
    while (q.next())
        out << text(q, 0) + QStringLiteral(" - ") + text(q, 1) + QStringLiteral(": ") + text(q, 2)
                   + QStringLiteral(" - ") + text(q, 3) + QStringLiteral(", ") + text(q, 4);
    return out;
}

bool irszEmpty()
{
    return !lum::data::hasRow(DbFile::Lummod, QStringLiteral("SELECT 1 FROM IRSZ LIMIT 1"));
}

std::optional<QString> placeByPostcodePrefix(const QString &prefix)
{
    return firstNameByPrefix(DbFile::Lummod, QStringLiteral("IRSZ"), QStringLiteral("IRSZ"), QStringLiteral("Nev"), prefix);
}

std::optional<QString> placeByPostcode(const QString &postcode)
{
    const QVariant v = lum::data::scalar(DbFile::Lummod, QStringLiteral("SELECT Nev FROM IRSZ WHERE IRSZ = ? LIMIT 1"),
                                         {postcode});
    if (!v.isValid())
        return std::nullopt;
    return v.isNull() ? QString() : v.toString();
}

bool szakrendEmpty()
{
    return !lum::data::hasRow(DbFile::Lummod, QStringLiteral("SELECT 1 FROM SZAKREND LIMIT 1"));
}

bool szakrendHas(const QString &code)
{
    return lum::data::hasRow(DbFile::Lummod, QStringLiteral("SELECT 1 FROM SZAKREND WHERE REND_KOD = ? LIMIT 1"), {code});
}

QStringList unitListEntries()
{
    return entries(DbFile::Lummod, QStringLiteral("SELECT REND_KOD, REND_NEV FROM SZAKREND ORDER BY rowid"));
}

QStringList doctorListEntries()
{
    return entries(DbFile::Lummod, QStringLiteral("SELECT ORVKOD, NEV FROM ORVOSOK ORDER BY rowid"));
}

std::optional<DefaultRow> defaultRow(const QString &unit)
{
    QSqlQuery q = lum::data::exec(DbFile::Lumdata,
                                  QStringLiteral("SELECT ORVKOD, NAPLO FROM \"DEFAULT\" WHERE SZAKREND = ? LIMIT 1"), {unit});
    if (!q.next())
        return std::nullopt;
    DefaultRow r;
    r.orvkod = text(q, 0);
    if (!q.value(1).isNull()) {
        bool ok = false;
        const qint64 n = q.value(1).toLongLong(&ok);
        if (ok)
            r.naplo = n;
    }
    return r;
}

QString getFunkcBeavKod(int keyCode)
{
    const QVariant v = lum::data::scalar(
        DbFile::Lummod, QStringLiteral("SELECT BEAVKOD FROM FUNKCIO WHERE substr(FUNKCIO, 6) = ? ORDER BY rowid LIMIT 1"),
        {QString::number(keyCode)});
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

std::optional<QString> beavNameByPrefix(const QString &prefix)
{
    return firstNameByPrefix(DbFile::Beav, QStringLiteral("BEAV"), QStringLiteral("BEAV_KOD"), QStringLiteral("BEAV_NEV"),
                             prefix);
}

std::optional<QString> beavNameExact(const QString &code)
{
    const QVariant v =
        lum::data::scalar(DbFile::Beav, QStringLiteral("SELECT BEAV_NEV FROM BEAV WHERE BEAV_KOD = ? LIMIT 1"), {code});
    if (!v.isValid())
        return std::nullopt;
    return v.isNull() ? QString() : v.toString();
}

std::optional<QString> diagnosisName(const QString &code)
{
    const QVariant v =
        lum::data::scalar(DbFile::Diagnos, QStringLiteral("SELECT D_NEV FROM DIAGNOS WHERE D_KOD = ? LIMIT 1"), {code});
    if (!v.isValid())
        return std::nullopt;
    return v.isNull() ? QString() : v.toString();
}

OtherParams otherParams()
{
    OtherParams p;
    QSqlQuery q = lum::data::exec(DbFile::Lumdata, QStringLiteral("SELECT * FROM EGYEBPAR LIMIT 1"));
    if (!q.next())
        return p;
    p.hasRow = true;
    const auto col = [&](const QString &name) {
        const QVariant v = q.value(name);
        return v.isNull() ? QString() : v.toString();
    };
    p.ambErt = col(QStringLiteral("Amb_ert"));
    for (int i = 0; i < 5; ++i) {
        UserField &f = p.fields[std::size_t(i)];
        f.name = col(QStringLiteral("Felh%1_nev").arg(i + 1));
        f.shown = !f.name.trimmed().isEmpty();
        bool ok = false;
        const int len = col(QStringLiteral("Felh%1_hossz").arg(i + 1)).trimmed().toInt(&ok);
        // An empty or non-numeric length leaves the field without a limit.
        f.length = ok && len > 0 ? len : 0;
    }
    return p;
}

} // namespace lum::sheet::lumaddata
