/*
 * Seeds and reads the sheet tests' databases through thin wrappers over lum::data::exec and
 * scalar: sql runs a statement, sor reads one row and darab counts a table's rows. The builders
 * then lay down data that fits together: alapadatok fills the counters and code tables, paciens
 * stores the kTaj patient, betegKetLappal adds two sheets of that patient on top of paciens and
 * beavatkozas, and teljesLap returns a matching sheet that is not stored. elozoVerzioKonyvelese
 * creates the closing-link tables and triggers in Lumdata. Every builder writes to whichever
 * databases are open when it is called.
 */
#include "tests/sheet/sheetfixture.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace lum::test::sheet {

using lum::data::DbFile;

void sql(DbFile file, const QString &statement, const QVariantList &values)
{
    lum::data::exec(file, statement, values);
}

QVariantMap sor(DbFile file, const QString &statement, const QVariantList &values)
{
    QSqlQuery q = lum::data::exec(file, statement, values);
    QVariantMap out;
    // Only the first row is read; with no row the map stays empty.
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out.insert(q.record().fieldName(i), q.value(i));
    return out;
}

int darab(DbFile file, const QString &table)
{
    // The double quotes make the table name an SQL identifier rather than a string literal, so
    // COUNT(*) counts that table's rows.
    return lum::data::scalar(file, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toInt();
}

void alapadatok()
{
    // one row each, whatever the new database holds
    sql(DbFile::Lumdata, QStringLiteral("DELETE FROM AZONOSIT"));
    sql(DbFile::Lumdata, QStringLiteral("DELETE FROM Utolsok"));
    // The last identifier is AB10000041, one below kAzonosito (AB10000042).
    sql(DbFile::Lumdata, QStringLiteral("INSERT INTO AZONOSIT (End_azon, Tp_naplo) VALUES ('AB10000041', 500)"));
    sql(DbFile::Lumdata, QStringLiteral("INSERT INTO Gepazonosito (Gepazon) VALUES ('AB1')"));
    sql(DbFile::Lumdata, QStringLiteral("INSERT INTO intezet (Int_nev, irsz, City, cim) VALUES "
                                        "('Teszt Szakrendelő', '1111', 'Budapest', 'Fő utca 1.')"));
    sql(DbFile::Lumdata,
        QStringLiteral("INSERT INTO EGYEBPAR (Amb_ert, Felh1_nev, Felh2_nev, Felh1_hossz, Felh2_hossz, "
                       "Attunes) VALUES ('N', 'Szoba', '  ', 10, 0, 0)"));
    sql(DbFile::Lumdata, QStringLiteral("INSERT INTO Utolsok (UTPaciens) VALUES (41)"));
    // 11042 is the default code of beavatkozas and 23456 the code betegKetLappal stores on lapA.
    sql(DbFile::Beav, QStringLiteral("INSERT INTO BEAV (BEAV_KOD, BEAV_NEV, NEMET_PONT) VALUES "
                                     "('11042', 'Vizsgálat', 620.5), ('23456', 'Kötés', 100)"));
    sql(DbFile::Diagnos, QStringLiteral("INSERT INTO DIAGNOS (D_KOD, D_NEV) VALUES ('J0190', 'Arcüreg-gyulladás')"));
    // Unit 0100 and doctor 12345 are the codes that teljesLap (Text11, Text13) and
    // betegKetLappal's sheets refer to.
    sql(DbFile::Lummod, QStringLiteral("INSERT INTO SZAKREND (REND_KOD, REND_NEV, SZORZO) VALUES "
                                       "('0100', 'Belgyógyászat', 1.5)"));
    sql(DbFile::Lummod, QStringLiteral("INSERT INTO ORVOSOK (ORVKOD, NEV) VALUES ('12345', 'Dr. Teszt Elek')"));
}

void paciens()
{
    sql(DbFile::Lummod, QStringLiteral("INSERT INTO IRSZ (IRSZ, Nev) VALUES ('1111', 'Budapest')"));
    // The patient row is in Lumdata and the postcode row above is in Lummod; the address matches
    // teljesLap's Text5 to Text7.
    sql(DbFile::Lumdata,
        QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve, Irszam, City, Cim, Allampol_rov, Anyja_neve, "
                       "Azon_tipus, Nem, Szul_dat) VALUES (1, ?, 'Kovács János', '1111', 'Budapest', "
                       "'Fő utca 2.', 'HUN', 'Nagy Mária', '1 - TAJ szám', '1 - Férfi', '1980.11.03.')"),
        {kTaj});
}

