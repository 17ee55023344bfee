// Schema of the working, log, exchange and conversion databases and of the
// practice-system stand-in: column order (rows are copied by position and
// report records are written column by column), the exchange copies against
// lumdata.mdb, and the case-insensitive comparison of every text column.
#include "data/database.h"
#include "tests/support/workfolder.h"

#include <QSqlQuery>
#include <QtTest>

using lum::data::DbFile;

// Lets QTest::addColumn and QFETCH carry DbFile values through the data-driven tests below.
Q_DECLARE_METATYPE(DbFile)

namespace {

// One row of SQLite's table_info for a column: the name as declared and the declared type in upper
// case.
struct Column {
    QString name;
    QString type;
};

QList<Column> columnsOf(DbFile file, const QString &table)
{
    QList<Column> result;
    QSqlQuery q = lum::data::exec(file, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    // Field 1 of table_info is the name and field 2 the declared type. Upper-casing the type makes
    // "text" and "TEXT" compare equal and lets startsWith("TEXT") find every text column.
    while (q.next())
        result.append({q.value(1).toString(), q.value(2).toString().toUpper()});
    return result;
}

QStringList namesOf(const QList<Column> &columns)
{
    QStringList names;
    for (const Column &c : columns)
        names << c.name;
    return names;
}

// Lists a file's user tables sorted by name. The LIKE filter drops SQLite's own tables, such as
// sqlite_sequence, so no test inserts into them or counts them.
QStringList tablesOf(DbFile file)
{
    QStringList tables;
    QSqlQuery q = lum::data::exec(
        file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                             "AND name NOT LIKE 'sqlite%' ORDER BY name"));
    while (q.next())
        tables << q.value(0).toString();
    return tables;
}

// The files this test covers, plus lumdata.mdb to compare the copies with.
constexpr DbFile kFiles[] = {DbFile::Lumseged, DbFile::Biztell, DbFile::Osszedata,
                             DbFile::Ld2,      DbFile::Akvo,    DbFile::Lumdata};

// Builds the 18 repeated slot columns in slot order: Who_1, Menny_1, Jell_1, then Who_2, and so on
// up to Jell_6.
QStringList slots6()
{
    QStringList s;
    for (int i = 1; i <= 6; ++i)
        s << QStringLiteral("Who_%1").arg(i) << QStringLiteral("Menny_%1").arg(i)
          << QStringLiteral("Jell_%1").arg(i);
    return s;
}

// Column list of Leval_er, which is also the prefix of Leval_jav: 37 fixed names followed by the
// 18 slot columns, 55 in all.
QStringList levalEr()
{
    return QStringList{"R_azon", "Orv_azon", "Bek",      "Borv_azon", "Badat",    "Bdatum",
                       "Naplo",  "Datum",    "Ora",      "Allampol",  "Taj",      "Az_tip",
                       "Nem",    "Szul",     "Irszam",   "Terkat",    "Rterdij",  "Ell_tip",
                       "Bno_1",  "Bno_2",    "Bno_3",    "Bno_4",     "Bno_5",    "Tova",
                       "Labor",  "Rtg",      "Ctmr",     "Fizioter",  "K_kep",    "Utkltg",
                       "Baleset", "Recept",  "Gyogyseg", "Gyogyfurd", "Elsznyil", "Termen",
                       "Termod"}
           + slots6();
}

} // namespace

// Each private slot is one test, and Qt Test runs init before and cleanup after every one of them.
class TestSchemaAux : public QObject {
    Q_OBJECT

private:
    // Replaced for every test function, so each test works on files created just for it.
    std::unique_ptr<lum::test::WorkFolder> m_folder;

private slots:
    // Creates every file in kFiles in a new empty folder, so a test can insert rows and count them
    // without seeing rows left by an earlier test.
    void init()
    {
        m_folder = std::make_unique<lum::test::WorkFolder>(lum::test::WorkFolder::Empty);
        for (DbFile f : kFiles)
            lum::data::createFile(f, m_folder->file(lum::data::fileName(f)));
    }
    // Dropping the folder object ends the test's use of these files before the next init creates
    // them again.
    void cleanup() { m_folder.reset(); }

