// Which sick-pay case each closing sheet without a link closed, worked out
// from the order the sheets were stored in: small folders written row by row
// (as an older version or a conversion leaves them), and the links the run
// keeps, or none where the records cannot tell.
#include "data/database.h"
#include "sheet/closinglinks.h"
#include "tests/sheet/sheetfixture.h"
#include "tests/support/statementtrace.h"
#include "tests/support/workfolder.h"

#include <QSqlQuery>
#include <QtTest>
#include <memory>

using lum::data::DbFile;
using namespace lum::test::sheet;

namespace {

const QString kSzulo = QStringLiteral("111111110");

// Rows given as texts of values separated by ':' (an empty value is Null),
// inserted in their order; values left off at the end are Null too.
void sorok(const QString &insert, int ertekek, const QStringList &sorok)
{
    for (const QString &s : sorok) {
        QVariantList values;
        for (const QString &v : s.split(QLatin1Char(':')))
            values << (v.isEmpty() ? QVariant() : QVariant(v));
        while (values.size() < ertekek)
            values << QVariant();
        sql(DbFile::Lumdata, insert, values);
    }
}

// Sheets as "identifier:TAJ:code[:visit date]" in stored order, visited on
// 2026.11.20. unless given.
void lapok(const QStringList &s)
{
    sorok(QStringLiteral("INSERT INTO BETEG (Azonosito, Szem_szam, K_kep, F_datum) VALUES (?, ?, ?, "
                         "COALESCE(?, '2026.11.20.'))"),
          4, s);
}

// Cases as "TAZON:TTAJSZAM:Gyertaj:end mode:Trl[:last day]" in stored order,
// begun on 2026.11.01.; a closed one's last day is 2026.11.19. (the day
// before the sheets' visit) unless given ("-": none).
void esetek(const QStringList &s)
{
    sorok(QStringLiteral("INSERT INTO TAPPENZ (TAZON, TTAJSZAM, Gyertaj, Megszmod, Trl, Kkallveg, Kkallkezd) "
                         "VALUES (?, ?, ?, ?, ?, ?, '2026.11.01.')"),
          6, s);
    sql(DbFile::Lumdata, QStringLiteral("UPDATE TAPPENZ SET Kkallveg = CASE Kkallveg WHEN '-' THEN NULL ELSE "
                                        "'2026.11.19.' END WHERE Megszmod IS NOT NULL AND (Kkallveg IS NULL OR "
                                        "Kkallveg = '-')"));
}

// Links kept before the run, "sheet>case" ("-": closed nothing).
void kapcsolatokElotte(const QStringList &s)
{
    sql(DbFile::Lumdata, lum::sheet::zarasTablaDdl(QStringLiteral("main")));
    for (const QString &k : s) {
        const QStringList p = k.split(QLatin1Char('>'));
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO TappenzZaras VALUES (?, ?)"),
            {p[0], p[1] == QStringLiteral("-") ? QVariant() : QVariant(p[1])});
    }
}

