/*
 * Checks the folder-wide dBASE reader against tables made by a separate writer. Each case writes
 * .dbf and .dbt files into a temporary directory and sometimes patches their bytes. It then opens
 * the folder with openDbfFolder and compares tables, columns, row counts, decoded rows and the
 * damage list with expected values. Cases that need the writer start with REQUIRE_DBF_WRITER. The
 * damage cases run one body per row of a QtTest data table, and they expect the intact rows back
 * with each fault reported once.
 */
#include "dbffixture.h"
#include "exchange/dbfsource.h"
#include "tests/exchange/sourcerows.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace lum::exchange;

using lum::test::allRows;

// The dBASE reader over files written by an independent writer.
class TestDbfSource : public QObject {
    Q_OBJECT
private slots:
    void readsValuesSkipsDeletedAndDecodesCp852();
    void matchesTableNamesWithoutCase();
    void missingFolderAndTableAreErrors();
    void codePageComesFromTheLanguageDriver();
    void readsTextFieldsLongerThan255Characters();
    // QtTest runs each slot ending in _data first and then runs the slot of the same name once per
    // row it adds.
    void damagedFilesGiveWhatTheyHoldAndSaySo_data();
    void damagedFilesGiveWhatTheyHoldAndSaySo();
    void memoPointersPastTheMemoFileAreDamage_data();
    void memoPointersPastTheMemoFileAreDamage();
    void aMemoWithoutItsEndMarkIsDamage();
    void aMemoLongerThanAColumnKeepsIsDamage();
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
        // The new text has the same length as the old, so every record still starts where the
        // header says it does.
        bytes.replace("__K3", "  K3");
        // Writing the whole buffer back from offset 0 replaces the content without changing the
        // file size.
        f.seek(0);
        f.write(bytes);
    }
    const auto src = openDbfFolder(dir.path());
    QCOMPARE(src->tables(), QStringList{QStringLiteral("BEKULDO")});
    QCOMPARE(src->columns(QStringLiteral("BEKULDO")), (QStringList{"KOD", "NEV", "DB", "AR", "NAP", "OK", "MEGJ"}));
    // Three rows were written and the last dbfTable argument marks the one at index 1 deleted, so
    // two are counted.
    QCOMPARE(src->rowCount(QStringLiteral("BEKULDO")), 2);
    const QList<QVariantList> rows = allRows(*src, QStringLiteral("BEKULDO"));
    QCOMPARE(rows.size(), 2);
    const QVariantList &a = rows.at(0);
    QCOMPARE(a.at(0), QVariant(QStringLiteral("K1")));
    QCOMPARE(a.at(1).toString(), QStringLiteral("Dr. Őz Űrsula főorvos"));
    // N(5,0) has no decimals, so the value must come back as a 64-bit integer rather than a
    // double.
    QCOMPARE(a.at(2).typeId(), int(QMetaType::LongLong));
    QCOMPARE(a.at(2).toLongLong(), 12);
    QCOMPARE(a.at(3).toDouble(), 3.5);
    QCOMPARE(a.at(4).toDate(), QDate(2004, 1, 5));
    QCOMPARE(a.at(5), QVariant(true));
    QCOMPARE(a.at(6).toString(), QStringLiteral("hosszú megjegyzés: ő és ű"));
    // Blanks go at the end only; blank fields have no value.
    const QVariantList &b = rows.at(1);
    // The two leading blanks patched in above must survive the read.
    QCOMPARE(b.at(0).toString(), QStringLiteral("  K3"));
    // Every field after KOD was written empty, so each must read as a null QVariant; on failure
    // the message gives the index.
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
    // findTable returns the name as it is spelled on disk, whatever case was asked for.
    QCOMPARE(src->findTable(QStringLiteral("SZAKREND")), QStringLiteral("Szakrend"));
    QCOMPARE(src->rowCount(QStringLiteral("szakrend")), 1);
}

void TestDbfSource::missingFolderAndTableAreErrors()
{
    QTemporaryDir dir;
    // A folder that does not exist fails when it is opened; an existing empty folder opens and
    // fails only when an unknown table is asked for.
    QVERIFY_THROWS_EXCEPTION(SourceError, openDbfFolder(dir.filePath(QStringLiteral("nincs"))));
    const auto src = openDbfFolder(dir.path());
    QVERIFY_THROWS_EXCEPTION(SourceError, src->rowCount(QStringLiteral("beteg")));
}