    // One row per table whose column order matters. Names are given exactly as declared because
    // the comparison in columnOrder is case-sensitive.
    void columnOrder_data()
    {
        QTest::addColumn<DbFile>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("lumseged Leval_er") << DbFile::Lumseged << "Leval_er" << levalEr();
        // Leval_jav is Leval_er with four more columns at the end, 59 in all.
        QTest::newRow("lumseged Leval_jav")
            << DbFile::Lumseged << "Leval_jav"
            << levalEr() + QStringList{"Jav", "Er_azon", "Enaplo", "Edatum"};
        QTest::newRow("lumseged Leval")
            << DbFile::Lumseged << "Leval" << QStringList{"Szakrend", "BekRekSzam"};
        QTest::newRow("lumseged Leval_tp")
            << DbFile::Lumseged << "Leval_tp"
            << QStringList{"JELTIP",  "TNAPLO",  "ELOZONAPLO", "TAJSZAM",   "GYERTAJ",
                           "TNEM",    "ELETKOR", "TDIAG",      "FELVMOD",   "TAPJELL",
                           "KKALLKEZD", "KKALLVEG", "MEGSZMOD"};
        QTest::newRow("lumseged EUSZOLG")
            << DbFile::Lumseged << "EUSZOLG"
            << QStringList{"Azonosito", "Beav", "Menny", "IGENYLO", "SZAKREND"};

        QTest::newRow("Biztell Tranzakciok")
            << DbFile::Biztell << "Tranzakciok"
            << QStringList{"Datum", "Kod", "TAJ", "Jogviszony", "Hiba", "Adatlap"};

        QTest::newRow("osszedata AZONOSIT")
            << DbFile::Osszedata << "AZONOSIT" << QStringList{"End_azon", "Tp_naplo"};
        QTest::newRow("osszedata Gepazonosito")
            << DbFile::Osszedata << "Gepazonosito" << QStringList{"Gepazon"};
        QTest::newRow("osszedata BETEG")
            << DbFile::Osszedata << "BETEG"
            << QStringList{"Azonosito", "PaciensID", "Szakrend",  "Igenylo",   "BeutaloKelte",
                           "Orvkod",    "Naplo",     "Szem_szam", "F_datum",   "F_ido",
                           "Terites",   "Baleset1",  "Baleset2",  "Ell_tip",   "Tova",
                           "Labor",     "Rtg",       "Ctmr",      "K_kep",     "Fizio",
                           "Utkltg",    "Recept",    "Gyogyseg",  "Gyogyfurd", "Felh1",
                           "Felh2",     "Felh3",     "Felh4",     "Felh5",     "Diag1",
                           "Diag2",     "Diag3",     "Diag4",     "Diag5",     "Jav",
                           "Er_azon",   "Edatum",    "Enaplo",    "Floppy",    "Floppy2",
                           "NOTE",      "EU_LAP",    "BeutOrvos", "BeutIndok", "TerReszlDij",
                           "ElszNyil",  "Termen",    "VizitDij",  "VizitdijFizMod",
                           "VizDijOsszeg", "TIPUS",  "T_DATUM",   "T_IDO",     "BEUT_BNO",
                           "Aztip"};
        QTest::newRow("osszedata Paciensek")
            << DbFile::Osszedata << "Paciensek"
            << QStringList{"ID",           "TAJ",        "Neve",           "Irszam",
                           "City",         "Cim",        "Allampol_rov",   "Anyja_neve",
                           "Leanykori_neve", "KgySzam",  "KgyLe",          "Azon_tipus",
                           "Nem",          "Szul_dat"};
        QTest::newRow("osszedata EUSZOLG")
            << DbFile::Osszedata << "EUSZOLG"
            << QStringList{"Azonosito", "Beav", "Menny", "BeavJelleg"};
        QTest::newRow("osszedata Tappenz")
            << DbFile::Osszedata << "Tappenz"
            << QStringList{"TAZON",     "TTAJSZAM",  "Tnem",      "Tszuldat",   "Tirszam",
                           "Tcity",     "Tutca",     "Tdiag",     "Tszakrend",  "Tnaploszam",
                           "Eletkor",   "Kkallkezd", "Kezdorvkod", "ELOZONAPLO", "Thet",
                           "Jav",       "Trl",       "Atv",       "Felvmod",    "Tapjell",
                           "Tbetnev",   "Gyertaj",   "Megszmod",  "Kkallveg",   "Zaroorvkod",
                           "Thetveg"};
        QTest::newRow("osszedata EU_ADATL")
            << DbFile::Osszedata << "EU_ADATL"
            << QStringList{"EU_AZON",   "BIZT_ORSZ",  "NYOMT_JELL", "CS_NEV",    "KER_NEV",
                           "SZUL_DAT",  "BIZT_SZAM",  "BIZT_AZON",  "EKARTYA",   "EKARTYA_LE",
                           "NYOMT_TOL", "NYOMT_IG",   "BIZT_NEV",   "BIZT_VAROS", "BIZT_CIM",
                           "MUNK_AZON", "ELLAT_AZON"};
        QTest::newRow("osszedata Receptek")
            << DbFile::Osszedata << "Receptek"
            << QStringList{"Venyazonosito", "AAzonosito", "BetegAzonosito", "Betegadatok",
                           "BNO",           "Jogcim",     "Pecsetszam",     "Kozgyogyigszam",
                           "ENY",           "EU",         "KiallDatum",     "TTT",
                           "RGyNev",        "RGyMennyiseg", "Rmenny2",      "RGyAlkalmazas"};

        QTest::newRow("AKVO SZOLGALTATO")
            << DbFile::Akvo << "SZOLGALTATO" << QStringList{"ID", "NEV", "ORVOSKOD", "ANTSZKOD"};
        QTest::newRow("AKVO ALLAMPOLGARSAG")
            << DbFile::Akvo << "ALLAMPOLGARSAG" << QStringList{"ID", "KOD"};
        QTest::newRow("AKVO SZEMELY")
            << DbFile::Akvo << "SZEMELY"
            << QStringList{"TAJTIP",   "TAJ",     "NEV",       "IDALLPOLG",     "ANYJANEVE",
                           "SZULIDO",  "LHIRSZ",  "LHVAROS",   "LHCIM",         "KOZGYOGY",
                           "TOROLVE",  "IDSZOLGALTATO", "KARTONSZAM"};
        QTest::newRow("AKVO Intezet")
            << DbFile::Akvo << "Intezet"
            << QStringList{"SzekhelyIrsz", "SzekhelyCity", "SzekhelyCim"};
    }

