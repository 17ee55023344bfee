// New-sheet preparation, the entry window's look-ups and the intervention lines.
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "sheet/interventions.h"
#include "sheet/lookups.h"
#include "sheet/newsheet.h"
#include "tests/sheet/sheetfixture.h"
#include "tests/support/workfolder.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

using namespace lum::sheet;
using namespace lum::test::sheet;
using lum::data::DbFile;

// Qt Test case for new-sheet preparation, the entry window's look-ups and intervention lines; Qt
// Test runs each private slot as a test, and a slot with a matching _data slot runs once per row
// added there.
class TestSheetNewSheet : public QObject {
    Q_OBJECT

private slots:
    void startValues();
    void unitAndDoctor();
    void identifier_data();
    void identifier();
    void workstationRefused_data();
    void workstationRefused();
    void indexedReads();
    void lookups();
    void lookupsEmptyTables();
    void addLine();
    void addRefusals_data();
    void addRefusals();
    void deleteLine();
    void correctionClearsFlags();
    void abandonedSheet();
    void identifierInUse_data();
    void identifierInUse();
};

void TestSheetNewSheet::startValues()
{
    lum::test::WorkFolder wf;
    alapadatok();
    // The fixed clock makes the new sheet's date and time predictable: 09:05:33 on 2026.12.14.
    // must come out as "2026.12.14." and "09:05", so the seconds are dropped and the date keeps
    // its trailing dot.
    lum::clock::FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 5, 33)));
    // Uj is checked as a boolean first because a refused preparation gives an empty result, as
    // workstationRefused shows.
    const auto rec = Uj();
    QVERIFY(rec);
    // Both identifier fields get the same new value, the fixture's last identifier AB10000041 plus
    // one, still ten characters long.
    QCOMPARE(rec->SSPanel54, QStringLiteral("AB10000042"));
    QCOMPARE(rec->SSPanel63, QStringLiteral("AB10000042"));
    QCOMPARE(rec->MaskEdBox2, QStringLiteral("2026.12.14."));
    QCOMPARE(rec->MaskEdBox3, QStringLiteral("09:05"));
    QCOMPARE(rec->SSPanel2, QStringLiteral("Teszt Szakrendelő"));
    QCOMPARE(rec->intcim, QStringLiteral("1111 - Budapest, Fő utca 1."));
    QCOMPARE(rec->Text1, QStringLiteral("0"));
    QCOMPARE(rec->Text3, QStringLiteral("0"));
    QCOMPARE(rec->Text8, QStringLiteral("HUN"));
    QCOMPARE(rec->Text19, QStringLiteral("01"));
    QCOMPARE(rec->Text20, QStringLiteral("00"));
    QCOMPARE(rec->Text21, QStringLiteral("1"));
    QCOMPARE(rec->Text22, QStringLiteral("0"));
    QCOMPARE(rec->Text37, QStringLiteral("1"));
    QCOMPARE(rec->BeavJelleg, QStringLiteral("A"));
    QCOMPARE(rec->Text48, QStringLiteral("10"));
    QCOMPARE(rec->Text52, QStringLiteral("0"));
    QCOMPARE(rec->Text72, QStringLiteral("0"));
    QCOMPARE(rec->VizDijOsszeg, QStringLiteral("0"));
    // An empty date field holds the blank mask with its dots, the same text the save tests name
    // kEmptyDate, not an empty string.
    QCOMPARE(rec->KGYLe, QStringLiteral("    .  .  ."));
    QCOMPARE(rec->BeutaloKelte, QStringLiteral("    .  .  ."));
    QCOMPARE(rec->eu.MaskEdBox10, QStringLiteral("    .  .  ."));
    QCOMPARE(rec->Text25, QStringLiteral("0"));
    // An empty SSPanel55 keeps the record out of correction mode; the save tests switch correction
    // on by setting it.
    QVERIFY(rec->SSPanel55.isEmpty());
    QVERIFY(!rec->isCorrection());
    // user field 1 is named, field 2 only blanks
    QCOMPARE(rec->felhHasznalt[0], true);
    QCOMPARE(rec->felhHasznalt[1], false);
    // empty BETEG and no DEFAULT row: empty unit and doctor, log number 1
    QVERIFY(rec->Text11.isEmpty());
    QVERIFY(rec->Text13.isEmpty());
    QCOMPARE(rec->Text14, QStringLiteral("1"));
    // two preparations without a save give the same identifier
    QCOMPARE(Uj()->SSPanel54, QStringLiteral("AB10000042"));
}

