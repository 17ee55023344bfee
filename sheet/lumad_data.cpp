/*
 * Reads the entry window's lookup data from two database files: patients and the EGYEBPAR settings
 * from Lumdata, and postcodes, units, doctors and function-key bindings from Lummod. Postcode,
 * intervention and diagnosis names are passed through to the lookup module. The emptiness probes
 * ask for a single row, so the field rules can skip a check against an empty table. Patient
 * completion reads the lowest matching TAJ through an indexed range. The F1 patient list is a
 * model that pages its rows rather than a list of strings. NULL columns come back as empty text
 * throughout, except that a NULL KgyLe is also kept as its own flag.
 */
#include "sheet/lumad_data.h"

#include "data/collation.h"
#include "data/database.h"
#include "data/lookups.h"
#include "data/pagedmodel.h"

#include <QSqlQuery>
#include <QVariant>

namespace lum::sheet::lumaddata {

using lum::data::DbFile;

namespace {

QString text(const QSqlQuery &q, int i)
{
    // A NULL column reads as empty text, so callers cannot tell NULL from an empty value unless
    // they test the column first, as the KgyLe read does.
    return q.value(i).isNull() ? QString() : q.value(i).toString();
}

// Upper bound of a prefix range: every text that begins with the prefix sorts
// below it.
QString rangeEnd(const QString &prefix)
{
    // Worked: prefix "12" gives the range from "12" up to "12" followed by U+FFFF, so "123" falls
    // inside and "13" does not.
    return prefix + QChar(0xFFFF);
}

QStringList entries(DbFile file, const QString &sql)
{
    // Each result row becomes "first column - second column"; an empty table gives an empty list.
    QStringList out;
    QSqlQuery q = lum::data::exec(file, sql);
    while (q.next())
        out << text(q, 0) + QStringLiteral(" - ") + text(q, 1);
    return out;
}

} // namespace

bool patientsEmpty()
{
    // LIMIT 1 makes the probe stop at the first row, whatever the table's size.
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
    // Bind order must follow the placeholders: the lower bound, the upper bound, then the prefix
    // for the placeholder that the prefix clause adds.
    q.addBindValue(prefix);
    q.addBindValue(rangeEnd(prefix));
    q.addBindValue(prefix);
    lum::data::exec(q);
    // No patient in the range gives nullopt; ORDER BY TAJ with LIMIT 1 otherwise yields the lowest
    // matching TAJ.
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
    // The NULL test has to come before text() flattens the value, so the caller can show an empty
    // date for a NULL KgyLe.
    r.kgyLeNull = q.value(9).isNull();
    r.KgyLe = text(q, 9);
    r.Azon_tipus = text(q, 10);
    r.Nem = text(q, 11);
    r.Szul_dat = text(q, 12);
    // finish tells the driver that no more rows will be fetched, so the prepared statement can be
    // run again on the next call.
    q.finish();
    return r;
}

namespace {

// Shows one row per patient as a single joined text, reading the rows through PagedModel instead
// of holding them in memory.
class PatientListModel : public QAbstractListModel {
public:
    explicit PatientListModel(QObject *parent) : QAbstractListModel(parent), m_rows(this)
    {
        // The column order here fixes the indexes 0 to 4 that data() reads.
        m_rows.open(DbFile::Lumdata, QStringLiteral("Paciensek"),
                    {QStringLiteral("TAJ"), QStringLiteral("Neve"), QStringLiteral("Irszam"), QStringLiteral("City"),
                     QStringLiteral("Cim")});
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A flat list: only the invisible root has rows.
        return parent.isValid() ? 0 : m_rows.rowCount();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only display and edit roles are answered; every other role gets an empty variant.
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        const auto col = [&](int c) {
            const QVariant v = m_rows.value(index.row(), c);
            return v.isNull() ? QString() : v.toString();
        };
        // Worked: TAJ "111", name "A", postcode "1", city "B", street "C" gives "111 - A: 1 - B,
        // C".
        return col(0) + QStringLiteral(" - ") + col(1) + QStringLiteral(": ") + col(2) + QStringLiteral(" - ") + col(3)
               + QStringLiteral(", ") + col(4);
    }

private:
    lum::data::PagedModel m_rows;
};

} // namespace

QAbstractItemModel *patientListModel(QObject *parent)
{
    // The parent given here owns the returned model.
    return new PatientListModel(parent);
}

bool irszEmpty()
{
    // Text5_Change and Text5_Leave use this probe to skip the postcode lookups against an empty
    // table.
    return !lum::data::hasRow(DbFile::Lummod, QStringLiteral("SELECT 1 FROM IRSZ LIMIT 1"));
}

std::optional<QString> placeByPostcodePrefix(const QString &prefix)
{
    return lookup::placeByPostcodePrefix(prefix);
}

std::optional<QString> placeByPostcode(const QString &postcode)
{
    return lookup::placeByPostcode(postcode);
}

bool postcodeHasPlace(const QString &postcode, const QString &place)
{
    return lookup::postcodeHasPlace(postcode, place);
}

bool szakrendEmpty()
{
    // Text11_Leave checks a unit code only when this reports rows.
    return !lum::data::hasRow(DbFile::Lummod, QStringLiteral("SELECT 1 FROM SZAKREND LIMIT 1"));
}

bool szakrendHas(const QString &code)
{
    return lookup::unit(code).has_value();
}

QStringList unitListEntries()
{
    // Ordered by rowid, so the list follows the stored order.
    return entries(DbFile::Lummod, QStringLiteral("SELECT REND_KOD, REND_NEV FROM SZAKREND ORDER BY rowid"));
}

QStringList doctorListEntries()
{
    return entries(DbFile::Lummod, QStringLiteral("SELECT ORVKOD, NEV FROM ORVOSOK ORDER BY rowid"));
}

QString getFunkcBeavKod(int keyCode)
{
    // SQLite's substr counts from 1, so the match starts at the sixth character and compares text:
    // key code 113 matches a FUNKCIO whose text from there on is "113". With several matches, the
    // first by rowid wins.
    const QVariant v = lum::data::scalar(
        DbFile::Lummod, QStringLiteral("SELECT BEAVKOD FROM FUNKCIO WHERE substr(FUNKCIO, 6) = ? ORDER BY rowid LIMIT 1"),
        {QString::number(keyCode)});
    // No row, or a NULL BEAVKOD, gives the empty text.
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

std::optional<QString> beavNameByPrefix(const QString &prefix)
{
    return lookup::interventionNameByPrefix(prefix);
}

std::optional<QString> beavNameExact(const QString &code)
{
    const auto found = lookup::intervention(code);
    // Only the name of the found intervention is returned.
    return found ? std::optional<QString>(found->name) : std::nullopt;
}

std::optional<QString> diagnosisName(const QString &code)
{
    return lookup::diagnosisName(code);
}

OtherParams otherParams()
{
    OtherParams p;
    // Only the first row of EGYEBPAR is read, and its columns are picked by name.
    QSqlQuery q = lum::data::exec(DbFile::Lumdata, QStringLiteral("SELECT * FROM EGYEBPAR LIMIT 1"));
    // Without a row, the defaults stand: hasRow is false, and all five user fields are hidden and
    // have no length limit.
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
        // i = 0 reads Felh1_nev, and i = 4 reads Felh5_nev.
        f.name = col(QStringLiteral("Felh%1_nev").arg(i + 1));
        // A name made only of spaces keeps the field hidden.
        f.shown = !f.name.trimmed().isEmpty();
        bool ok = false;
        // Worked: " 12 " gives 12, while "-3" and "abc" both give 0.
        const int len = col(QStringLiteral("Felh%1_hossz").arg(i + 1)).trimmed().toInt(&ok);
        // An empty or non-numeric length leaves the field without a limit.
        f.length = ok && len > 0 ? len : 0;
    }
    return p;
}

} // namespace lum::sheet::lumaddata