// This is a pure mapping check that writes no files, so it runs without the writer.
void TestDbfSource::codePageComesFromTheLanguageDriver()
{
    QCOMPARE(dbfCodePage(0x64), QByteArray("IBM852"));
    QCOMPARE(dbfCodePage(0x22), QByteArray("IBM852"));
    QCOMPARE(dbfCodePage(0xC8), QByteArray("windows-1250"));
    QCOMPARE(dbfCodePage(0x01), QByteArray("IBM437"));
    QCOMPARE(dbfCodePage(0x00), QByteArray("IBM852")); // DOS data without a driver byte
    // A codec name is of no use unless Qt can build a decoder for it, so the test also requires
    // IBM852 to be available.
    QVERIFY(QStringDecoder("IBM852").isValid());
}

void TestDbfSource::readsTextFieldsLongerThan255Characters()
{
    REQUIRE_DBF_WRITER();
    QTemporaryDir dir;
    // Clipper keeps the high byte of a text field's length in the byte after it.
    const QString text = QString(290, QLatin1Char('x')) + QStringLiteral(" ő vége");
    QJsonObject table =
        lum::test::dbfTable(QStringLiteral("HOSSZU"), QStringLiteral("KOD C(3); SZOVEG C(300); N N(3,0)"),
                            {QJsonArray{QStringLiteral("A"), text, 7}});
    // Switches the writer's table type to clp, the layout the comment above describes.
    table.insert(QStringLiteral("type"), QStringLiteral("clp"));
    QVERIFY(lum::test::writeDbf(dir.path(), {table}));
    const auto src = openDbfFolder(dir.path());
    const QList<QVariantList> rows = allRows(*src, QStringLiteral("HOSSZU"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).at(1).toString(), text);
    QCOMPARE(rows.at(0).at(2).toLongLong(), 7); // the field after it starts where it should
    // A long field that is read correctly must not be reported as damage.
    QVERIFY(src->damage().isEmpty());
}

namespace {

// Bytes of a file, changed in place.
bool patch(const QString &path, qint64 at, const QByteArray &bytes)
{
    QFile f(path);
    // Fails if the open, the seek or a full-length write fails; the file grows only if the bytes
    // run past its end.
    return f.open(QIODevice::ReadWrite) && f.seek(at) && f.write(bytes) == bytes.size();
}

} // namespace

void TestDbfSource::damagedFilesGiveWhatTheyHoldAndSaySo_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("said");
    // Each row gives the damage to apply, the rows that must still be read and the start of the
    // first damage message. Only a prefix is matched, so the huge-length row gives just the
    // opening part.
    QTest::newRow("truncated table")
        << "truncated" << 1 << "BETEG.dbf: a fejléc szerint 3 sor van benne, de csak 1 teljes; 2 sor nem került át.";
    QTest::newRow("header counting fewer records")
        << "counts fewer" << 1
        << "BETEG.dbf: a fejléc szerint 1 sor van benne, de 3 teljes sort tart; 2 sor nem került át.";
    // Without the .dbt all three rows still come through, each with its memo unreadable.
    QTest::newRow("no memo file") << "no memo file" << 3
                                  << "BETEG, 1. sor, MEGJ: a memó nem olvasható (nincs memóállomány)";
    QTest::newRow("memo past the end")
        << "memo past the end" << 3
        << "BETEG, 2. sor, MEGJ: a memó nem olvasható (a memó a memóállomány végén túlra mutat)";
    QTest::newRow("memo length 0xFFFFFFFF")
        << "huge memo length" << 3 << "BETEG, 1. sor, MEGJ: a memó nem olvasható (a memó hossza (4294967295 bájt)";
}

