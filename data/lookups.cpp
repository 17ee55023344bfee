/*
 * Looks up names and values in the code tables, the interventions, the diagnoses and the patient
 * table, each through a cached prepared statement of the data layer. Most look-ups go through
 * `firstRow`, which binds values by position, hands at most the first row to a lambda and finishes
 * the statement. An empty optional means no row matched. Exact look-ups take the first match in
 * rowid order when a code appears more than once; prefix look-ups take the lowest matching code.
 */
#include "data/lookups.h"

#include "data/collation.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace lum::lookup {

using lum::data::DbFile;

namespace {

QString textOf(const QVariant &v)
{
    // Keeps a NULL column as a null `QString`, so a missing name can be told from an empty one.
    return v.isNull() ? QString() : v.toString();
}

// Runs a cached look-up statement on its first row; f reads the row when
// there is one. The statement is finished before returning, so the cached
// statement holds no read lock between calls.
template <class F>
auto firstRow(DbFile file, const QString &sql, const QVariantList &values, F f)
    -> std::optional<decltype(f(std::declval<QSqlQuery &>()))>
{
    // Every caller with the same SQL shares this statement, so each call rebinds all its positions
    // before running it.
    QSqlQuery &q = lum::data::prepared(file, sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    lum::data::exec(q);
    std::optional<decltype(f(q))> result;
    if (q.next())
        result = f(q);
    q.finish();
    return result;
}

std::optional<QString> firstText(DbFile file, const QString &sql, const QVariantList &values)
{
    return firstRow(file, sql, values, [](QSqlQuery &q) { return textOf(q.value(0)); });
}

// Every text that begins with the prefix sorts below this bound.
QString rangeEnd(const QString &prefix)
{
    // For prefix "12" the bound is "12" followed by U+FFFF; the rows then lie between "12" and
    // that bound.
    return prefix + QChar(0xFFFF);
}

// The name of the first code that begins with the prefix, in code order: the
// range lets the code's index find the rows, the literal test decides.
std::optional<QString> firstByPrefix(DbFile file, const QString &table, const QString &code, const QString &name,
                                     const QString &prefix)
{
    // The prefix is bound three times: as the low end, against the high end, and once more for the
    // placeholder of `prefixClause`. Equal codes are ordered by rowid.
    return firstText(file,
                     QStringLiteral("SELECT %1 FROM %2 WHERE %3 >= ? AND %3 < ? AND ").arg(name, table, code)
                         + lum::data::prefixClause(code) + QStringLiteral(" ORDER BY %1, rowid LIMIT 1").arg(code),
                     {prefix, rangeEnd(prefix), prefix});
}

} // namespace

std::optional<Intervention> intervention(const QString &code)
{
    return firstRow(DbFile::Beav,
                    QStringLiteral("SELECT BEAV_NEV, NEMET_PONT FROM BEAV WHERE BEAV_KOD = ? ORDER BY rowid LIMIT 1"),
                    {code}, [](QSqlQuery &q) {
                        // A NULL point value reads as 0.
                        return Intervention{textOf(q.value(0)), q.value(1).toDouble()};
                    });
}

std::optional<QString> interventionNameByPrefix(const QString &prefix)
{
    return firstByPrefix(DbFile::Beav, QStringLiteral("BEAV"), QStringLiteral("BEAV_KOD"), QStringLiteral("BEAV_NEV"),
                         prefix);
}

std::optional<QString> diagnosisName(const QString &code)
{
    return firstText(DbFile::Diagnos,
                     QStringLiteral("SELECT D_NEV FROM DIAGNOS WHERE D_KOD = ? ORDER BY rowid LIMIT 1"), {code});
}

std::optional<Unit> unit(const QString &code)
{
    return firstRow(DbFile::Lummod,
                    QStringLiteral("SELECT REND_NEV, SZORZO FROM SZAKREND WHERE REND_KOD = ? ORDER BY rowid LIMIT 1"),
                    {code}, [](QSqlQuery &q) {
                        return Unit{textOf(q.value(0)), q.value(1).toDouble()};
                    });
}

std::optional<QString> doctorName(const QString &code)
{
    return firstText(DbFile::Lummod, QStringLiteral("SELECT NEV FROM ORVOSOK WHERE ORVKOD = ? ORDER BY rowid LIMIT 1"),
                     {code});
}

std::optional<QString> referrerName(const QString &code)
{
    return firstText(DbFile::Lummod, QStringLiteral("SELECT NEV FROM BEKULDO WHERE KOD = ? ORDER BY rowid LIMIT 1"),
                     {code});
}

std::optional<Citizenship> citizenship(const QString &rov)
{
    return firstRow(DbFile::Lummod,
                    QStringLiteral("SELECT ORSZAG, EUKOD FROM ALLAMPOL WHERE ROV = ? ORDER BY rowid LIMIT 1"), {rov},
                    [](QSqlQuery &q) {
                        return Citizenship{textOf(q.value(0)), textOf(q.value(1))};
                    });
}

std::optional<QString> placeByPostcode(const QString &postcode)
{
    return firstText(DbFile::Lummod, QStringLiteral("SELECT Nev FROM IRSZ WHERE IRSZ = ? ORDER BY rowid LIMIT 1"),
                     {postcode});
}

std::optional<QString> placeByPostcodePrefix(const QString &prefix)
{
    return firstByPrefix(DbFile::Lummod, QStringLiteral("IRSZ"), QStringLiteral("IRSZ"), QStringLiteral("Nev"), prefix);
}

bool postcodeHasPlace(const QString &postcode, const QString &place)
{
    // Both sides are trimmed before the exact match; no ORDER BY, since only whether a row exists
    // matters.
    return firstText(DbFile::Lummod, QStringLiteral("SELECT Nev FROM IRSZ WHERE IRSZ = ? AND Nev = ? LIMIT 1"),
                     {postcode.trimmed(), place.trimmed()})
        .has_value();
}

std::optional<PatientName> patientById(qint32 id)
{
    return firstRow(DbFile::Lumdata,
                    QStringLiteral("SELECT Neve, TAJ FROM Paciensek WHERE ID = ? ORDER BY rowid LIMIT 1"), {id},
                    [](QSqlQuery &q) {
                        return PatientName{textOf(q.value(0)), textOf(q.value(1))};
                    });
}

bool namesPatient(const QString &identifier)
{
    // An empty or whitespace-only identifier names no patient.
    return !identifier.trimmed().isEmpty();
}

QString namesPatientSql(const QString &column)
{
    // Every UTF-16 unit QString::trimmed strips, as SQLite's char() list.
    static const QString spaces = [] {
        // Built once, on first use, from the code units below U+FFFF that `QChar` counts as space.
        QStringList codes;
        for (char16_t u = 0; u < 0xFFFF; ++u)
            if (QChar(u).isSpace())
                codes << QString::number(int(u));
        return QStringLiteral("char(%1)").arg(codes.join(QLatin1Char(',')));
    }();
    // `TRIM` with that list strips what `trimmed()` strips, so the SQL test agrees with
    // `namesPatient`. A NULL column gives NULL here, which a WHERE clause treats as false.
    return QStringLiteral("TRIM(%1, %2) <> ''").arg(column, spaces);
}

QString identifierKey(const QString &identifier)
{
    return lum::data::huFold(identifier);
}

std::optional<qint64> patientByIdentifier(QSqlDatabase db, const QString &table, const QString &identifier)
{
    // A blank identifier returns empty without running any query.
    if (!namesPatient(identifier))
        return std::nullopt;
    // The first row in stored order through the TAJ index: an ORDER BY rowid
    // could let the planner walk the whole table instead.
    QSqlQuery &q = lum::data::prepared(
        db,
        QStringLiteral("SELECT \"ID\" FROM %1 WHERE rowid = (SELECT MIN(rowid) FROM %1 WHERE \"TAJ\" = ?)").arg(table));
    // The identifier is bound untrimmed, so it must match the stored TAJ exactly, spaces included.
    q.addBindValue(identifier);
    lum::data::exec(q);
    std::optional<qint64> id;
    if (q.next())
        id = q.value(0).toLongLong();
    // Finishing the statement releases its read lock before the cached statement waits for its
    // next call.
    q.finish();
    return id;
}

bool hasRows(DbFile file, const QString &table)
{
    // The table name is put in as given; the result is true as soon as one row exists.
    return lum::data::hasRow(file, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(table));
}

} // namespace lum::lookup
