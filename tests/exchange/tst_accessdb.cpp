// The Access reader on real Access files (Jet 3 and Jet 4, one with a
// database password), through its child process: recognition by header,
// tables, columns, typed values, dates, the source opener's choice of reader,
// and a damaged file or a reader that cannot run named without harm.
#include "exchange/accessdb.h"
#include "exchange/sourcedb.h"
#include "tests/exchange/accessreader.h"
#include "tests/exchange/sourcerows.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <limits>

using namespace lum::exchange;

namespace {

QString fixture(const QString &name)
{
    return lum::test::sourcePath(QStringLiteral("tests/exchange/fixtures/access/") + name);
}

// Tests read a copy, never the checked-in file.
QString copyOf(const QTemporaryDir &dir, const QString &name, const QString &as = QString())
{
    const QString target = QDir(dir.path()).absoluteFilePath(as.isEmpty() ? name : as);
    if (!QFile::copy(fixture(name), target))
        qFatal("cannot copy fixture %s", qPrintable(name));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

using lum::test::allRows;

using lum::test::writeBytes;
using namespace lum::test::frames;

// A row of one value streamed as a QVariant list nested `depth` deep (the
// form of a general value stream), which the reader never sends.
QByteArray nestedListRow(int depth)
{
    QByteArray payload = "R";
    for (int i = 0; i < depth; ++i)
        payload += u32(QMetaType::QVariantList) + QByteArray(1, '\0') + u32(1);
    return payload + u32(QMetaType::Int) + QByteArray(1, '\0') + u32(7);
}

} // namespace

class TestAccessDb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void recognisesAccessFilesByHeader_data();
    void recognisesAccessFilesByHeader();
    void readsTablesColumnsAndTypedValues_data();
    void readsTablesColumnsAndTypedValues();
    void readsTablesWithoutRows();
    void readsJet3TextAsWindows1250();
    void readsFieldsWithoutValue();
    void readsFileWithDatabasePassword();
    void sourceOpenerPicksReaderByHeader();
    void stopsReadingWhenAsked();
    void refusesWhatItCannotRead();
    void aDamagedFileIsNamedNotRead();
    void aReaderThatCannotRunIsNamed();
    void convertsStoredDates_data();
    void convertsStoredDates();
    void decodesOnlyTheFramesTheReaderSends_data();
    void decodesOnlyTheFramesTheReaderSends();
    void aReaderSendingNoFrameIsNamed_data();
    void aReaderSendingNoFrameIsNamed();

private:
    QTemporaryDir m_dir;
};

void TestAccessDb::initTestCase()
{
    setAccessReaderProgram(QStringLiteral(LUMAREN_PROGRAM));
    setAccessReaderLimits(lum::test::kAccessReaderTestLimits);
}

void TestAccessDb::recognisesAccessFilesByHeader_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("access");
    const QByteArray jetAtFour = QByteArray("\x00\x01\x00\x00", 4) + "Standard Jet DB" + QByteArray(12, '\0');
    const QByteArray aceAtFour = QByteArray("\x00\x01\x00\x00", 4) + "Standard ACE DB" + QByteArray(12, '\0');
    writeBytes(QDir(m_dir.path()).filePath(QStringLiteral("ace.accdb")), aceAtFour);
    writeBytes(QDir(m_dir.path()).filePath(QStringLiteral("jet.bin")), jetAtFour);
    writeBytes(QDir(m_dir.path()).filePath(QStringLiteral("jet-at-zero.mdb")), "Standard Jet DB and more text");
    writeBytes(QDir(m_dir.path()).filePath(QStringLiteral("short.mdb")), QByteArray("\x00\x01\x00\x00Standard", 12));
    writeBytes(QDir(m_dir.path()).filePath(QStringLiteral("empty.mdb")), QByteArray());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(QDir(m_dir.path()).filePath(QStringLiteral("sqlite.mdb")));
        QVERIFY(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (a)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));

    QTest::newRow("Jet 3") << copyOf(m_dir, QStringLiteral("V1997-test.mdb")) << true;
    QTest::newRow("Jet 4") << copyOf(m_dir, QStringLiteral("V2000-test.mdb")) << true;
    QTest::newRow("Jet 4 with a password") << copyOf(m_dir, QStringLiteral("V2000_with-password.mdb")) << true;
    QTest::newRow("ACE header, any name") << QDir(m_dir.path()).filePath(QStringLiteral("ace.accdb")) << true;
    QTest::newRow("Jet header, any name") << QDir(m_dir.path()).filePath(QStringLiteral("jet.bin")) << true;
    QTest::newRow("signature not at offset 4")
        << QDir(m_dir.path()).filePath(QStringLiteral("jet-at-zero.mdb")) << false;
    QTest::newRow("cut short") << QDir(m_dir.path()).filePath(QStringLiteral("short.mdb")) << false;
    QTest::newRow("empty file") << QDir(m_dir.path()).filePath(QStringLiteral("empty.mdb")) << false;
    QTest::newRow("SQLite under an .mdb name") << QDir(m_dir.path()).filePath(QStringLiteral("sqlite.mdb")) << false;
    QTest::newRow("missing") << QDir(m_dir.path()).filePath(QStringLiteral("nothing.mdb")) << false;
}

