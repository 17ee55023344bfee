/*
 * Reads, checks and saves the other-parameters settings. These live partly in the first row of the
 * EGYEBPAR table and partly in INI sections. loadEgyebpar and readIniParams fill the values a
 * window shows, and checkOtherParams validates the user field lengths, the margins and the default
 * intervention type. storeOtherParams runs that check, updates the table row only when it was
 * read, then writes the INI sections one by one. practiceSystemLinks hands out one shared
 * PracticeSystemLinks instance.
 */
#include "refdata/otherparams.h"
#include "refdata/institution.h"

#include "data/database.h"
#include "data/sqlerror.h"
#include "platform/numbers.h"
#include "platform/secret.h"
#include "platform/setupini.h"

#include <QSqlQuery>
#include <cmath>

namespace lum::refdata {

using data::DbFile;

std::optional<EgyebparRow> loadEgyebpar()
{
    // Only the first row by rowid counts, and an empty table gives nullopt. Columns are read by
    // position: 0 is Amb_ert, 1 to 5 the names, 6 to 10 the lengths and 11 Attunes.
    QSqlQuery q = data::exec(DbFile::Lumdata,
                             QStringLiteral(R"(SELECT "Amb_ert", "Felh1_nev", "Felh2_nev", "Felh3_nev", "Felh4_nev",
                                 "Felh5_nev", "Felh1_hossz", "Felh2_hossz", "Felh3_hossz", "Felh4_hossz", "Felh5_hossz",
                                 "Attunes" FROM "EGYEBPAR" ORDER BY rowid LIMIT 1)"));
    if (!q.next())
        return std::nullopt;
    EgyebparRow row;
    row.ambErt = q.value(0);
    for (int i = 0; i < 5; ++i) {
        row.felhNev[i] = q.value(1 + i);
        row.felhHossz[i] = q.value(6 + i);
    }
    row.attunes = q.value(11).toLongLong() != 0;
    return row;
}

void readIniParams(OtherParams &p, QString *akvoSzolgText)
{
    p.rect = settings::readValue(QStringLiteral("VENY"), QStringLiteral("TOP"));
    p.recb = settings::readValue(QStringLiteral("VENY"), QStringLiteral("LEFT"));
    p.defBeavtip = settings::readValue(QStringLiteral("ADATLAP_DEF"), QStringLiteral("BEAV_TIP"));
    const QString ftEl = settings::readValue(QStringLiteral("ADATLAP_DEF"), QStringLiteral("FT_EL"));
    // Any FT_EL that starts with neither 0 nor 1, empty included, leaves amblapFteltunt as the
    // caller set it.
    if (ftEl.startsWith(QLatin1Char('0')))
        p.amblapFteltunt = false;
    else if (ftEl.startsWith(QLatin1Char('1')))
        p.amblapFteltunt = true;
    const QString meret = settings::readValue(QStringLiteral("ELSZNYILNYOM"), QStringLiteral("MERET"));
    // Only exactly A4 or A5 is kept; any other text becomes empty.
    p.elsznyilnyom = (meret == QLatin1String("A4") || meret == QLatin1String("A5")) ? meret : QString();
    p.webcim = settings::readValue(QStringLiteral("FRISSITES"), QStringLiteral("URL"));
    bool ok = false;
    const int proxy = settings::readValue(QStringLiteral("FRISSITES"), QStringLiteral("PROXY_ENG")).trimmed().toInt(&ok);
    // Proxy use needs a whole number above zero; empty or non-numeric text turns it off.
    p.proxyHasznalat = ok && proxy > 0;
    p.proxyCim = settings::readValue(QStringLiteral("FRISSITES"), QStringLiteral("PROXY_NEV"));
    p.proxyPort = settings::readValue(QStringLiteral("FRISSITES"), QStringLiteral("PROXY_PORT"));
    const QString szink = settings::readValue(QStringLiteral("AKVO"), QStringLiteral("SZINK")).trimmed();
    // Any text other than empty or 0, such as 2, turns the sync on.
    p.akvoSzink = !(szink.isEmpty() || szink == QLatin1String("0"));
    p.akvoEleresiUt = settings::readValue(QStringLiteral("AKVO"), QStringLiteral("ELERES"));
    const QString def = settings::readValue(QStringLiteral("AKVO"), QStringLiteral("DEF_SZOLG"));
    // DEF_SZOLG goes only to the optional out text, never into p.
    if (akvoSzolgText)
        *akvoSzolgText = def;
}

QString normalizeAmbErt(const QString &text)
{
    const QString t = text.trimmed();
    // The text is compared case-insensitively after trimming, so " nem " gives Nem. The stored
    // value is later cut to its first letter.
    if (t.compare(QLatin1String("Nem"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Nem");
    if (t.compare(QLatin1String("Igen"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Igen");
    // Empty or any other text: the notice is offered.
    return QStringLiteral("Igen");
}

QString beavTipCapitals(const QString &text)
{
    return text.toUpper();
}

bool isBeavTip(const QString &text)
{
    // The match is case-sensitive, so a lower-case a is rejected unless it was upper-cased first.
    return text == QLatin1String("A") || text == QLatin1String("V") || text == QLatin1String("C")
        || text == QLatin1String("D");
}

Outcome checkOtherParams(const OtherParams &p)
{
    // User fields are checked only when the table row was read. A field with an empty name is
    // skipped whatever its length.
    for (int i = 0; p.egyebparRead && i < 5; ++i) {
        if (p.felhNev[i].trimmed().isEmpty())
            continue;
        const QString length = p.felhHossz[i].trimmed();
        const std::optional<double> n = lum::text::typedNumber(length);
        // The length must round to 1..35 with std::nearbyint, which in the default mode rounds
        // halves to even. So 35.4 gives 35 and passes, 35.6 gives 36 and fails, and 0.5 gives 0
        // and fails. The error names the field by its 1-based number and points at FieldUser1 + i.
        const double rounded = n ? std::nearbyint(*n) : 0;
        if (length.isEmpty() || length == QLatin1String("0") || !n || rounded > 35 || rounded < 1)
            return Outcome::fail(QStringLiteral("Az %1. mező kitöltése helytelen!").arg(i + 1), ui::Critical,
                                 QStringLiteral("Hiba"), FieldUser1 + i);
    }
    // An empty margin is allowed; otherwise it must be a number of at least 0.
    auto marginOk = [](const QString &text) {
        if (text.trimmed().isEmpty())
            return true;
        const std::optional<double> n = lum::text::typedNumber(text);
        return n && *n >= 0;
    };
    if (!marginOk(p.rect))
        return Outcome::fail(QStringLiteral("A recept felső margó beállítása nem helyes!"), ui::Critical,
                             QStringLiteral("Hiba"), FieldRect);
    if (!marginOk(p.recb))
        return Outcome::fail(QStringLiteral("A recept bal margó beállítása nem helyes!"), ui::Critical,
                             QStringLiteral("Hiba"), FieldRecb);
    // The sheet knows only these kinds; another would be proposed for every
    // new intervention line.
    if (!p.defBeavtip.isEmpty() && !isBeavTip(p.defBeavtip))
        return Outcome::fail(QStringLiteral("Ilyen beavatkozás típus nincs!"), ui::Critical, QString(), FieldDefBeavtip);
    return {};
}

namespace {

void storeEgyebparRow(const OtherParams &p)
{
    data::Transaction tx(DbFile::Lumdata);
    // EGYEBPAR is handled as a single-row table: the row with the first rowid is the one updated.
    const QVariant rowid = data::scalar(DbFile::Lumdata, QStringLiteral(R"(SELECT rowid FROM "EGYEBPAR" ORDER BY rowid LIMIT 1)"));
    // With no row yet, a default row is inserted and committed, and the call repeats. The second
    // pass finds that row and does the update in its own transaction.
    if (!rowid.isValid()) {
        data::exec(DbFile::Lumdata, QStringLiteral(R"(INSERT INTO "EGYEBPAR" DEFAULT VALUES)"));
        tx.commit();
        storeEgyebparRow(p);
        return;
    }
    // Placeholders and values are appended in step, so their order must stay matched, with rowid
    // last for the WHERE clause. With only names 1 and 3 filled, SET gets Amb_ert, Felh1_nev,
    // Felh1_hossz, Felh2_nev, Felh3_nev, Felh3_hossz, Felh4_nev, Felh5_nev and Attunes.
    QStringList sets = {QStringLiteral("\"Amb_ert\" = ?")};
    QVariantList values = {normalizeAmbErt(p.combo1).left(1)};
    for (int i = 0; i < 5; ++i) {
        const QString name = p.felhNev[i].trimmed();
        sets << QStringLiteral("\"Felh%1_nev\" = ?").arg(i + 1);
        if (name.isEmpty()) {
            values << QStringLiteral(" "); // the length keeps its value
        } else {
            values << name;
            sets << QStringLiteral("\"Felh%1_hossz\" = ?").arg(i + 1);
            values << qlonglong(std::nearbyint(lum::text::typedNumber(p.felhHossz[i]).value_or(0)));
        }
    }
    sets << QStringLiteral("\"Attunes\" = ?");
    values << (p.check1 ? 1 : 0);
    values << rowid;
    data::exec(DbFile::Lumdata,
               QStringLiteral(R"(UPDATE "EGYEBPAR" SET %1 WHERE rowid = ?)").arg(sets.join(QStringLiteral(", "))), values);
    tx.commit();
}

QList<settings::Value> akvoSection(const OtherParams &p)
{
    QList<settings::Value> values = {{QStringLiteral("SZINK"), p.akvoSzink ? QStringLiteral("1") : QStringLiteral("0")},
                                     {QStringLiteral("ELERES"), p.akvoEleresiUt},
                                     {QStringLiteral("DEF_SZOLG"), p.defSzolg}};
    // The practice system's database password lives in this section too; the
    // save keeps it, in the current protected form.
    if (const std::optional<settings::Value> kept = settings::keptSecret(QStringLiteral("AKVO"), QStringLiteral("Password")))
        values.append(*kept);
    return values;
}

} // namespace

Outcome storeOtherParams(const OtherParams &p)
{
    // Nothing is written when the check fails.
    if (const Outcome c = checkOtherParams(p); !c.ok())
        return c;
    try {
        // A row the window could not read is not written over with the empty
        // fields it showed instead.
        if (p.egyebparRead)
            storeEgyebparRow(p);
    } catch (const data::DbError &e) {
        return Outcome::fail(QStringLiteral("Az adatok tárolása nem sikerült!\r\n") + data::userReason(e), ui::Critical,
                             QStringLiteral("Hiba"));
    }
    const QString one = QStringLiteral("1"), zero = QStringLiteral("0");
    const QList<QPair<QString, QList<settings::Value>>> sections = {
        {QStringLiteral("VENY"), {{QStringLiteral("TOP"), p.rect}, {QStringLiteral("LEFT"), p.recb}}},
        {QStringLiteral("ADATLAP_DEF"),
         {{QStringLiteral("BEAV_TIP"), p.defBeavtip}, {QStringLiteral("FT_EL"), p.amblapFteltunt ? one : zero}}},
        {QStringLiteral("ELSZNYILNYOM"), {{QStringLiteral("MERET"), p.elsznyilnyom}}},
        {QStringLiteral("FRISSITES"),
         {{QStringLiteral("URL"), p.webcim},
          {QStringLiteral("PROXY_NEV"), p.proxyCim},
          {QStringLiteral("PROXY_PORT"), p.proxyPort},
          {QStringLiteral("PROXY_ENG"), p.proxyHasznalat ? one : zero}}},
        {QStringLiteral("AKVO"), akvoSection(p)},
    };
    // Sections are saved in list order, and the first failure stops the loop. The table row and
    // any earlier sections stay saved, and the error shows the INI path.
    for (const auto &[section, values] : sections)
        if (!settings::saveSection(section, values))
            return Outcome::fail(QStringLiteral("A beállítások mentése nem sikerült! (%1)").arg(settings::iniPath()),
                                 ui::Critical, QStringLiteral("Hiba"));
    return Outcome::fail(kStoreSucceeded, ui::Information); // the message of a completed store
}

PracticeSystemLinks &practiceSystemLinks()
{
    // A function-local static is created on the first call and is the same object for every later
    // caller.
    static PracticeSystemLinks links;
    return links;
}

} // namespace lum::refdata