void TestSheetNewSheet::unitAndDoctor()
{
    lum::test::WorkFolder wf;
    alapadatok();
    // Three stored sheets are inserted out of order, so the preparation must take the row with the
    // highest Azonosito, AB10000007 with unit 0100, and not the last inserted AB10000006.
    sql(DbFile::Lumdata, QStringLiteral("INSERT INTO BETEG (Azonosito, Szakrend, Orvkod) VALUES "
                                        "('AB10000005', '0200', '11111'), ('AB10000007', '0100', '54321'), "
                                        "('AB10000006', '0300', '22222')"));
    // last stored sheet of a unit without a DEFAULT row
    auto rec = Uj();
    QCOMPARE(rec->Text11, QStringLiteral("0100"));
    QCOMPARE(rec->Text13, QStringLiteral("54321"));
    // Unit 0100 has no DEFAULT row yet, so the log number starts at 1.
    QCOMPARE(rec->Text14, QStringLiteral("1"));
    // with the unit's DEFAULT row its doctor and next log number win
    sql(DbFile::Lumdata, QStringLiteral("INSERT INTO \"DEFAULT\" (SZAKREND, ORVKOD, NAPLO, TN) VALUES ('0100', '12345', 41, 7)"));
    rec = Uj();
    QCOMPARE(rec->Text13, QStringLiteral("12345"));
    // The DEFAULT row's NAPLO of 41 gives 41 + 1 = 42; its TN of 7 plays no part in the log
    // number.
    QCOMPARE(rec->Text14, QStringLiteral("42"));
    // an empty NAPLO counts as 0
    sql(DbFile::Lumdata, QStringLiteral("UPDATE \"DEFAULT\" SET NAPLO = NULL"));
    QCOMPARE(Uj()->Text14, QStringLiteral("1"));
}

// Each row gives a three-character workstation code, the last issued identifier and the expected
// next one; the number part is the last seven characters plus one, zero-padded.
void TestSheetNewSheet::identifier_data()
{
    QTest::addColumn<QString>("gepazon");
    QTest::addColumn<QString>("endAzon");
    QTest::addColumn<QString>("expected");
    QTest::newRow("continues") << "AB1" << "AB10000041" << "AB10000042";
    // The last identifier need not carry this workstation's prefix: XYZ0000999 still yields 999 +
    // 1, so the result is AB1 followed by 0001000.
    QTest::newRow("other prefix") << "AB1" << "XYZ0000999" << "AB10001000";
    QTest::newRow("no last identifier") << "AB1" << "" << "AB10000001";
    // A blank as the third workstation character is kept as it is, and 9 + 1 = 10 is padded to
    // 0000010.
    QTest::newRow("trailing blank kept") << "AB " << "AB 0000009" << "AB 0000010";
    // 9999998 + 1 still fits in seven digits; the step past 9999999 is refused in
    // workstationRefused_data.
    QTest::newRow("last number") << "AB1" << "AB19999998" << "AB19999999";
}

void TestSheetNewSheet::identifier()
{
    QFETCH(QString, gepazon);
    QFETCH(QString, endAzon);
    QFETCH(QString, expected);
    // kovetkezoAzonosito works on the two strings alone; its result carries either an error text
    // in hiba or the new identifier.
    const Azonosito a = kovetkezoAzonosito(gepazon, endAzon);
    // QVERIFY2 prints hiba on failure, so an unexpected refusal shows its reason.
    QVERIFY2(a.hiba.isEmpty(), qPrintable(a.hiba));
    QCOMPARE(a.azonosito, expected);
    // The length check holds every row to three workstation characters plus seven digits.
    QCOMPARE(a.azonosito.size(), 10);
}

void TestSheetNewSheet::workstationRefused_data()
{
    QTest::addColumn<QString>("gepazon");
    QTest::addColumn<QString>("endAzon");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "" << "AB10000041" << "Üres a gépazonosító!";
    // Three blanks are three characters, yet they get the emptiness message rather than the length
    // message, so blank-only codes count as empty.
    QTest::newRow("blanks") << "   " << "AB10000041" << "Üres a gépazonosító!";
    QTest::newRow("two characters") << "AB" << "AB10000041"
                                    << "A gépazonosítónak pontosan három karakterből kell állnia!";
    QTest::newRow("four characters") << "AB12" << "AB10000041"
                                     << "A gépazonosítónak pontosan három karakterből kell állnia!";
    // AB19999999 already uses the last seven-digit number, so the next identifier would need an
    // eighth digit and is refused.
    QTest::newRow("eighth digit") << "AB1" << "AB19999999" << "Elfogyott az adatlap-azonosítók sorszáma!";
    // A tail that is not a number is refused, and the message quotes the whole last identifier.
    QTest::newRow("not a number") << "AB1" << "AB1000004X" << "Hibás az utoljára kiadott adatlap-azonosító: AB1000004X";
}

