#include "sheet/newsheet.h"
#include "sheet/interventions.h"

#include "data/database.h"
#include "platform/clock.h"
#include "platform/datetext.h"
#include "platform/dialogs.h"
#include "refdata/workstation.h"

#include <QSqlQuery>
#include <QVariant>

namespace lum::sheet {
namespace {

using lum::data::DbFile;

// The running number of a sheet identifier: seven digits after the
// workstation identifier.
constexpr int kSorszamJegyek = 7;
constexpr qint64 kLegnagyobbSorszam = 9999999;

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

Azonosito kovetkezoAzonosito(const QString &gepazon, const QString &endAzon)
{
    Azonosito out;
    // The workstation window's rule: three characters, not all blanks (the
    // running number is read back from characters 4 to 10).
    switch (lum::refdata::gepazonFault(gepazon)) {
    case lum::refdata::GepazonFault::Empty: out.hiba = QStringLiteral("Üres a gépazonosító!"); return out;
    case lum::refdata::GepazonFault::WrongLength: out.hiba = lum::refdata::gepazonLengthMessage(); return out;
    case lum::refdata::GepazonFault::None: break;
    }
    qint64 last = 0;
    const QString digits = endAzon.mid(3, 7).trimmed();
    if (!digits.isEmpty()) {
        bool ok = false;
        last = digits.toLongLong(&ok);
        if (!ok || last < 0) {
            out.hiba = QStringLiteral("Hibás az utoljára kiadott adatlap-azonosító: %1").arg(endAzon);
            return out;
        }
    }
    out.szamlalo = last + 1;
    if (out.szamlalo > 9999999) {
        out.hiba = QStringLiteral("Elfogyott az adatlap-azonosítók sorszáma!");
        return out;
    }
    out.azonosito = gepazon + QStringLiteral("%1").arg(out.szamlalo, 7, 10, QLatin1Char('0'));
    return out;
}

QString szabadAzonosito(const QString &gepazon, qint64 szamlalo)
{
    const auto azonositoOf = [&](qint64 n) { return gepazon + QStringLiteral("%1").arg(n, kSorszamJegyek, 10, QLatin1Char('0')); };
    // The highest identifier of this workstation in use: one indexed read.
    const QVariant legnagyobb = lum::data::scalar(
        DbFile::Lumdata,
        QStringLiteral("SELECT Azonosito FROM BETEG WHERE Azonosito >= ? AND Azonosito <= ? ORDER BY Azonosito DESC LIMIT 1"),
        {azonositoOf(0), azonositoOf(kLegnagyobbSorszam)});
    if (!legnagyobb.isNull()) {
        bool ok = false;
        const qint64 n = legnagyobb.toString().mid(gepazon.size()).toLongLong(&ok);
        if (ok && n >= szamlalo)
            szamlalo = n + 1;
    }
    // Identifiers outside that order (other letter case) are checked one by one.
    while (szamlalo <= kLegnagyobbSorszam
           && lum::data::hasRow(DbFile::Lumdata, QStringLiteral("SELECT 1 FROM BETEG WHERE Azonosito = ? LIMIT 1"),
                                {azonositoOf(szamlalo)}))
        ++szamlalo;
    return szamlalo > kLegnagyobbSorszam ? QString() : azonositoOf(szamlalo);
}

EgysegAjanlat egysegAjanlat(const QString &szakrend)
{
    EgysegAjanlat out;
    QSqlQuery &q = lum::data::prepared(
        DbFile::Lumdata,
        QStringLiteral("SELECT ORVKOD, NAPLO FROM \"DEFAULT\" WHERE SZAKREND = ? ORDER BY rowid LIMIT 1"));
    q.addBindValue(szakrend.trimmed());
    lum::data::exec(q);
    if (q.next()) {
        out.orvos = textOf(q.value(0));
        out.naplo = QString::number(q.value(1).toLongLong() + 1);
    } else {
        out.naplo = QStringLiteral("1");
    }
    q.finish();
    return out;
}

std::optional<SheetRecord> Uj()
{
    SheetRecord rec; // the start values of a new sheet
    rec.BeavJelleg = QStringLiteral("A");
    rec.MaskEdBox2 = lum::dates::toText(lum::clock::today());
    rec.MaskEdBox3 = lum::clock::time().toString(QStringLiteral("HH:mm"));

    // Unit and doctor of the stored sheet with the greatest identifier.
    {
        QSqlQuery &q = lum::data::prepared(
            DbFile::Lumdata, QStringLiteral("SELECT Szakrend, Orvkod FROM BETEG ORDER BY Azonosito DESC LIMIT 1"));
        lum::data::exec(q);
        if (q.next()) {
            rec.Text11 = textOf(q.value(0));
            rec.Text13 = textOf(q.value(1));
        }
        q.finish();
    }

    const EgysegAjanlat ajanlat = egysegAjanlat(rec.Text11);
    if (ajanlat.orvos)
        rec.Text13 = *ajanlat.orvos;
    rec.Text14 = ajanlat.naplo;

    const QString endAzon =
        textOf(lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT End_azon FROM AZONOSIT ORDER BY rowid LIMIT 1")));
    const QString gepazon = textOf(
        lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT Gepazon FROM Gepazonosito ORDER BY rowid LIMIT 1")));
    Azonosito azon = kovetkezoAzonosito(gepazon, endAzon);
    if (!azon.hiba.isEmpty()) {
        if (lum::refdata::gepazonFault(gepazon) != lum::refdata::GepazonFault::None)
            ui::msgBox(azon.hiba, ui::OkOnly);
        else
            ui::msgBox(azon.hiba, ui::Critical, QStringLiteral("Hiba"));
        return std::nullopt;
    }
    // A sheet already stored under the identifier (a merged or restored
    // database) keeps it: the new sheet moves past every identifier in use.
    const QString azonosito = szabadAzonosito(gepazon, azon.szamlalo);
    if (azonosito.isEmpty()) {
        ui::msgBox(QStringLiteral("Elfogyott az adatlap-azonosítók sorszáma!"), ui::Critical, QStringLiteral("Hiba"));
        return std::nullopt;
    }
    azon.azonosito = azonosito;
    rec.SSPanel54 = azon.azonosito;
    rec.SSPanel63 = azon.azonosito;
    // Lines left under this identifier by a run that ended without storing its
    // sheet (the program was killed) must not attach to the new sheet.
    Beavatkozasok_Elvet(azon.azonosito);

    {
        QSqlQuery q = lum::data::exec(DbFile::Lumdata,
                                      QStringLiteral("SELECT Int_nev, Irsz, City, cim FROM intezet ORDER BY rowid LIMIT 1"));
        if (q.next()) {
            rec.SSPanel2 = textOf(q.value(0));
            const QString irsz = textOf(q.value(1));
            const QString city = textOf(q.value(2));
            const QString cim = textOf(q.value(3));
            if (!irsz.isEmpty())
                rec.intcim = irsz;
            if (!city.isEmpty())
                rec.intcim += QStringLiteral(" - ") + city;
            if (!cim.isEmpty())
                rec.intcim += QStringLiteral(", ") + cim;
        }
    }

    {
        QSqlQuery q = lum::data::exec(
            DbFile::Lumdata,
            QStringLiteral("SELECT Felh1_nev, Felh2_nev, Felh3_nev, Felh4_nev, Felh5_nev FROM EGYEBPAR ORDER BY rowid LIMIT 1"));
        if (q.next())
            for (int i = 0; i < 5; ++i)
                rec.felhHasznalt[size_t(i)] = !textOf(q.value(i)).trimmed().isEmpty();
    }
    return rec;
}

bool gepazonHibas()
{
    try {
        return lum::refdata::gepazonFault(lum::refdata::loadGepazon()) != lum::refdata::GepazonFault::None;
    } catch (const lum::data::DbError &) {
        return false;
    }
}

} // namespace lum::sheet
