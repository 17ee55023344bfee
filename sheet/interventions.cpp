/*
 * Reads, adds and deletes the intervention lines that EUSZOLG stores under a sheet identifier. An
 * add checks the quantity text, the kind and the code, looking the code up in the BEAV table,
 * before it inserts. Adds and deletes run in a Lumdata transaction; in correction mode the same
 * transaction sets the sheet's Floppy and Floppy2 columns to 0. Each statement comes from
 * lum::data::prepared and is finished after reading so that it can run again.
 */
#include "sheet/interventions.h"

#include "data/database.h"
#include "platform/dialogs.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

namespace lum::sheet {
namespace {

using lum::data::DbFile;

QString textOf(const QVariant &v)
{
    // A NULL column gives a null QString.
    return v.isNull() ? QString() : v.toString();
}

void clearFlags(const QString &azonosito)
{
    QSqlQuery &q = lum::data::prepared(
        DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET Floppy = 0, Floppy2 = 0 WHERE Azonosito = ?"));
    // The identifier is trimmed here only; the reads and the insert bind it as given.
    q.addBindValue(azonosito.trimmed());
    lum::data::exec(q);
}

// The quantity as the number the line stores: digits with at most one
// decimal comma. Invalid QVariant when it is no number.
QVariant quantityValue(const QString &text)
{
    // Accepts digits with an optional comma and decimals, or a comma followed by digits: "12",
    // "1,5", "2," and ",5" match, a lone "," does not.
    static const QRegularExpression number(QStringLiteral("^\\d+(,\\d*)?$|^,\\d+$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return {};
    // Without a comma the digits are read as a whole number: "12" gives 12.
    if (!t.contains(QLatin1Char(',')))
        return t.toLongLong();
    QString dotted = t;
    dotted.replace(QLatin1Char(','), QLatin1Char('.'));
    const double d = dotted.toDouble();
    // A decimal with no fraction is stored as a whole number: "2," and "2,0" give 2, while "1,5"
    // gives 1.5 and ",5" gives 0.5.
    if (d == qint64(d))
        return qint64(d);
    return d;
}

} // namespace

QList<BeavSor> beavatkozasok(const QString &azonosito)
{
    QList<BeavSor> out;
    QSqlQuery &q = lum::data::prepared(
        DbFile::Lumdata,
        QStringLiteral("SELECT rowid, Azonosito, Beav, Menny, BeavJelleg FROM EUSZOLG WHERE Azonosito = ? ORDER BY rowid"));
    q.addBindValue(azonosito);
    lum::data::exec(q);
    while (q.next())
        out.append({q.value(0).toLongLong(), textOf(q.value(1)), textOf(q.value(2)), textOf(q.value(3)),
                    textOf(q.value(4))});
    // Releases the result so the shared prepared statement can be executed again.
    q.finish();
    return out;
}

int beavatkozasDb(const QString &azonosito)
{
    QSqlQuery &q =
        lum::data::prepared(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM EUSZOLG WHERE Azonosito = ?"));
    q.addBindValue(azonosito);
    lum::data::exec(q);
    // No result row gives 0.
    const int n = q.next() ? q.value(0).toInt() : 0;
    q.finish();
    return n;
}

Felvetel Beavatkozas_Felvesz(const QString &azonosito, const QString &kod, const QString &menny,
                             const QString &jelleg, bool javitas)
{
    // The emptiness check comes first, so a blank quantity gets its own message before the number
    // check runs.
    if (menny.trimmed().isEmpty()) {
        ui::msgBox(QStringLiteral("Mennyiség kitöltése kötelező!"), ui::Critical);
        return Felvetel::NincsMennyiseg;
    }
    const QVariant quantity = quantityValue(menny);
    if (!quantity.isValid()) {
        ui::msgBox(QStringLiteral("Hibás a mennyiség!"), ui::Critical);
        return Felvetel::HibasMennyiseg;
    }
    if (jelleg.trimmed().isEmpty()) {
        ui::msgBox(QStringLiteral("Jelleg kitöltése kötelező!"), ui::Critical);
        return Felvetel::NincsJelleg;
    }
    {
        // The code is bound untrimmed, so it must match BEAV_KOD exactly as typed. This lookup
        // uses the Beav database, not Lumdata.
        QSqlQuery &q = lum::data::prepared(DbFile::Beav, QStringLiteral("SELECT 1 FROM BEAV WHERE BEAV_KOD = ? LIMIT 1"));
        q.addBindValue(kod);
        lum::data::exec(q);
        const bool found = q.next();
        q.finish();
        if (!found) {
            ui::msgBox(QStringLiteral("Nincs ilyen kód a beavatkozás törzsben!"), ui::Critical, QStringLiteral("Hiba"));
            return Felvetel::NincsKod;
        }
    }
    // The insert and, in correction mode, the flag clearing are stored by the one commit below.
    lum::data::Transaction tx(DbFile::Lumdata);
    QSqlQuery &q = lum::data::prepared(
        DbFile::Lumdata, QStringLiteral("INSERT INTO EUSZOLG (Azonosito, Beav, Menny, BeavJelleg) VALUES (?, ?, ?, ?)"));
    q.addBindValue(azonosito);
    q.addBindValue(kod);
    q.addBindValue(quantity);
    q.addBindValue(jelleg.isNull() ? QString::fromLatin1("") : jelleg);
    lum::data::exec(q);
    if (javitas)
        clearFlags(azonosito);
    tx.commit();
    return Felvetel::Felveve;
}

bool Beavatkozas_Torol(std::optional<qint64> rowid, const QString &azonosito, bool javitas)
{
    if (!rowid) {
        ui::msgBox(QStringLiteral("Nincs kijelölve törlendő beavatkozás!"), ui::Critical, QStringLiteral("Hiba"));
        return false;
    }
    // Any answer but Yes leaves the line in place and returns false.
    if (ui::msgBox(QStringLiteral("Tényleg törölni akarja?"), int(ui::YesNo) | ui::Question, QStringLiteral("Kérdés")) !=
        ui::Yes)
        return false;
    lum::data::Transaction tx(DbFile::Lumdata);
    // Matching the identifier as well as the rowid keeps the delete to lines of the given sheet.
    QSqlQuery &q = lum::data::prepared(DbFile::Lumdata, QStringLiteral("DELETE FROM EUSZOLG WHERE rowid = ? AND Azonosito = ?"));
    q.addBindValue(*rowid);
    q.addBindValue(azonosito);
    lum::data::exec(q);
    if (javitas)
        clearFlags(azonosito);
    tx.commit();
    return true;
}

void Beavatkozasok_Elvet(const QString &azonosito)
{
    // An empty identifier deletes nothing.
    if (azonosito.isEmpty())
        return;
    lum::data::Transaction tx(DbFile::Lumdata);
    // The NOT EXISTS condition leaves the lines alone once a BETEG row carries the identifier.
    QSqlQuery &q = lum::data::prepared(
        DbFile::Lumdata, QStringLiteral("DELETE FROM EUSZOLG WHERE Azonosito = ? AND NOT EXISTS "
                                        "(SELECT 1 FROM BETEG WHERE BETEG.Azonosito = EUSZOLG.Azonosito)"));
    q.addBindValue(azonosito);
    lum::data::exec(q);
    tx.commit();
}

} // namespace lum::sheet