    void columnOrder()
    {
        QFETCH(DbFile, file);
        QFETCH(QString, table);
        QFETCH(QStringList, expected);
        // QStringList equality checks count, order and letter case at once, so a renamed, moved,
        // added or dropped column fails here.
        QCOMPARE(namesOf(columnsOf(file, table)), expected);
    }

    // The start-up format check compares the column name case-sensitively.
    void tranzakciokHasTajColumn()
    {
        // Qt::CaseSensitive rejects Taj or taj, which the case-insensitive comparisons elsewhere
        // in this file would accept.
        const QStringList names = namesOf(columnsOf(DbFile::Biztell, QStringLiteral("Tranzakciok")));
        QVERIFY(names.contains(QStringLiteral("TAJ"), Qt::CaseSensitive));
    }

    // The check inserts a row and the save links it to the sheet by the code.
    void tranzakciokLinkBySheet()
    {
        // The row is stored with Kod in upper case and with no Adatlap.
        lum::data::exec(DbFile::Biztell,
                        QStringLiteral("INSERT INTO Tranzakciok (Datum, Kod, TAJ, Jogviszony, Hiba) "
                                       "VALUES (?, ?, ?, ?, ?)"),
                        {QStringLiteral("2024.05.06."), QStringLiteral("T-1"), QStringLiteral("123456788"),
                         QStringLiteral("N"), QStringLiteral("Nincs jogviszony, 'próba'")});
        // The WHERE clause uses "t-1" against the stored "T-1". The update reaches the row only if
        // Kod compares without regard to case; if it does not, Adatlap stays empty and the
        // comparison below fails.
        lum::data::exec(DbFile::Biztell, QStringLiteral("UPDATE Tranzakciok SET Adatlap = ? WHERE Kod = ?"),
                        {QStringLiteral("AB10000042"), QStringLiteral("t-1")});
        QCOMPARE(lum::data::scalar(DbFile::Biztell, QStringLiteral("SELECT Adatlap FROM Tranzakciok")).toString(),
                 QStringLiteral("AB10000042"));
    }