void TestAccessDb::recognisesAccessFilesByHeader()
{
    QFETCH(QString, file);
    QFETCH(bool, access);
    QCOMPARE(isAccessFile(file), access);
}

void TestAccessDb::readsTablesColumnsAndTypedValues_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("Jet 3") << copyOf(m_dir, QStringLiteral("V1997-test.mdb"), QStringLiteral("jet3.mdb"));
    QTest::newRow("Jet 4") << copyOf(m_dir, QStringLiteral("V2000-test.mdb"), QStringLiteral("jet4.mdb"));
}

void TestAccessDb::readsTablesColumnsAndTypedValues()
{
    QFETCH(QString, file);
    const auto source = openAccessSource(file);
    QCOMPARE(source->tables(), QStringList({"Table1", "Table2", "Table3", "Table4"})); // no system tables
    QCOMPARE(source->findTable(QStringLiteral("TABLE1")), QStringLiteral("Table1"));
    QCOMPARE(source->columns(QStringLiteral("Table1")), QStringList({"A", "B", "C", "D", "E", "F", "G", "H", "I"}));
    QCOMPARE(source->rowCount(QStringLiteral("Table1")), 2);

    QList<QVariantList> rows = allRows(*source, QStringLiteral("table1")); // any letter case
    QCOMPARE(rows.size(), 2);
    // Jet 3 and Jet 4 keep the two rows in opposite orders.
    std::sort(rows.begin(), rows.end(),
              [](const QVariantList &a, const QVariantList &b) { return a.at(0).toString() < b.at(0).toString(); });
    // Text, Byte, Integer, Long Integer, Double, Date/Time, Currency, Yes/No.
    const QList<int> types = {QMetaType::QString,  QMetaType::QString,  QMetaType::LongLong,
                              QMetaType::LongLong, QMetaType::LongLong, QMetaType::Double,
                              QMetaType::QDate,    QMetaType::Double,   QMetaType::Bool};
    for (const QVariantList &row : rows) {
        QCOMPARE(row.size(), types.size());
        for (int i = 0; i < types.size(); ++i)
            QVERIFY2(row.at(i).typeId() == types.at(i),
                     qPrintable(QStringLiteral("column %1 is %2").arg(i).arg(row.at(i).typeName())));
    }
    QCOMPARE(rows.at(0), QVariantList({QStringLiteral("a"), QStringLiteral("b"), 0LL, 0LL, 0LL, 0.0,
                                       QDate(1981, 12, 12), 0.0, false}));
    QCOMPARE(rows.at(1), QVariantList({QStringLiteral("abcdefg"), QStringLiteral("hijklmnop"), 2LL, 222LL, 333333333LL,
                                       444.555, QDate(1974, 9, 21), 3.5, true}));
}