void TestDbfSource::damagedFilesGiveWhatTheyHoldAndSaySo()
{
    REQUIRE_DBF_WRITER();
    QFETCH(QString, damage);
    QFETCH(int, rows);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QVERIFY(lum::test::writeDbf(dir.path(),
                                {lum::test::dbfTable(QStringLiteral("BETEG"), QStringLiteral("KOD C(3); MEGJ M"),
                                                     {QJsonArray{"A", "első memó"}, QJsonArray{"B", "második memó"},
                                                      QJsonArray{"C", "harmadik"}})}));
    const QString table = dir.filePath(QStringLiteral("BETEG.dbf"));
    const QString memo = dir.filePath(QStringLiteral("BETEG.dbt"));
    // 32 + 64 + 1 = 97 bytes come before the first record.
    constexpr int kHeader = 32 + 2 * 32 + 1; // header, two field descriptors, terminator
    // 14 bytes per record, so the first record takes bytes 97 to 110.
    constexpr int kRecord = 1 + 3 + 10;      // deletion mark, KOD, memo block number
    constexpr int kMemoBlock = 512;
    if (damage == QLatin1String("truncated")) {
        // 97 + 14 + 7 = 118 bytes hold one whole record and half of the second, while the header
        // still counts three.
        QVERIFY(QFile::resize(table, kHeader + kRecord + kRecord / 2));
    } else if (damage == QLatin1String("counts fewer")) {
        // The header keeps the record count as a little-endian 32-bit value at offset 4; setting
        // it to 1 leaves two whole records uncounted.
        QVERIFY(patch(table, 4, QByteArray("\x01\x00\x00\x00", 4)));
    } else if (damage == QLatin1String("no memo file")) {
        QVERIFY(QFile::remove(memo));
    } else if (damage == QLatin1String("memo past the end")) {
        // 97 + 14 + 1 + 3 = 115 is where the second record's memo field starts, and block 999
        // points to byte 511488.
        QVERIFY(patch(table, kHeader + kRecord + 1 + 3, QByteArray("       999")));
    } else {
        // A dBASE IV block whose length says 4 GB.
        QVERIFY(patch(memo, kMemoBlock, QByteArray("\xFF\xFF\x08\x00\xFF\xFF\xFF\xFF", 8)));
    }
    const auto src = openDbfFolder(dir.path());
    const QList<QVariantList> read = allRows(*src, QStringLiteral("BETEG"));
    QCOMPARE(read.size(), rows);
    // rowCount must agree with what was actually read, not with the count in the header.
    QCOMPARE(src->rowCount(QStringLiteral("BETEG")), rows);
    QCOMPARE(read.at(0).at(0).toString(), QStringLiteral("A"));
    // The same damage is said once, however often the table is read.
    QCOMPARE(src->damage().size(), damage == QLatin1String("no memo file") ? 3 : 1);
    QVERIFY2(src->damage().at(0).startsWith(said), qPrintable(src->damage().join(QLatin1Char('\n'))));
    if (damage == QLatin1String("memo past the end")) {
        // Only the memo that points too far is lost; the memos on either side still read.
        QCOMPARE(read.at(0).at(1).toString(), QStringLiteral("első memó"));
        QVERIFY(read.at(1).at(1).isNull());
        QCOMPARE(read.at(2).at(1).toString(), QStringLiteral("harmadik"));
    }
}

void TestDbfSource::memoPointersPastTheMemoFileAreDamage_data()
{
    QTest::addColumn<QByteArray>("pointer");
    // 2^55 + 1 blocks of 512 bytes are 2^64 + 512 bytes: wrapped, block 1,
    // the first record's memo.
    QTest::newRow("wraps onto block 1") << QByteArray("36028797018963969");
    // Twenty nines are above 2^64 (about 1.8e19), so the number itself does not fit in 64 bits.
    QTest::newRow("past 64 bits") << QByteArray("99999999999999999999");
}

// A memo field declared wider than ten digits can hold a block number whose
// byte place does not fit: it points past the memo file, whatever the
// arithmetic would make of it.
void TestDbfSource::memoPointersPastTheMemoFileAreDamage()
{
    REQUIRE_DBF_WRITER();
    QFETCH(QByteArray, pointer);
    QTemporaryDir dir;
    QVERIFY(lum::test::writeDbf(dir.path(),
                                {lum::test::dbfTable(QStringLiteral("BETEG"), QStringLiteral("MEGJ M; PAD C(10)"),
                                                     {QJsonArray{"az első beteg jegyzete", QJsonValue()},
                                                      QJsonArray{"a második betegé", QJsonValue()}})}));
    // The memo field takes the ten bytes of the field after it: twenty digits.
    const QString table = dir.filePath(QStringLiteral("BETEG.dbf"));
    // The field descriptors start at bytes 32 and 64, and each keeps its length byte at offset 16.
    constexpr int kHeader = 32 + 2 * 32 + 1;
    constexpr int kRecord = 1 + 10 + 10;
    constexpr int kLength = 16; // of a field descriptor
    // MEGJ is declared 20 bytes wide.
    QVERIFY(patch(table, 32 + kLength, QByteArray(1, char(20))));
    // PAD shrinks to 0, so the record stays 21 bytes and the data layout is unchanged.
    QVERIFY(patch(table, 2 * 32 + kLength, QByteArray(1, '\0')));
    // 97 + 21 + 1 = 119 is the second record's memo field; the pointer is padded with leading
    // blanks to fill all twenty bytes.
    QVERIFY(patch(table, kHeader + kRecord + 1, pointer.rightJustified(20, ' ')));

    const auto src = openDbfFolder(dir.path());
    // A PAD column of zero width is still listed.
    QCOMPARE(src->columns(QStringLiteral("BETEG")), (QStringList{"MEGJ", "PAD"}));
    const QList<QVariantList> read = allRows(*src, QStringLiteral("BETEG"));
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.at(0).at(0).toString(), QStringLiteral("az első beteg jegyzete"));
    // The first row's memo in block 1 must not show up here, even in the case that wraps around.
    QVERIFY2(read.at(1).at(0).isNull(), qPrintable(read.at(1).at(0).toString()));
    QCOMPARE(src->damage(),
             QStringList{QStringLiteral("BETEG, 2. sor, MEGJ: a memó nem olvasható (a memó a memóállomány végén túlra "
                                        "mutat), nem került át.")});
}