void TestSheetNewSheet::workstationRefused()
{
    QFETCH(QString, gepazon);
    QFETCH(QString, endAzon);
    QFETCH(QString, message);
    lum::test::WorkFolder wf;
    // Clearing AZONOSIT leaves the single row inserted next as the only last identifier the
    // preparation can read.
    sql(DbFile::Lumdata, QStringLiteral("DELETE FROM AZONOSIT"));
    // The values go in as bound parameters, so an empty or blank code is stored exactly as given.
    sql(DbFile::Lumdata, QStringLiteral("INSERT INTO AZONOSIT (End_azon, Tp_naplo) VALUES (?, 0)"), {endAzon});
    sql(DbFile::Lumdata, QStringLiteral("INSERT INTO Gepazonosito (Gepazon) VALUES (?)"), {gepazon});
    lum::ui::Script script;
    // Each refusal makes Uj return an empty result and show one message, compared in full on the
    // next line.
    QVERIFY(!Uj());
    QCOMPARE(script.texts(), QStringList{message});
}

// The reads done on every new sheet, keystroke and save use an index: none
// reads a whole table or sorts it.
void TestSheetNewSheet::indexedReads()
{
    lum::test::WorkFolder wf;
    // Each statement is paired with the database file it runs in, since BEAV, DIAGNOS and SZAKREND
    // are read from their own files.
    const QList<QPair<DbFile, QString>> reads{
        {DbFile::Lumdata, QStringLiteral("SELECT Szakrend, Orvkod FROM BETEG ORDER BY Azonosito DESC LIMIT 1")},
        {DbFile::Lumdata, QStringLiteral("SELECT Azonosito FROM BETEG WHERE Azonosito >= ? AND Azonosito <= ? "
                                         "ORDER BY Azonosito DESC LIMIT 1")},
        {DbFile::Lumdata, QStringLiteral("SELECT 1 FROM BETEG WHERE Azonosito = ? LIMIT 1")},
        {DbFile::Lumdata, QStringLiteral("SELECT rowid, ID FROM Paciensek WHERE TAJ = ? ORDER BY rowid LIMIT 1")},
        {DbFile::Lumdata, QStringLiteral("SELECT MAX(ID) FROM Paciensek")},
        {DbFile::Lumdata, QStringLiteral("SELECT rowid FROM BETEG WHERE Azonosito = ? ORDER BY rowid LIMIT 1")},
        {DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM EUSZOLG WHERE Azonosito = ?")},
        {DbFile::Lumdata, QStringLiteral("SELECT ORVKOD, NAPLO FROM \"DEFAULT\" WHERE SZAKREND = ? ORDER BY rowid LIMIT 1")},
        {DbFile::Lumdata, QStringLiteral("SELECT rowid FROM EU_ADATL WHERE EU_AZON = ? ORDER BY rowid LIMIT 1")},
        {DbFile::Lumdata, QStringLiteral("SELECT rowid FROM TAPPENZ WHERE TAZON = ? ORDER BY rowid LIMIT 1")},
        {DbFile::Lumdata, QStringLiteral("SELECT rowid FROM TAPPENZ WHERE (TTAJSZAM = ? OR Gyertaj = ?) AND "
                                         "(Megszmod IS NULL OR TRIM(Megszmod) = '') AND Trl = '0' ORDER BY rowid LIMIT 1")},
        {DbFile::Beav, QStringLiteral("SELECT BEAV_NEV, NEMET_PONT FROM BEAV WHERE BEAV_KOD = ? ORDER BY rowid LIMIT 1")},
        {DbFile::Diagnos, QStringLiteral("SELECT D_NEV FROM DIAGNOS WHERE D_KOD = ? ORDER BY rowid LIMIT 1")},
        {DbFile::Lummod, QStringLiteral("SELECT REND_NEV FROM SZAKREND WHERE REND_KOD = ? ORDER BY rowid LIMIT 1")},
    };
    for (const auto &[file, read] : reads) {
        // EXPLAIN QUERY PLAN needs a value for every placeholder, so one dummy "x" is bound per
        // '?' counted in the statement; the plan does not depend on those values.
        QSqlQuery q = lum::data::exec(file, QStringLiteral("EXPLAIN QUERY PLAN ") + read,
                                      QVariantList(read.count(QLatin1Char('?')), QStringLiteral("x")));
        QString plan;
        // Column 3 of SQLite's query-plan rows is the detail text, such as a SEARCH line naming an
        // index or a bare SCAN line.
        while (q.next())
            plan += q.value(3).toString() + QLatin1Char('\n');
        // The pattern matches only a line that ends right after SCAN and one name, which is a full
        // table scan; a SCAN line that goes on with USING INDEX has text after the name and does
        // not match, and MultilineOption lets $ match at each line end.
        const bool scans = plan.contains(QRegularExpression(QStringLiteral("SCAN \\w+\\s*$"), QRegularExpression::MultilineOption));
        // sorting the few rows of one key is fine; sorting a table is not
        const bool sortsTable = plan.contains(QStringLiteral("TEMP B-TREE")) && !plan.contains(QStringLiteral("SEARCH"));
        // On failure the message shows the statement and its whole plan.
        QVERIFY2(!scans && !sortsTable, qPrintable(read + QLatin1Char('\n') + plan));
    }
}

void TestSheetNewSheet::lookups()
{
    lum::test::WorkFolder wf;
    alapadatok();
    // BEKULDO gets the known code B1 that the referrer look-ups below ask for.
    sql(DbFile::Lummod, QStringLiteral("INSERT INTO BEKULDO (KOD, NEV) VALUES ('B1', 'Háziorvos')"));
    // Surrounding blanks are trimmed before the unit look-up, so " 0100 " finds 0100.
    QCOMPARE(Visszaad_szakrend(QStringLiteral(" 0100 ")), QStringLiteral("Belgyógyászat"));
    QCOMPARE(Visszaad_szakrend_szorzo(QStringLiteral("0100")), 1.5);
    // An unknown code gives a single blank rather than an empty string; the referrer, diagnosis
    // and doctor look-ups below behave the same way, and the multiplier falls back to 1.0.
    QCOMPARE(Visszaad_szakrend(QStringLiteral("9999")), QStringLiteral(" "));
    QCOMPARE(Visszaad_szakrend_szorzo(QStringLiteral("9999")), 1.0);
    QCOMPARE(Visszaad_beav(QStringLiteral("11042")), QStringLiteral("Vizsgálat"));
    // Visszaad_beav also stores the code's points in lookupValues, which is read after the call.
    QCOMPARE(lookupValues().BeavPont, 620.5);
    // A code with a quote finds no row and resets the stored points to 0.0, so a failed look-up
    // leaves no points from the previous code.
    QCOMPARE(Visszaad_beav(QStringLiteral("1'042")), QStringLiteral(" "));
    QCOMPARE(lookupValues().BeavPont, 0.0);
    QCOMPARE(Visszaad_Diagnos(QStringLiteral("J0190")), QStringLiteral("Arcüreg-gyulladás"));
    // An empty diagnosis code also gives the single blank.
    QCOMPARE(Visszaad_Diagnos(QString()), QStringLiteral(" "));
    QCOMPARE(Visszaad_bekuldo(QStringLiteral("B1")), QStringLiteral("Háziorvos"));
    QCOMPARE(Visszaad_bekuldo(QStringLiteral("B2")), QStringLiteral(" "));
    QCOMPARE(Visszaad_orvos(QStringLiteral("12345")), QStringLiteral("Dr. Teszt Elek"));
    QCOMPARE(Visszaad_orvos(QStringLiteral("99999")), QStringLiteral(" "));
    // each look-up writes only its own values
    Visszaad_szakrend(QStringLiteral("0100"));
    Visszaad_orvos(QStringLiteral("12345"));
    QCOMPARE(lookupValues().RendNev, QStringLiteral("Belgyógyászat"));
    QCOMPARE(Visszaad_VizDijNev(QStringLiteral("05")), QStringLiteral("az ellátásért vizitdíj fizetése nem történt"));
    // An unmatched payment-method code gives an empty string, unlike the single blank the table
    // look-ups return.
    QCOMPARE(Visszaad_VizDijFizModNev(QStringLiteral("06")), QString());
}

void TestSheetNewSheet::lookupsEmptyTables()
{
    lum::test::WorkFolder wf;
    sql(DbFile::Lummod, QStringLiteral("INSERT INTO BEKULDO (KOD, NEV) VALUES ('B1', 'Háziorvos')"));
    // This first look-up, made while the referrer table has a row, fills the name that the look-up
    // below keeps.
    QCOMPARE(Visszaad_bekuldo(QStringLiteral("B1")), QStringLiteral("Háziorvos"));
    sql(DbFile::Lummod, QStringLiteral("DELETE FROM BEKULDO"));
    // an empty referrer table keeps the previous name; an empty doctor table gives ""
    QCOMPARE(Visszaad_bekuldo(QStringLiteral("B1")), QStringLiteral("Háziorvos"));
    // With no doctor rows the doctor look-up gives an empty string, while the unit look-up still
    // gives a single blank and the multiplier 1.0.
    QCOMPARE(Visszaad_orvos(QStringLiteral("12345")), QString());
    QCOMPARE(Visszaad_szakrend(QStringLiteral("0100")), QStringLiteral(" "));
    QCOMPARE(Visszaad_szakrend_szorzo(QStringLiteral("0100")), 1.0);
}

void TestSheetNewSheet::addLine()
{
    lum::test::WorkFolder wf;
    alapadatok();
    lum::ui::Script script;
    // The arguments are the identifier, the code, the quantity, the kind and whether a stored
    // sheet is being corrected; false here because the sheet is new.
    QCOMPARE(Beavatkozas_Felvesz(kAzonosito, QStringLiteral("11042"), QStringLiteral("2"), QStringLiteral("V"), false),
             Felvetel::Felveve);
    QCOMPARE(Beavatkozas_Felvesz(kAzonosito, QStringLiteral("11042"), QStringLiteral("1"), QStringLiteral("A"), false),
             Felvetel::Felveve);
    // A successful add shows no message at all.
    QCOMPARE(script.shown().size(), 0);
    const auto lines = beavatkozasok(kAzonosito);
    QCOMPARE(lines.size(), 2); // the same code twice gives two rows
    // Lines come back in the order they were added, so the first one holds quantity 2 and kind V.
    QCOMPARE(lines[0].Beav, QStringLiteral("11042"));
    QCOMPARE(lines[0].Menny, QStringLiteral("2"));
    QCOMPARE(lines[0].BeavJelleg, QStringLiteral("V"));
    QCOMPARE(beavatkozasDb(kAzonosito), 2);
    // Counts are kept per identifier: the next identifier has no lines.
    QCOMPARE(beavatkozasDb(QStringLiteral("AB10000043")), 0);
}

void TestSheetNewSheet::addRefusals_data()
{
    QTest::addColumn<QString>("kod");
    QTest::addColumn<QString>("menny");
    QTest::addColumn<QString>("jelleg");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    // an empty quantity is reported first, even with an empty kind and an unknown code
    QTest::newRow("quantity first") << "99999" << " " << "" << "Mennyiség kitöltése kötelező!" << "lumaren";
    // A quantity that is only a comma is not blank but is no number, so it gets a message of its
    // own.
    QTest::newRow("lone comma") << "11042" << "," << "A" << "Hibás a mennyiség!" << "lumaren";
    QTest::newRow("kind") << "99999" << "1" << " " << "Jelleg kitöltése kötelező!" << "lumaren";
    // A code missing from the intervention table is reported under the title Hiba, while the field
    // checks above use lumaren.
    QTest::newRow("unknown code") << "99999" << "1" << "A" << "Nincs ilyen kód a beavatkozás törzsben!" << "Hiba";
    // The code is neither trimmed nor cleaned: a quote or a leading blank simply finds no row,
    // unlike the unit look-up, which trims.
    QTest::newRow("code with a quote") << "11'42" << "1" << "A" << "Nincs ilyen kód a beavatkozás törzsben!" << "Hiba";
    QTest::newRow("code with a blank") << " 11042" << "1" << "A" << "Nincs ilyen kód a beavatkozás törzsben!"
                                       << "Hiba";
}

void TestSheetNewSheet::addRefusals()
{
    QFETCH(QString, kod);
    QFETCH(QString, menny);
    QFETCH(QString, jelleg);
    QFETCH(QString, message);
    QFETCH(QString, title);
    lum::test::WorkFolder wf;
    alapadatok();
    lum::ui::Script script;
    // Any result other than Felveve counts as a refusal here; the kinds of refusal are not told
    // apart.
    QVERIFY(Beavatkozas_Felvesz(kAzonosito, kod, menny, jelleg, false) != Felvetel::Felveve);
    QCOMPARE(script.texts(), QStringList{message});
    QCOMPARE(script.last().title, title);
    QCOMPARE(script.last().icon(), int(lum::ui::Critical));
    // EUSZOLG must stay empty after every refusal.
    QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("EUSZOLG")), 0);
}