void betegKetLappal(const QString &lapA, const QString &lapB)
{
    paciens();
    // Both rows share PaciensID 1 and TAJ kTaj. Their visit dates are 2026.12.01. and 2026.12.02.,
    // so lapA comes first by date.
    sql(DbFile::Lumdata,
        QStringLiteral("INSERT INTO BETEG (Azonosito, Szem_szam, F_datum, F_ido, Naplo, Szakrend, Orvkod, "
                       "PaciensID, ElszNyil, EU_LAP, Diag1) VALUES "
                       "(?, ?, '2026.12.01.', '09:00:00', 41, '0100', '12345', 1, '50', '1', 'J0190'), "
                       "(?, ?, '2026.12.02.', '09:00:00', 42, '0100', '12345', 1, '10', '1', 'J0190')"),
        {lapA, kTaj, lapB, kTaj});
    // Only lapA gets an intervention line; lapB has none.
    beavatkozas(lapA, QStringLiteral("23456"));
}

lum::sheet::SheetRecord teljesLap()
{
    lum::sheet::SheetRecord r;
    r.SSPanel54 = kAzonosito;
    r.SSPanel63 = kAzonosito;
    r.Text4 = QStringLiteral("Kovács János");
    r.Text5 = QStringLiteral("1111");
    r.Text6 = QStringLiteral("Budapest");
    r.Text7 = QStringLiteral("Fő utca 2.");
    r.Text9 = QStringLiteral("Nagy Mária");
    r.MaskEdBox2 = QStringLiteral("2026.12.14.");
    r.MaskEdBox3 = QStringLiteral("09:30");
    r.Text11 = QStringLiteral("0100");
    r.Text13 = QStringLiteral("12345");
    r.Text14 = QStringLiteral("42");
    r.Text15 = kTaj;
    r.Text16 = QStringLiteral("1");
    r.Text17 = QStringLiteral("1");
    r.MaskEdBox4 = QStringLiteral("1980.11.03.");
    r.Text31 = QStringLiteral("J0190");
    r.BeavJelleg = QStringLiteral("A");
    return r;
}

void elozoVerzioKonyvelese()
{
    // INSERT OR REPLACE keyed by the trimmed identifier, so noting the same sheet twice keeps one
    // row instead of failing.
    const QString felvesz = QStringLiteral(
        "INSERT OR REPLACE INTO \"TappenzZarasFuggo\" (\"ZaroAzon\", \"Azonosito\") VALUES (TRIM(NEW.\"Azonosito\"), "
        "NEW.\"Azonosito\")");
    // The statements run in list order, so the tables exist before the triggers that write into
    // them. Insert or update triggers note a sheet whose K_kep trims to 3, 4 or 5. The update
    // trigger fires only when the code newly becomes a closing code or the identifier changes. An
    // insert into TappenzZaras removes the sheet from the pending table.
    for (const QString &u :
         {QStringLiteral("CREATE TABLE IF NOT EXISTS main.\"TappenzZaras\" (\"ZaroAzon\" TEXT(10) COLLATE HU PRIMARY "
                         "KEY, \"TAZON\" TEXT(10) COLLATE HU)"),
          QStringLiteral("CREATE INDEX IF NOT EXISTS main.\"TappenzZaras_TAZON\" ON \"TappenzZaras\" (\"TAZON\")"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS main.\"TappenzZarasFuggo\" (\"ZaroAzon\" TEXT(10) COLLATE HU "
                         "PRIMARY KEY, \"Azonosito\" TEXT(10) COLLATE HU)"),
          QStringLiteral("CREATE TRIGGER IF NOT EXISTS main.\"TappenzZarasFuggo_uj_lap\" AFTER INSERT ON \"BETEG\" "
                         "WHEN TRIM(NEW.\"K_kep\") IN ('3', '4', '5') BEGIN %1; END")
              .arg(felvesz),
          QStringLiteral("CREATE TRIGGER IF NOT EXISTS main.\"TappenzZarasFuggo_zarokod\" AFTER UPDATE OF \"K_kep\", "
                         "\"Azonosito\" ON \"BETEG\" WHEN TRIM(NEW.\"K_kep\") IN ('3', '4', '5') AND (OLD.\"K_kep\" "
                         "IS NULL OR NOT TRIM(OLD.\"K_kep\") IN ('3', '4', '5') OR NEW.\"Azonosito\" IS NOT "
                         "OLD.\"Azonosito\") BEGIN %1; END")
              .arg(felvesz),
          QStringLiteral("CREATE TRIGGER IF NOT EXISTS main.\"TappenzZarasFuggo_kapcsolat\" AFTER INSERT ON "
                         "\"TappenzZaras\" BEGIN DELETE FROM \"TappenzZarasFuggo\" WHERE \"ZaroAzon\" = "
                         "NEW.\"ZaroAzon\"; END")})
        sql(DbFile::Lumdata, u);
}

void beavatkozas(const QString &azonosito, const QString &kod)
{
    // Quantity 1 and BeavJelleg 'A', the same jelleg that teljesLap sets.
    sql(DbFile::Lumdata,
        QStringLiteral("INSERT INTO EUSZOLG (Azonosito, Beav, Menny, BeavJelleg) VALUES (?, ?, 1, 'A')"),
        {azonosito, kod});
}

} // namespace lum::test::sheet