void TestAccessDb::readsTablesWithoutRows()
{
    const auto source =
        openAccessSource(copyOf(m_dir, QStringLiteral("V2000-test.mdb"), QStringLiteral("empty-tables.mdb")));
    const QStringList wide = source->columns(QStringLiteral("Table2"));
    QCOMPARE(wide.size(), 89);
    QCOMPARE(wide.first(), QStringLiteral("column1"));
    QCOMPARE(wide.last(), QStringLiteral("column89"));
    QCOMPARE(source->columns(QStringLiteral("Table4")), QStringList({"name", "data"}));
    for (const QString &table : {QStringLiteral("Table2"), QStringLiteral("Table3"), QStringLiteral("Table4")}) {
        QCOMPARE(source->rowCount(table), 0);
        QVERIFY(allRows(*source, table).isEmpty());
    }
}

void TestAccessDb::readsJet3TextAsWindows1250()
{
    // Jet 3 keeps text in the writing machine's code page; the files this
    // program meets come from Hungarian Windows. Two letters of the fixture's
    // "hijklmnop" are changed in place into the Windows-1250 bytes of "ű" and
    // "ő" (in Windows-1252 they would read "û" and "õ").
    const QString path = copyOf(m_dir, QStringLiteral("V1997-test.mdb"), QStringLiteral("hungarian.mdb"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf("hijklmnop");
    QVERIFY(at > 0);
    QCOMPARE(bytes.indexOf("hijklmnop", at + 1), -1);
    QVERIFY(file.seek(at + 5));
    QCOMPARE(file.write("\xFB\x6E\xF5"), 3); // "űnő"
    file.close();

    const auto source = openAccessSource(path);
    QStringList texts;
    source->readRows(QStringLiteral("Table1"), [&](const QVariantList &row) {
        texts << row.at(1).toString();
        return true;
    });
    QCOMPARE(texts, QStringList({QStringLiteral("b"), QStringLiteral("hijklűnőp")}));
}

void TestAccessDb::readsFieldsWithoutValue()
{
    // The fixtures hold no null, so one is made: a Jet row ends with its null
    // mask, one bit per column (set: has a value; for a Yes/No column the
    // value itself). The second row of the Jet 3 Table1 ends 20 bytes after
    // the start of its text "abcdefg" + "hijklmnop" with the mask FF 01;
    // clearing the bits of B (a text) and G (a date) makes both null.
    const QString path = copyOf(m_dir, QStringLiteral("V1997-test.mdb"), QStringLiteral("nulls.mdb"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    const qsizetype mask = bytes.indexOf("abcdefghijklmnop") + 20;
    QCOMPARE(bytes.mid(mask, 2), QByteArray("\xFF\x01"));
    QVERIFY(file.seek(mask));
    QCOMPARE(file.write("\xBD"), 1);
    file.close();

    const auto source = openAccessSource(path);
    const QList<QVariantList> rows = allRows(*source, QStringLiteral("Table1"));
    QCOMPARE(rows.size(), 2);
    const QVariantList &row = rows.at(1);
    QCOMPARE(row.at(0), QVariant(QStringLiteral("abcdefg")));
    QVERIFY(!row.at(1).isValid()); // B
    QVERIFY(!row.at(6).isValid()); // G
    QCOMPARE(row.at(5), QVariant(444.555));
    QCOMPARE(row.at(8), QVariant(true));
    // The other row keeps its values.
    QCOMPARE(rows.at(0).at(1), QVariant(QStringLiteral("b")));
}

void TestAccessDb::readsFileWithDatabasePassword()
{
    // The Jet 4 password is a check of the Access engine; the data are not
    // encrypted by it, so the file reads the same with any password or none.
    const QString file = copyOf(m_dir, QStringLiteral("V2000_with-password.mdb"), QStringLiteral("password.mdb"));
    const QList<QVariantList> expected = {
        {1LL, QStringLiteral("One")}, {2LL, QStringLiteral("Two")}, {3LL, QStringLiteral("Three")}};
    for (const QString &password : {QString(), QStringLiteral("wrong")}) {
        const auto source = openDatabaseSource(file, password);
        QCOMPARE(source->tables(), QStringList({"Table1"}));
        QCOMPARE(source->columns(QStringLiteral("Table1")), QStringList({"ID", "Data"}));
        QCOMPARE(source->rowCount(QStringLiteral("Table1")), 3);
        QCOMPARE(allRows(*source, QStringLiteral("Table1")), expected);
    }
}

void TestAccessDb::sourceOpenerPicksReaderByHeader()
{
    // An Access file under an SQLite-looking name goes to the Access reader...
    const auto access =
        openDatabaseSource(copyOf(m_dir, QStringLiteral("V1997-test.mdb"), QStringLiteral("data.sqlite")));
    QCOMPARE(access->rowCount(QStringLiteral("Table1")), 2);

    // ... and an SQLite file under an Access name to the SQLite reader.
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("really-sqlite.mdb"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make2"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE BEAV (BEAV_KOD TEXT)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO BEAV VALUES ('11111')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make2"));
    const auto sqlite = openDatabaseSource(path);
    QCOMPARE(sqlite->tables(), QStringList({"BEAV"}));
    QCOMPARE(allRows(*sqlite, QStringLiteral("BEAV")), QList<QVariantList>({{QStringLiteral("11111")}}));
}

void TestAccessDb::stopsReadingWhenAsked()
{
    const auto source =
        openAccessSource(copyOf(m_dir, QStringLiteral("V2000_with-password.mdb"), QStringLiteral("stop.mdb")));
    int calls = 0;
    source->readRows(QStringLiteral("Table1"), [&](const QVariantList &) {
        ++calls;
        return false;
    });
    QCOMPARE(calls, 1);
    // The table reads whole again afterwards.
    QCOMPARE(allRows(*source, QStringLiteral("Table1")).size(), 3);
}

void TestAccessDb::refusesWhatItCannotRead()
{
    QVERIFY_THROWS_EXCEPTION(SourceError, openAccessSource(QDir(m_dir.path()).filePath(QStringLiteral("none.mdb"))));
    const QString notAccess = QDir(m_dir.path()).filePath(QStringLiteral("text.mdb"));
    writeBytes(notAccess, "just some text, long enough to have an offset four");
    QVERIFY_THROWS_EXCEPTION(SourceError, openAccessSource(notAccess));
    // A file with the header and nothing after it.
    const QString headerOnly = QDir(m_dir.path()).filePath(QStringLiteral("header-only.mdb"));
    writeBytes(headerOnly, QByteArray("\x00\x01\x00\x00", 4) + "Standard Jet DB" + QByteArray(12, '\0'));
    QVERIFY_THROWS_EXCEPTION(SourceError, openAccessSource(headerOnly));

    const auto source = openAccessSource(copyOf(m_dir, QStringLiteral("V1997-test.mdb"), QStringLiteral("refuse.mdb")));
    QVERIFY_THROWS_EXCEPTION(SourceError, source->columns(QStringLiteral("NoSuchTable")));
    QVERIFY_THROWS_EXCEPTION(
        SourceError, source->readRows(QStringLiteral("NoSuchTable"), [](const QVariantList &) { return true; }));
}

// One changed byte of a real file makes the library loop and take memory
// without end: the reader's child is stopped at its limit and the file named.
void TestAccessDb::aDamagedFileIsNamedNotRead()
{
    const QString path = lum::test::damagedAccessFile(QDir(m_dir.path()).filePath(QStringLiteral("damaged.mdb")));
    try {
        const auto source = openAccessSource(path);
        for (const QString &table : source->tables())
            source->readRows(table, [](const QVariantList &) { return true; });
        QFAIL("the damaged file was read");
    } catch (const SourceError &e) {
        QVERIFY2(e.text().startsWith(QStringLiteral("A(z) damaged.mdb nem olvasható")), qPrintable(e.text()));
    }
}

void TestAccessDb::aReaderThatCannotRunIsNamed()
{
    const QString path = copyOf(m_dir, QStringLiteral("V2000-test.mdb"), QStringLiteral("no-reader.mdb"));
    setAccessReaderProgram(QDir(m_dir.path()).filePath(QStringLiteral("no-such-program")));
    try {
        openAccessSource(path);
        QFAIL("opened without a reader");
    } catch (const SourceError &e) {
        QVERIFY2(e.text().startsWith(QStringLiteral("A(z) no-reader.mdb nem olvasható")), qPrintable(e.text()));
    }
    // A reader that is no reader at all (it ends at once, sending nothing).
    setAccessReaderProgram(QStringLiteral("/bin/true"));
    QVERIFY_THROWS_EXCEPTION(SourceError, openAccessSource(path));
    setAccessReaderProgram(QStringLiteral(LUMAREN_PROGRAM));
    QCOMPARE(openAccessSource(path)->tables().size(), 4);
}

void TestAccessDb::convertsStoredDates_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<QVariant>("expected");
    const auto at = [](int y, int mo, int d, int h, int mi, int s, int ms = 0) {
        return QVariant(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC));
    };
    QTest::newRow("day zero") << 0.0 << QVariant(QDate(1899, 12, 30));
    QTest::newRow("a date of the fixtures") << 27293.0 << QVariant(QDate(1974, 9, 21));
    QTest::newRow("midday") << 1.5 << at(1899, 12, 31, 12, 0, 0);
    QTest::newRow("one second") << 36526.0 + 1.0 / 86400 << at(2000, 1, 1, 0, 0, 1);
    QTest::newRow("a quarter to midnight") << 45000.0 + 23.75 / 24 << at(2023, 3, 15, 23, 45, 0);
    QTest::newRow("milliseconds kept") << 2.0 + 0.25 / 86400 << at(1900, 1, 1, 0, 0, 0, 250);
    // Before day zero the days count back and the time still forward.
    QTest::newRow("before day zero, 6 a.m.") << -1.25 << at(1899, 12, 29, 6, 0, 0);
    QTest::newRow("before day zero, midnight") << -2.0 << QVariant(QDate(1899, 12, 28));
    QTest::newRow("rounds up to the next midnight") << 2.0 - 1e-10 << QVariant(QDate(1900, 1, 1));
    QTest::newRow("Access's last day") << 2958465.0 << QVariant(QDate(9999, 12, 31));
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QVariant();
    QTest::newRow("far out of range") << 1e300 << QVariant();
}

void TestAccessDb::convertsStoredDates()
{
    QFETCH(double, stored);
    QFETCH(QVariant, expected);
    const QVariant value = accessDateValue(stored);
    QCOMPARE(value.typeId(), expected.typeId());
    QCOMPARE(value, expected);
    if (value.typeId() == QMetaType::QDateTime)
        QCOMPARE(value.toDateTime().timeSpec(), Qt::UTC);
}

void TestAccessDb::decodesOnlyTheFramesTheReaderSends_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("frame");
    const QByteArray day = u64(quint64(QDate(1974, 9, 21).toJulianDay()));
    const QDateTime when(QDate(2001, 2, 3), QTime(4, 5, 6, 7), Qt::UTC);
    const QByteArray everyKind = "R" + u32(8) + "N" + "S" + text(QStringLiteral("Ő")) + "I" + u64(quint64(-5)) + "D"
                                 + real(444.555) + "B" + QByteArray(1, '\1') + "d" + day + "t"
                                 + u64(quint64(when.toMSecsSinceEpoch())) + "Y" + u32(2) + "ab";
    QTest::newRow("table") << "T" + text("Tábla") + u32(2) + text("A") + text("") + u64(3) << true;
    QTest::newRow("row of every kind") << everyKind << true;
    QTest::newRow("end") << QByteArray("E") << true;
    QTest::newRow("refusal") << "X" + text("nem olvasható") << true;

    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("unknown kind") << QByteArray("Q") << false;
    QTest::newRow("unknown value tag") << "R" + u32(1) + "L" + u32(0) << false;
    QTest::newRow("list nested 30000 deep") << nestedListRow(30000) << false;
    QTest::newRow("bool neither 0 nor 1") << "R" + u32(1) + "B" + QByteArray(1, '\2') << false;
    QTest::newRow("no such day") << "R" + u32(1) + "d" + u64(quint64(std::numeric_limits<qint64>::min())) << false;
    QTest::newRow("text past the end") << "R" + u32(1) + "S" + u32(100) + "abc" << false;
    QTest::newRow("more values counted than sent") << "R" + u32(0xFFFFFFFF) + "N" << false;
    QTest::newRow("more values than any table has") << "R" + u32(5000) + QByteArray(5000, 'N') << false;
    QTest::newRow("more columns than any table has")
        << "T" + text("T") + u32(5000) + QByteArray(5000 * 4, '\0') + u64(0) << false;
    QTest::newRow("number cut short") << "R" + u32(1) + "I" + u32(5) << false;
    QTest::newRow("bytes after the frame") << QByteArray("E") + "x" << false;
    QTest::newRow("negative row count") << "T" + text("T") + u32(0) + u64(quint64(-1)) << false;
}