void TestSheetNewSheet::deleteLine()
{
    lum::test::WorkFolder wf;
    alapadatok();
    // The fixture's default line under kAzonosito, then a second line with code 23456, give two
    // rows to choose from.
    beavatkozas();
    beavatkozas(kAzonosito, QStringLiteral("23456"));
    lum::ui::Script script;
    // std::nullopt stands for no selected row: the delete is refused with a message and asks no
    // question.
    QVERIFY(!Beavatkozas_Torol(std::nullopt, kAzonosito, false));
    QCOMPARE(script.last().text, QStringLiteral("Nincs kijelölve törlendő beavatkozás!"));
    const auto lines = beavatkozasok(kAzonosito);
    // Script answers the next question with No, so the delete must leave both lines in place.
    script.answer(lum::ui::No);
    QVERIFY(!Beavatkozas_Torol(lines[0].rowid, kAzonosito, false));
    QCOMPARE(script.last().text, QStringLiteral("Tényleg törölni akarja?"));
    QCOMPARE(script.last().title, QStringLiteral("Kérdés"));
    QCOMPARE(beavatkozasDb(kAzonosito), 2);
    script.answer(lum::ui::Yes);
    // With Yes the selected row goes and the call returns true; the remaining line is the 23456
    // one, so lines[0] was the default line.
    QVERIFY(Beavatkozas_Torol(lines[0].rowid, kAzonosito, false));
    QCOMPARE(beavatkozasok(kAzonosito).size(), 1);
    QCOMPARE(beavatkozasok(kAzonosito)[0].Beav, QStringLiteral("23456"));
}

