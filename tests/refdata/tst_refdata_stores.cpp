// The stores and checks of the reference data: the code-table frames, the
// patient and own drug frames, the institution record, the workstation
// identifier and the other parameters with their settings file.
#include "data/database.h"
#include "platform/dialogs.h"
#include "platform/profilefile.h"
#include "platform/secret.h"
#include "platform/setupini.h"
#include "refdata/codeframes.h"
#include "refdata/institution.h"
#include "refdata/otherparams.h"
#include "refdata/patients.h"
#include "refdata/workstation.h"
#include "tests/support/files.h"
#include "tests/support/workfolder.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QDir>
#include <QtTest>

using namespace lum::refdata;
using lum::data::DbFile;

namespace {

// Runs the query with its values bound and returns the first result row, one entry per column. A
// query with no rows gives an empty list, so a comparison with an expected row fails instead of
// reading past the end. Null columns are turned into a default QVariant so that expected rows can
// write QVariant() for them.
QVariantList row(DbFile file, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q = lum::data::exec(file, sql, values);
    QVariantList out;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out << (q.value(i).isNull() ? QVariant() : q.value(i)); // a missing value compares as QVariant()
    return out;
}

// Counts the rows of a table. The name is put in double quotes, so mixed-case table names such as
// Gyogyszer or Paciensek are used exactly as written.
int count(DbFile file, const QString &table)
{
    return lum::data::scalar(file, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toInt();
}

// Returns the SQLite rowid of the row matching the given condition, with the values bound to its
// placeholders. The tests use this rowid to build a RowTarget that modifies that row instead of
// adding a new one.
qint64 rowidOf(DbFile file, const QString &table, const QString &where, const QVariantList &values)
{
    return lum::data::scalar(file, QStringLiteral("SELECT rowid FROM \"%1\" WHERE %2").arg(table, where), values).toLongLong();
}

using lum::test::readFile;

// Writes the exact bytes given, so a prepared setup.ini keeps its CRLF line ends and section order
// for the later byte-for-byte comparisons. A failed open is recorded as a test failure, but
// QVERIFY returns only from this helper.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Builds a target in the Lummod database. A row id of -1 asks the store to add a new row. Any
// other value names the rowid to modify, as the vanished-row test with 999 shows.
RowTarget lummod(const QString &table, qint64 rowId = -1)
{
    return RowTarget{DbFile::Lummod, table, rowId};
}

} // namespace

// Each test that touches a database or settings file works inside its own lum::test::WorkFolder,
// so tables start empty or as the folder prepares them.
class TestRefdataStores : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls cleanup after every test function. Clearing the settings path keeps a test
    // that pointed it into its own WorkFolder from leaking that path into the next test, after the
    // folder is gone.
    void cleanup() { lum::settings::setIniPath(QString()); }

    // ---- code-table frames ------------------------------------------------

