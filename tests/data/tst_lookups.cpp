// The one look-up module: the first row in stored order decides, "not found"
// differs from "found but empty", and codes are compared whole.
#include "data/database.h"
#include "data/lookups.h"
#include "tests/support/workfolder.h"

#include <QtTest>

using lum::data::DbFile;

namespace {
void sql(DbFile file, const QString &statement, const QVariantList &values = {})
{
    lum::data::exec(file, statement, values);
}
} // namespace

class TestLookups : public QObject {
    Q_OBJECT
private slots:
    // Duplicated codes: the row stored first gives the value in every look-up
    // (BEAV, DIAGNOS and Paciensek keep their keys unique).
    void firstStoredRowDecides()
    {
        lum::test::WorkFolder folder;
        sql(DbFile::Lummod, QStringLiteral("INSERT INTO SZAKREND (REND_KOD, REND_NEV, SZORZO) VALUES ('0100', 'Első', "
                                           "1.5), ('0100', 'Második', 2)"));
        sql(DbFile::Lummod,
            QStringLiteral("INSERT INTO ORVOSOK (ORVKOD, NEV) VALUES ('12345', 'Első'), ('12345', 'Második')"));
        sql(DbFile::Lummod, QStringLiteral("INSERT INTO BEKULDO (KOD, NEV) VALUES ('B1', 'Első'), ('B1', 'Második')"));
        sql(DbFile::Lummod,
            QStringLiteral(
                "INSERT INTO ALLAMPOL (ROV, ORSZAG, EUKOD) VALUES ('HUN', 'Első', 'HU'), ('HUN', 'Második', 'XX')"));
        sql(DbFile::Lummod,
            QStringLiteral("INSERT INTO IRSZ (IRSZ, Nev) VALUES ('7621', 'Első'), ('7621', 'Második')"));
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (7, '111111110', 'Első')"));
        QCOMPARE(lum::lookup::unit(QStringLiteral("0100"))->multiplier, 1.5);
        QCOMPARE(*lum::lookup::doctorName(QStringLiteral("12345")), QStringLiteral("Első"));
        QCOMPARE(*lum::lookup::referrerName(QStringLiteral("B1")), QStringLiteral("Első"));
        QCOMPARE(lum::lookup::citizenship(QStringLiteral("HUN"))->euCode, QStringLiteral("HU"));
        QCOMPARE(*lum::lookup::placeByPostcode(QStringLiteral("7621")), QStringLiteral("Első"));
        QCOMPARE(lum::lookup::patientById(7)->taj, QStringLiteral("111111110"));
        QVERIFY(!lum::lookup::patientById(8));
    }

    // A caller can tell a missing code from a row with an empty value (a
    // failed look-up must never empty a stored town).
    void notFoundIsNotEmpty()
    {
        lum::test::WorkFolder folder;
        QVERIFY(!lum::lookup::placeByPostcode(QStringLiteral("7621")));
        QVERIFY(!lum::lookup::hasRows(DbFile::Lummod, QStringLiteral("IRSZ")));
        sql(DbFile::Lummod, QStringLiteral("INSERT INTO IRSZ (IRSZ, Nev) VALUES ('7621', NULL)"));
        const auto found = lum::lookup::placeByPostcode(QStringLiteral("7621"));
        QVERIFY(found.has_value());
        QCOMPARE(*found, QString());
        QVERIFY(!lum::lookup::placeByPostcode(QStringLiteral("762")));
        QVERIFY(lum::lookup::hasRows(DbFile::Lummod, QStringLiteral("IRSZ")));
        sql(DbFile::Beav,
            QStringLiteral("INSERT INTO BEAV (BEAV_KOD, BEAV_NEV, NEMET_PONT) VALUES ('11111', NULL, NULL)"));
        QCOMPARE(lum::lookup::intervention(QStringLiteral("11111"))->name, QString());
        QCOMPARE(lum::lookup::intervention(QStringLiteral("11111"))->points, 0.0);
    }

    // Codes are whole and literal: a quote or a wildcard finds only itself;
    // letter case is ignored as the code columns ignore it.
    void codesAreWholeAndLiteral()
    {
        lum::test::WorkFolder folder;
        sql(DbFile::Beav,
            QStringLiteral("INSERT INTO BEAV (BEAV_KOD, BEAV_NEV, NEMET_PONT) VALUES ('A''1', 'Idézőjeles', 3), "
                           "('B%', 'Százalék', 4), ('C1234', 'Harmadik', 5), ('C12', 'Rövid', 6)"));
        QCOMPARE(lum::lookup::intervention(QStringLiteral("A'1"))->name, QStringLiteral("Idézőjeles"));
        QVERIFY(!lum::lookup::intervention(QStringLiteral("' OR '1'='1")));
        QVERIFY(!lum::lookup::intervention(QStringLiteral("B")));
        QCOMPARE(lum::lookup::intervention(QStringLiteral("a'1"))->name, QStringLiteral("Idézőjeles"));
        // Prefix: the first code in code order that begins with the text.
        QCOMPARE(*lum::lookup::interventionNameByPrefix(QStringLiteral("C1")), QStringLiteral("Rövid"));
        QCOMPARE(*lum::lookup::interventionNameByPrefix(QStringLiteral("B%")), QStringLiteral("Százalék"));
        QVERIFY(!lum::lookup::interventionNameByPrefix(QStringLiteral("%")));
    }

    // A patient is found by the value of any identifier, letter case aside as
    // the column compares, the first in stored order; an empty one finds no
    // one, and a map keyed by identifierKey agrees with the column.
    void patientsByIdentifier()
    {
        lum::test::WorkFolder folder;
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (7, 'ÁB1234567', 'Első'), "
                                            "(8, 'áb1234567', 'Második'), (9, '', 'Üres'), (10, NULL, 'Nincs'), "
                                            "(11, '123456789', 'Hibás TAJ')"));
        const QSqlDatabase db = lum::data::db(DbFile::Lumdata);
        const QString table = QStringLiteral("main.\"Paciensek\"");
        QCOMPARE(lum::lookup::patientByIdentifier(db, table, QStringLiteral("áB1234567")), std::optional<qint64>(7));
        QCOMPARE(lum::lookup::patientByIdentifier(db, table, QStringLiteral("123456789")), std::optional<qint64>(11));
        QVERIFY(!lum::lookup::patientByIdentifier(db, table, QStringLiteral("AB1234567"))); // accents count
        QVERIFY(!lum::lookup::patientByIdentifier(db, table, QStringLiteral("123456789 ")));
        for (const QString &empty : {QString(), QStringLiteral(""), QStringLiteral("   ")}) {
            QVERIFY(!lum::lookup::namesPatient(empty));
            QVERIFY(!lum::lookup::patientByIdentifier(db, table, empty));
        }
        QCOMPARE(lum::lookup::identifierKey(QStringLiteral("ÁB1234567")),
                 lum::lookup::identifierKey(QStringLiteral("áb1234567")));
        QVERIFY(lum::lookup::identifierKey(QStringLiteral("AB1234567"))
                != lum::lookup::identifierKey(QStringLiteral("ÁB1234567")));
    }
};

QTEST_MAIN(TestLookups)
#include "tst_lookups.moc"