    // Rows are copied by position between a lumdata.mdb table and its copy in
    // the exchange database, and into the first three columns of the
    // statistics scratch table: names and types must agree position by position.
    void copiesMatchLumdata_data()
    {
        QTest::addColumn<DbFile>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("count"); // columns compared; -1: all, same number

        // Each of these exchange tables has the same name in both files and is compared in full.
        for (const char *t : {"AZONOSIT", "BETEG", "EU_ADATL", "EUSZOLG", "Gepazonosito", "Paciensek",
                              "Receptek"})
            QTest::newRow(t) << DbFile::Osszedata << QString::fromLatin1(t) << QString::fromLatin1(t) << -1;
        // The exchange copy is called Tappenz while lumdata.mdb has TAPPENZ; the two names differ
        // only in letter case.
        QTest::newRow("Tappenz") << DbFile::Osszedata << "Tappenz" << "TAPPENZ" << -1;
        // The scratch EUSZOLG has five columns. Only the first three, Azonosito, Beav and Menny,
        // must line up with lumdata.mdb's EUSZOLG; the other two belong to the scratch table
        // alone.
        QTest::newRow("scratch EUSZOLG") << DbFile::Lumseged << "EUSZOLG" << "EUSZOLG" << 3;
    }

    void copiesMatchLumdata()
    {
        QFETCH(DbFile, file);
        QFETCH(QString, table);
        QFETCH(QString, source);
        QFETCH(int, count);
        const QList<Column> copy = columnsOf(file, table);
        const QList<Column> original = columnsOf(DbFile::Lumdata, source);
        // An empty list means lumdata.mdb has no such table. Without this check, a count of -1
        // would pass against an equally empty copy, since both sizes would be zero and the loop
        // would not run.
        QVERIFY2(!original.isEmpty(), qPrintable(source + QStringLiteral(" is missing from lumdata.mdb")));
        // A negative count requires equal column counts and then compares every position. For the
        // scratch row, count stays 3.
        if (count < 0) {
            QCOMPARE(copy.size(), original.size());
            count = original.size();
        }
        // The copy may have extra columns after the compared ones, but it needs at least count
        // columns before copy[i] is read.
        QVERIFY(copy.size() >= count);
        for (int i = 0; i < count; ++i) {
            // Names are compared without regard to case. Types must match exactly, both already
            // upper-cased by columnsOf.
            QVERIFY2(copy[i].name.compare(original[i].name, Qt::CaseInsensitive) == 0,
                     qPrintable(QStringLiteral("column %1: %2 here, %3 in lumdata.mdb")
                                    .arg(i)
                                    .arg(copy[i].name, original[i].name)));
            QVERIFY2(copy[i].type == original[i].type,
                     qPrintable(QStringLiteral("column %1 (%2): %3 here, %4 in lumdata.mdb")
                                    .arg(i)
                                    .arg(copy[i].name, copy[i].type, original[i].type)));
        }
    }

