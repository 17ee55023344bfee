#include "dbffixture.h"
#include "exchange/dbfsource.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace lum::exchange;

// The dBASE reader over files written by an independent writer.
class TestDbfSource : public QObject {
    Q_OBJECT
private slots:
    void readsValuesSkipsDeletedAndDecodesCp852();
    void matchesTableNamesWithoutCase();
    void missingFolderAndTableAreErrors();
    void codePageComesFromTheLanguageDriver();
};

void TestDbfSource::readsValuesSkipsDeletedAndDecodesCp852()
{
    REQUIRE_DBF_WRITER();
    QTemporaryDir dir;
    QVERIFY(lum::test::writeDbf(
        dir.path(),
        {lum::test::dbfTable(QStringLiteral("BEKULDO"),
                             QStringLiteral("KOD C(9); NEV C(30); DB N(5,0); AR N(8,2); "
                                            "NAP D; OK L; MEGJ M"),
                             {QJsonArray{QStringLiteral("K1"), QStringLiteral("Dr. Őz Űrsula főorvos"), 12, 3.5,
                                         QJsonObject{{QStringLiteral("date"), QStringLiteral("2004-01-05")}}, true,
                                         QStringLiteral("hosszú megjegyzés: ő és ű")},
                              QJsonArray{QStringLiteral("TÖRÖLT"), QStringLiteral("törölt sor"), 1, 1.0, QJsonValue(),
                                         false, QJsonValue()},
                              QJsonArray{QStringLiteral("__K3"), QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue(),
                                         QJsonValue(), QJsonValue()}},
                             {1})}));
    {
        // The writer drops leading blanks; the DOS programs kept them.
        QFile f(dir.filePath(QStringLiteral("BEKULDO.dbf")));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        QVERIFY(bytes.contains("__K3"));
        bytes.replace("__K3", "  K3");
        f.seek(0);
        f.write(bytes);
    }
    const auto src = openDbfFolder(dir.path());
    QCOMPARE(src->tables(), QStringList{QStringLiteral("BEKULDO")});
    QCOMPARE(src->columns(QStringLiteral("BEKULDO")), (QStringList{"KOD", "NEV", "DB", "AR", "NAP", "OK", "MEGJ"}));
    QCOMPARE(src->rowCount(QStringLiteral("BEKULDO")), 2);
    QList<QVariantList> rows;
    src->readRows(QStringLiteral("BEKULDO"), [&](const QVariantList &r) {
        rows << r;
        return true;
    });
    QCOMPARE(rows.size(), 2);
    const QVariantList &a = rows.at(0);
    QCOMPARE(a.at(0), QVariant(QStringLiteral("K1")));
    QCOMPARE(a.at(1).toString(), QStringLiteral("Dr. Őz Űrsula főorvos"));
    QCOMPARE(a.at(2).typeId(), int(QMetaType::LongLong));
    QCOMPARE(a.at(2).toLongLong(), 12);
    QCOMPARE(a.at(3).toDouble(), 3.5);
    QCOMPARE(a.at(4).toDate(), QDate(2004, 1, 5));
    QCOMPARE(a.at(5), QVariant(true));
    QCOMPARE(a.at(6).toString(), QStringLiteral("hosszú megjegyzés: ő és ű"));
    // Blanks go at the end only; blank fields have no value.
    const QVariantList &b = rows.at(1);
    QCOMPARE(b.at(0).toString(), QStringLiteral("  K3"));
    for (int i = 1; i < b.size(); ++i)
        QVERIFY2(b.at(i).isNull(), qPrintable(QString::number(i)));
}

void TestDbfSource::matchesTableNamesWithoutCase()
{
    REQUIRE_DBF_WRITER();
    QTemporaryDir dir;
    QVERIFY(lum::test::writeDbf(dir.path(), {lum::test::dbfTable(QStringLiteral("Szakrend"), QStringLiteral("K C(3)"),
                                                                 {QJsonArray{QStringLiteral("a")}})}));
    const auto src = openDbfFolder(dir.path());
    QCOMPARE(src->findTable(QStringLiteral("SZAKREND")), QStringLiteral("Szakrend"));
    QCOMPARE(src->rowCount(QStringLiteral("szakrend")), 1);
}

void TestDbfSource::missingFolderAndTableAreErrors()
{
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(SourceError, openDbfFolder(dir.filePath(QStringLiteral("nincs"))));
    const auto src = openDbfFolder(dir.path());
    QVERIFY_THROWS_EXCEPTION(SourceError, src->rowCount(QStringLiteral("beteg")));
}

void TestDbfSource::codePageComesFromTheLanguageDriver()
{
    QCOMPARE(dbfCodePage(0x64), QByteArray("IBM852"));
    QCOMPARE(dbfCodePage(0x22), QByteArray("IBM852"));
    QCOMPARE(dbfCodePage(0xC8), QByteArray("windows-1250"));
    QCOMPARE(dbfCodePage(0x01), QByteArray("IBM437"));
    QCOMPARE(dbfCodePage(0x00), QByteArray("IBM852")); // DOS data without a driver byte
    QVERIFY(QStringDecoder("IBM852").isValid());
}

QTEST_GUILESS_MAIN(TestDbfSource)
#include "tst_exchange_dbf.moc"
