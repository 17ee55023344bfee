// Which sick-pay case each closing sheet without a link closed, worked out
// from the order the sheets were stored in: small folders written row by row
// (as an older version or a conversion leaves them), and the links the run
// keeps, or none where the records cannot tell.
#include "data/database.h"
#include "sheet/closinglinks.h"
#include "tests/sheet/sheetfixture.h"
#include "tests/support/workfolder.h"

#include <QSqlQuery>
#include <QtTest>
#include <memory>

using lum::data::DbFile;
using namespace lum::test::sheet;

namespace {

const QString kSzulo = QStringLiteral("111111110");

// Rows given as texts of values separated by ':' (an empty value is Null),
// inserted in their order.
void sorok(const QString &insert, const QStringList &sorok)
{
    for (const QString &s : sorok) {
        QVariantList values;
        for (const QString &v : s.split(QLatin1Char(':')))
            values << (v.isEmpty() ? QVariant() : QVariant(v));
        sql(DbFile::Lumdata, insert, values);
    }
}

// Sheets as "identifier:TAJ:code" in stored order.
void lapok(const QStringList &s)
{
    sorok(QStringLiteral("INSERT INTO BETEG (Azonosito, Szem_szam, K_kep, F_datum) VALUES (?, ?, ?, '2026.11.20.')"),
          s);
}

// Cases as "TAZON:TTAJSZAM:Gyertaj:end mode:Trl" in stored order.
void esetek(const QStringList &s)
{
    sorok(QStringLiteral("INSERT INTO TAPPENZ (TAZON, TTAJSZAM, Gyertaj, Megszmod, Trl, Kkallkezd) "
                         "VALUES (?, ?, ?, ?, ?, '2026.11.01.')"),
          s);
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
        QTest::addColumn<QString>("vart");
        const QString p = kTaj;
        QTest::newRow("two cases, each closed by the next closing sheet")
            << QStringList{"AB10000001:" + p + ":1", "AB10000002:" + p + ":3", "AB10000003:" + p + ":4",
                           "AB10000004:" + p + ":2", "AB10000005:" + p + ":5"}
            << QStringList{"AB10000001:" + p + "::K:0", "AB10000004:" + p + "::K:0"}
            << "AB10000002>AB10000001 AB10000003>- AB10000005>AB10000004";
        QTest::newRow("a closing before any case closed nothing; the open case stays open")
            << QStringList{"AB10000001:" + p + ":3", "AB10000002:" + p + ":1"}
            << QStringList{"AB10000002:" + p + "::" + ":0"} << "AB10000001>-";
        QTest::newRow("a parent's case of a child, closed on the parent's own sheet")
            << QStringList{"AB10000001:" + p + ":1", "AB10000002:" + kSzulo + ":3"}
            << QStringList{"AB10000001:" + kSzulo + ":" + p + ":K:0"} << "AB10000002>AB10000001";
        QTest::newRow("a case deleted while open plays no part")
            << QStringList{"AB10000001:" + p + ":1", "AB10000002:" + p + ":1", "AB10000003:" + p + ":3"}
            << QStringList{"AB10000001:" + p + "::" + ":1", "AB10000002:" + p + "::K:0"} << "AB10000003>AB10000002";
        QTest::newRow("identifiers against the stored order: cannot tell")
            << QStringList{"AB10000003:" + p + ":1", "AB10000002:" + p + ":3"}
            << QStringList{"AB10000003:" + p + "::K:0"} << "";
        QTest::newRow("a closed case no later sheet closed: cannot tell")
            << QStringList{"AB10000001:" + p + ":3", "AB10000002:" + p + ":1"}
            << QStringList{"AB10000002:" + p + "::K:0"} << "";
        QTest::newRow("a case without its opening sheet: cannot tell")
            << QStringList{"AB10000002:" + p + ":3"} << QStringList{"AB10000001:" + p + "::K:0"} << "";
        QTest::newRow("a sheet without a TAJ: no link") << QStringList{"AB10000001: :3"} << QStringList{} << "";
    }
    void workedOut()
    {
        QFETCH(QStringList, lap);
        QFETCH(QStringList, eset);
        QFETCH(QString, vart);
        lapok(lap);
        esetek(eset);
        lum::sheet::zarasKapcsolatokElokeszitese();
        QCOMPARE(kapcsolatok(), vart);
    }

    // Only the sheets appended after a row get links worked out (an import's
    // or a conversion's); a sheet that already has its link keeps it and is
    // replayed as its link says.
    void onlyTheSheetsThatArrived()
    {
        lapok({"AB10000001:" + kTaj + ":1", "AB10000002:" + kTaj + ":3"});
        esetek({"AB10000001:" + kTaj + "::K:0"});
        sql(DbFile::Lumdata, lum::sheet::zarasTablaDdl(QStringLiteral("main")));
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO TappenzZaras VALUES ('AB10000002', 'AB10000001')"));
        const qint64 utolso =
            lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT MAX(rowid) FROM BETEG")).toLongLong();
        lapok({"AB10000003:" + kTaj + ":1", "AB10000004:" + kTaj + ":3", "AB10000005:" + kTaj + ":4"});
        esetek({"AB10000003:" + kTaj + "::K:0"});
        const lum::sheet::ZarasLevezetes r = lum::sheet::zarasKapcsolatokLevezetese(utolso);
        QCOMPARE(r.kapcsolt, 2);
        QCOMPARE(kapcsolatok(), QStringLiteral("AB10000002>AB10000001 AB10000004>AB10000003 AB10000005>-"));
    }
};

QTEST_MAIN(TestClosingLinks)
#include "tst_closinglinks.moc"