// The parent reads only the kinds of value the reader makes, none nested:
// anything else is no frame, however deep it would go.
void TestAccessDb::decodesOnlyTheFramesTheReaderSends()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, frame);
    const std::optional<AccessReaderFrame> decoded = decodeAccessReaderFrame(payload);
    QCOMPARE(decoded.has_value(), frame);
    if (!decoded)
        return;
    QCOMPARE(decoded->kind, payload.at(0));
    if (decoded->kind == 'T') {
        QCOMPARE(decoded->text, QStringLiteral("Tábla"));
        QCOMPARE(decoded->columns, QStringList({"A", ""}));
        QCOMPARE(decoded->rows, 3);
    } else if (decoded->kind == 'R') {
        const QVariantList expected = {QVariant(),
                                       QStringLiteral("Ő"),
                                       qint64(-5),
                                       444.555,
                                       true,
                                       QDate(1974, 9, 21),
                                       QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 7), Qt::UTC),
                                       QByteArray("ab")};
        QCOMPARE(decoded->values.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(decoded->values.at(i).typeId(), expected.at(i).typeId());
            QCOMPARE(decoded->values.at(i), expected.at(i));
        }
    } else if (decoded->kind == 'X') {
        QCOMPARE(decoded->text, QStringLiteral("nem olvasható"));
    }
}