    void codeFramesRefuseMissingValuesInOrder_data()
    {
        // The table column picks which store function is called, boxes holds the frame's text
        // boxes in screen order, and message is the one refusal expected.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("message");
        // Each row leaves exactly one box unfilled and fills every box before it, so the refusal
        // shown is the check for that box. A box of blanks, such as "  ", counts as unfilled just
        // like an empty one.
        QTest::newRow("postcode empty") << "IRSZ" << QStringList{"  ", "Pécs"} << "Kitöltetlen: IRÁNYÍTÓSZÁM!";
        QTest::newRow("place empty") << "IRSZ" << QStringList{"7621", ""} << "Kitöltetlen: HELYSÉGNÉV!";
        QTest::newRow("unit code") << "SZAKREND" << QStringList{"", "", "0,000", "", "0", "0", "0", "0", "0"}
                                   << "Kitöltetlen: RENDELŐKÓD!";
        QTest::newRow("unit name") << "SZAKREND" << QStringList{"1234", " ", "0,000", "", "0", "0", "0", "0", "0"}
                                   << "Kitöltetlen: RENDELŐNÉV!";
        // A lone comma has no digits and fails the number check on SZORZO, while "0,000" in the
        // other rows passes. The multiplier is therefore read with a decimal comma.
        QTest::newRow("unit multiplier not a number")
            << "SZAKREND" << QStringList{"1234", "Sebészet", ",", "", "0", "0", "0", "0", "0"} << "Hibás érték: SZORZÓ!";
        QTest::newRow("doctor code") << "ORVOSOK" << QStringList{"", "Dr. X", "1", "", ""} << "Kitöltetlen: ORVOSKÓD!";
        QTest::newRow("doctor name") << "ORVOSOK" << QStringList{"12345", "", "1", "", ""} << "Kitöltetlen: ORVOSNÉV!";
        QTest::newRow("doctor number") << "ORVOSOK" << QStringList{"12345", "Dr. X", " ", "", ""} << "Kitöltetlen: KÓD!";
        QTest::newRow("country") << "ALLAMPOL" << QStringList{"", "HUN"} << "Kitöltetlen: ORSZÁG NEVE!";
        QTest::newRow("abbreviation") << "ALLAMPOL" << QStringList{"Magyarország", ""} << "Kitöltetlen: RÖVIDÍTÉS!";
        // FUNKCIO boxes are the key name, the key code and the intervention code, in that order.
        QTest::newRow("key") << "FUNKCIO" << QStringList{"F2", "", "11111"} << "Kitöltetlen: Billentyű kód!";
        QTest::newRow("intervention") << "FUNKCIO" << QStringList{"F2", "113", " "} << "Kitöltetlen: Beavatkozás kód!";
    }
    void codeFramesRefuseMissingValuesInOrder()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, boxes);
        QFETCH(QString, message);
        lum::test::WorkFolder folder;
        // Every case aims at a new row, so a refused store would otherwise have added one.
        const RowTarget target = lummod(table);
        Outcome o;
        // IRSZ, ALLAMPOL and FUNKCIO take their boxes as separate strings, while SZAKREND and
        // ORVOSOK take the whole list.
        if (table == "IRSZ")
            o = storeIrsz(target, boxes[0], boxes[1]);
        else if (table == "SZAKREND")
            o = storeSzakrend(target, boxes);
        else if (table == "ORVOSOK")
            o = storeOrvosok(target, boxes);
        else if (table == "ALLAMPOL")
            o = storeAllampol(target, boxes[0], boxes[1]);
        else
            o = storeFunkcio(target, boxes[0], boxes[1], boxes[2]);
        // A refusal has Critical style and the title "Hiba". The zero row count shows that the
        // checks run before anything is written.
        QCOMPARE(o.message, message);
        QCOMPARE(o.style, int(lum::ui::Critical));
        QCOMPARE(o.title, QStringLiteral("Hiba"));
        QCOMPARE(count(DbFile::Lummod, table), 0);
    }

    void unitNewDefaultsAndModifyKeepsEmptiedColumns()
    {
        lum::test::WorkFolder folder;
        // New with the frame's defaults: multiplier 0, "0" in columns 5 to 9, S empty.
        QVERIFY(storeSzakrend(lummod("SZAKREND"), {"123456789", "Belgyógyászat", "0,000", "", "0", "0", "0", "0", "0"}).ok());
        // "0,000" is stored as the real number 0.0, the empty S box as NULL, and the "0" boxes as
        // text.
        QCOMPARE(row(DbFile::Lummod, "SELECT * FROM SZAKREND"),
                 (QVariantList{"123456789", "Belgyógyászat", 0.0, QVariant(), "0", "0", "0", "0", "0"}));
        // The rowid makes the next store a modification of this row.
        const qint64 id = rowidOf(DbFile::Lummod, "SZAKREND", "REND_KOD = ?", {"123456789"});
        // Modify: a decimal comma, and an emptied ST keeps its stored value.
        QVERIFY(storeSzakrend(lummod("SZAKREND", id), {"123456789", "Belgyógyászat II", "1,25", "X", " ", "7", "0", "0", "0"}).ok());
        // "1,25" becomes 1.25 and "X" fills S. The blank ST box leaves the "0" written by the
        // first store, and box six fills ORVOSKOD with "7".
        QCOMPARE(row(DbFile::Lummod, "SELECT REND_NEV, SZORZO, S, ST, ORVOSKOD FROM SZAKREND"),
                 (QVariantList{"Belgyógyászat II", 1.25, "X", "0", "7"}));
        // The modification rewrote the existing row and added none.
        QCOMPARE(count(DbFile::Lummod, "SZAKREND"), 1);
    }

    void doctorDuplicateIsRefusedOnNewOnly()
    {
        lum::test::WorkFolder folder;
        // KOD "7" is stored as the integer 7, and the empty last box is stored as NULL.
        QVERIFY(storeOrvosok(lummod("ORVOSOK"), {"12345", "Dr. Kiss Anna", "7", "főorvos", ""}).ok());
        QCOMPARE(row(DbFile::Lummod, "SELECT * FROM ORVOSOK"),
                 (QVariantList{"12345", "Dr. Kiss Anna", 7, "főorvos", QVariant()}));
        const qint64 first = rowidOf(DbFile::Lummod, "ORVOSOK", "ORVKOD = ?", {"12345"});
        qint64 existing = -1;
        // The code with blanks around it still clashes with the stored 12345, so it is trimmed
        // before the duplicate lookup. existing receives the rowid of the clashing row.
        const Outcome dup = storeOrvosok(lummod("ORVOSOK"), {" 12345 ", "Dr. Más", "8", "", ""}, &existing);
        QCOMPARE(dup.message, QStringLiteral("Ilyen orvoskód már van az adatbázisban, újra nem rögzíthető!"));
        QCOMPARE(dup.title, QString()); // the program's title
        QCOMPARE(existing, first);
        // Modify may give a doctor an existing code; the numeric code rounds.
        QVERIFY(storeOrvosok(lummod("ORVOSOK"), {"54321", "Dr. Nagy", "2", "", ""}).ok());
        const qint64 second = rowidOf(DbFile::Lummod, "ORVOSOK", "ORVKOD = ?", {"54321"});
        // Modifying the second doctor to the first doctor's code passes, because the duplicate
        // check applies only to new rows. "2,5" is read with a decimal comma and stored as the
        // integer 2.
        QVERIFY(storeOrvosok(lummod("ORVOSOK", second), {"12345", "Dr. Nagy", "2,5", "", ""}).ok());
        QCOMPARE(row(DbFile::Lummod, "SELECT ORVKOD, KOD FROM ORVOSOK WHERE rowid = ?", {second}),
                 (QVariantList{"12345", 2}));
        // Both rows now carry code 12345.
        QCOMPARE(count(DbFile::Lummod, "ORVOSOK"), 2);
    }

    void referrerStoresEmptyValuesAsTyped()
    {
        lum::test::WorkFolder folder;
        // The referrer frame has no fill checks. An empty code and a one-blank name are stored
        // untouched, without trimming.
        QVERIFY(storeBekuldo(lummod("BEKULDO"), "", " ").ok());
        QCOMPARE(row(DbFile::Lummod, "SELECT KOD, NEV FROM BEKULDO"), (QVariantList{"", " "}));
    }

    void functionKeyBindingAndDuplicate()
    {
        lum::test::WorkFolder folder;
        // Key codes 113 and 120 map to F2 and F9. Code 121 and a non-number give an empty name.
        QCOMPARE(functionKeyName("113"), QStringLiteral("F2"));
        QCOMPARE(functionKeyName("120"), QStringLiteral("F9"));
        QCOMPARE(functionKeyName("121"), QString());
        QCOMPARE(functionKeyName("A"), QString());
        // functionKeyCode takes the number after " - " in the combined text stored in the FUNKCIO
        // column.
        QCOMPARE(functionKeyCode("F2 - 113"), QStringLiteral("113"));
        QVERIFY(storeFunkcio(lummod("FUNKCIO"), "F2", "113", "11111").ok());
        // The key name and code are joined as "F2 - 113" into one column, and the intervention
        // code goes to BEAVKOD.
        QCOMPARE(row(DbFile::Lummod, "SELECT FUNKCIO, BEAVKOD FROM FUNKCIO"), (QVariantList{"F2 - 113", "11111"}));
        qint64 existing = -1;
        // The same key is refused even with a different intervention code. existing is set to the
        // rowid of the row that already holds the key.
        QCOMPARE(storeFunkcio(lummod("FUNKCIO"), "F2", "113", "22222", &existing).message,
                 QStringLiteral("Ilyen funkció billentyű már van definiálva, újra nem rögzíthető!"));
        QVERIFY(existing > 0);
        QCOMPARE(count(DbFile::Lummod, "FUNKCIO"), 1);
    }

    void postcodeAndCitizenshipWriteAsTyped()
    {
        lum::test::WorkFolder folder;
        // The leading blank of " Pécs" is kept, since both values are stored as typed.
        QVERIFY(storeIrsz(lummod("IRSZ"), "7621", " Pécs").ok());
        QVERIFY(storeAllampol(lummod("ALLAMPOL"), "Magyarország", "HUN").ok());
        QCOMPARE(row(DbFile::Lummod, "SELECT * FROM IRSZ"), (QVariantList{"7621", " Pécs"}));
        QCOMPARE(row(DbFile::Lummod, "SELECT ORSZAG, ROV FROM ALLAMPOL"), (QVariantList{"Magyarország", "HUN"}));
        // countryOf finds the country by its abbreviation regardless of case, so "hun" matches
        // HUN. An unknown abbreviation gives an empty optional.
        QCOMPARE(countryOf("hun").value_or("none"), QStringLiteral("Magyarország"));
        QVERIFY(!countryOf("XYZ"));
    }

    void modifyOfAVanishedRowIsReported()
    {
        lum::test::WorkFolder folder;
        // Rowid 999 does not exist in the empty table. The store fails with the storing-failed
        // message and does not insert a row in its place.
        const Outcome o = storeIrsz(lummod("IRSZ", 999), "1111", "Budapest");
        QVERIFY(!o.ok());
        QVERIFY(o.message.startsWith("Az adatok tárolása nem sikerült!"));
        QCOMPARE(count(DbFile::Lummod, "IRSZ"), 0);
    }

    // ---- own drugs --------------------------------------------------------

    void drugChecksAndBlanks_data()
    {
        QTest::addColumn<QString>("forma");
        QTest::addColumn<QString>("nev");
        QTest::addColumn<QString>("alkalmazas");
        QTest::addColumn<QString>("message");
        // An empty expected message means the drug is stored.
        QTest::newRow("stored") << "Tabl." << "Algopyrin" << "3x1" << "";
        // The form may hold at most 10 characters. The length is taken before trimming, so
        // "Abcdefghij " counts as 11 and is refused.
        QTest::newRow("form of 10") << "Abcdefghij" << "X" << "1" << "";
        QTest::newRow("form of 11") << "Abcdefghijk" << "X" << "1" << "A forma maximum 10 karakter lehet!";
        QTest::newRow("form of 10 and a blank") << "Abcdefghij " << "X" << "1" << "A forma maximum 10 karakter lehet!";
        // A form of only blanks counts as missing.
        QTest::newRow("no form") << "  " << "X" << "1" << "Forma kitöltése kötelező!";
        // Name and use are both unfilled here, and only the name message appears, so the name is
        // checked first.
        QTest::newRow("name before use") << "Tabl." << " " << "" << "Név kitöltése kötelező!";
        QTest::newRow("no use") << "Tabl." << "X" << " " << "Alkalmazás, dózis kitöltése kötelező!";
    }
    void drugChecksAndBlanks()
    {
        QFETCH(QString, forma);
        QFETCH(QString, nev);
        QFETCH(QString, alkalmazas);
        QFETCH(QString, message);
        lum::test::WorkFolder folder;
        // The fields are form, name, Sz, quantity, use and TTT, in the column order of the later
        // SELECT. Sz and quantity are left empty.
        DrugFields f{forma, nev, "", "", alkalmazas, ""};
        const Outcome o = storeDrug(lummod("Gyogyszer"), f);
        QCOMPARE(o.message, message);
        // Drug refusals use Information style, not Critical like the code-table frames, and write
        // nothing.
        if (!message.isEmpty()) {
            QCOMPARE(o.style, int(lum::ui::Information));
            QCOMPARE(count(DbFile::Lummod, "Gyogyszer"), 0);
            return;
        }
        // The empty Sz and quantity are stored as a single blank, while the empty TTT is stored as
        // an empty string.
        QCOMPARE(row(DbFile::Lummod, "SELECT Forma, Nev, Sz, Mennyiseg, Alkalmazas, TTT FROM Gyogyszer"),
                 (QVariantList{forma, nev, " ", " ", alkalmazas, ""}));
    }

    void drugRefusedForUseKeepsBlanks()
    {
        lum::test::WorkFolder folder;
        DrugFields f{"Tabl.", "X", "", "", "", ""};
        // storeDrug receives the fields by reference and fills the empty Sz and quantity with a
        // blank before the use check refuses. The caller's copy therefore holds the blanks even
        // after a refusal.
        QCOMPARE(storeDrug(lummod("Gyogyszer"), f).message, QStringLiteral("Alkalmazás, dózis kitöltése kötelező!"));
        QCOMPARE(f.sz, QStringLiteral(" "));
        QCOMPARE(f.mennyiseg, QStringLiteral(" "));
    }

    // ---- patients ---------------------------------------------------------

    void patientChecksInOrder_data()
    {
        // blank indexes the field array of the test below, which lists the fields in the order
        // checkPatient checks them.
        QTest::addColumn<int>("blank");
        QTest::addColumn<QString>("message");
        // An unfilled birth date is given as kUnfilledDate, the mask's empty value, rather than as
        // blanks.
        QTest::newRow("birth date") << 0 << "Kitöltetlen: Születési dátum!";
        QTest::newRow("name") << 1 << "Kitöltetlen: Név!";
        QTest::newRow("postcode") << 2 << "Kitöltetlen: Irányitószám!";
        QTest::newRow("place") << 3 << "Kitöltetlen: Lakhely!";
        QTest::newRow("address") << 4 << "Kitöltetlen: Cim!";
        QTest::newRow("mother") << 5 << "Kitöltetlen: Anyja neve!";
        QTest::newRow("citizenship") << 6 << "Kitöltetlen: Állampolgárság!";
    }
    void patientChecksInOrder()
    {
        QFETCH(int, blank);
        QFETCH(QString, message);
        PatientFields f = patient("Kovács Éva");
        // The array order matches the check order, so the blank index, and every field after it,
        // lines up with one expected message.
        QString *fields[] = {&f.szulDat, &f.neve, &f.irszam, &f.city, &f.cim, &f.anyjaNeve, &f.allampolRov};
        *fields[blank] = blank == 0 ? kUnfilledDate : QStringLiteral("  ");
        // Every later field empty too: only the first failing check shows.
        for (int i = blank + 1; i < 7; ++i)
            *fields[i] = QString();
        // checkPatient needs no database, so this test makes no WorkFolder.
        const Outcome o = checkPatient(f);
        QCOMPARE(o.message, message);
        QCOMPARE(o.title, QStringLiteral("Hiba"));
    }

    void newPatientsGetConsecutiveIdentifiersWithTheCounter()
    {
        lum::test::WorkFolder folder;
        // The counter holds the last identifier given, so the next new patient expects 42.
        lum::data::exec(DbFile::Lumdata, "UPDATE Utolsok SET UTPaciens = 41");
        const RowTarget target{DbFile::Lumdata, "Paciensek", -1};
        qint64 a = 0, b = 0;
        PatientFields first = patient("Kovács Éva");
        first.szulDat = "1980.__.__."; // only the year: accepted as typed
        QVERIFY(storePatient(target, first, &a).ok());
        // A refused store does not move the counter.
        PatientFields refused = patient("");
        // The empty name makes this store fail its checks.
        QVERIFY(!storePatient(target, refused).ok());
        QVERIFY(storePatient(target, patient("Szabó Ödön"), &b).ok());
        // The identifiers run 42 and 43 with no gap, and the counter ends at 43. The refused store
        // therefore never took a number.
        QCOMPARE(a, 42);
        QCOMPARE(b, 43);
        QCOMPARE(lum::data::scalar(DbFile::Lumdata, "SELECT UTPaciens FROM Utolsok").toLongLong(), 43);
        // The unfilled KgyLe date is stored as its mask, and Azon_tipus is stored as the full
        // combo text.
        QCOMPARE(row(DbFile::Lumdata, "SELECT Szul_dat, KgyLe, Azon_tipus FROM Paciensek WHERE ID = 42"),
                 (QVariantList{"1980.__.__.", "____.__.__.", "1: TAJ"}));
    }

    void newPatientNeverTakesAnIdentifierInUse()
    {
        lum::test::WorkFolder folder;
        // The counter is behind the table (a restore, a merge).
        lum::data::exec(DbFile::Lumdata, "UPDATE Utolsok SET UTPaciens = 5");
        // Rows 6 and 9 already exist above counter 5. The new identifier is 10, one past the
        // larger of the counter and the highest ID, and the counter moves to 10.
        lum::data::exec(DbFile::Lumdata, "INSERT INTO Paciensek (ID, Neve) VALUES (6, 'A'), (9, 'B')");
        qint64 id = 0;
        QVERIFY(storePatient({DbFile::Lumdata, "Paciensek", -1}, patient("Új Beteg"), &id).ok());
        QCOMPARE(id, 10);
        QCOMPARE(lum::data::scalar(DbFile::Lumdata, "SELECT UTPaciens FROM Utolsok").toLongLong(), 10);
        // Without a counter row: the first patient is 1 and the row is made.
        lum::data::exec(DbFile::Lumdata, "DELETE FROM Utolsok");
        lum::data::exec(DbFile::Lumdata, "DELETE FROM Paciensek");
        // With both tables empty and no counter row, the identifier is 1 and a counter row holding
        // 1 is inserted.
        QVERIFY(storePatient({DbFile::Lumdata, "Paciensek", -1}, patient("Első"), &id).ok());
        QCOMPARE(id, 1);
        QCOMPARE(lum::data::scalar(DbFile::Lumdata, "SELECT UTPaciens FROM Utolsok").toLongLong(), 1);
    }

    void patientRowAndCounterAreOneTransaction()
    {
        lum::test::WorkFolder folder;
        lum::data::exec(DbFile::Lumdata, "UPDATE Utolsok SET UTPaciens = 1");
        // A failing counter write (the table locked against updates) leaves no patient behind.
        lum::data::exec(DbFile::Lumdata,
                        "CREATE TRIGGER stop BEFORE UPDATE ON Utolsok BEGIN SELECT RAISE(ABORT, 'locked'); END");
        const Outcome o = storePatient({DbFile::Lumdata, "Paciensek", -1}, patient("Kovács Éva"));
        QVERIFY(!o.ok());
        // The message ends in result code 19, which SQLite returns for a RAISE(ABORT) in a
        // trigger. The patient count of 0 shows the insert was rolled back together with the
        // failed counter update.
        QVERIFY2(o.message.endsWith(QStringLiteral("Hiba történt az adatbázis használata közben! (19)")),
                 qPrintable(o.message));
        QCOMPARE(count(DbFile::Lumdata, "Paciensek"), 0);
    }

    void modifyLeavesTheIdentifier()
    {
        lum::test::WorkFolder folder;
        lum::data::exec(DbFile::Lumdata, "UPDATE Utolsok SET UTPaciens = 7");
        lum::data::exec(DbFile::Lumdata, "INSERT INTO Paciensek (ID, Neve) VALUES (7, 'Régi')");
        const qint64 id = rowidOf(DbFile::Lumdata, "Paciensek", "ID = 7", {});
        // Modifying an existing patient rewrites the name but not the ID. The counter stays at 7
        // because no new identifier was taken.
        QVERIFY(storePatient({DbFile::Lumdata, "Paciensek", id}, patient("Új Név")).ok());
        QCOMPARE(row(DbFile::Lumdata, "SELECT ID, Neve FROM Paciensek"), (QVariantList{7, "Új Név"}));
        QCOMPARE(lum::data::scalar(DbFile::Lumdata, "SELECT UTPaciens FROM Utolsok").toLongLong(), 7);
    }

    // ---- institution --------------------------------------------------------

    void institutionChecks_data()
    {
        // field is the focus value the check should report, value is what is put into that field,
        // and status and message are the expected result.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("status");
        QTest::addColumn<QString>("message");
        // Messages for empty fields begin with a blank and come with status true.
        QTest::newRow("name") << int(FText1) << " " << true << " Hiba: Az intézet neve mező üresen maradt!";
        QTest::newRow("gyogyinfok") << int(FText2) << "" << true << " Hiba: Az intézet GYÓGYINFOK kódja mező üresen maradt!";
        // Five blanks count as an empty doctor code, not a short one.
        QTest::newRow("doctor blanks") << int(FText3) << "     " << true << " Hiba: Az ellátó orvos kódja mező üresen maradt!";
        QTest::newRow("provider") << int(FText4) << "" << true << " Hiba: A szakrendelő kódja mező üresen maradt!";
        QTest::newRow("place") << int(FText5) << "" << true << " Hiba: Az intézet helységneve mező üresen maradt!";
        QTest::newRow("kvf") << int(FText8) << "" << true << " Hiba: Az intézet KVF kódja mező üresen maradt!";
        // Messages for fields of the wrong length have no leading blank and come with status
        // false.
        QTest::newRow("gyogyinfok short") << int(FText2) << "123" << false << "Hiba: az intézet GYÓGYINFOK kódja legalább 4 jegyű!";
        QTest::newRow("doctor short") << int(FText3) << "1234" << false << "Hiba: az ellátó orvos kódja 5 jegyű!";
        // The provider code must have 9 digits, so 8 are refused.
        QTest::newRow("provider of 8") << int(FText4) << "12345678" << false << "Hiba: a szakrendelő kódja 9 jegyű!";
        // "12 " is refused as too short for the 4-digit KVF code.
        QTest::newRow("kvf short") << int(FText8) << "12 " << false << "Hiba: az intézet KVF kódja 4 jegyű!";
    }
    void institutionChecks()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(bool, status);
        QFETCH(QString, message);
        Institution r = institution();
        // The array is indexed by the focus value, so each FText value used in the data must reach
        // a non-null slot. The null slots are positions no row uses.
        QString *fields[] = {&r.intNev, &r.gyogyiKod, &r.orvKod, &r.szakrendKod, nullptr, &r.city, nullptr,
                             nullptr, nullptr, &r.kvfKod};
        *fields[field] = value;
        const InstitutionCheck c = checkInstitution(r);
        QVERIFY(!c.ok());
        QCOMPARE(c.status, status);
        QCOMPARE(c.message, message);
        // The focus returned is the index of the failing field, the box the form should move to.
        QCOMPARE(c.focus, field);
        // An unchanged institution passes, so each row's failure comes only from the one field it
        // changed.
        QVERIFY(checkInstitution(institution()).ok());
    }

    void institutionStoreAddsThenEditsTheFirstRow()
    {
        lum::test::WorkFolder folder;
        // A fresh database has no institution record.
        QVERIFY(!institutionExists());
        Institution r = institution();
        // The first store inserts the record and the second edits it, so the table keeps a single
        // row.
        storeInstitution(r);
        QVERIFY(institutionExists());
        r.intNev = "Második név";
        storeInstitution(r);
        QCOMPARE(count(DbFile::Lumdata, "intezet"), 1);
        const auto loaded = loadInstitution();
        QVERIFY(loaded);
        QCOMPARE(loaded->intNev, QStringLiteral("Második név"));
        // The account-number mask of blanks and dashes round-trips unchanged.
        QCOMPARE(loaded->bankszamla, QStringLiteral("        -        -        "));
        // meansNone counts " 0 " and a null string as none, but not the blank account mask.
        QVERIFY(meansNone(" 0 "));
        QVERIFY(meansNone(QString()));
        QVERIFY(!meansNone(loaded->bankszamla));
    }

    void postcodeLookUpByPrefix()
    {
        lum::test::WorkFolder folder;
        QCOMPARE(placeForPostcode("1").has_value(), false); // an empty postcode table leaves the place
        // A blank postcode gives a present empty place even though the table is empty. The blank
        // case is therefore decided before the table is searched.
        QCOMPARE(placeForPostcode("  ").value(), QString());
        lum::data::exec(DbFile::Lummod, "INSERT INTO IRSZ VALUES ('1011', 'Budapest'), ('7621', 'Pécs'), ('1''1', 'Idézőjel')");
        // "1" matches by prefix, and here the result is Budapest.
        QCOMPARE(placeForPostcode("1").value(), QStringLiteral("Budapest"));
        QCOMPARE(placeForPostcode("7621").value(), QStringLiteral("Pécs"));
        QCOMPARE(placeForPostcode("9").value(), QString());
        // The quote is matched as a literal character, so "1'" finds the row "1'1".
        QCOMPARE(placeForPostcode("1'").value(), QStringLiteral("Idézőjel"));
        // A percent sign is not treated as a wildcard: no postcode begins with "1%", so the place
        // comes back empty.
        QCOMPARE(placeForPostcode("1%").value(), QString());
    }

    void zudakSectionHoldsExactlyLoginAndProtectedPassword()
    {
        lum::test::WorkFolder folder;
        const QString ini = folder.file("setup.ini");
        lum::settings::setIniPath(ini);
        // ZUDAK holds an extra key, and VENY precedes it, so the test can show what a save keeps
        // and what it drops.
        writeFile(ini, "[VENY]\r\nTOP=10\r\n[ZUDAK]\r\nLogin=old\r\nPassword=clear\r\nExtra=1\r\n");
        // A password in clear text (an earlier version's file) is taken as it stands.
        QCOMPARE(zudakPassword(), QStringLiteral("clear"));
        // The save rewrites ZUDAK as exactly Login and Password, keeps VENY in front, and drops
        // Extra. The password is stored in protected form, beginning with the marker checked
        // below, and never as clear text.
        QVERIFY(saveZudak("felhasznalo", "titok"));
        const QByteArray bytes = readFile(ini);
        QVERIFY(bytes.startsWith("[VENY]\r\nTOP=10\r\n[ZUDAK]\r\nLogin=felhasznalo\r\nPassword={lumaren-secret-2}"));
        QVERIFY(!bytes.contains("titok"));
        QVERIFY(!bytes.contains("Extra"));
        // The protected password reads back as the clear text that was saved.
        QCOMPARE(zudakLogin(), QStringLiteral("felhasznalo"));
        QCOMPARE(zudakPassword(), QStringLiteral("titok"));
        // Empty values are written as empty keys, without the protection marker.
        QVERIFY(saveZudak("", ""));
        QVERIFY(readFile(ini).endsWith("[ZUDAK]\r\nLogin=\r\nPassword=\r\n"));
    }

    // ---- workstation ------------------------------------------------------

    void workstationIdentifier_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("three") << "AB1" << "";
        // A field of only blanks counts as empty, just like an empty one.
        QTest::newRow("blanks") << "   " << "Nem maradhat üresen a gépazonosító mező!";
        QTest::newRow("empty") << "" << "Nem maradhat üresen a gépazonosító mező!";
        // The new sheet's rule and message: three characters, not all blanks,
        // stored as typed.
        QTest::newRow("trailing blank") << "AB " << "";
        QTest::newRow("blank inside") << "A B" << "";
        QTest::newRow("leading blank") << " AB" << "";
        // The length is counted on the untrimmed text and must be exactly three.
        QTest::newRow("two") << "AB" << "A gépazonosítónak pontosan három karakterből kell állnia!";
        QTest::newRow("blank and letter") << " A" << "A gépazonosítónak pontosan három karakterből kell állnia!";
        QTest::newRow("four") << "ABCD" << "A gépazonosítónak pontosan három karakterből kell állnia!";
    }
    void workstationIdentifier()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        lum::test::WorkFolder folder;
        // With an empty table the identifier reads as an empty string.
        QCOMPARE(loadGepazon(), QString());
        // A stored identifier already exists. A valid store replaces it and keeps one row, while a
        // refusal leaves OLD in place.
        lum::data::exec(DbFile::Lumdata, "INSERT INTO Gepazonosito VALUES ('OLD')");
        const Outcome o = storeGepazon(typed);
        QCOMPARE(o.message, message);
        if (!message.isEmpty()) {
            // Refusals here use the title "Figyelmeztetés" and OkOnly style.
            QCOMPARE(o.title, QStringLiteral("Figyelmeztetés"));
            QCOMPARE(o.style, int(lum::ui::OkOnly));
        }
        QCOMPARE(loadGepazon(), message.isEmpty() ? typed : QStringLiteral("OLD"));
        QCOMPARE(count(DbFile::Lumdata, "Gepazonosito"), 1);
    }

    // ---- other parameters ---------------------------------------------------

    void otherParamsChecks_data()
    {
        // name and length are the first user field, rect the prescription's top margin, and kind
        // the default intervention type.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("rect");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // Lengths from 1 to 35 pass. 0, 36, an empty length and a non-number are refused.
        QTest::newRow("35 accepted") << "Mező" << "35" << "" << "" << "";
        QTest::newRow("36 refused") << "Mező" << "36" << "" << "" << "Az 1. mező kitöltése helytelen!";
        QTest::newRow("0 refused") << "Mező" << "0" << "" << "" << "Az 1. mező kitöltése helytelen!";
        QTest::newRow("empty length") << "Mező" << "" << "" << "" << "Az 1. mező kitöltése helytelen!";
        QTest::newRow("not a number") << "Mező" << "x" << "" << "" << "Az 1. mező kitöltése helytelen!";
        // The length is not checked when the name is blank, so 99 passes.
        QTest::newRow("length without name") << " " << "99" << "" << "" << "";
        // A negative top margin is refused, and "12,5" with a decimal comma is accepted.
        QTest::newRow("negative margin") << "" << "" << "-5" << "" << "A recept felső margó beállítása nem helyes!";
        QTest::newRow("margin with comma") << "" << "" << "12,5" << "" << "";
        // The lowercase "v" is refused while "D", and the "V" used later, pass, so the type letter
        // is case-sensitive.
        QTest::newRow("kind X") << "" << "" << "" << "X" << "Ilyen beavatkozás típus nincs!";
        QTest::newRow("kind lower v") << "" << "" << "" << "v" << "Ilyen beavatkozás típus nincs!";
        QTest::newRow("kind D") << "" << "" << "" << "D" << "";
    }
    void otherParamsChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, length);
        QFETCH(QString, rect);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        // A default OtherParams has to pass every check that the row does not change, since most
        // rows expect no message.
        OtherParams p;
        p.felhNev[0] = name;
        p.felhHossz[0] = length;
        p.rect = rect;
        p.defBeavtip = kind;
        QCOMPARE(checkOtherParams(p).message, message);
    }

    void noticeChoiceIgnoresCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        // "nem" in any letter case, even with a trailing blank, becomes "Nem". Anything else,
        // including an empty string, becomes "Igen".
        QTest::newRow("nem") << "nem" << "Nem";
        QTest::newRow("NEM ") << "NEM " << "Nem";
        QTest::newRow("Nem") << "Nem" << "Nem";
        QTest::newRow("igen") << "igen" << "Igen";
        QTest::newRow("empty") << "" << "Igen";
        QTest::newRow("other") << "talán" << "Igen";
    }
    void noticeChoiceIgnoresCase()
    {
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QCOMPARE(normalizeAmbErt(typed), result);
    }

    void otherParamsStoreWritesRowAndSettingsFileByteForByte()
    {
        lum::test::WorkFolder folder;
        const QString ini = folder.file("setup.ini");
        lum::settings::setIniPath(ini);
        // A section no window writes, ZUDAK, and a key added by hand to FRISSITES.
        writeFile(ini, "[SAJAT]\r\nA=1\r\n[ZUDAK]\r\nLogin=x\r\nPassword=y\r\n[FRISSITES]\r\nKEZI=2\r\n");
        OtherParams p;
        // "nem" is stored in Amb_ert as "N".
        p.combo1 = "nem";
        p.felhNev = {"Súly", " ", "", "Magasság", ""};
        p.felhHossz = {"5", "9", "", "35", ""};
        p.check1 = false;
        p.rect = "120";
        p.recb = "";
        p.defBeavtip = "V";
        p.amblapFteltunt = true;
        p.elsznyilnyom = "A5";
        p.webcim = "http://frissites.example/lumaren";
        p.proxyCim = "proxy.belső";
        p.proxyPort = "8080";
        p.proxyHasznalat = true;
        p.akvoSzink = false;
        p.akvoEleresiUt = "/srv/akvo";
        p.defSzolg = "0";
        const Outcome o = storeOtherParams(p);
        QCOMPARE(o.message, kStoreSucceeded);
        QCOMPARE(o.style, int(lum::ui::Information));
        // Blank or empty names are stored as a single blank. A length is written only beside a
        // non-blank name, so "9" next to " " leaves NULL in a new row. The last column is 0
        // because check1 is false.
        QCOMPARE(row(DbFile::Lumdata, "SELECT * FROM EGYEBPAR"),
                 (QVariantList{"N", "Súly", " ", " ", "Magasság", " ", 5, QVariant(), QVariant(), 35, QVariant(), 0}));
        // SAJAT and ZUDAK stay where they were, untouched. FRISSITES is rewritten in place with
        // its four keys and loses KEZI. The remaining sections are added in the order VENY,
        // ADATLAP_DEF, ELSZNYILNYOM, AKVO. The ő of the proxy name is written as the single byte
        // shown, not as UTF-8.
        const QByteArray expected = QByteArray("[SAJAT]\r\nA=1\r\n[ZUDAK]\r\nLogin=x\r\nPassword=y\r\n"
                                               "[FRISSITES]\r\nURL=http://frissites.example/lumaren\r\n"
                                               "PROXY_NEV=proxy.bels\xF5\r\nPROXY_PORT=8080\r\nPROXY_ENG=1\r\n"
                                               "[VENY]\r\nTOP=120\r\nLEFT=\r\n"
                                               "[ADATLAP_DEF]\r\nBEAV_TIP=V\r\nFT_EL=1\r\n"
                                               "[ELSZNYILNYOM]\r\nMERET=A5\r\n"
                                               "[AKVO]\r\nSZINK=0\r\nELERES=/srv/akvo\r\nDEF_SZOLG=0\r\n");
        QCOMPARE(readFile(ini), expected);

        // A second store edits the same row; an emptied name keeps its length.
        p.felhNev[0] = "";
        // The second store edits the same row. The now-empty name is stored as a blank, while its
        // length column keeps the 5 written before instead of turning NULL.
        QCOMPARE(storeOtherParams(p).message, kStoreSucceeded);
        QCOMPARE(count(DbFile::Lumdata, "EGYEBPAR"), 1);
        QCOMPARE(row(DbFile::Lumdata, "SELECT Felh1_nev, Felh1_hossz FROM EGYEBPAR"), (QVariantList{" ", 5}));
    }

    void otherParamsStoreCreatesTheFileWithFiveSections()
    {
        lum::test::WorkFolder folder;
        const QString ini = folder.file("setup.ini");
        lum::settings::setIniPath(ini);
        OtherParams p;
        p.combo1 = "Igen";
        QCOMPARE(storeOtherParams(p).message, kStoreSucceeded);
        // Without a file, all five sections are written in this fixed order. An empty page size is
        // written as A4, and the boolean keys as 0.
        QCOMPARE(readFile(ini), QByteArray("[VENY]\r\nTOP=\r\nLEFT=\r\n[ADATLAP_DEF]\r\nBEAV_TIP=\r\nFT_EL=0\r\n"
                                           "[ELSZNYILNYOM]\r\nMERET=A4\r\n"
                                           "[FRISSITES]\r\nURL=\r\nPROXY_NEV=\r\nPROXY_PORT=\r\nPROXY_ENG=0\r\n"
                                           "[AKVO]\r\nSZINK=0\r\nELERES=\r\nDEF_SZOLG=0\r\n"));
        // "Igen" is stored as "I". A default OtherParams gives 1 in Attunes, where check1 false
        // gave 0 in the previous test.
        QCOMPARE(row(DbFile::Lumdata, "SELECT Amb_ert, Attunes FROM EGYEBPAR"), (QVariantList{"I", 1}));
    }

    void otherParamsStoreKeepsThePracticeSystemPasswordProtected()
    {
        lum::test::WorkFolder folder;
        const QString ini = folder.file("setup.ini");
        lum::settings::setIniPath(ini);
        // The AKVO password is in clear text before the store.
        writeFile(ini, "[AKVO]\r\nSZINK=1\r\nPassword=jelszo\r\n");
        OtherParams p;
        QCOMPARE(storeOtherParams(p).message, kStoreSucceeded);
        const QByteArray bytes = readFile(ini);
        QVERIFY(!bytes.contains("jelszo"));
        // The store protects the AKVO password and places it after DEF_SZOLG. readSecretValue
        // still returns the clear text.
        QVERIFY(bytes.contains("DEF_SZOLG=0\r\nPassword={lumaren-secret-2}"));
        QCOMPARE(lum::settings::readSecretValue("AKVO", "Password"), QStringLiteral("jelszo"));
        // Stored again: the protected value stays as it is.
        const QString stored = lum::settings::readValue("AKVO", "Password");
        QCOMPARE(storeOtherParams(p).message, kStoreSucceeded);
        QCOMPARE(lum::settings::readValue("AKVO", "Password"), stored);
    }

    void otherParamsStoreReportsAFailedWrite()
    {
        lum::test::WorkFolder folder;
        // setup.ini is a folder: nothing can be written there.
        QVERIFY(QDir(folder.path()).mkdir("setup.ini"));
        lum::settings::setIniPath(folder.file("setup.ini"));
        OtherParams p;
        const Outcome o = storeOtherParams(p);
        // A settings file that cannot be written gives the settings-save failure message with
        // Critical style.
        QVERIFY(o.message.startsWith("A beállítások mentése nem sikerült!"));
        QCOMPARE(o.style, int(lum::ui::Critical));
    }

    void otherParamsLoadRules()
    {
        lum::test::WorkFolder folder;
        const QString ini = folder.file("setup.ini");
        lum::settings::setIniPath(ini);
        // A 45-character path checks that ELERES is read in full.
        const QString path45 = QString(45, QLatin1Char('p'));
        // PROXY_ENG=2 reads as true, SZINK " 0 " reads as false once trimmed, MERET=B5 is refused
        // and read as empty, and FT_EL=x leaves the value already held.
        writeFile(ini, ("[FRISSITES]\r\nPROXY_ENG=2\r\n[AKVO]\r\nSZINK= 0 \r\nELERES=" + path45.toLatin1()
                        + "\r\n[ELSZNYILNYOM]\r\nMERET=B5\r\n[ADATLAP_DEF]\r\nFT_EL=x\r\n"));
        OtherParams p;
        p.amblapFteltunt = true; // a value other than 0 or 1 leaves it
        readIniParams(p);
        QVERIFY(p.proxyHasznalat);
        QVERIFY(!p.akvoSzink);
        // read whole: a longer path must not come back cut
        QCOMPARE(p.akvoEleresiUt, path45);
        QCOMPARE(p.elsznyilnyom, QString());
        QVERIFY(p.amblapFteltunt);
        // A non-numeric PROXY_ENG reads as false, and SZINK=5 reads as true: any non-zero number
        // counts as on.
        writeFile(ini, "[FRISSITES]\r\nPROXY_ENG=a\r\n[AKVO]\r\nSZINK=5\r\n");
        readIniParams(p);
        QVERIFY(!p.proxyHasznalat);
        QVERIFY(p.akvoSzink);
    }

private:
    // Builds a patient whose checked fields are all filled, so only the name, or whatever a test
    // changes later, decides the outcome. KgyLe is left unfilled.
    static PatientFields patient(const QString &name)
    {
        PatientFields f;
        f.taj = "123456788";
        f.azonTipus = "1: TAJ";
        f.nem = "2: Nő";
        f.szulDat = "1970.01.02.";
        f.neve = name;
        f.irszam = "7621";
        f.city = "Pécs";
        f.cim = "Király u. 1.";
        f.anyjaNeve = "Tóth Mária";
        f.allampolRov = "HUN";
        f.kgyLe = kUnfilledDate;
        return f;
    }

    // Builds an institution that passes checkInstitution, with its values in the order of the
    // Institution members.
    static Institution institution()
    {
        return Institution{"Városi Rendelőintézet", "1234", "12345", "123456789", "7621", "Pécs", "Fő tér 1.",
                           "        -        -        ", "12345678-1-02", "0201"};
    }
};

// QTEST_MAIN runs every private slot in turn. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(TestRefdataStores)
#include "tst_refdata_stores.moc"
