/*
 * Checks and stores the rows of small code tables; each store function returns a default Outcome
 * on success, or a failed one that carries the message, the icon, the title and the index of the
 * field to focus. Checks run in field order, so the first blank required field decides the
 * message, and only then is writeRow called, which inserts a new row or updates the target row by
 * rowid. A database error is turned into a failed Outcome instead of leaving the function. Helpers
 * format stored values for the entry boxes, and the intervention searches pick rows of the BEAV
 * table in rowid order.
 */
#include "platform/numbers.h"
#include "refdata/codeframes.h"
#include "data/pagedmodel.h"

#include "data/collation.h"
#include "data/sqlerror.h"

#include <QLocale>
#include <QSqlQuery>
#include <cmath>
#include <optional>

namespace lum::refdata {

using data::DbFile;

namespace {

const QString kHiba = QStringLiteral("Hiba");

bool blank(const QString &s)
{
    return s.trimmed().isEmpty();
}

Outcome missing(const QString &what, int focus)
{
    // The message is the prefix "Kitöltetlen: " followed by the field's label, so each caller
    // passes only its label and the field to focus.
    return Outcome::fail(QStringLiteral("Kitöltetlen: ") + what, ui::Critical, kHiba, focus);
}

Outcome writeFailed(const data::DbError &e)
{
    // The reason from the database follows a CRLF, so it appears on its own line under the fixed
    // message.
    return Outcome::fail(QStringLiteral("Az adatok tárolása nem sikerült!\r\n") + data::userReason(e), ui::Critical,
                         kHiba);
}

// Writes the columns of a row: an UPDATE of the target row or an INSERT.
void writeRow(const RowTarget &target, const QStringList &columns, const QVariantList &values)
{
    QStringList parts;
    // An insert names only the given columns, so a column left out gets the table's default value.
    if (target.isNew()) {
        QStringList marks;
        for (const QString &c : columns) {
            parts << data::quoted(c);
            marks << QStringLiteral("?");
        }
        data::exec(target.file, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(data::quoted(target.table), parts.join(QStringLiteral(", ")),
                                         marks.join(QStringLiteral(", "))),
                   values);
        return;
    }
    for (const QString &c : columns)
        parts << data::quoted(c) + QStringLiteral(" = ?");
    QVariantList all = values;
    all << target.rowId;
    QSqlQuery q = data::exec(target.file, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                              .arg(data::quoted(target.table), parts.join(QStringLiteral(", "))),
                             all);
    // An update that matches no row, because the rowid no longer exists, throws so that the caller
    // reports a failure instead of storing nothing.
    if (q.numRowsAffected() != 1)
        throw data::DbError(QStringLiteral("A módosítandó sor már nincs meg."));
}


} // namespace

QString blankSafe(const QVariant &value)
{
    // Null and whitespace-only values both give a null QString; any other text is returned
    // untrimmed, its spaces included.
    if (value.isNull())
        return QString();
    const QString text = value.toString();
    return text.trimmed().isEmpty() ? QString() : text;
}

QString functionKeyName(const QString &code)
{
    bool ok = false;
    const int n = code.toInt(&ok);
    // Only the plain decimal text of 113 to 120 is accepted and named by n - 111: "113" gives "F2"
    // and "120" gives "F9"; "0113" fails the QString::number comparison and gives an empty string.
    if (!ok || n < 113 || n > 120 || code != QString::number(n))
        return QString();
    return QStringLiteral("F%1").arg(n - 111);
}

QString functionKeyCode(const QString &binding)
{
    // For "F2 - 113", as storeFunkcio builds it with a two-character key name, this returns "113";
    // a binding of five characters or fewer gives an empty string.
    return binding.mid(5);
}

QString multiplierText(const QVariant &value)
{
    if (value.isNull() || value.toString().trimmed().isEmpty())
        return QString();
    QLocale hu(QLocale::Hungarian);
    hu.setNumberOptions(QLocale::OmitGroupSeparator);
    // Formats with up to 15 significant digits and no group separators, so 1.5 shows as "1,5" and
    // 1500 as "1500".
    return hu.toString(value.toDouble(), 'g', 15);
}

Outcome storeIrsz(const RowTarget &target, const QString &text1, const QString &text2)
{
    if (blank(text1))
        return missing(QStringLiteral("IRÁNYÍTÓSZÁM!"), IrszText1);
    if (blank(text2))
        return missing(QStringLiteral("HELYSÉGNÉV!"), IrszText2);
    try {
        writeRow(target, {QStringLiteral("IRSZ"), QStringLiteral("Nev")}, {text1, text2});
    } catch (const data::DbError &e) {
        return writeFailed(e);
    }
    return {};
}

Outcome storeSzakrend(const RowTarget &target, const QStringList &boxes)
{
    static const QStringList columns = {
        QStringLiteral("REND_KOD"), QStringLiteral("REND_NEV"), QStringLiteral("SZORZO"),
        QStringLiteral("S"),        QStringLiteral("ST"),       QStringLiteral("ORVOSKOD"),
        QStringLiteral("NORV"),     QStringLiteral("GOND"),     QStringLiteral("NGOND")};
    if (blank(boxes.value(0)))
        return missing(QStringLiteral("RENDELŐKÓD!"), 0);
    if (blank(boxes.value(1)))
        return missing(QStringLiteral("RENDELŐNÉV!"), 1);
    // The multiplier is always written; a box that holds no number (empty, or
    // only a comma) is refused rather than stored as something else.
    const std::optional<double> szorzo = lum::text::typedNumber(boxes.value(2));
    if (!szorzo)
        return Outcome::fail(QStringLiteral("Hibás érték: SZORZÓ!"), ui::Critical, kHiba, 2);
    QStringList written;
    QVariantList values;
    // Index 2 (SZORZO) is always written as the parsed number; every other column is written only
    // when its box is not blank, so on an update a blank box leaves the stored value unchanged.
    for (int i = 0; i < columns.size(); ++i) {
        if (i == 2) {
            written << columns.at(i);
            values << *szorzo;
        } else if (!blank(boxes.value(i))) {
            written << columns.at(i);
            values << boxes.value(i);
        }
    }
    try {
        writeRow(target, written, values);
    } catch (const data::DbError &e) {
        return writeFailed(e);
    }
    return {};
}

Outcome storeOrvosok(const RowTarget &target, const QStringList &boxes, qint64 *existing)
{
    static const QStringList columns = {QStringLiteral("ORVKOD"), QStringLiteral("NEV"), QStringLiteral("KOD"),
                                        QStringLiteral("BEOSZTAS"), QStringLiteral("RANG")};
    // existing is set to -1 first, so a caller sees a rowid in it only after the duplicate-code
    // failure.
    if (existing)
        *existing = -1;
    if (blank(boxes.value(0)))
        return missing(QStringLiteral("ORVOSKÓD!"), 0);
    if (blank(boxes.value(1)))
        return missing(QStringLiteral("ORVOSNÉV!"), 1);
    if (blank(boxes.value(2)))
        return missing(QStringLiteral("KÓD!"), 2);
    try {
        // The duplicate check runs only for new rows and compares the trimmed code; the earliest
        // matching rowid is passed back through existing.
        if (target.isNew()) {
            const QVariant found = data::scalar(
                target.file,
                QStringLiteral(R"(SELECT rowid FROM %1 WHERE "ORVKOD" = ? ORDER BY rowid LIMIT 1)")
                    .arg(data::quoted(target.table)),
                {boxes.value(0).trimmed()});
            if (found.isValid()) {
                if (existing)
                    *existing = found.toLongLong();
                // Another code is typed over the one taken.
                return Outcome::fail(QStringLiteral("Ilyen orvoskód már van az adatbázisban, újra nem rögzíthető!"),
                                     ui::Critical, QString(), 0);
            }
        }
        // The numeric code is always written, rounded to a whole number.
        const std::optional<double> kod = lum::text::typedNumber(boxes.value(2));
        // Codes beyond the 32-bit signed range are refused; within it, nearbyint under the default
        // rounding mode rounds halves to even, so "12.5" is stored as 12 and "13.5" as 14.
        if (!kod || std::fabs(*kod) > 2147483647.0)
            return Outcome::fail(QStringLiteral("Hibás érték: KÓD!"), ui::Critical, kHiba, 2);
        QStringList written;
        QVariantList values;
        for (int i = 0; i < columns.size(); ++i) {
            if (i == 2) {
                written << columns.at(i);
                values << qlonglong(std::nearbyint(*kod));
            } else if (!blank(boxes.value(i))) {
                written << columns.at(i);
                values << boxes.value(i);
            }
        }
        writeRow(target, written, values);
    } catch (const data::DbError &e) {
        return writeFailed(e);
    }
    return {};
}

Outcome storeAllampol(const RowTarget &target, const QString &text8, const QString &text9)
{
    if (blank(text8))
        return missing(QStringLiteral("ORSZÁG NEVE!"), AllampolText8);
    if (blank(text9))
        return missing(QStringLiteral("RÖVIDÍTÉS!"), AllampolText9);
    try {
        writeRow(target, {QStringLiteral("ORSZAG"), QStringLiteral("ROV")}, {text8, text9});
    } catch (const data::DbError &e) {
        return writeFailed(e);
    }
    return {};
}

// None of this function's fields is required; blank KOD and NEV are written as they are.
Outcome storeBekuldo(const RowTarget &target, const QString &text10, const QString &text11)
{
    try {
        writeRow(target, {QStringLiteral("KOD"), QStringLiteral("NEV")}, {text10, text11});
    } catch (const data::DbError &e) {
        return writeFailed(e);
    }
    return {};
}

Outcome storeFunkcio(const RowTarget &target, const QString &keyName, const QString &text12, const QString &text13,
                     qint64 *existing)
{
    // existing is set to -1 first and holds a rowid only after the duplicate-key failure below.
    if (existing)
        *existing = -1;
    if (blank(text12))
        return missing(QStringLiteral("Billentyű kód!"), FunkcioText12);
    if (blank(text13))
        return missing(QStringLiteral("Beavatkozás kód!"), FunkcioText13);
    try {
        if (target.isNew()) {
            // The stored FUNKCIO value carries the key name in front of the typed code (see the
            // write below), so an equality test on the trimmed code alone would not find it;
            // containsClause is used against it instead.
            const QVariant found = data::scalar(target.file,
                                                QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY rowid LIMIT 1")
                                                    .arg(data::quoted(target.table),
                                                         data::containsClause(QStringLiteral("\"FUNKCIO\""))),
                                                {text12.trimmed()});
            if (found.isValid()) {
                if (existing)
                    *existing = found.toLongLong();
                // Another key is pressed in the key field.
                return Outcome::fail(QStringLiteral("Ilyen funkció billentyű már van definiálva, újra nem rögzíthető!"),
                                     ui::Critical, QString(), FunkcioText12);
            }
        }
        // The key field is stored as the key name, " - " and the typed code, so "F3" and "114"
        // give "F3 - 114", which functionKeyCode reads back as "114".
        writeRow(target, {QStringLiteral("FUNKCIO"), QStringLiteral("BEAVKOD")},
                 {keyName + QStringLiteral(" - ") + text12, text13});
    } catch (const data::DbError &e) {
        return writeFailed(e);
    }
    return {};
}

Outcome storeDrug(const RowTarget &target, DrugFields &f)
{
    // The own drug list's messages carry the information icon and no title text.
    const QString noTitle = QStringLiteral(" ");
    if (blank(f.forma))
        return Outcome::fail(QStringLiteral("Forma kitöltése kötelező!"), ui::Information, noTitle, DrugForma);
    // The limit counts the untrimmed text, so leading or trailing spaces count toward the 10
    // characters.
    if (f.forma.size() > 10)
        return Outcome::fail(QStringLiteral("A forma maximum 10 karakter lehet!"), ui::Information, noTitle, DrugForma);
    if (blank(f.nev))
        return Outcome::fail(QStringLiteral("Név kitöltése kötelező!"), ui::Information, noTitle, DrugNev);
    // Blank Mennyiseg and Sz are replaced with one space in f itself, so the caller's fields
    // change too and the row gets a space, not an empty text.
    if (blank(f.mennyiseg))
        f.mennyiseg = QStringLiteral(" ");
    if (blank(f.sz))
        f.sz = QStringLiteral(" ");
    if (blank(f.alkalmazas))
        return Outcome::fail(QStringLiteral("Alkalmazás, dózis kitöltése kötelező!"), ui::Information, noTitle,
                             DrugAlkalmazas);
    try {
        writeRow(target,
                 {QStringLiteral("Forma"), QStringLiteral("Nev"), QStringLiteral("Sz"), QStringLiteral("Mennyiseg"),
                  QStringLiteral("Alkalmazas"), QStringLiteral("TTT")},
                 {f.forma, f.nev, f.sz, f.mennyiseg, f.alkalmazas, f.ttt});
    } catch (const data::DbError &e) {
        return Outcome::fail(QStringLiteral("Az adatok tárolása nem sikerült!\r\n") + data::userReason(e),
                             ui::Information, noTitle);
    }
    return {};
}

qint64 firstInterventionWithPrefix(const QString &typed)
{
    const QString t = typed.trimmed();
    // A blank text gives -1 without a query; otherwise the earliest rowid whose BEAV_KOD meets
    // prefixClause for the trimmed text is returned.
    if (t.isEmpty())
        return -1;
    const QVariant v = data::scalar(DbFile::Beav,
                                    QStringLiteral(R"(SELECT rowid FROM "BEAV" WHERE %1 ORDER BY rowid LIMIT 1)")
                                        .arg(data::prefixClause(QStringLiteral("\"BEAV_KOD\""))),
                                    {t});
    return v.isValid() ? v.toLongLong() : -1;
}

qint64 nextInterventionMatch(const QString &typed, qint64 afterRowId)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return -1;
    const QString condition = QStringLiteral("(%1 OR %2)")
                                  .arg(data::containsClause(QStringLiteral("\"BEAV_KOD\"")),
                                       data::containsClause(QStringLiteral("\"BEAV_NEV\"")));
    // The trimmed text is bound twice, once for each containsClause, and then afterRowId for
    // "rowid > ?"; passing -1 starts from the first match.
    QVariant v = data::scalar(DbFile::Beav,
                              QStringLiteral(R"(SELECT rowid FROM "BEAV" WHERE %1 AND rowid > ? ORDER BY rowid LIMIT 1)")
                                  .arg(condition),
                              {t, t, afterRowId});
    if (!v.isValid()) // none after it: again from the top
        v = data::scalar(DbFile::Beav,
                         QStringLiteral(R"(SELECT rowid FROM "BEAV" WHERE %1 ORDER BY rowid LIMIT 1)").arg(condition),
                         {t, t});
    // With a single match the second query returns afterRowId itself, so the caller gets the same
    // row again; no match at all gives -1.
    return v.isValid() ? v.toLongLong() : -1;
}

} // namespace lum::refdata
