/*
 * Checks, reads and writes the workstation identifier held in the single Gepazonosito row of the
 * Lumdata file. storeGepazon refuses the text by gepazonFault before any database work. It then
 * updates the first row, or inserts one when the table is empty, inside one transaction.
 */
#include "refdata/workstation.h"

#include "data/database.h"
#include "data/sqlerror.h"

namespace lum::refdata {

using data::DbFile;

// The blank check comes first, so "   " gives Empty, not WrongLength. The length counts blanks:
// "AB" gives WrongLength, while " A " passes.
GepazonFault gepazonFault(const QString &gepazon)
{
    if (gepazon.trimmed().isEmpty())
        return GepazonFault::Empty;
    if (gepazon.size() != kGepazonLength)
        return GepazonFault::WrongLength;
    return GepazonFault::None;
}

QString gepazonLengthMessage()
{
    return QStringLiteral("A gépazonosítónak pontosan három karakterből kell állnia!");
}

QString loadGepazon()
{
    // The first row by rowid is used; a Null value or an empty table gives the empty text.
    const QVariant v = data::scalar(DbFile::Lumdata, QStringLiteral(R"(SELECT "Gepazon" FROM "Gepazonosito" ORDER BY rowid LIMIT 1)"));
    return v.isNull() ? QString() : v.toString();
}

Outcome storeGepazon(const QString &typed)
{
    const QString title = QStringLiteral("Figyelmeztetés");
    switch (gepazonFault(typed)) {
    case GepazonFault::Empty:
        return Outcome::fail(QStringLiteral("Nem maradhat üresen a gépazonosító mező!"), ui::OkOnly, title);
    case GepazonFault::WrongLength: return Outcome::fail(gepazonLengthMessage(), ui::OkOnly, title);
    case GepazonFault::None: break;
    }
    try {
        data::Transaction tx(DbFile::Lumdata);
        // The existence test and the write share the transaction. The update touches only the
        // first row, so any later rows stay as they are.
        if (data::hasRow(DbFile::Lumdata, QStringLiteral(R"(SELECT 1 FROM "Gepazonosito" LIMIT 1)")))
            data::exec(DbFile::Lumdata,
                       QStringLiteral(R"(UPDATE "Gepazonosito" SET "Gepazon" = ? WHERE rowid = (SELECT rowid FROM "Gepazonosito" ORDER BY rowid LIMIT 1))"),
                       {typed});
        else
            data::exec(DbFile::Lumdata, QStringLiteral(R"(INSERT INTO "Gepazonosito" ("Gepazon") VALUES (?))"), {typed});
        tx.commit();
    } catch (const data::DbError &e) {
        return Outcome::fail(QStringLiteral("Az adatok tárolása nem sikerült!\r\n") + data::userReason(e), ui::Critical,
                             QStringLiteral("Hiba"));
    }
    return {};
}

} // namespace lum::refdata
