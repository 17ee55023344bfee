/*
 * Checks and stores the patient master frame's thirteen columns in Paciensek, and finds the
 * country of a citizenship code. storePatient always runs checkPatient first, so a refused store
 * never reaches the database. It then either inserts a new patient, with an identifier taken from
 * the Utolsok counter, and moves that counter, or updates the row named by target.rowId. Both
 * paths run in one transaction, and a DbError becomes a critical "Hiba" outcome carrying the user
 * reason. countryOf instead swallows database errors and returns no value.
 */
#include "refdata/patients.h"
#include "data/lookups.h"
#include "data/pagedmodel.h"
#include "data/sqlerror.h"

#include <QSqlQuery>

namespace lum::refdata {

using data::DbFile;

// The checks run in a fixed order and the first empty field wins: with both name and postcode
// empty, the message names "Név!" and the focus is PatientNeve. Only these seven fields are
// required, so TAJ, sex and the other columns may be stored empty.
Outcome checkPatient(const PatientFields &f)
{
    // The focus goes to the empty field: the value typed after the message
    // is the one missing, not a replacement for the field the store was
    // started from.
    auto missing = [](const QString &what, PatientField field) {
        return Outcome::fail(QStringLiteral("Kitöltetlen: ") + what, ui::Critical, QStringLiteral("Hiba"), field);
    };
    // The birth date counts as missing when it is still the untouched mask "____.__.__." or when
    // it is only blanks.
    if (f.szulDat == kUnfilledDate || f.szulDat.trimmed().isEmpty())
        return missing(QStringLiteral("Születési dátum!"), PatientSzulDat);
    if (f.neve.trimmed().isEmpty())
        return missing(QStringLiteral("Név!"), PatientNeve);
    if (f.irszam.trimmed().isEmpty())
        return missing(QStringLiteral("Irányitószám!"), PatientIrszam);
    if (f.city.trimmed().isEmpty())
        return missing(QStringLiteral("Lakhely!"), PatientCity);
    if (f.cim.trimmed().isEmpty())
        return missing(QStringLiteral("Cim!"), PatientCim);
    if (f.anyjaNeve.trimmed().isEmpty())
        return missing(QStringLiteral("Anyja neve!"), PatientAnyjaNeve);
    if (f.allampolRov.trimmed().isEmpty())
        return missing(QStringLiteral("Állampolgárság!"), PatientAllampolRov);
    return {};
}

Outcome storePatient(const RowTarget &target, const PatientFields &f, qint64 *newId)
{
    if (const Outcome c = checkPatient(f); !c.ok())
        return c;
    // Columns and values pair up by position with the "?" marks built below, so a new column needs
    // its value at the same place in both lists.
    const QStringList columns = {
        QStringLiteral("TAJ"),       QStringLiteral("Azon_tipus"),     QStringLiteral("Nem"),
        QStringLiteral("Szul_dat"),  QStringLiteral("Neve"),           QStringLiteral("Irszam"),
        QStringLiteral("City"),      QStringLiteral("Cim"),            QStringLiteral("Anyja_neve"),
        QStringLiteral("Leanykori_neve"), QStringLiteral("Allampol_rov"), QStringLiteral("KgySzam"),
        QStringLiteral("KgyLe")};
    const QVariantList values = {f.taj,       f.azonTipus, f.nem,           f.szulDat,     f.neve,
                                 f.irszam,    f.city,      f.cim,           f.anyjaNeve,   f.leanykoriNeve,
                                 f.allampolRov, f.kgySzam, f.kgyLe};
    // Every statement runs inside tx, and commit is reached only when all of them succeeded; any
    // throw skips it.
    try {
        data::Transaction tx(target.file);
        if (target.isNew()) {
            // Worked numbers: a counter of 41 gives id 42. With no Utolsok row, or a Null counter,
            // the id is 1.
            const QVariant last = data::scalar(target.file,
                                               QStringLiteral(R"(SELECT "UTPaciens" FROM "Utolsok" ORDER BY rowid LIMIT 1)"));
            // An invalid value means Utolsok has no row at all; the choice below between updating
            // the counter and inserting a first one rests on this.
            const bool hasCounter = last.isValid();
            qint64 id = (last.isNull() ? 0 : last.toLongLong()) + 1;
            // Never an identifier that a patient holds already (a counter
            // behind the table, after a merge or a restore).
            if (data::hasRow(target.file, QStringLiteral(R"(SELECT 1 FROM "Paciensek" WHERE "ID" = ?)"), {id}))
                id = data::scalar(target.file, QStringLiteral(R"(SELECT MAX("ID") FROM "Paciensek")")).toLongLong() + 1;
            // ID leads both lists so that it lines up with the id placed before values in the
            // bound list.
            QStringList names = {QStringLiteral("\"ID\"")};
            QStringList marks = {QStringLiteral("?")};
            for (const QString &c : columns) {
                names << data::quoted(c);
                marks << QStringLiteral("?");
            }
            data::exec(target.file, QStringLiteral(R"(INSERT INTO %1 (%2) VALUES (%3))")
                                        .arg(data::quoted(target.table), names.join(QStringLiteral(", ")),
                                             marks.join(QStringLiteral(", "))),
                       QVariantList{id} + values);
            // The counter receives the id actually issued. After a jump (counter 41, patient 42
            // present, highest ID 57, so id 58), the next new patient starts from 58.
            if (hasCounter)
                data::exec(target.file,
                           QStringLiteral(R"(UPDATE "Utolsok" SET "UTPaciens" = ? WHERE rowid = (SELECT rowid FROM "Utolsok" ORDER BY rowid LIMIT 1))"),
                           {id});
            else
                data::exec(target.file, QStringLiteral(R"(INSERT INTO "Utolsok" ("UTPaciens") VALUES (?))"), {id});
            tx.commit();
            // newId is set only after the commit, so a caller never receives an identifier whose
            // row was not written; for a change it is left untouched.
            if (newId)
                *newId = id;
        } else {
            QStringList parts;
            for (const QString &c : columns)
                parts << data::quoted(c) + QStringLiteral(" = ?");
            // The rowId is appended after the SET values because its placeholder is the last one,
            // in the WHERE clause.
            QSqlQuery q = data::exec(target.file, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                                      .arg(data::quoted(target.table), parts.join(QStringLiteral(", "))),
                                     values + QVariantList{target.rowId});
            // A row removed in the meantime updates zero rows; throwing turns that into the
            // store's failure message instead of a silent success.
            if (q.numRowsAffected() != 1)
                throw data::DbError(QStringLiteral("A módosítandó sor már nincs meg."));
            tx.commit();
        }
    } catch (const data::DbError &e) {
        return Outcome::fail(QStringLiteral("Az adatok tárolása nem sikerült!\r\n") + data::userReason(e), ui::Critical,
                             QStringLiteral("Hiba"));
    }
    return {};
}

// The code is passed to the lookup untrimmed; only an all-blank code is answered without one.
std::optional<QString> countryOf(const QString &rov)
{
    if (rov.trimmed().isEmpty())
        return std::nullopt;
    // An unknown code and a failed lookup both give no value, so the caller cannot tell them
    // apart.
    try {
        if (const auto found = lookup::citizenship(rov))
            return found->country;
    } catch (const data::DbError &) {
    }
    return std::nullopt;
}

} // namespace lum::refdata