// A dBASE III memo ends at its end mark. One that runs to the end of the
// file without it is damage, and the memo file is searched once: 16 MB
// without a mark takes milliseconds (searched anew at every block, minutes).
void TestDbfSource::aMemoWithoutItsEndMarkIsDamage()
{
    REQUIRE_DBF_WRITER();
    QTemporaryDir dir;
    QVERIFY(lum::test::writeDbf(dir.path(),
                                {lum::test::dbfTable(QStringLiteral("BETEG"), QStringLiteral("KOD C(3); MEGJ M"),
                                                     {QJsonArray{"A", "első"}, QJsonArray{"B", "második"}})}));
    const QString memo = dir.filePath(QStringLiteral("BETEG.dbt"));
    {
        // The writer's header block, then text without a single end mark
        // where the memos were.
        QFile f(memo);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Cutting the file to 512 bytes removes every memo block and keeps only the header block.
        QVERIFY(f.resize(512));
        QVERIFY(f.seek(512));
        const QByteArray line = QByteArray(511, 'a') + '\n';
        // 32768 lines of 512 bytes add 16 MiB after the header.
        for (int i = 0; i < 16 * 2048; ++i)
            QCOMPARE(f.write(line), line.size());
    }
    const auto src = openDbfFolder(dir.path());
    const QList<QVariantList> read = allRows(*src, QStringLiteral("BETEG"));
    QCOMPARE(read.size(), 2);
    QVERIFY(read.at(0).at(1).isNull());
    QVERIFY(read.at(1).at(1).isNull());
    // Both memo pointers now land in the text that has no end mark, so each row gets its own
    // message, in row order.
    QCOMPARE(src->damage(),
             (QStringList{QStringLiteral("BETEG, 1. sor, MEGJ: a memó nem olvasható (a memónak nincs záró jele, a "
                                         "memóállomány végéig tart), nem került át."),
                          QStringLiteral("BETEG, 2. sor, MEGJ: a memó nem olvasható (a memónak nincs záró jele, a "
                                         "memóállomány végéig tart), nem került át.")}));
}

// A memo is read up to the characters a memo column keeps; one longer is
// damage, never held whole. Blanks at its end are no part of it.
void TestDbfSource::aMemoLongerThanAColumnKeepsIsDamage()
{
    REQUIRE_DBF_WRITER();
    // kDbfMemoCharacters characters in all, the last one a non-ASCII letter.
    const QString longest = QString(kDbfMemoCharacters - 1, QLatin1Char('x')) + QStringLiteral("ő");
    QTemporaryDir dir;
    QVERIFY(lum::test::writeDbf(
        dir.path(), {lum::test::dbfTable(QStringLiteral("BETEG"), QStringLiteral("KOD C(3); MEGJ M"),
                                         {QJsonArray{"A", longest + QStringLiteral("     ")},
                                          QJsonArray{"B", longest + QStringLiteral("y")}, QJsonArray{"C", "rövid"}})}));
    const auto src = openDbfFolder(dir.path());
    const QList<QVariantList> read = allRows(*src, QStringLiteral("BETEG"));
    QCOMPARE(read.size(), 3);
    QCOMPARE(read.at(0).at(1).toString(), longest);
    QVERIFY(read.at(1).at(1).isNull());
    QCOMPARE(read.at(2).at(1).toString(), QStringLiteral("rövid"));
    QCOMPARE(src->damage(),
             QStringList{QStringLiteral("BETEG, 2. sor, MEGJ: a memó hosszabb 65535 karakternél, nem került át.")});

    // A smaller limit counts characters, not bytes, of a text in any code page.
    const auto narrow = openDbfFolder(dir.path(), 5);
    const QList<QVariantList> few = allRows(*narrow, QStringLiteral("BETEG"));
    QCOMPARE(few.at(2).at(1).toString(), QStringLiteral("rövid"));
    // This new source reports its own two messages, one for each of rows 1 and 2.
    QCOMPARE(narrow->damage().size(), 2);
}

// QTEST_GUILESS_MAIN creates only a QCoreApplication, which is enough for file and codec work.
QTEST_GUILESS_MAIN(TestDbfSource)
#include "tst_exchange_dbf.moc"
