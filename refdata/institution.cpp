/*
 * Reads, checks and writes the single institution record in table intezet of the Lumdata file,
 * looks up place names in the IRSZ postcode table of the Lummod file, and reads and saves the
 * ZUDAK login section of setup.ini. The record is the first row by rowid. loadInstitution reads
 * that row, and storeInstitution updates it, or inserts a row when the table is empty. The
 * database calls throw data::DbError, and callers catch it. intad runs checkInstitution before
 * storeInstitution, and each refusal carries the InstitutionField number of the field to return
 * to. setIniPathOnce fixes the ini path; institutionExists calls it, and the ZUDAK helpers rely on
 * it having run.
 */
#include "refdata/institution.h"

#include "data/collation.h"
#include "data/database.h"
#include "platform/setupini.h"

#include <QDir>
#include <QSqlQuery>

namespace lum::refdata {

using data::DbFile;

namespace {
// Process-wide flag: once it is raised the ini path is never recomputed, so a later change of the
// working folder does not move setup.ini.
bool g_iniPathSet = false;
} // namespace

void setIniPathOnce()
{
    if (g_iniPathSet)
        return;
    g_iniPathSet = true;
    // absoluteFilePath joins the name to the folder's absolute path: a working folder /data/lum
    // gives /data/lum/setup.ini.
    settings::setIniPath(QDir(data::workingFolder()).absoluteFilePath(QStringLiteral("setup.ini")));
}

bool institutionExists()
{
    setIniPathOnce();
    // Any row counts, whatever its contents, so a row whose fields are all empty still makes the
    // institution exist.
    return data::hasRow(DbFile::Lumdata, QStringLiteral(R"(SELECT 1 FROM "intezet" LIMIT 1)"));
}

std::optional<Institution> loadInstitution()
{
    // ORDER BY rowid LIMIT 1 picks the same row that storeInstitution's UPDATE targets, so any
    // further rows are ignored by both.
    QSqlQuery q = data::exec(DbFile::Lumdata,
                             QStringLiteral(R"(SELECT "Int_nev", "Gyogyi_kod", "Orv_kod", "Szakrend_kod", "irsz", "City",
                                 "cim", "Bankszamla", "Adoig_szam", "Kvf_kod" FROM "intezet" ORDER BY rowid LIMIT 1)"));
    if (!q.next())
        return std::nullopt;
    // A NULL column becomes a null QString, and meansNone tests isNull to treat a missing account
    // or tax number as none.
    auto s = [&q](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString(); };
    // Positional: the SELECT lists its columns in the member order of Institution (intNev,
    // gyogyiKod, orvKod, szakrendKod, irsz, city, cim, bankszamla, adoigSzam, kvfKod), so the two
    // must change together.
    return Institution{s(0), s(1), s(2), s(3), s(4), s(5), s(6), s(7), s(8), s(9)};
}

bool meansNone(const QString &stored)
{
    // "0", " 0 " and a null string mean none; an empty but non-null string does not, and neither
    // does "00".
    return stored.isNull() || stored.trimmed() == QLatin1String("0");
}

InstitutionCheck checkInstitution(const Institution &r)
{
    // Only the first failing check is returned. All emptiness checks run before any length check,
    // so an empty KVF code is reported before a GYÓGYINFOK code that is too short.
    auto status = [](const QString &text, int field) {
        return InstitutionCheck{Outcome::fail(text, 0, QString(), field), true};
    };
    auto box = [](const QString &text, int field) {
        return InstitutionCheck{Outcome::fail(text, ui::Critical, QStringLiteral("Hiba"), field), false};
    };
    // The postcode, street address, bank account and tax number are never required; only the six
    // fields checked here are.
    if (r.intNev.trimmed().isEmpty())
        return status(QStringLiteral(" Hiba: Az intézet neve mező üresen maradt!"), FText1);
    if (r.gyogyiKod.trimmed().isEmpty())
        return status(QStringLiteral(" Hiba: Az intézet GYÓGYINFOK kódja mező üresen maradt!"), FText2);
    if (r.orvKod.trimmed().isEmpty())
        return status(QStringLiteral(" Hiba: Az ellátó orvos kódja mező üresen maradt!"), FText3);
    if (r.szakrendKod.trimmed().isEmpty())
        return status(QStringLiteral(" Hiba: A szakrendelő kódja mező üresen maradt!"), FText4);
    if (r.city.trimmed().isEmpty())
        return status(QStringLiteral(" Hiba: Az intézet helységneve mező üresen maradt!"), FText5);
    if (r.kvfKod.trimmed().isEmpty())
        return status(QStringLiteral(" Hiba: Az intézet KVF kódja mező üresen maradt!"), FText8);
    // A code too short is told in a box like the other length checks.
    if (r.gyogyiKod.trimmed().size() < 4)
        return box(QStringLiteral("Hiba: az intézet GYÓGYINFOK kódja legalább 4 jegyű!"), FText2);
    // The lengths count characters of the trimmed text, not digits: "12a45" passes the doctor
    // code's minimum of 5. Only minimums are checked here; the typing limits of intad's fields set
    // the maximums.
    if (r.orvKod.trimmed().size() < 5)
        return box(QStringLiteral("Hiba: az ellátó orvos kódja 5 jegyű!"), FText3);
    if (r.szakrendKod.trimmed().size() < 9)
        return box(QStringLiteral("Hiba: a szakrendelő kódja 9 jegyű!"), FText4);
    if (r.kvfKod.trimmed().size() < 4)
        return box(QStringLiteral("Hiba: az intézet KVF kódja 4 jegyű!"), FText8);
    // When every check passes, a default-built InstitutionCheck is returned with status false.
    return {};
}

void storeInstitution(const Institution &r)
{
    // This order follows the column lists of the UPDATE and the INSERT below, which put City
    // before Bankszamla and irsz, cim last. It is not the struct's order, so both statements and
    // this list must change together.
    const QVariantList values = {r.intNev, r.gyogyiKod, r.orvKod,     r.szakrendKod, r.city,
                                 r.bankszamla, r.adoigSzam, r.kvfKod, r.irsz,        r.cim};
    // The existence test and the write run in one transaction. If exec throws, commit below is not
    // reached.
    data::Transaction tx(DbFile::Lumdata);
    // This is the same any-row test as institutionExists. When rows exist, the first one by rowid
    // is updated, which is the row loadInstitution reads.
    if (data::hasRow(DbFile::Lumdata, QStringLiteral(R"(SELECT 1 FROM "intezet" LIMIT 1)"))) {
        data::exec(DbFile::Lumdata,
                   QStringLiteral(R"(UPDATE "intezet" SET "Int_nev" = ?, "Gyogyi_kod" = ?, "Orv_kod" = ?,
                       "Szakrend_kod" = ?, "City" = ?, "Bankszamla" = ?, "Adoig_szam" = ?, "Kvf_kod" = ?, "irsz" = ?,
                       "cim" = ? WHERE rowid = (SELECT rowid FROM "intezet" ORDER BY rowid LIMIT 1))"),
                   values);
    } else {
        data::exec(DbFile::Lumdata,
                   QStringLiteral(R"(INSERT INTO "intezet" ("Int_nev", "Gyogyi_kod", "Orv_kod", "Szakrend_kod", "City",
                       "Bankszamla", "Adoig_szam", "Kvf_kod", "irsz", "cim") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?))"),
                   values);
    }
    tx.commit();
}

