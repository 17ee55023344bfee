/*
 * Inline helpers that write test rows straight into the working folder's database files and read a
 * composed document back. Each insert helper runs one INSERT with bound values through data::exec
 * against one file and table, and fixes the columns a test does not set. texts and item walk the
 * same TextItem list by position, so an index found with one names the same item in the other.
 */
#pragma once

#include "data/database.h"
#include "print/document.h"
#include "print/units.h"

#include <QStringList>
#include <QVariantMap>

// Small data sets for the statistics tests, written straight into the
// working folder's files.
namespace lum::test::stats {

// Azonosito comes first, then every key of columns in the map's own sorted order, with one
// placeholder and one bound value per name so the three lists stay aligned; names go into the SQL
// text as given, only values are bound.
inline void sheet(const QString &id, const QVariantMap &columns)
{
    QStringList names{QStringLiteral("Azonosito")}, marks{QStringLiteral("?")};
    QVariantList values{id};
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    data::exec(data::DbFile::Lumdata,
               QStringLiteral("INSERT INTO BETEG (%1) VALUES (%2)").arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
               values);
}

// A code with no BEAV row still inserts; the lists print such a line with empty cells.
inline void line(const QString &id, const QVariant &code, const QVariant &quantity)
{
    data::exec(data::DbFile::Lumdata, QStringLiteral("INSERT INTO EUSZOLG (Azonosito, Beav, Menny, BeavJelleg) VALUES (?, ?, ?, 'A')"),
               {id, code, quantity});
}

// Sex and birth date default to the values a list prints joined by a slash for a patient given
// none.
inline void patient(int id, const QString &taj, const QString &name, const QString &sex = QStringLiteral("1"),
                    const QString &born = QStringLiteral("1970.01.01."), const QString &idType = QStringLiteral("1"))
{
    data::exec(data::DbFile::Lumdata,
               QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve, Irszam, City, Cim, Nem, Szul_dat, Azon_tipus) "
                              "VALUES (?, ?, ?, '1111', 'Budapest', 'Fő utca 1.', ?, ?, ?)"),
               {id, taj, name, sex, born, idType});
}

// The lists multiply points by SZORZO, so at 1.5 twenty points give 30 forints.
inline void unit(const QString &code, const QString &name, double multiplier)
{
    data::exec(data::DbFile::Lummod, QStringLiteral("INSERT INTO SZAKREND (REND_KOD, REND_NEV, SZORZO) VALUES (?, ?, ?)"),
               {code, name, multiplier});
}

inline void intervention(const QString &code, const QString &name, double points)
{
    data::exec(data::DbFile::Beav, QStringLiteral("INSERT INTO BEAV (BEAV_KOD, BEAV_NEV, NEMET_PONT) VALUES (?, ?, ?)"),
               {code, name, points});
}

inline void diagnosis(const QString &code, const QString &name)
{
    data::exec(data::DbFile::Diagnos, QStringLiteral("INSERT INTO DIAGNOS (D_KOD, D_NEV) VALUES (?, ?)"), {code, name});
}

inline void doctor(const QString &code, const QString &name)
{
    data::exec(data::DbFile::Lummod, QStringLiteral("INSERT INTO ORVOSOK (ORVKOD, NEV) VALUES (?, ?)"), {code, name});
}

// The single institution row whose name and tax number the statements print in their heading.
inline void institution()
{
    data::exec(data::DbFile::Lumdata,
               QStringLiteral("INSERT INTO intezet (Int_nev, City, Bankszamla, Adoig_szam) VALUES "
                              "('Próba Szakrendelő', 'Szeged', '11111111-22222222-33333333', '12345678-1-06')"));
}

// The texts of a document's body items, as they print (escaped characters
// of user data back to themselves).
inline QStringList texts(const print::qcPrinter &doc)
{
    QStringList out;
    // The const_cast only reaches TextItem(); the loop reads each item's text and changes no item.
    for (const auto &item : const_cast<print::qcPrinter &>(doc).TextItem()) {
        QString t = item->Text();
        for (QChar &c : t)
            c = print::printedChar(c);
        out << t;
    }
    return out;
}

inline print::qcTextItem *item(print::qcPrinter &doc, int index0)
{
    // Counts from zero in the order the list added items, so item(doc, 35) holds texts(doc)[35].
    return doc.TextItem().at(index0);
}

} // namespace lum::test::stats