    // A sheet row copied position by position into the exchange database
    // keeps every value under its own column.
    void sheetRowSurvivesPositionalCopy()
    {
        // A DbError thrown by the database layer becomes a test failure carrying its message, so
        // the exception does not leave the test function.
        try {
            copySheetRow();
        } catch (const lum::data::DbError &e) {
            QFAIL(qPrintable(e.message));
        }
    }

private:
    // Kept apart from the slot so that the try block in sheetRowSurvivesPositionalCopy covers
    // every database call made here.
    void copySheetRow()
    {
        QSqlDatabase main = lum::data::db(DbFile::Lumdata);
        const QString path = m_folder->file(lum::data::fileName(DbFile::Osszedata));
        // Attaches the work folder's exchange database to the lumdata.mdb connection under the
        // name x, so one statement can read main.BETEG and write x.BETEG.
        lum::data::exec(main, QStringLiteral("ATTACH DATABASE ? AS x"), {path});
        // Only some columns are given, and they are of different kinds: text, integer, 0/1 flags
        // and a fractional amount. All other columns take their defaults.
        lum::data::exec(main, QStringLiteral("INSERT INTO BETEG (Azonosito, PaciensID, Szem_szam, F_datum, "
                                            "Floppy, Floppy2, TerReszlDij, NOTE) "
                                            "VALUES ('AB10000001', 7, '123456788', '2024.05.06.', 1, 0, 1500.5, 'x')"));
        // SELECT * with no column list copies by position: each value lands in the column with the
        // same index in x.BETEG, whatever that column is called.
        lum::data::exec(main, QStringLiteral("INSERT INTO x.BETEG SELECT * FROM main.BETEG"));
        // Reading back by name shows whether each value arrived under the column it was written
        // to. A shifted column would, for example, put 1500.5 under a different name.
        QSqlQuery q = lum::data::exec(
            main, QStringLiteral("SELECT Azonosito, PaciensID, Szem_szam, F_datum, Floppy, Floppy2, TerReszlDij, NOTE "
                                "FROM x.BETEG"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("AB10000001"));
        QCOMPARE(q.value(1).toInt(), 7);
        QCOMPARE(q.value(2).toString(), QStringLiteral("123456788"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("2024.05.06."));
        QCOMPARE(q.value(4).toInt(), 1);
        QCOMPARE(q.value(5).toInt(), 0);
        QCOMPARE(q.value(6).toDouble(), 1500.5);
        QCOMPARE(q.value(7).toString(), QStringLiteral("x"));
        // Releases the read statement before detaching, because SQLite refuses to detach a
        // database that an unfinished statement is still using.
        q.finish();
        lum::data::exec(main, QStringLiteral("DETACH DATABASE x"));
    }

private slots:
    // The conversion template becomes lumdata.mdb: it has the same tables,
    // columns and indexes.
    void conversionTemplateMatchesLumdata()
    {
        // Describes each schema object as "type name:sql" with the CREATE text's whitespace
        // collapsed. Differences in layout are ignored, but any change to names, columns, types or
        // index definitions is caught.
        auto objects = [](DbFile file) {
            QStringList list;
            QSqlQuery q = lum::data::exec(file, QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                                               "WHERE name NOT LIKE 'sqlite%' ORDER BY type, name"));
            while (q.next())
                list << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() + QLatin1Char(':')
                            + q.value(2).toString().simplified();
            return list;
        };
        const QStringList template_ = objects(DbFile::Ld2);
        const QStringList lumdata = objects(DbFile::Lumdata);
        // Guards against both lists being empty, in which case both loops below would pass without
        // checking anything.
        QVERIFY(!lumdata.isEmpty());
        // Checking containment in both directions makes the two object sets equal, and each
        // failure names the object and the file that lacks it.
        for (const QString &o : lumdata)
            QVERIFY2(template_.contains(o), qPrintable(QStringLiteral("missing or different in ld2.mdb: ") + o));
        for (const QString &o : template_)
            QVERIFY2(lumdata.contains(o), qPrintable(QStringLiteral("not in lumdata.mdb: ") + o));
    }

    // The tables that the conversion fills are empty in the template; every
    // other table comes over as a new lumdata.mdb has it.
    void conversionTemplateRows()
    {
        // Matched case-insensitively below, so an entry such as intezet covers the table whatever
        // the case of its name in lumdata.mdb.
        const QStringList filled{"Gepazonosito", "AZONOSIT", "intezet", "Utolsok",  "BETEG",     "DEFAULT",
                                 "EGYEBPAR",     "EU_ADATL", "EUSZOLG", "TAPPENZ", "Paciensek", "Receptek"};
        // Iterates over lumdata.mdb's tables; the template has the same set, as
        // conversionTemplateMatchesLumdata checks.
        for (const QString &t : tablesOf(DbFile::Lumdata)) {
            // The table name is quoted so that names such as DEFAULT, which is an SQL keyword, can
            // be counted.
            const QString count = QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t);
            const int rows = lum::data::scalar(DbFile::Ld2, count).toInt();
            if (filled.contains(t, Qt::CaseInsensitive))
                QVERIFY2(rows == 0, qPrintable(t));
            else
                QVERIFY2(rows == lum::data::scalar(DbFile::Lumdata, count).toInt(), qPrintable(t));
        }
    }

