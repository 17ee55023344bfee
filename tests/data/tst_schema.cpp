// The schemas of the sheet, code-table and drug databases: column order (rows
// are copied by position between files), keys and look-up indexes, the HU
// collation on every text column, and the invented sample data set.
#include "data/database.h"
#include "data/sqlerror.h"
#include "data/workfolder.h"
#include "tests/support/eventbeat.h"
#include "tests/support/lockingprocess.h"
#include "tests/support/peers.h"
#include "tests/support/workfolder.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

using namespace lum::data;

// Registers DbFile with Qt's meta-type system, so QTest::addColumn<DbFile> and QFETCH can carry
// the enum in the data-driven rows below; without it the data functions would not compile.
Q_DECLARE_METATYPE(lum::data::DbFile)

namespace {

// These are the six files that createOurFiles makes and that the "every file" loops walk. A file
// left out here is neither created for the Empty-folder tests nor searched for indexes or text
// columns.
constexpr DbFile kOurFiles[] = {DbFile::Lumdata, DbFile::Lummod,  DbFile::Beav,
                                DbFile::Diagnos, DbFile::Gyogysz, DbFile::Gyogysz2};

// Returns the table names from sqlite_master, skipping SQLite's own internal tables, so the
// comparison with the expected lists sees only tables the schema itself defines.
QStringList tablesOf(DbFile file)
{
    QStringList names;
    QSqlQuery q = exec(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                            "AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

struct ColumnInfo {
    QString name;
    QString type;
    bool notNull = false;
    QVariant defaultValue;
};

QList<ColumnInfo> columnInfo(DbFile file, const QString &table)
{
    QList<ColumnInfo> out;
    QSqlQuery q = exec(file, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
    while (q.next())
        out.append({q.value(1).toString(), q.value(2).toString(), q.value(3).toInt() != 0, q.value(4)});
    return out;
}

// Keeps only the names, in declared column order, so a QCOMPARE against the expected list also
// checks position.
QStringList columnsOf(DbFile file, const QString &table)
{
    QStringList names;
    for (const ColumnInfo &c : columnInfo(file, table))
        names << c.name;
    return names;
}

// Appends stem plus i for each i from `from` to `to` inclusive. For example, ("Felh", 1, 5) gives
// Felh1, Felh2, Felh3, Felh4, Felh5. When from is greater than to, the list is empty.
QStringList numbered(const QString &stem, int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << stem + QString::number(i);
    return out;
}

// Creates the database files of this schema set in the current working folder.
void createOurFiles(const lum::test::WorkFolder &folder)
{
    // Each test that starts from an Empty folder calls this before its first query, so all six
    // files exist even when the test looks at only one of them.
    for (const DbFile f : kOurFiles)
        createFile(f, folder.file(fileName(f)));
}

// The single-column indexes of a table: column -> unique.
QMap<QString, bool> singleColumnIndexes(DbFile file, const QString &table)
{
    // For each index of the table, index_list gives the name in value(1) and the unique flag in
    // value(2). index_info then lists its columns, with the name in value(2). Only indexes over
    // exactly one column are kept, so BETEG_F_datum_F_ido and other composite indexes are absent,
    // and a column covered only by a composite index counts as unindexed. When two single-column
    // indexes share a column, the one listed later overwrites the first one's flag.
    QMap<QString, bool> out;
    QSqlQuery list = exec(file, QStringLiteral("PRAGMA index_list(%1)").arg(quoted(table)));
    while (list.next()) {
        const QString index = list.value(1).toString();
        const bool unique = list.value(2).toInt() != 0;
        QSqlQuery info = exec(file, QStringLiteral("PRAGMA index_info(%1)").arg(quoted(index)));
        QStringList cols;
        while (info.next())
            cols << info.value(2).toString();
        if (cols.size() == 1)
            out.insert(cols.first(), unique);
    }
    return out;
}

// The scalar result is narrowed through toLongLong to int. It is used both for COUNT(*) and to
// read a single numeric value such as Tp_naplo or UTPaciens; a null result reads as 0.
int count(DbFile file, const QString &sql, const QVariantList &values = {})
{
    return int(scalar(file, sql, values).toLongLong());
}

} // namespace

// Most tests start from an Empty work folder and create the six files themselves. The counter,
// index-upgrade and lock tests use a default WorkFolder, whose files they query without calling
// createOurFiles.
class TestSchema : public QObject {
    Q_OBJECT
private slots:
    // The expected tables for each file. Both this list and the actual one are sorted before
    // comparing, so the order written here does not matter, but the letter case of each name does.
    void everyFileHasItsTables_data()
    {
        QTest::addColumn<DbFile>("file");
        QTest::addColumn<QStringList>("tables");
        QTest::newRow("lumdata.mdb") << DbFile::Lumdata
                                     << QStringList{"AZONOSIT",      "BETEG",     "Beallitasok", "DEFAULT",
                                                    "EGYEBPAR",      "EUSZOLG",   "EU_ADATL",    "Gepazonosito",
                                                    "ImportedFiles", "Paciensek", "Receptek",    "TAPPENZ",
                                                    "Utolsok",       "Verziok",   "intezet",     "lum_rowcount"};
        QTest::newRow("lummod.mdb") << DbFile::Lummod << QStringList{"ALLAMPOL", "BEKULDO", "FUNKCIO", "Gyogyszer",
                                                                     "IRSZ",     "ORVOSOK", "SZAKREND"};
        QTest::newRow("beav.mdb") << DbFile::Beav << QStringList{"BEAV", "Egyutt", "Kizarva", "KozlonySzam"};
        QTest::newRow("diagnos.mdb") << DbFile::Diagnos << QStringList{"DIAGNOS"};
        QTest::newRow("gyogysz.mdb") << DbFile::Gyogysz << QStringList{"Frissites"};
        QTest::newRow("gyogysz2.mdb") << DbFile::Gyogysz2 << QStringList{"gyogysz"};
    }
    void everyFileHasItsTables()
    {
        QFETCH(DbFile, file);
        QFETCH(QStringList, tables);
        lum::test::WorkFolder folder(lum::test::WorkFolder::Empty);
        createOurFiles(folder);
        QStringList actual = tablesOf(file);
        QStringList expected = tables;
        // sqlite_master's order is byte order; compare as sets in one order.
        std::sort(actual.begin(), actual.end());
        std::sort(expected.begin(), expected.end());
        // Comparing whole lists means a missing table and an unexpected extra table both fail, and
        // QCOMPARE prints both lists.
        QCOMPARE(actual, expected);
        // Made with the larger pages that long index walks need.
        QCOMPARE(lum::data::scalar(file, QStringLiteral("PRAGMA page_size")).toInt(), 16384);
    }

    // SQLite reads a double-quoted name that matches no column as a text
    // literal, so a misspelt column in CREATE INDEX would index a constant.
    void everyIndexNamesRealColumns()
    {
        lum::test::WorkFolder folder(lum::test::WorkFolder::Empty);
        createOurFiles(folder);
        int indexes = 0;
        for (const DbFile file : kOurFiles) {
            // The "sql IS NOT NULL" condition leaves out the indexes SQLite makes on its own for
            // PRIMARY KEY and UNIQUE constraints, whose sql is null. Only indexes created by
            // CREATE INDEX statements are checked.
            QSqlQuery list = exec(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' "
                                                       "AND sql IS NOT NULL"));
            while (list.next()) {
                const QString index = list.value(0).toString();
                QSqlQuery info = exec(file, QStringLiteral("PRAGMA index_info(%1)").arg(quoted(index)));
                int columns = 0;
                while (info.next()) {
                    // In index_info, value(1) is the table column number and value(2) its name. A
                    // negative number with a null name marks an entry that is not a table column,
                    // such as an expression, which is what a misspelt quoted name turns into.
                    QVERIFY2(info.value(1).toInt() >= 0 && !info.value(2).isNull(), qPrintable(index));
                    ++columns;
                }
                // An index that reports no columns at all also fails, named by its index name.
                QVERIFY2(columns > 0, qPrintable(index));
                ++indexes;
            }
        }
        // The lower bound keeps this test from passing when the query finds no indexes at all, for
        // instance if kOurFiles were emptied.
        QVERIFY(indexes > 30);
    }

    // Written from the formats of the tables, not from the scripts: a column
    // moved in a script breaks every copy by position, and this catches it.
    void columnsComeInTheirFormatOrder_data()
    {
        QTest::addColumn<DbFile>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");

        // BETEG is assembled in pieces: 24 named columns, then Felh1 to Felh5 and Diag1 to Diag5,
        // then 21 more. That totals 55 columns, all of which must appear in this exact order.
        QStringList beteg{"Azonosito", "PaciensID", "Szakrend", "Igenylo", "BeutaloKelte", "Orvkod",
                          "Naplo",     "Szem_szam", "F_datum",  "F_ido",   "Terites",      "Baleset1",
                          "Baleset2",  "Ell_tip",   "Tova",     "Labor",   "Rtg",          "Ctmr",
                          "K_kep",     "Fizio",     "Utkltg",   "Recept",  "Gyogyseg",     "Gyogyfurd"};
        beteg << numbered(QStringLiteral("Felh"), 1, 5) << numbered(QStringLiteral("Diag"), 1, 5);
        beteg << QStringList{"Jav", "Er_azon", "Edatum", "Enaplo", "Floppy", "Floppy2", "NOTE", "EU_LAP", "BeutOrvos",
                             "BeutIndok", "TerReszlDij", "ElszNyil", "Termen", "VizitDij", "VizitdijFizMod",
                             "VizDijOsszeg",
                             // conversion-only columns, then the identifier type, after the saved ones
                             "TIPUS", "T_DATUM", "T_IDO", "BEUT_BNO", "Aztip"};
        QTest::newRow("BETEG") << DbFile::Lumdata << QStringLiteral("BETEG") << beteg;
        QTest::newRow("Paciensek") << DbFile::Lumdata << QStringLiteral("Paciensek")
                                   << QStringList{"ID",    "TAJ",          "Neve",       "Irszam",         "City",
                                                  "Cim",   "Allampol_rov", "Anyja_neve", "Leanykori_neve", "KgySzam",
                                                  "KgyLe", "Azon_tipus",   "Nem",        "Szul_dat"};
        QTest::newRow("Utolsok") << DbFile::Lumdata << QStringLiteral("Utolsok") << QStringList{"UTPaciens"};
        QTest::newRow("EUSZOLG") << DbFile::Lumdata << QStringLiteral("EUSZOLG")
                                 << QStringList{"Azonosito", "Beav", "Menny", "BeavJelleg"};
        QTest::newRow("TAPPENZ") << DbFile::Lumdata << QStringLiteral("TAPPENZ")
                                 << QStringList{"TAZON",   "TTAJSZAM",  "Tnem",       "Tszuldat",   "Tirszam",
                                                "Tcity",   "Tutca",     "Tdiag",      "Tszakrend",  "Tnaploszam",
                                                "Eletkor", "Kkallkezd", "Kezdorvkod", "ELOZONAPLO", "Thet",
                                                "Jav",     "Trl",       "Atv",        "Felvmod",    "Tapjell",
                                                "Tbetnev", "Gyertaj",   "Megszmod",   "Kkallveg",   "Zaroorvkod",
                                                "Thetveg"};
        QTest::newRow("EU_ADATL") << DbFile::Lumdata << QStringLiteral("EU_ADATL")
                                  << QStringList{"EU_AZON",   "BIZT_ORSZ", "NYOMT_JELL", "CS_NEV",     "KER_NEV",
                                                 "SZUL_DAT",  "BIZT_SZAM", "BIZT_AZON",  "EKARTYA",    "EKARTYA_LE",
                                                 "NYOMT_TOL", "NYOMT_IG",  "BIZT_NEV",   "BIZT_VAROS", "BIZT_CIM",
                                                 "MUNK_AZON", "ELLAT_AZON"};
        QTest::newRow("AZONOSIT") << DbFile::Lumdata << QStringLiteral("AZONOSIT")
                                  << QStringList{"End_azon", "Tp_naplo"};
        QTest::newRow("DEFAULT") << DbFile::Lumdata << QStringLiteral("DEFAULT")
                                 << QStringList{"SZAKREND", "ORVKOD", "NAPLO", "TN"};
        QTest::newRow("intezet") << DbFile::Lumdata << QStringLiteral("intezet")
                                 << QStringList{"Int_nev", "Gyogyi_kod", "Orv_kod",    "Szakrend_kod", "irsz",
                                                "City",    "cim",        "Bankszamla", "Adoig_szam",   "Kvf_kod"};
        // EGYEBPAR has 12 columns: Amb_ert, then all five Felh names, then all five lengths (not
        // interleaved with the names), then Attunes.
        QTest::newRow("EGYEBPAR") << DbFile::Lumdata << QStringLiteral("EGYEBPAR")
                                  << (QStringList{"Amb_ert"}
                                      << QStringList{"Felh1_nev", "Felh2_nev", "Felh3_nev", "Felh4_nev", "Felh5_nev"}
                                      << QStringList{"Felh1_hossz", "Felh2_hossz", "Felh3_hossz", "Felh4_hossz",
                                                     "Felh5_hossz"}
                                      << QStringList{"Attunes"});
        QTest::newRow("Receptek") << DbFile::Lumdata << QStringLiteral("Receptek")
                                  << QStringList{"Venyazonosito", "AAzonosito",   "BetegAzonosito", "Betegadatok",
                                                 "BNO",           "Jogcim",       "Pecsetszam",     "Kozgyogyigszam",
                                                 "ENY",           "EU",           "KiallDatum",     "TTT",
                                                 "RGyNev",        "RGyMennyiseg", "Rmenny2",        "RGyAlkalmazas"};
        QTest::newRow("Gepazonosito") << DbFile::Lumdata << QStringLiteral("Gepazonosito") << QStringList{"Gepazon"};
        QTest::newRow("IRSZ") << DbFile::Lummod << QStringLiteral("IRSZ") << QStringList{"IRSZ", "Nev"};
        QTest::newRow("SZAKREND") << DbFile::Lummod << QStringLiteral("SZAKREND")
                                  << QStringList{"REND_KOD", "REND_NEV", "SZORZO", "S",    "ST",
                                                 "ORVOSKOD", "NORV",     "GOND",   "NGOND"};
        QTest::newRow("ORVOSOK") << DbFile::Lummod << QStringLiteral("ORVOSOK")
                                 << QStringList{"ORVKOD", "NEV", "KOD", "BEOSZTAS", "RANG"};
        QTest::newRow("ALLAMPOL") << DbFile::Lummod << QStringLiteral("ALLAMPOL")
                                  << QStringList{"ORSZAG", "ROV", "EUKOD"};
        QTest::newRow("BEKULDO") << DbFile::Lummod << QStringLiteral("BEKULDO") << QStringList{"KOD", "NEV"};
        QTest::newRow("FUNKCIO") << DbFile::Lummod << QStringLiteral("FUNKCIO") << QStringList{"FUNKCIO", "BEAVKOD"};
        QTest::newRow("Gyogyszer") << DbFile::Lummod << QStringLiteral("Gyogyszer")
                                   << QStringList{"Forma", "Nev", "Sz", "Mennyiseg", "Alkalmazas", "TTT"};
        QTest::newRow("BEAV") << DbFile::Beav << QStringLiteral("BEAV")
                              << QStringList{"BEAV_KOD", "BEAV_NEV", "NEMET_PONT", "SPACE19", "SPACE20", "TIPUS"};
        QTest::newRow("DIAGNOS") << DbFile::Diagnos << QStringLiteral("DIAGNOS")
                                 << QStringList{"D_KOD", "D_NEV", "D_NEM", "D_ALSO", "D_FELSO", "FLAG", "D_JEL"};
    }
    void columnsComeInTheirFormatOrder()
    {
        QFETCH(DbFile, file);
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        lum::test::WorkFolder folder(lum::test::WorkFolder::Empty);
        createOurFiles(folder);
        // The check is exact. A renamed, dropped, added or moved column fails, so a column
        // appended to a listed table must be appended to its row here as well. Tables with no row
        // here have no column-order check.
        QCOMPARE(columnsOf(file, table), columns);
    }

    // Numbers that are copied, summed or compared as numbers must not be text
    // columns, and the report flags start at 0.
    void numericColumnsAndReportFlags()
    {
        lum::test::WorkFolder folder(lum::test::WorkFolder::Empty);
        createOurFiles(folder);
        // The declared types are compared as exact text, so "TEXT(10)" and "TEXT(3)" must match
        // their lengths. A type written in lower case would fail these checks.
        const struct {
            DbFile file;
            const char *table;
            const char *column;
            const char *type;
        } expected[] = {
            {DbFile::Lumdata, "BETEG", "PaciensID", "INTEGER"},
            {DbFile::Lumdata, "BETEG", "Naplo", "INTEGER"},
            {DbFile::Lumdata, "BETEG", "TerReszlDij", "REAL"},
            {DbFile::Lumdata, "BETEG", "VizDijOsszeg", "INTEGER"},
            {DbFile::Lumdata, "BETEG", "NOTE", "TEXT"},
            {DbFile::Lumdata, "Paciensek", "ID", "INTEGER"},
            {DbFile::Lumdata, "EUSZOLG", "Menny", "INTEGER"},
            {DbFile::Lumdata, "TAPPENZ", "Tnaploszam", "INTEGER"},
            {DbFile::Lumdata, "TAPPENZ", "ELOZONAPLO", "INTEGER"},
            {DbFile::Lumdata, "DEFAULT", "NAPLO", "INTEGER"},
            {DbFile::Lumdata, "Receptek", "Rmenny2", "REAL"},
            {DbFile::Lummod, "SZAKREND", "SZORZO", "REAL"},
            {DbFile::Lummod, "ORVOSOK", "KOD", "INTEGER"},
            {DbFile::Beav, "BEAV", "NEMET_PONT", "REAL"},
            {DbFile::Lumdata, "BETEG", "Azonosito", "TEXT(10)"},
            {DbFile::Lumdata, "Gepazonosito", "Gepazon", "TEXT(3)"},
        };
        // The column is found by exact, case-sensitive name; a missing column fails with its name
        // before its type is looked at.
        for (const auto &e : expected) {
            const auto cols = columnInfo(e.file, QString::fromLatin1(e.table));
            const auto it = std::find_if(cols.begin(), cols.end(),
                                         [&](const ColumnInfo &c) { return c.name == QLatin1String(e.column); });
            QVERIFY2(it != cols.end(), e.column);
            QVERIFY2(it->type == QLatin1String(e.type),
                     qPrintable(QStringLiteral("%1.%2 is %3").arg(e.table, e.column, it->type)));
        }

        // A sheet stored without the flags is unreported; the flags never hold null.
        exec(DbFile::Lumdata, QStringLiteral("INSERT INTO BETEG (Azonosito) VALUES (?)"),
             {QStringLiteral("A010000001")});
        // Only Azonosito was given, so Floppy and Floppy2 take their column defaults. Both must
        // read back as the number 0.
        QSqlQuery q = exec(DbFile::Lumdata, QStringLiteral("SELECT Floppy, Floppy2 FROM BETEG"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0), QVariant(qint64(0)));
        QCOMPARE(q.value(1), QVariant(qint64(0)));
        // Both updates must end in a thrown DbError. A NOT NULL constraint that failed silently or
        // returned quietly would not satisfy QVERIFY_THROWS_EXCEPTION.
        QVERIFY_THROWS_EXCEPTION(DbError, exec(DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET Floppy = NULL")));
        QVERIFY_THROWS_EXCEPTION(DbError, exec(DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET Floppy2 = NULL")));
    }

    // Each row is named "table.column" by addRow's format, for example "BETEG.Azonosito". A true
    // unique flag requires a unique single-column index; false requires one that exists and is not
    // unique, so a key made unique by mistake also fails.
    void keysAndLookupColumnsAreIndexed_data()
    {
        QTest::addColumn<DbFile>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("unique");
        auto row = [](DbFile f, const char *t, const char *c, bool u) {
            QTest::addRow("%s.%s", t, c) << f << QString::fromLatin1(t) << QString::fromLatin1(c) << u;
        };
        row(DbFile::Lumdata, "BETEG", "Azonosito", true);
        row(DbFile::Lumdata, "BETEG", "PaciensID", false);
        row(DbFile::Lumdata, "BETEG", "Szem_szam", false);
        row(DbFile::Lumdata, "BETEG", "F_datum", false);
        row(DbFile::Lumdata, "BETEG", "Szakrend", false);
        row(DbFile::Lumdata, "BETEG", "Igenylo", false);
        row(DbFile::Lumdata, "BETEG", "Naplo", false);
        row(DbFile::Lumdata, "Paciensek", "ID", true);
        row(DbFile::Lumdata, "Paciensek", "TAJ", false); // two patients may share a TAJ
        row(DbFile::Lumdata, "Paciensek", "Neve", false);
        row(DbFile::Lumdata, "EUSZOLG", "Azonosito", false);
        row(DbFile::Lumdata, "TAPPENZ", "TAZON", true);
        row(DbFile::Lumdata, "TAPPENZ", "TTAJSZAM", false);
        row(DbFile::Lumdata, "TAPPENZ", "Gyertaj", false);
        row(DbFile::Lumdata, "TAPPENZ", "Thet", false);
        row(DbFile::Lumdata, "TAPPENZ", "Thetveg", false);
        row(DbFile::Lumdata, "EU_ADATL", "EU_AZON", true);
        row(DbFile::Lumdata, "DEFAULT", "SZAKREND", true);
        row(DbFile::Lumdata, "Receptek", "AAzonosito", false);
        row(DbFile::Lummod, "IRSZ", "IRSZ", false); // a postcode may name several places
        row(DbFile::Lummod, "SZAKREND", "REND_KOD", false);
        row(DbFile::Lummod, "ORVOSOK", "ORVKOD", false);
        row(DbFile::Lummod, "ALLAMPOL", "ROV", false);
        row(DbFile::Lummod, "BEKULDO", "KOD", false);
        row(DbFile::Lummod, "FUNKCIO", "FUNKCIO", false);
        row(DbFile::Lummod, "Gyogyszer", "Nev", false);
        row(DbFile::Beav, "BEAV", "BEAV_KOD", true);
        row(DbFile::Diagnos, "DIAGNOS", "D_KOD", true);
        row(DbFile::Gyogysz2, "gyogysz", "TTT", false);
    }
    void keysAndLookupColumnsAreIndexed()
    {
        QFETCH(DbFile, file);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(bool, unique);
        lum::test::WorkFolder folder(lum::test::WorkFolder::Empty);
        createOurFiles(folder);

        const auto indexes = singleColumnIndexes(file, table);
        // Checking contains first matters: value() of a missing key returns false, which would
        // otherwise pass every row expected to be non-unique.
        QVERIFY2(indexes.contains(column), qPrintable(column + QStringLiteral(" has no index")));
        QCOMPARE(indexes.value(column), unique);

        // An equality look-up with a bound value uses the index, so the
        // index's collation is the column's.
        QSqlQuery plan = exec(
            file, QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM %1 WHERE %2 = ?").arg(quoted(table), quoted(column)),
            {QStringLiteral("x")});
        // The fourth column of EXPLAIN QUERY PLAN, value(3), is the detail text, such as a SEARCH
        // step naming an index. All steps are joined with ';', and a plan that only scans the
        // table contains no "INDEX" and fails, with the plan printed.
        QString details;
        while (plan.next())
            details += plan.value(3).toString() + QLatin1Char(';');
        QVERIFY2(details.contains(QLatin1String("INDEX")), qPrintable(details));
    }

    // A key refuses a second row that differs only in letter case; code
    // columns of the maintained tables keep their duplicates.
    void keysCompareWithoutLetterCase()
    {
        lum::test::WorkFolder folder(lum::test::WorkFolder::Empty);
        createOurFiles(folder);
        // The first key goes in; the next insert differs only in letter case and must be refused
        // by the unique index on Azonosito.
        exec(DbFile::Lumdata, QStringLiteral("INSERT INTO BETEG (Azonosito) VALUES (?)"),
             {QStringLiteral("AB10000042")});
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 exec(DbFile::Lumdata, QStringLiteral("INSERT INTO BETEG (Azonosito) VALUES (?)"),
                                      {QStringLiteral("ab10000042")}));
        // A key that really differs is still accepted. This shows the refusal came from the
        // duplicate and not from the table refusing inserts after the failed statement.
        exec(DbFile::Lumdata, QStringLiteral("INSERT INTO BETEG (Azonosito) VALUES (?)"),
             {QStringLiteral("AB10000043")});

        // The same TAJ twice is accepted because its index is not unique, while a second row with
        // ID 2 is refused by the unique ID.
        exec(DbFile::Lumdata, QStringLiteral("INSERT INTO Paciensek (ID, TAJ) VALUES (1, '123456788')"));
        exec(DbFile::Lumdata, QStringLiteral("INSERT INTO Paciensek (ID, TAJ) VALUES (2, '123456788')"));
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 exec(DbFile::Lumdata, QStringLiteral("INSERT INTO Paciensek (ID) VALUES (2)")));

        // ORVKOD and IRSZ must accept repeated codes. The count of 2 proves both doctor rows were
        // kept, not merged or replaced.
        exec(DbFile::Lummod, QStringLiteral("INSERT INTO ORVOSOK (ORVKOD, NEV) VALUES ('12345', 'a')"));
        exec(DbFile::Lummod, QStringLiteral("INSERT INTO ORVOSOK (ORVKOD, NEV) VALUES ('12345', 'b')"));
        exec(DbFile::Lummod, QStringLiteral("INSERT INTO IRSZ (IRSZ, Nev) VALUES ('7311', 'x'), ('7311', 'y')"));
        QCOMPARE(count(DbFile::Lummod, QStringLiteral("SELECT COUNT(*) FROM ORVOSOK WHERE ORVKOD = '12345'")), 2);
    }

    // Every text column of every table compares with HU: letter case does not
    // count, accents do.
    void everyTextColumnUsesTheHuCollation()
    {
        lum::test::WorkFolder folder(lum::test::WorkFolder::Empty);
        createOurFiles(folder);
        int textColumns = 0;
        for (const DbFile file : kOurFiles) {
            Transaction scratch(file); // never committed: one rollback instead of a disk write per row
            for (const QString &table : tablesOf(file)) {
                for (const ColumnInfo &col : columnInfo(file, table)) {
                    // The prefix test counts TEXT(10) and other sized text types. A text column
                    // declared in lower case or under another type name would be skipped without a
                    // failure.
                    if (!col.type.startsWith(QLatin1String("TEXT")))
                        continue;
                    ++textColumns;
                    const QString where = QStringLiteral("%1.%2").arg(table, col.name);
                    // The table is emptied before each column so COUNT sees only the one row
                    // inserted here. The other columns of that row take their defaults, so a NOT
                    // NULL column with no default in any table would make the insert throw and
                    // fail this test.
                    exec(file, QStringLiteral("DELETE FROM %1").arg(quoted(table)));
                    exec(file, QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(quoted(table), quoted(col.name)),
                         {QStringLiteral("Árvíz")});
                    const QString select =
                        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(quoted(table), quoted(col.name));
                    // SQLite's built-in NOCASE folds only ASCII letters, so matching "Á" against
                    // "á" and "ÁRVÍZ" shows the column uses a collation beyond NOCASE. The third
                    // probe, with the accents removed, must find nothing.
                    QVERIFY2(count(file, select, {QStringLiteral("árvíz")}) == 1, qPrintable(where));
                    QVERIFY2(count(file, select, {QStringLiteral("ÁRVÍZ")}) == 1, qPrintable(where));
                    QVERIFY2(count(file, select, {QStringLiteral("arviz")}) == 0, qPrintable(where));
                    exec(file, QStringLiteral("DELETE FROM %1").arg(quoted(table)));
                }
            }
        }
        QVERIFY(textColumns > 150); // guards against a loop that checked nothing
    }

    // A new installation issues its first sheet and patient from these
    // counters, and asks the first-start questions.
    void newInstallationStartsWithItsCounters()
    {
        // A default WorkFolder already holds the files with their starting rows, which is why no
        // createOurFiles call is made here.
        lum::test::WorkFolder folder;
        QCOMPARE(count(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM AZONOSIT")), 1);
        // The sheet counter is text of ten zeros, not a number, so it is compared as a string.
        QCOMPARE(scalar(DbFile::Lumdata, QStringLiteral("SELECT End_azon FROM AZONOSIT")).toString(),
                 QStringLiteral("0000000000"));
        // count reads the single value here: Tp_naplo must start at 0.
        QCOMPARE(count(DbFile::Lumdata, QStringLiteral("SELECT Tp_naplo FROM AZONOSIT")), 0);
        QCOMPARE(count(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM Utolsok")), 1);
        QCOMPARE(count(DbFile::Lumdata, QStringLiteral("SELECT UTPaciens FROM Utolsok")), 0);
        // Elso_inditas must be true in a new installation and is 0 after the sample data is
        // loaded, as sampleDataLoadsIntoTheSchema checks.
        QVERIFY(scalar(DbFile::Lumdata, QStringLiteral("SELECT Elso_inditas FROM Beallitasok")).toBool());
    }

    // A file made before the schema gained an index (the sheet search's
    // date-and-time order) gets it when it is opened, its rows kept.
    void anEarlierFileGainsTheNewIndexes()
    {
        lum::test::WorkFolder folder;
        lum::data::exec(DbFile::Lumdata, QStringLiteral("INSERT INTO BETEG (Azonosito, F_datum, F_ido) "
                                                        "VALUES ('AB10000001', '2026.01.02.', '08:00:00')"));
        // Dropping the index makes the current file look like one written before the index
        // existed; the row inserted first must survive the upgrade.
        lum::data::exec(DbFile::Lumdata, QStringLiteral("DROP INDEX BETEG_F_datum_F_ido"));
        const QString has = QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = "
                                           "'BETEG_F_datum_F_ido'");
        QCOMPARE(count(DbFile::Lumdata, has), 0);
        lum::data::closeAll(); // as at the next start of the program
        // After closeAll, this query opens the file again, and that opening must have created the
        // index.
        QCOMPARE(count(DbFile::Lumdata, has), 1);
        // INDEXED BY makes SQLite fail the statement if the named index is missing or cannot be
        // used. The result of 1 therefore proves both that the index is back and that the earlier
        // row is still there.
        QCOMPARE(count(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM BETEG INDEXED BY BETEG_F_datum_F_ido "
                                                       "WHERE F_datum = '2026.01.02.'")),
                 1);
    }

    // An earlier file opened while another program holds it locked: the
    // check of its indexes waits for that program at most one busy time-out
    // in all and never fails the opening; a file nobody may read says it is
    // in use (70), never that it is missing (53); the indexes it could not
    // take are not tried again at every statement, but at its next opening.
    // The thread's events keep running through every such wait.
    void anEarlierFileLockedByAnotherProgram_data()
    {
        // The lock kind is carried as an int and cast back to LockingProcess::Lock when the
        // process is started.
        QTest::addColumn<int>("lock");
        QTest::newRow("others may read") << int(lum::test::LockingProcess::Reserved);
        QTest::newRow("nobody may read") << int(lum::test::LockingProcess::Exclusive);
    }
    void anEarlierFileLockedByAnotherProgram()
    {
        QFETCH(int, lock);
        // The lock is held from a separate process through the sqlite3 command-line tool, so the
        // test cannot run without it.
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        lum::test::WorkFolder folder;
        // One composite and two single-column indexes are dropped, so the opening has three
        // indexes to add while the lock is held.
        const QStringList dropped{QStringLiteral("BETEG_F_datum_F_ido"), QStringLiteral("BETEG_Naplo"),
                                  QStringLiteral("Paciensek_Neve")};
        for (const QString &index : dropped)
            exec(DbFile::Lumdata, QStringLiteral("DROP INDEX ") + quoted(index));
        const QString has = QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                                           "('BETEG_F_datum_F_ido', 'BETEG_Naplo', 'Paciensek_Neve')");
        closeAll(); // as at the next start of the program
        {
            // The other process holds its lock until the end of this block; everything timed below
            // happens while the lock is held.
            lum::test::LockingProcess other(folder.file(QStringLiteral("lumdata.mdb")),
                                            lum::test::LockingProcess::Lock(lock));
            QVERIFY(other.isLocked());
            // The beat and the timer start before the opening, so the wait inside db() is counted
            // in both the time limit and the event check.
            lum::test::EventBeat beat;
            QElapsedTimer took;
            took.start();
            // This opening is where the missing indexes are attempted under the lock; it must
            // return without throwing even though they cannot be written.
            db(DbFile::Lumdata);
            // With a Reserved lock, reads still work but the indexes cannot be written, so both
            // queries find none of the three. The second query must not wait again to retry them.
            if (lock == lum::test::LockingProcess::Reserved) {
                QCOMPARE(count(DbFile::Lumdata, has), 0);
                QCOMPARE(count(DbFile::Lumdata, has), 0);
            } else {
                // With an Exclusive lock, each of the two reads must throw DbError with number 70
                // and the in-use text; any other number, or no exception, fails.
                for (int statement = 0; statement < 2; ++statement) {
                    try {
                        count(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM BETEG"));
                        QFAIL("a locked file was read");
                    } catch (const DbError &e) {
                        QCOMPARE(e.number, 70);
                        QCOMPARE(e.reason, kInUseText);
                    }
                }
            }
            // One busy time-out in the opening, one in each statement that
            // met the lock: never one per missing index (each a whole
            // time-out more, the lock being held throughout).
            const qint64 waits = lock == lum::test::LockingProcess::Reserved ? 1 : 2;
            // For a Reserved lock the limit is two busy time-outs; for an Exclusive lock it is
            // three. Retrying each of the three missing indexes for a full time-out would add
            // three more waits and exceed either limit.
            QVERIFY2(took.elapsed() < (waits + 1) * kBusyTimeoutMs, qPrintable(QString::number(took.elapsed())));
            // Fails if the thread's event loop did not run during the waits, printing what the
            // beat recorded.
            QVERIFY2(beat.tookEvents(), qPrintable(beat.seen()));
        }
        QCOMPARE(count(DbFile::Lumdata, has), 0); // the same connection tries no more
        closeAll();
        QCOMPARE(count(DbFile::Lumdata, has), 3); // the next opening makes them
    }

    void sampleDataLoadsIntoTheSchema()
    {
        lum::test::WorkFolder folder(lum::test::WorkFolder::Empty);
        createOurFiles(folder);
        // The sample data is loaded into the freshly created files, so every row counted below
        // comes from that data set.
        loadSampleData(folder.path());

        // One-row tables hold exactly one row.
        const struct {
            DbFile file;
            const char *table;
        } oneRow[] = {
            {DbFile::Lumdata, "AZONOSIT"},    {DbFile::Lumdata, "Utolsok"},  {DbFile::Lumdata, "Gepazonosito"},
            {DbFile::Lumdata, "Beallitasok"}, {DbFile::Lumdata, "EGYEBPAR"}, {DbFile::Lumdata, "intezet"},
            {DbFile::Lumdata, "Verziok"},     {DbFile::Beav, "KozlonySzam"}, {DbFile::Gyogysz, "Frissites"}};
        // Each listed table must hold exactly one row; the message names the first table that does
        // not.
        for (const auto &t : oneRow)
            QVERIFY2(count(t.file, QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(QLatin1String(t.table)))) == 1,
                     t.table);

        // The sizes the data set promises.
        QVERIFY(count(DbFile::Beav, QStringLiteral("SELECT COUNT(*) FROM BEAV")) >= 30);
        // The two large code tables have only lower bounds, while the smaller tables that follow
        // have exact counts, so adding a sample row to one of them means changing its number here.
        QVERIFY(count(DbFile::Diagnos, QStringLiteral("SELECT COUNT(*) FROM DIAGNOS")) >= 40);
        QCOMPARE(count(DbFile::Lummod, QStringLiteral("SELECT COUNT(*) FROM SZAKREND")), 4);
        QCOMPARE(count(DbFile::Lummod, QStringLiteral("SELECT COUNT(*) FROM ORVOSOK")), 5);
        QCOMPARE(count(DbFile::Lummod, QStringLiteral("SELECT COUNT(*) FROM IRSZ")), 20);
        QCOMPARE(count(DbFile::Lummod, QStringLiteral("SELECT COUNT(*) FROM ALLAMPOL")), 10);
        QCOMPARE(count(DbFile::Lummod, QStringLiteral("SELECT COUNT(*) FROM BEKULDO")), 6);
        // No sheets of this workstation: the sample months come from elsewhere (the
        // month to report from "A02", the statistics month with its own prefix "S01");
        // the patient counter stands past the month to report's patients.
        QCOMPARE(
            count(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM BETEG WHERE substr(Azonosito, 1, 3) = 'A01'")),
            0);
        // Eight sheets carry the A02 prefix and none carry this workstation's A01 prefix.
        QCOMPARE(
            count(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM BETEG WHERE substr(Azonosito, 1, 3) = 'A02'")),
            8);
        // The patient counter must read 5, past the patients of the month to report.
        QCOMPARE(count(DbFile::Lumdata, QStringLiteral("SELECT UTPaciens FROM Utolsok")), 5);
        // After loading, the first-start flag is 0, unlike the new installation, where it is true.
        QCOMPARE(count(DbFile::Lumdata, QStringLiteral("SELECT Elso_inditas FROM Beallitasok")), 0);
    }

    // The sample values keep the formats that the program relies on.
    void sampleValuesKeepTheirFormats()
    {
        lum::test::WorkFolder folder(lum::test::WorkFolder::Empty);
        createOurFiles(folder);
        loadSampleData(folder.path());

        // Workstation identifier of three characters; the last identifier starts
        // with it and ends in a seven-digit running number.
        const QString gepazon = scalar(DbFile::Lumdata, QStringLiteral("SELECT Gepazon FROM Gepazonosito")).toString();
        // The sample workstation identifier must be exactly "A01", the three-character prefix that
        // End_azon must start with.
        QCOMPARE(gepazon, QStringLiteral("A01"));
        const QString endAzon = scalar(DbFile::Lumdata, QStringLiteral("SELECT End_azon FROM AZONOSIT")).toString();
        // End_azon has 10 characters: the 3-character prefix plus 7 digits, for example "A01"
        // followed by seven digits. The regular expression rejects anything but digits in the last
        // seven characters.
        QCOMPARE(endAzon.size(), 10);
        QCOMPARE(endAzon.left(3), gepazon);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{7}$")).match(endAzon.mid(3)).hasMatch());

        // Institution codes pass the institution window's checks; the account
        // and tax number have their separators where readers cut them apart.
        QSqlQuery inst =
            exec(DbFile::Lumdata, QStringLiteral("SELECT Int_nev, Gyogyi_kod, Orv_kod, Szakrend_kod, City, "
                                                 "Bankszamla, Adoig_szam, Kvf_kod FROM intezet"));
        QVERIFY(inst.next());
        QVERIFY(!inst.value(0).toString().trimmed().isEmpty());
        // Gyogyi_kod needs at least four characters once trimmed but at most five untrimmed, so
        // any padding counts toward the five-character limit.
        QVERIFY(inst.value(1).toString().trimmed().size() >= 4 && inst.value(1).toString().size() <= 5);
        QCOMPARE(inst.value(2).toString().trimmed().size(), 5);
        QCOMPARE(inst.value(3).toString().trimmed().size(), 9);
        QVERIFY(!inst.value(4).toString().trimmed().isEmpty());
        const QString account = inst.value(5).toString();
        // The account number is three groups of eight characters with dashes at positions 8 and
        // 17: 8 + 1 + 8 + 1 + 8 = 26 characters.
        QCOMPARE(account.size(), 26);
        QCOMPARE(account.at(8), QLatin1Char('-'));
        QCOMPARE(account.at(17), QLatin1Char('-'));
        const QString tax = inst.value(6).toString();
        // The tax number has dashes at positions 8 and 10: 8 characters, a dash, 1 character, a
        // dash, then 2 characters, giving 13.
        QCOMPARE(tax.size(), 13);
        QCOMPARE(tax.at(8), QLatin1Char('-'));
        QCOMPARE(tax.at(10), QLatin1Char('-'));
        QCOMPARE(inst.value(7).toString().trimmed().size(), 4);

        // Code lengths of the code tables.
        QCOMPARE(count(DbFile::Beav, QStringLiteral("SELECT COUNT(*) FROM BEAV WHERE length(BEAV_KOD) > 5 "
                                                    "OR NEMET_PONT IS NULL OR NEMET_PONT <= 0")),
                 0);
        // Each of these queries counts the rows that break a rule, so a result of 0 means every
        // row conforms. Here every D_KOD must be exactly five characters long.
        QCOMPARE(count(DbFile::Diagnos, QStringLiteral("SELECT COUNT(*) FROM DIAGNOS WHERE length(D_KOD) <> 5")), 0);
        QCOMPARE(count(DbFile::Lummod, QStringLiteral("SELECT COUNT(*) FROM SZAKREND WHERE length(REND_KOD) > 9 "
                                                      "OR SZORZO IS NULL OR SZORZO <= 0")),
                 0);
        QCOMPARE(count(DbFile::Lummod, QStringLiteral("SELECT COUNT(*) FROM ORVOSOK WHERE length(ORVKOD) <> 5")), 0);
        QCOMPARE(count(DbFile::Lummod, QStringLiteral("SELECT COUNT(*) FROM BEKULDO WHERE length(KOD) > 9")), 0);
        // The GLOB pattern matches any value that contains a non-digit, so together with the
        // length test every IRSZ is exactly four digits.
        QCOMPARE(count(DbFile::Lummod, QStringLiteral("SELECT COUNT(*) FROM IRSZ WHERE length(IRSZ) <> 4 "
                                                      "OR IRSZ GLOB '*[^0-9]*'")),
                 0);
        QCOMPARE(count(DbFile::Lummod, QStringLiteral("SELECT COUNT(*) FROM ALLAMPOL WHERE length(ROV) <> 3")), 0);
        // The row with ROV 'HUN' must exist and carry EUKOD 'HU'; a missing row would read as an
        // empty string and fail.
        QCOMPARE(scalar(DbFile::Lummod, QStringLiteral("SELECT EUKOD FROM ALLAMPOL WHERE ROV = 'HUN'")).toString(),
                 QStringLiteral("HU"));
        // The institution's postcode is in the postcode table.
        const QString irsz = scalar(DbFile::Lumdata, QStringLiteral("SELECT irsz FROM intezet")).toString();
        // The postcode is compared through a bound value, under the IRSZ column's collation, and
        // at least one place must have it.
        QVERIFY(count(DbFile::Lummod, QStringLiteral("SELECT COUNT(*) FROM IRSZ WHERE IRSZ = ?"), {irsz}) >= 1);

        // Function keys: "F<n> - <111+n>", bound to an existing intervention.
        QSqlQuery keys = exec(DbFile::Lummod, QStringLiteral("SELECT FUNKCIO, BEAVKOD FROM FUNKCIO"));
        // The regular expression accepts F2 to F9 followed by three digits. The second number must
        // be 111 plus the key's number, so for example "F3 - 114" passes and "F3 - 113" fails.
        const QRegularExpression keyForm(QStringLiteral("^F([2-9]) - (\\d{3})$"));
        int bound = 0;
        while (keys.next()) {
            const auto m = keyForm.match(keys.value(0).toString());
            QVERIFY2(m.hasMatch(), qPrintable(keys.value(0).toString()));
            QCOMPARE(m.captured(2).toInt(), 111 + m.captured(1).toInt());
            // Each BEAVKOD must name exactly one intervention row in the separate BEAV file.
            QCOMPARE(
                count(DbFile::Beav, QStringLiteral("SELECT COUNT(*) FROM BEAV WHERE BEAV_KOD = ?"), {keys.value(1)}),
                1);
            ++bound;
        }
        // At least one key must have been checked, so an empty FUNKCIO table cannot pass the loop
        // unchecked.
        QVERIFY(bound > 0);

        // Named user fields have a length the sheet window accepts.
        QSqlQuery par = exec(DbFile::Lumdata, QStringLiteral("SELECT * FROM EGYEBPAR"));
        QVERIFY(par.next());
        // Amb_ert must be exactly "I" or "N"; any other letter, lower case or padding fails.
        QVERIFY(par.value(QStringLiteral("Amb_ert")).toString() == QLatin1String("I")
                || par.value(QStringLiteral("Amb_ert")).toString() == QLatin1String("N"));
        // Only user fields with a name are checked; an unnamed field may have any length, while a
        // named one must be between 1 and 35.
        for (int i = 1; i <= 5; ++i) {
            const QString name = par.value(QStringLiteral("Felh%1_nev").arg(i)).toString();
            if (name.trimmed().isEmpty())
                continue;
            const int length = par.value(QStringLiteral("Felh%1_hossz").arg(i)).toInt();
            QVERIFY2(length >= 1 && length <= 35, qPrintable(name));
        }
    }
};

// Builds a main that runs TestSchema without a GUI application object. The moc include that
// follows is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