// The links kept, "sheet>case" ("-" for a sheet that closed nothing).
QString kapcsolatok()
{
    QStringList out;
    QSqlQuery q =
        lum::data::exec(DbFile::Lumdata, QStringLiteral("SELECT ZaroAzon, TAZON FROM TappenzZaras ORDER BY ZaroAzon"));
    while (q.next())
        out << q.value(0).toString() + QLatin1Char('>')
                   + (q.value(1).isNull() ? QStringLiteral("-") : q.value(1).toString());
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestClosingLinks : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<lum::test::WorkFolder> m_folder;

private slots:
    void init() { m_folder = std::make_unique<lum::test::WorkFolder>(); }
    void cleanup() { m_folder.reset(); }

    void workedOut_data()
    {
        QTest::addColumn<QStringList>("lap");
        QTest::addColumn<QStringList>("eset");
        QTest::addColumn<QStringList>("elotte"); // links kept before
        QTest::addColumn<QString>("vart");
        const QString p = kTaj;
        QTest::newRow("two cases, each closed by the next closing sheet")
            << QStringList{"AB10000001:" + p + ":1", "AB10000002:" + p + ":3", "AB10000003:" + p + ":4",
                           "AB10000004:" + p + ":2", "AB10000005:" + p + ":5"}
            << QStringList{"AB10000001:" + p + "::K:0", "AB10000004:" + p + "::K:0"} << QStringList{}
            << "AB10000002>AB10000001 AB10000003>- AB10000005>AB10000004";
        // The folder already has the table, with the links of the sheets a
        // later version stored; the older sheets without one get theirs.
        QTest::newRow("older closings of a folder that has the table")
            << QStringList{"AB10000001:" + p + ":1", "AB10000002:" + p + ":3", "AB10000003:" + p + ":1",
                           "AB10000004:" + p + ":3", "AB10000005:" + p + ":1", "AB10000006:" + p + ":3"}
            << QStringList{"AB10000001:" + p + "::K:0", "AB10000003:" + p + "::K:0", "AB10000005:" + p + "::K:0"}
            << QStringList{"AB10000004>AB10000003"}
            << "AB10000002>AB10000001 AB10000004>AB10000003 AB10000006>AB10000005";
        // A closing stays when its sheet's code is taken off, and its link
        // with it: the case is that sheet's, never a later closing sheet's.
        QTest::newRow("a kept link of a sheet coded 0 now")
            << QStringList{"AB10000001:" + p + ":1", "AB10000002:" + p + ":0", "AB10000003:" + p + ":3"}
            << QStringList{"AB10000001:" + p + "::K:0"} << QStringList{"AB10000002>AB10000001"}
            << "AB10000002>AB10000001 AB10000003>-";
        // The link of a deleted sheet (an earlier version's delete keeps it)
        // gives the case to that sheet.
        QTest::newRow("the kept link of a deleted sheet")
            << QStringList{"AB10000001:" + p + ":1", "AB10000003:" + p + ":3"}
            << QStringList{"AB10000001:" + p + "::K:0"} << QStringList{"AB10000002>AB10000001"}
            << "AB10000002>AB10000001 AB10000003>-";
        QTest::newRow("a deleted sheet's closing and a later case closed by the next sheet")
            << QStringList{"AB10000001:" + p + ":1", "AB10000003:" + p + ":1", "AB10000004:" + p + ":3"}
            << QStringList{"AB10000001:" + p + "::K:0", "AB10000003:" + p + "::K:0"}
            << QStringList{"AB10000002>AB10000001"} << "AB10000002>AB10000001 AB10000004>AB10000003";
        QTest::newRow("a closing before any case closed nothing; the open case stays open")
            << QStringList{"AB10000001:" + p + ":3", "AB10000002:" + p + ":1"}
            << QStringList{"AB10000002:" + p + "::" + ":0"} << QStringList{} << "AB10000001>-";
        QTest::newRow("a parent's case of a child, closed on the parent's own sheet")
            << QStringList{"AB10000001:" + p + ":1", "AB10000002:" + kSzulo + ":3"}
            << QStringList{"AB10000001:" + kSzulo + ":" + p + ":K:0"} << QStringList{} << "AB10000002>AB10000001";
        QTest::newRow("a case deleted while open plays no part")
            << QStringList{"AB10000001:" + p + ":1", "AB10000002:" + p + ":1", "AB10000003:" + p + ":3"}
            << QStringList{"AB10000001:" + p + "::" + ":1", "AB10000002:" + p + "::K:0"} << QStringList{}
            << "AB10000003>AB10000002";
        QTest::newRow("identifiers against the stored order: cannot tell")
            << QStringList{"AB10000003:" + p + ":1", "AB10000002:" + p + ":3"}
            << QStringList{"AB10000003:" + p + "::K:0"} << QStringList{} << "";
        // A closed case that no sheet among them closed was closed by one
        // that is gone (deleted, or its code taken off, where no link was
        // kept), before the person's next opening; the rest fall in place.
        QTest::newRow("a closed case no sheet among them closed")
            << QStringList{"AB10000001:" + p + ":3", "AB10000002:" + p + ":1"}
            << QStringList{"AB10000002:" + p + "::K:0"} << QStringList{} << "AB10000001>-";
        QTest::newRow("the first closing gone, a second case closed by the next sheet")
            << QStringList{"AB10000001:" + p + ":1", "AB10000003:" + p + ":1", "AB10000004:" + p + ":3"}
            << QStringList{"AB10000001:" + p + "::K:0", "AB10000003:" + p + "::K:0"} << QStringList{}
            << "AB10000004>AB10000003";
        QTest::newRow("the first closing coded 0 now, a second case closed by the next sheet")
            << QStringList{"AB10000001:" + p + ":1", "AB10000002:" + p + ":0", "AB10000003:" + p + ":1",
                           "AB10000004:" + p + ":3"}
            << QStringList{"AB10000001:" + p + "::K:0", "AB10000003:" + p + "::K:0"} << QStringList{}
            << "AB10000004>AB10000003";
        // A closing code given later by a correction that closed nothing: the
        // case it finds open is open still, so it closed nothing, and the
        // older closing keeps its case.
        QTest::newRow("a closing that finds a case still open closed nothing")
            << QStringList{"AB10000001:" + p + ":1", "AB10000002:" + p + ":3", "AB10000003:" + p + ":1",
                           "AB10000004:" + p + ":4"}
            << QStringList{"AB10000001:" + p + "::K:0", "AB10000003:" + p + "::" + ":0"} << QStringList{}
            << "AB10000002>AB10000001 AB10000004>-";
        QTest::newRow("and beside the older closing's kept link")
            << QStringList{"AB10000001:" + p + ":1", "AB10000002:" + p + ":3", "AB10000003:" + p + ":1",
                           "AB10000004:" + p + ":4"}
            << QStringList{"AB10000001:" + p + "::K:0", "AB10000003:" + p + "::" + ":0"}
            << QStringList{"AB10000002>AB10000001"} << "AB10000002>AB10000001 AB10000004>-";
        // A case closed while a kept link gives it to a sheet stored after
        // the next opening: the records contradict themselves.
        QTest::newRow("a linked closing after the next opening: cannot tell")
            << QStringList{"AB10000001:" + p + ":1", "AB10000002:" + p + ":1", "AB10000003:" + p + ":0",
                           "AB10000004:" + p + ":3"}
            << QStringList{"AB10000001:" + p + "::K:0", "AB10000002:" + p + "::K:0"}
            << QStringList{"AB10000003>AB10000001"} << "AB10000003>AB10000001";
        QTest::newRow("a case without its opening sheet: cannot tell")
            << QStringList{"AB10000002:" + p + ":3"} << QStringList{"AB10000001:" + p + "::K:0"} << QStringList{} << "";
        QTest::newRow("a sheet without a TAJ: no link")
            << QStringList{"AB10000001: :3"} << QStringList{} << QStringList{} << "";
        // A closing sheet without a link that finds a case TAPPENZ holds
        // closed (last day 2026.11.19.) closed it where its visit follows the
        // case's end as closings do; visited weeks later (or before the
        // end), it may as well have closed nothing after a sheet no longer
        // among them closed the case: no link.
        const struct {
            const char *nev, *nap;
            bool kapcsolt;
        } napok[] = {{"a closing visited on the case's last day", "2026.11.19.", true},
                     {"four days after it", "2026.11.23.", true},
                     {"five days after it: cannot tell", "2026.11.24.", false},
                     {"weeks after it: cannot tell", "2026.12.07.", false},
                     {"before the case's end: cannot tell", "2026.11.18.", false}};
        for (const auto &n : napok)
            QTest::newRow(n.nev) << QStringList{"AB10000001:" + p + ":1", "AB10000002:" + p + ":3:" + n.nap}
                                 << QStringList{"AB10000001:" + p + "::K:0"} << QStringList{}
                                 << (n.kapcsolt ? "AB10000002>AB10000001" : "");
        QTest::newRow("a closed case without a last day: cannot tell")
            << QStringList{"AB10000001:" + p + ":1", "AB10000002:" + p + ":3"}
            << QStringList{"AB10000001:" + p + "::K:0:-"} << QStringList{} << "";
        // The case is closed either way: the next case's closing is told.
        QTest::newRow("a closing that cannot tell, then the next case's")
            << QStringList{"AB10000001:" + p + ":1", "AB10000002:" + p + ":3:2026.12.07.", "AB10000003:" + p + ":1",
                           "AB10000004:" + p + ":3:2026.12.20."}
            << QStringList{"AB10000001:" + p + "::K:0", "AB10000003:" + p + "::K:0:2026.12.19."} << QStringList{}
            << "AB10000004>AB10000003";
        // Had a sheet no longer among them closed the parent's own case, the
        // sheet would have closed the child's case instead: nothing after it
        // can be told.
        QTest::newRow("a closing that cannot tell beside another closed case")
            << QStringList{"AB10000001:" + kSzulo + ":1", "AB10000002:" + p + ":1",
                           "AB10000003:" + kSzulo + ":3:2026.12.07.", "AB10000004:" + kSzulo + ":3"}
            << QStringList{"AB10000001:" + kSzulo + "::K:0", "AB10000002:" + kSzulo + ":" + p + ":K:0"}
            << QStringList{} << "";
    }
    void workedOut()
    {
        QFETCH(QStringList, lap);
        QFETCH(QStringList, eset);
        QFETCH(QStringList, elotte);
        QFETCH(QString, vart);
        lapok(lap);
        esetek(eset);
        if (!elotte.isEmpty())
            kapcsolatokElotte(elotte);
        lum::sheet::zarasKapcsolatokLevezetese();
        QCOMPARE(kapcsolatok(), vart);
    }

    // Only the sheets appended after a row get links worked out (an import's
    // or a conversion's); a sheet that already has its link keeps it and is
    // replayed as its link says.
    void onlyTheSheetsThatArrived()
    {
        lapok({"AB10000001:" + kTaj + ":1", "AB10000002:" + kTaj + ":3"});
        esetek({"AB10000001:" + kTaj + "::K:0"});
        kapcsolatokElotte({"AB10000002>AB10000001"});
        lum::sheet::ErkezettLapok erkezett;
        erkezett.utolsoLap =
            lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT MAX(rowid) FROM BETEG")).toLongLong();
        erkezett.utolsoEset =
            lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT MAX(rowid) FROM TAPPENZ")).toLongLong();
        lapok({"AB10000003:" + kTaj + ":1", "AB10000004:" + kTaj + ":3", "AB10000005:" + kTaj + ":4"});
        esetek({"AB10000003:" + kTaj + "::K:0"});
        const lum::sheet::ZarasLevezetes r =
            lum::sheet::erkezettLapokKapcsolatai(lum::data::db(DbFile::Lumdata), erkezett);
        QCOMPARE(r.kapcsolt, 2);
        QCOMPARE(kapcsolatok(), QStringLiteral("AB10000002>AB10000001 AB10000004>AB10000003 AB10000005>-"));
    }

    // X closed by AB10000002, then deleted by an earlier version whose
    // delete took its link along; AB10000003, a closing sheet stored later
    // by another program without a link, is noted and worked out at the next
    // start: it closed X only where its visit follows X's end (2026.11.19.)
    // as closings do.
    void laterClosingAfterAGoneLinkedOne_data()
    {
        QTest::addColumn<QString>("nap");
        QTest::addColumn<QString>("vart");
        QTest::newRow("weeks later: cannot tell") << "2026.12.07." << "";
        QTest::newRow("the next day") << "2026.11.20." << "AB10000003>AB10000001";
    }
    void laterClosingAfterAGoneLinkedOne()
    {
        QFETCH(QString, nap);
        QFETCH(QString, vart);
        lapok({"AB10000001:" + kTaj + ":1", "AB10000002:" + kTaj + ":3"});
        esetek({"AB10000001:" + kTaj + "::K:0"});
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba());
        QCOMPARE(kapcsolatok(), QStringLiteral("AB10000002>AB10000001"));
        sql(DbFile::Lumdata, QStringLiteral("DELETE FROM BETEG WHERE Azonosito = 'AB10000002'"));
        sql(DbFile::Lumdata, QStringLiteral("DELETE FROM TappenzZaras WHERE ZaroAzon = 'AB10000002'"));
        lapok({"AB10000003:" + kTaj + ":3:" + nap});
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba());
        QCOMPARE(kapcsolatok(), vart);
    }

    // A folder the previous version worked out, before the program kept a
    // mark of the rules it works by: the closing sheets it left without a
    // link (AB10000004, whose person's first closing sheet is gone) are
    // worked out by these rules once, the links it kept stay (AB10000050,
    // stored weeks after its case's end), and the next start has nothing to
    // do. A mark of these rules, or of a later version's, is left alone.
    void earlierRulesWorkedOutOnce_data()
    {
        QTest::addColumn<QStringList>("jel");
        QTest::addColumn<bool>("ujra");
        const QString tabla = QStringLiteral("CREATE TABLE \"TappenzZarasVerzio\" (\"Verzio\" INTEGER NOT NULL)");
        const QString sor = QStringLiteral("INSERT INTO TappenzZarasVerzio VALUES (%1)");
        QTest::newRow("no mark") << QStringList{} << true;
        QTest::newRow("the mark of earlier rules") << QStringList{tabla, sor.arg(1)} << true;
        QTest::newRow("the mark's table without its row") << QStringList{tabla} << true;
        QTest::newRow("a mark that is no number") << QStringList{tabla, sor.arg(QStringLiteral("'2x'"))} << true;
        QTest::newRow("the mark of these rules") << QStringList{tabla, sor.arg(2)} << false;
        QTest::newRow("the mark of a later version") << QStringList{tabla, sor.arg(3)} << false;
    }
    void earlierRulesWorkedOutOnce()
    {
        QFETCH(QStringList, jel);
        QFETCH(bool, ujra);
        lapok({"AB10000001:" + kTaj + ":1", "AB10000003:" + kTaj + ":1", "AB10000004:" + kTaj + ":3",
               "AB10000011:" + kSzulo + ":1", "AB10000050:" + kSzulo + ":3:2026.12.07."});
        esetek({"AB10000001:" + kTaj + "::K:0", "AB10000003:" + kTaj + "::K:0", "AB10000011:" + kSzulo + "::K:0"});
        elozoVerzioKonyvelese();
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO TappenzZaras VALUES ('AB10000050', 'AB10000011')"));
        for (const QString &u : jel)
            sql(DbFile::Lumdata, u);
        const QString elotte = kapcsolatok();
        const QString jelzes = QStringLiteral("SELECT group_concat(Verzio) FROM TappenzZarasVerzio");
        const QString jelUtana = ujra ? QStringLiteral("2") : lum::data::scalar(DbFile::Lumdata, jelzes).toString();

        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba()); // the start
        QCOMPARE(kapcsolatok(), ujra ? QStringLiteral("AB10000004>AB10000003 AB10000050>AB10000011") : elotte);
        QCOMPARE(lum::data::scalar(DbFile::Lumdata, jelzes).toString(), jelUtana);
        lum::test::StatementTrace nyom(lum::data::db(DbFile::Lumdata));
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba()); // the next start
        nyom.stop();
        for (const QString &u : nyom.statements())
            QVERIFY2(!u.contains(QStringLiteral("BETEG"), Qt::CaseInsensitive), qPrintable(u));
    }

    // Worked out once, the folder notes the closing sheets stored later
    // without a link, whichever program stores them (an earlier version run
    // on the folder again, the table browser): the next start works out
    // those, and only those. With nothing noted, the start reads no sheet.
    void laterSheetsWorkedOutAtTheNextStart()
    {
        const QString p = kTaj;
        lapok({"AB10000001:" + p + ":1", "AB10000002:" + p + ":3", "AB10000003:" + p + ":3"});
        esetek({"AB10000001:" + p + "::K:0"});
        // a closing sheet whose case is gone: cannot tell
        lapok({"AB10000004:" + kSzulo + ":3"});
        esetek({"AB10000009:" + kSzulo + "::K:0"});
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba());
        QCOMPARE(kapcsolatok(), QStringLiteral("AB10000002>AB10000001 AB10000003>-"));
        {
            lum::test::StatementTrace nyom(lum::data::db(DbFile::Lumdata));
            QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba());
            nyom.stop();
            QVERIFY2(nyom.statements().size() <= 3, qPrintable(nyom.statements().join(QLatin1Char('|'))));
            for (const QString &u : nyom.statements())
                QVERIFY2(!u.contains(QStringLiteral("BETEG"), Qt::CaseInsensitive), qPrintable(u));
        }

        // An earlier version stores an opening and its closing, and gives a
        // sheet coded 0 a closing code, none with a link.
        lapok({"AB10000005:" + p + ":1", "AB10000006:" + p + ":0", "AB10000007:" + p + ":1", "AB10000008:" + p + ":3"});
        esetek({"AB10000005:" + p + "::K:0", "AB10000007:" + p + "::K:0"});
        sql(DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET K_kep = '4' WHERE Azonosito = 'AB10000006'"));
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba());
        QCOMPARE(kapcsolatok(), QStringLiteral("AB10000002>AB10000001 AB10000003>- AB10000006>AB10000005 "
                                               "AB10000008>AB10000007"));
        // Once: a sheet the records cannot tell about is not tried again.
        QCOMPARE(lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM TappenzZarasFuggo")).toInt(),
                 0);
    }

    // The start looks at what the file's bookkeeping is, not at its names:
    // a trigger of the same name that notes nothing, or the table of noted
    // sheets made again otherwise or dropped, is made again as the program
    // makes it, and the whole folder worked out (what was stored meanwhile
    // went unnoted). Closings another program stores afterwards are noted.
    void damagedBookkeepingMadeAgain_data()
    {
        QTest::addColumn<QStringList>("karosit");
        QTest::addColumn<bool>("jelzesNelkul"); // sheets can be stored meanwhile, unnoted
        QTest::newRow("a trigger that notes nothing")
            << QStringList{"DROP TRIGGER TappenzZarasFuggo_uj_lap",
                           "CREATE TRIGGER \"TappenzZarasFuggo_uj_lap\" AFTER INSERT ON \"BETEG\" BEGIN SELECT 1; END"}
            << true;
        QTest::newRow("the update's trigger for another column")
            << QStringList{"DROP TRIGGER TappenzZarasFuggo_zarokod",
                           "CREATE TRIGGER \"TappenzZarasFuggo_zarokod\" AFTER UPDATE OF \"Naplo\" ON \"BETEG\" "
                           "BEGIN SELECT 1; END"}
            << true;
        QTest::newRow("the pending table with other columns")
            << QStringList{"DROP TABLE TappenzZarasFuggo", "CREATE TABLE TappenzZarasFuggo (Azonosito TEXT)"} << false;
        QTest::newRow("the pending table dropped") << QStringList{"DROP TABLE TappenzZarasFuggo"} << false;
        QTest::newRow("the rules' mark with other columns")
            << QStringList{"DROP TABLE TappenzZarasVerzio", "CREATE TABLE TappenzZarasVerzio (Verzio TEXT, Nap TEXT)"}
            << false;
    }
    void damagedBookkeepingMadeAgain()
    {
        QFETCH(QStringList, karosit);
        QFETCH(bool, jelzesNelkul);
        const QString p = kTaj;
        lapok({"AB10000001:" + p + ":1", "AB10000002:" + p + ":3"});
        esetek({"AB10000001:" + p + "::K:0"});
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba());
        QCOMPARE(kapcsolatok(), QStringLiteral("AB10000002>AB10000001"));
        for (const QString &u : karosit)
            sql(DbFile::Lumdata, u);
        QString vart = QStringLiteral("AB10000002>AB10000001");
        if (jelzesNelkul) {
            // another program: an opening and its closing, the latter given
            // its code by a correction
            lapok({"AB10000003:" + p + ":1", "AB10000004:" + p + ":0"});
            esetek({"AB10000003:" + p + "::K:0"});
            sql(DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET K_kep = '3' WHERE Azonosito = 'AB10000004'"));
            vart += QStringLiteral(" AB10000004>AB10000003");
        }
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba()); // the start
        lapok({"AB10000005:" + p + ":1", "AB10000006:" + p + ":0"});
        esetek({"AB10000005:" + p + "::K:0"});
        sql(DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET K_kep = '3' WHERE Azonosito = 'AB10000006'"));
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba()); // the next start
        QCOMPARE(kapcsolatok(), vart + QStringLiteral(" AB10000006>AB10000005"));
        // made as a folder never worked out gets them
        const QString tarolt = QStringLiteral("SELECT group_concat(type || ' ' || sql, '|') FROM (SELECT * FROM "
                                              "sqlite_master WHERE name LIKE 'TappenzZaras%' ORDER BY name)");
        const QString javitott = lum::data::scalar(DbFile::Lumdata, tarolt).toString();
        lum::test::WorkFolder uj;
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba());
        QCOMPARE(javitott, lum::data::scalar(DbFile::Lumdata, tarolt).toString());
    }

    // A sheet written while the table of noted sheets is not as the program
    // made it (dropped, made again with other columns) is stored: the
    // triggers that would write into it are dropped first, and the next
    // start makes them again.
    void noWriteFailsOnDamagedBookkeeping()
    {
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba());
        sql(DbFile::Lumdata, QStringLiteral("DROP TABLE TappenzZarasFuggo"));
        sql(DbFile::Lumdata, QStringLiteral("CREATE TABLE TappenzZarasFuggo (Azonosito TEXT)"));
        {
            lum::data::Transaction t(DbFile::Lumdata);
            lum::sheet::zarasJelzokIrasElott(lum::data::db(DbFile::Lumdata));
            lapok({"AB10000001:" + kTaj + ":0"});
            t.commit();
        }
        // nothing more is written where all is as the program makes it
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba());
        {
            lum::test::StatementTrace nyom(lum::data::db(DbFile::Lumdata));
            lum::sheet::zarasJelzokIrasElott(lum::data::db(DbFile::Lumdata));
            nyom.stop();
            QCOMPARE(nyom.statements().size(), 1);
        }
        lapok({"AB10000002:" + kTaj + ":3"});
        QCOMPARE(lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT ZaroAzon FROM TappenzZarasFuggo")).toString(),
                 QStringLiteral("AB10000002"));
    }
};

QTEST_MAIN(TestClosingLinks)
#include "tst_closinglinks.moc"