// Changing a stored sheet's lines while it is corrected makes it reported again.
void TestSheetNewSheet::correctionClearsFlags()
{
    lum::test::WorkFolder wf;
    alapadatok();
    // A stored sheet under kAzonosito with both flags set, so a change that clears them can be
    // seen.
    sql(DbFile::Lumdata, QStringLiteral("INSERT INTO BETEG (Azonosito, Floppy, Floppy2) VALUES (?, 1, 1)"), {kAzonosito});
    lum::ui::Script script;
    // The last argument true marks the correction of a stored sheet.
    QCOMPARE(Beavatkozas_Felvesz(kAzonosito, QStringLiteral("11042"), QStringLiteral("1"), QStringLiteral("A"), true),
             Felvetel::Felveve);
    auto flags = sor(DbFile::Lumdata, QStringLiteral("SELECT Floppy, Floppy2 FROM BETEG"));
    QCOMPARE(flags.value(QStringLiteral("Floppy")).toInt(), 0);
    QCOMPARE(flags.value(QStringLiteral("Floppy2")).toInt(), 0);
    sql(DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET Floppy = 1, Floppy2 = 1"));
    script.answer(lum::ui::Yes);
    // A delete in correction mode clears the flags just as the add did.
    QVERIFY(Beavatkozas_Torol(beavatkozasok(kAzonosito)[0].rowid, kAzonosito, true));
    flags = sor(DbFile::Lumdata, QStringLiteral("SELECT Floppy, Floppy2 FROM BETEG"));
    QCOMPARE(flags.value(QStringLiteral("Floppy")).toInt(), 0);
    QCOMPARE(flags.value(QStringLiteral("Floppy2")).toInt(), 0);
    // a new sheet's add touches no stored sheet
    sql(DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET Floppy = 1"));
    Beavatkozas_Felvesz(kAzonosito, QStringLiteral("11042"), QStringLiteral("1"), QStringLiteral("A"), false);
    QCOMPARE(sor(DbFile::Lumdata, QStringLiteral("SELECT Floppy FROM BETEG")).value(QStringLiteral("Floppy")).toInt(), 1);
}

// Lines of a new sheet left unstored go, so the next sheet with the same
// identifier starts empty; a stored sheet's lines stay.
void TestSheetNewSheet::abandonedSheet()
{
    lum::test::WorkFolder wf;
    alapadatok();
    beavatkozas(kAzonosito);
    beavatkozas(QStringLiteral("AB10000041"));
    // Only AB10000041 has a BETEG row, so only it counts as a stored sheet.
    sql(DbFile::Lumdata, QStringLiteral("INSERT INTO BETEG (Azonosito) VALUES ('AB10000041')"));
    // Beavatkozasok_Elvet removes the lines of an identifier that has no BETEG row and keeps those
    // of a stored one.
    Beavatkozasok_Elvet(kAzonosito);
    Beavatkozasok_Elvet(QStringLiteral("AB10000041"));
    QCOMPARE(beavatkozasDb(kAzonosito), 0);
    QCOMPARE(beavatkozasDb(QStringLiteral("AB10000041")), 1);
    // Nothing was saved, so the next preparation hands out kAzonosito again, and it starts with no
    // lines.
    QCOMPARE(Uj()->SSPanel54, kAzonosito);
    QCOMPARE(beavatkozasDb(kAzonosito), 0);

    // A run that ended without closing its window (killed) left lines under the
    // identifier: the next preparation of that identifier drops them.
    beavatkozas(kAzonosito);
    QCOMPARE(beavatkozasDb(kAzonosito), 1);
    // Uj drops the leftover line during preparation, with no Beavatkozasok_Elvet call.
    QCOMPARE(Uj()->SSPanel54, kAzonosito);
    QCOMPARE(beavatkozasDb(kAzonosito), 0);
}

// Identifiers that stored sheets already hold (a merged or restored
// database): the new sheet moves past them and never takes, or drops, the
// stored sheet's intervention lines.
void TestSheetNewSheet::identifierInUse_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("expected");
    // The counter's next value is AB10000042, but a stored sheet holds it, so the next free one,
    // 43, is taken.
    QTest::newRow("the next one is stored") << QStringList{QStringLiteral("AB10000042")} << QStringLiteral("AB10000043");
    // A run from 42 to 44 is skipped as a whole, giving 45.
    QTest::newRow("a run of stored ones") << QStringList{QStringLiteral("AB10000042"), QStringLiteral("AB10000043"),
                                                          QStringLiteral("AB10000044")}
                                          << QStringLiteral("AB10000045");
    // A stored identifier far ahead moves the new one to just past it: 500 gives 501.
    QTest::newRow("far ahead, restored copy") << QStringList{QStringLiteral("AB10000500")} << QStringLiteral("AB10000501");
    // The stored identifier is matched regardless of letter case: ab10000042 still blocks
    // AB10000042.
    QTest::newRow("other letter case") << QStringList{QStringLiteral("ab10000042")} << QStringLiteral("AB10000043");
    // Identifiers outside the AB1 range, whether with another prefix or another third character,
    // do not move the counter.
    QTest::newRow("another workstation's") << QStringList{QStringLiteral("XY10000042"), QStringLiteral("AB20000900")}
                                           << QStringLiteral("AB10000042");
    // A stored identifier below the counter changes nothing, and the counter's next value 42
    // stays.
    QTest::newRow("behind the counter") << QStringList{QStringLiteral("AB10000007")} << QStringLiteral("AB10000042");
}

void TestSheetNewSheet::identifierInUse()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, expected);
    lum::test::WorkFolder wf;
    alapadatok();
    // Each stored identifier gets a BETEG row and one line, so both the skip and the untouched
    // lines can be checked.
    for (const QString &azon : std::as_const(stored)) {
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO BETEG (Azonosito) VALUES (?)"), {azon});
        beavatkozas(azon);
    }
    const auto rec = Uj();
    QVERIFY(rec);
    QCOMPARE(rec->SSPanel54, expected);
    QCOMPARE(rec->SSPanel63, expected);
    // The chosen identifier starts with no lines, and each stored sheet still has its one line
    // afterwards.
    QCOMPARE(beavatkozasok(rec->SSPanel54).size(), 0);
    for (const QString &azon : std::as_const(stored))
        QCOMPARE(beavatkozasDb(azon), 1);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication with no widgets; the messages are
// observed through lum::ui::Script.
QTEST_GUILESS_MAIN(TestSheetNewSheet)
#include "tst_sheet_newsheet.moc"