std::optional<QString> placeForPostcode(const QString &typed)
{
    const QString t = typed.trimmed();
    // An empty postcode gives an empty string, and the window then empties the place field.
    if (t.isEmpty())
        return QString();
    // An empty IRSZ table gives no value, so the caller leaves the place as it is instead of
    // clearing it.
    if (!data::hasRow(DbFile::Lummod, QStringLiteral(R"(SELECT 1 FROM "IRSZ" LIMIT 1)")))
        return std::nullopt;
    // data::prefixClause builds the WHERE on the quoted IRSZ column, with the trimmed text bound
    // as its value. Among several matching rows the one with the lowest rowid wins.
    QSqlQuery q = data::exec(DbFile::Lummod,
                             QStringLiteral(R"(SELECT "Nev" FROM "IRSZ" WHERE %1 ORDER BY rowid LIMIT 1)")
                                 .arg(data::prefixClause(QStringLiteral("\"IRSZ\""))),
                             {t});
    // No matching row empties the place, unlike an empty table. A NULL place name also gives an
    // empty string.
    if (q.next())
        return q.value(0).isNull() ? QString() : q.value(0).toString();
    return QString();
}

QString zudakLogin()
{
    return settings::readValue(QStringLiteral("ZUDAK"), QStringLiteral("Login"));
}

QString zudakPassword()
{
    // The password is read through the protected-value path of the settings layer, unlike the
    // login's plain read.
    return settings::readSecretValue(QStringLiteral("ZUDAK"), QStringLiteral("Password"));
}

bool saveZudak(const QString &login, const QString &password)
{
    // The third member of each entry marks the value as protected: false for Login, true for
    // Password.
    return settings::saveSection(QStringLiteral("ZUDAK"), {{QStringLiteral("Login"), login, false},
                                                           {QStringLiteral("Password"), password, true}});
}

} // namespace lum::refdata