    // Every text column compares without regard to case, Hungarian letters
    // included, as the Access engine compared them.
    void textColumnsIgnoreCase_data()
    {
        // One row per file, named by its file name. lumdata.mdb and the conversion template are
        // not covered here.
        QTest::addColumn<DbFile>("file");
        for (DbFile f : {DbFile::Lumseged, DbFile::Biztell, DbFile::Osszedata, DbFile::Akvo})
            QTest::newRow(qPrintable(lum::data::fileName(f))) << f;
    }

    void textColumnsIgnoreCase()
    {
        QFETCH(DbFile, file);
        // Runs on the files just created by init, so each table starts empty and the count below
        // sees only the row inserted here.
        for (const QString &table : tablesOf(file)) {
            QStringList textColumns;
            // Declared types arrive upper-cased from columnsOf, so this takes TEXT and forms such
            // as TEXT(50). A table with no such column is skipped.
            for (const Column &c : columnsOf(file, table))
                if (c.type.startsWith(QLatin1String("TEXT")))
                    textColumns << c.name;
            if (textColumns.isEmpty())
                continue;
            // Builds one INSERT per table that fills all of its text columns with the same
            // lower-case value and leaves every other column to its default.
            QStringList quoted, marks;
            QVariantList values;
            for (const QString &c : textColumns) {
                // Each column name is put in double quotes so it is used exactly as it stands.
                quoted << QLatin1Char('"') + c + QLatin1Char('"');
                marks << QStringLiteral("?");
                values << QStringLiteral("árvíz");
            }
            lum::data::exec(file,
                            QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                .arg(table, quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                            values);
            for (const QString &c : textColumns) {
                // Looks up the value by its upper-case form in each column. Exactly one match
                // means the column folds case, including Á to á and Í to í.
                const int n = lum::data::scalar(file, QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%2\" = ?")
                                                          .arg(table, c),
                                                {QStringLiteral("ÁRVÍZ")})
                                  .toInt();
                QVERIFY2(n == 1, qPrintable(table + QLatin1Char('.') + c));
            }
        }
    }

    // The report flags are never empty, so that the extraction finds every
    // unreported sheet by flag 0.
    void reportFlagsDefaultToZero()
    {
        // Only Azonosito is given, so Floppy and Floppy2 take their column defaults.
        lum::data::exec(DbFile::Osszedata, QStringLiteral("INSERT INTO BETEG (Azonosito) VALUES ('AB10000001')"));
        QSqlQuery q = lum::data::exec(DbFile::Osszedata, QStringLiteral("SELECT Floppy, Floppy2 FROM BETEG"));
        QVERIFY(q.next());
        // A NULL flag would not match a filter on 0, so both flags must be present and must equal
        // 0.
        QVERIFY(!q.value(0).isNull() && !q.value(1).isNull());
        QCOMPARE(q.value(0).toInt(), 0);
        QCOMPARE(q.value(1).toInt(), 0);
    }
};

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(TestSchemaAux)
#include "tst_schema_aux.moc"