void TestAccessDb::aReaderSendingNoFrameIsNamed_data()
{
    QTest::addColumn<QByteArray>("rowFrame");
    QTest::newRow("a list nested 30000 deep") << nestedListRow(30000);
    QTest::newRow("a value of no known kind") << "R" + u32(1) + "q" + u64(0);
}

// A reader that sends a row the parent cannot take (a deeply nested list, a
// kind of value it never makes): the file is named as not readable, and the
// program goes on.
void TestAccessDb::aReaderSendingNoFrameIsNamed()
{
    QFETCH(QByteArray, rowFrame);
    const QDir dir(m_dir.path());
    const QString tables = dir.filePath(QStringLiteral("fake-tables.bin"));
    const QString rows = dir.filePath(QStringLiteral("fake-rows.bin"));
    writeBytes(tables, framed("T" + text("Tabla") + u32(1) + text("A") + u64(1)) + framed("E"));
    writeBytes(rows, framed(rowFrame) + framed("E"));
    // "PROGRAM --read-access FILE" lists the tables, "... FILE TABLE" sends the rows.
    const QString program = dir.filePath(QStringLiteral("fake-reader.sh"));
    writeBytes(program, QStringLiteral("#!/bin/sh\nif [ \"$#\" -ge 3 ]; then exec cat '%1'; fi\nexec cat '%2'\n")
                            .arg(rows, tables)
                            .toUtf8());
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString path = dir.filePath(QStringLiteral("fake.mdb"));
    writeBytes(path, "not read by the fake reader");

    setAccessReaderProgram(program);
    const auto restore = qScopeGuard([] { setAccessReaderProgram(QStringLiteral(LUMAREN_PROGRAM)); });
    const auto source = openAccessSource(path);
    QCOMPARE(source->tables(), QStringList{QStringLiteral("Tabla")});
    try {
        allRows(*source, QStringLiteral("Tabla"));
        QFAIL("the row was taken");
    } catch (const SourceError &e) {
        QCOMPARE(e.text(), QStringLiteral("A(z) fake.mdb nem olvasható: az olvasó érthetetlen adatot küldött"));
    }
}

QTEST_GUILESS_MAIN(TestAccessDb)
#include "tst_accessdb.moc"
