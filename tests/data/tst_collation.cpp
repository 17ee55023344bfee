// The HU collation over the stored UTF-8 texts agrees with the rule over
// UTF-16 units that the files' indexes were built with: order, equality and
// HUFOLD, for valid text and for malformed bytes alike.
#include "data/collation.h"
#include "data/database.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <sqlite3.h>

using namespace lum::data;

namespace {

int sign(int v)
{
    return (v > 0) - (v < 0);
}

// The rule as it was registered before: SQLite converts both texts to UTF-16
// and the comparison walks their units.
int collateUtf16(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    return huCompare(QStringView(static_cast<const char16_t *>(a), lengthA / 2),
                     QStringView(static_cast<const char16_t *>(b), lengthB / 2));
}

void hufoldUtf16(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto *text = static_cast<const char16_t *>(sqlite3_value_text16(argv[0]));
    const QString folded = huFold(QStringView(text, sqlite3_value_bytes16(argv[0]) / 2));
    sqlite3_result_text16(ctx, folded.utf16(), int(folded.size() * 2), SQLITE_TRANSIENT);
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

// An empty database file in dir, opened as the program opens its files.
QSqlDatabase scratchDatabase(const QTemporaryDir &dir, const QString &connection)
{
    const QString path = dir.filePath(connection.section(QLatin1Char(':'), 1) + QStringLiteral(".mdb"));
    QFile touch(path);
    if (!touch.open(QIODevice::WriteOnly))
        return {};
    touch.close();
    return openPath(path, connection);
}

} // namespace

class TestCollation : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { closeAll(); }

    void utf8OrderAgreesWithTheUnitRule_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        const struct {
            const char *name;
            const char *a;
            const char *b;
            int order;
        } cases[] = {
            {"empty texts", "", "", 0},
            {"empty first", "", "a", -1},
            {"ascii case", "KOVACS", "kovacs", 0},
            {"accented case", "KOVÁCS ÉVA", "kovács éva", 0},
            {"double acute case", "ŐRSÉG ŰRLAP", "őrség űrlap", 0},
            {"equal long prefix, case later", "ABCDEFGHIJ1", "abcdefghij2", -1},
            {"prefix first", "Kis", "kiss", -1},
            {"accented prefix first", "Kovács", "KOVÁCSNÉ", -1},
            {"accent matters", "Kovacs", "Kovács", -1},
            {"accented letter after its base", "á", "a", 1},
            {"accented letter before the next", "Á", "b", -1},
            {"o family", "o", "ó", -1},
            {"ó before ö", "Ó", "ö", -1},
            {"ö before ő", "ö", "Ő", -1},
            {"ő before p", "ő", "P", -1},
            {"u family", "ú", "Ü", -1},
            {"ü before ű", "Ü", "ű", -1},
            {"ű before v", "Ű", "v", -1},
            // Byte order would put every ASCII letter first.
            {"ascii letter after accented", "aZ", "aé", 1},
            {"accented after ascii letter", "aé", "aF", -1},
            {"digits before letters", "9", "a", -1},
            {"punctuation before letters", "_", "A", -1},
            {"tilde before letters", "~", "a", -1},
            {"blank before letters", "Kis Pál", "KisPál", -1},
            {"other accented after letters", "ä", "z", 1},
            {"other accented case", "Ä", "ä", 0},
            {"sharp s is no double s", "ß", "ss", 1},
            {"kelvin sign is k", "\u212A", "k", 0},
            {"long s is s", "\u017F", "S", 0},
            {"greek case", "ΩMEGA", "ωmega", 0},
            {"cyrillic case", "Я", "я", 0},
            // Units, not code points: a surrogate pair sorts before U+E000..U+FFFF.
            {"beyond the basic plane before U+FFFD", "\U0001F600", "\uFFFD", -1},
            {"beyond the basic plane before a ligature", "\U0001D400", "\uFB00", -1},
            {"two characters beyond the basic plane", "\U0001F600", "\U0001F601", -1},
            {"surrogate pair after letters", "z", "\U0001F600", -1},
        };
        for (const auto &c : cases)
            QTest::newRow(c.name) << QString::fromUtf8(c.a) << QString::fromUtf8(c.b) << c.order;
        QTest::newRow("embedded zero") << QString::fromUtf16(u"a\0b", 3) << QStringLiteral("a") << 1;
    }
    void utf8OrderAgreesWithTheUnitRule()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(sign(huCompare(a, b)), order);
        QCOMPARE(sign(huCompare(b, a)), -order);
        const QByteArray ua = a.toUtf8();
        const QByteArray ub = b.toUtf8();
        QCOMPARE(sign(huCompareUtf8(ua.constData(), ua.size(), ub.constData(), ub.size())), order);
        QCOMPARE(sign(huCompareUtf8(ub.constData(), ub.size(), ua.constData(), ua.size())), -order);
    }

    // Through SQLite itself: every pair of a set of texts, malformed bytes
    // included, compares under HU exactly as under the old UTF-16 rule, and
    // HUFOLD gives the same bytes.
    void sqliteComparisonAgreesWithTheOldRegistration()
    {
        QTemporaryDir dir;
        QSqlDatabase database = scratchDatabase(dir, QStringLiteral("lum:collation"));
        QVERIFY(database.isOpen());
        sqlite3 *handle = handleOf(database);
        QVERIFY(handle);
        QCOMPARE(sqlite3_create_collation_v2(handle, "HU16", SQLITE_UTF16, nullptr, &collateUtf16, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_create_function_v2(handle, "HUFOLD16", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                                            &hufoldUtf16, nullptr, nullptr, nullptr),
                 SQLITE_OK);

        QList<QByteArray> texts;
        for (const char *valid : {"", "a", "A", "z", "Z", "á", "Á", "ő", "Ű", "ü", "ä", "ß", "Kovács", "KOVÁCSNÉ",
                                  "\U0001F600", "\uFFFD", "\uFB00", "9", "_", "~"})
            texts << QByteArray(valid);
        for (const char *malformed : {
                 "\xC3",             // lead byte at the end
                 "\xC3" "A",         // lead byte without its continuation
                 "\x80",             // stray continuation byte
                 "a\xBF",            // stray continuation byte after a letter
                 "\xC0\xAF",         // overlong '/'
                 "\xED\xA0\x80",     // an encoded surrogate
                 "\xEF\xBF\xBE",     // U+FFFE
                 "\xF4\x90\x80\x80", // above U+10FFFF
                 "\xF8\x88\x80\x80\x80", // five bytes
                 "\xC3\xA1\x80\x80", // á with extra continuation bytes
                 "\xC3\xA1\x80",     // á with one extra continuation byte
                 "\xC3\xA1" "A",      // á, then a letter
                 "\x80\x80",         // two stray continuation bytes
                 "a\x80\x80",        // the same after a letter
                 "\xE2\x84",         // a three-byte character cut short
                 "\xE2\x84\xAA",     // the Kelvin sign
                 "\xE2\x84\xAA\x80", // the Kelvin sign with an extra continuation byte
                 "\xC2\x80",         // U+0080, the first two-byte character
                 "\xC5\xBF",         // U+017F, the last one weighed straight from its bytes
                 "\xC6\x80",         // U+0180, the first one that is not
                 "\xC3\xA1\xC3",     // á, then a lead byte at the end
                 "\xC3\xA1\xE2\x84\xAA", // á, then the Kelvin sign
             })
            texts << QByteArray(malformed);
        // Eight ASCII bytes and more fold a word at a time: every ASCII
        // byte, the neighbours of 'A'..'Z' at each place of a word, and a
        // long ASCII start followed by other bytes.
        QByteArray everyAscii;
        for (char c = 1; c > 0; ++c)
            everyAscii += c;
        texts << everyAscii << QByteArray("@AZ[`az{") << QByteArray("Z[`a{@AZ@") << QByteArray("KOVACSNE Árpád")
              << QByteArray("ABCDEFGH\xC3") << QByteArray("ABCDEFGHIJKLMNOP\xE2\x84\xAA");

        QSqlQuery compare(database);
        QVERIFY(compare.prepare(QStringLiteral("SELECT (a > b COLLATE HU) - (a < b COLLATE HU), "
                                               "(a > b COLLATE HU16) - (a < b COLLATE HU16), "
                                               "CAST(HUFOLD(a) AS BLOB), CAST(HUFOLD16(a) AS BLOB) "
                                               "FROM (SELECT CAST(? AS TEXT) AS a, CAST(? AS TEXT) AS b)")));
        int checked = 0;
        for (const QByteArray &a : texts) {
            for (const QByteArray &b : texts) {
                compare.bindValue(0, a); // bound as blobs: the bytes reach the text as they are
                compare.bindValue(1, b);
                QVERIFY2(compare.exec() && compare.next(), qPrintable(compare.lastError().text()));
                const QString pair = hex(a) + QStringLiteral(" | ") + hex(b);
                QVERIFY2(compare.value(0).toInt() == compare.value(1).toInt(), qPrintable(pair));
                QVERIFY2(compare.value(2).toByteArray() == compare.value(3).toByteArray(),
                         qPrintable(QStringLiteral("HUFOLD of ") + hex(a)));
                ++checked;
            }
        }
        QCOMPARE(checked, texts.size() * texts.size());
    }

    // Every connection lets SQLite sort on helper threads, which then call
    // the collation side by side: a sort spilled into many parts (a tiny page
    // cache) comes out in the same order as on one thread, and in HU order.
    void sortOnHelperThreadsKeepsTheOrder()
    {
        if (QThread::idealThreadCount() < 2)
            QSKIP("one core: no helper threads are asked for");
        QTemporaryDir dir;
        QSqlDatabase database = scratchDatabase(dir, QStringLiteral("lum:sorted"));
        QVERIFY(database.isOpen());
        QSqlQuery q(database);
        QVERIFY(q.exec(QStringLiteral("PRAGMA threads")) && q.next());
        QVERIFY(q.value(0).toInt() >= 2);
        QVERIFY(q.exec(QStringLiteral("PRAGMA cache_size = 20")));
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (w TEXT COLLATE HU)")));
        QVERIFY(q.exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150000), "
            "s(k, t) AS (VALUES (0, 'a'), (1, 'Á'), (2, 'ő'), (3, 'O'), (4, 'ű'), (5, 'U'), (6, 'é'), (7, 'z')) "
            "INSERT INTO t SELECT (SELECT t FROM s WHERE k = (i * 7919) % 8) "
            "|| (SELECT t FROM s WHERE k = (i * 31) % 8) || printf('%05d', (i * 104729) % 99991) FROM n")));
        const auto sorted = [&] {
            QStringList out;
            QSqlQuery read(database);
            read.setForwardOnly(true);
            if (!read.exec(QStringLiteral("SELECT w FROM t ORDER BY w, rowid")))
                return out;
            while (read.next())
                out << read.value(0).toString();
            return out;
        };
        const QStringList threaded = sorted();
        QCOMPARE(threaded.size(), 150000);
        QVERIFY(q.exec(QStringLiteral("PRAGMA threads = 0")));
        QCOMPARE(threaded, sorted());
        for (qsizetype i = 1; i < threaded.size(); ++i)
            QVERIFY2(huCompare(threaded.at(i - 1), threaded.at(i)) <= 0, qPrintable(threaded.at(i)));
    }

    void hufoldFoldsCaseAndKeepsAccents()
    {
        QTemporaryDir dir;
        QSqlDatabase database = scratchDatabase(dir, QStringLiteral("lum:fold"));
        QVERIFY(database.isOpen());
        QSqlQuery q = exec(database, QStringLiteral("SELECT HUFOLD(?), HUFOLD(NULL) IS NULL, HUFOLD(12)"),
                           {QStringLiteral("ÁRVÍZTŰRŐ tükörfúrógép KOVÁCS Ä \U0001F600")});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("árvíztűrő tükörfúrógép kovács ä \U0001F600"));
        QVERIFY(q.value(1).toBool());
        QCOMPARE(q.value(2).toString(), QStringLiteral("12"));
    }

    // HUINSTR(x, y) is INSTR(HUFOLD(x), HUFOLD(y)) for every pair of values:
    // the searched part bound once for the statement (folded once) and
    // taken from a column row by row; accents, case, characters of two,
    // three and four bytes before the place, numbers, empty and NULL values,
    // malformed bytes.
    void huinstrIsInstrOverFoldedTexts()
    {
        QTemporaryDir dir;
        QSqlDatabase database = scratchDatabase(dir, QStringLiteral("lum:instr"));
        QVERIFY(database.isOpen());
        exec(database, QStringLiteral("CREATE TABLE v (x)"));
        const QVariantList values{QStringLiteral("KOVÁCS Árpád"),
                                  QStringLiteral("árp"),
                                  QStringLiteral("Arp"),
                                  QStringLiteral("ÁRPÁD"),
                                  QStringLiteral("tűz ŐZ €uró 😀 Ágnes"),
                                  QStringLiteral("ágnes"),
                                  QStringLiteral("😀 á"),
                                  QStringLiteral("őz"),
                                  QStringLiteral(""),
                                  QVariant(),
                                  1203,
                                  QStringLiteral("20"),
                                  2.5,
                                  QStringLiteral("ab"),
                                  QStringLiteral("AB100"),
                                  QStringLiteral("b10"),
                                  QStringLiteral("XAB10500001AB100Z"),
                                  QStringLiteral("Arpad KOVACS")};
        for (const QVariant &v : values)
            exec(database, QStringLiteral("INSERT INTO v VALUES (?)"), {v});
        exec(database,
             QStringLiteral("INSERT INTO v VALUES (CAST(x'41c3ff42c3a1' AS TEXT)), (CAST(x'c3a1ff' AS TEXT))"));
        QSqlQuery pairs =
            exec(database, QStringLiteral("SELECT a.x, b.x, HUINSTR(a.x, b.x), INSTR(HUFOLD(a.x), HUFOLD(b.x)), "
                                          "HUINSTR(a.x, b.x) IS NULL, INSTR(HUFOLD(a.x), HUFOLD(b.x)) IS NULL "
                                          "FROM v a, v b"));
        int found = 0, checked = 0;
        while (pairs.next()) {
            const QByteArray what = pairs.value(0).toString().toUtf8() + " / " + pairs.value(1).toString().toUtf8();
            QVERIFY2(pairs.value(4) == pairs.value(5), what);
            QVERIFY2(pairs.value(2).toLongLong() == pairs.value(3).toLongLong(), what);
            found += pairs.value(2).toLongLong() > 1;
            ++checked;
        }
        QCOMPARE(checked, 20 * 20);
        QVERIFY(found > 5);
        // One statement run again with each value: the part folded for one
        // run is not the next run's.
        QSqlQuery &bound = prepared(database, QStringLiteral("SELECT COUNT(*), SUM(HUINSTR(x, ?) > 0) FROM v "
                                                             "WHERE HUINSTR(x, ?) IS INSTR(HUFOLD(x), HUFOLD(?))"));
        for (const QVariant &typed : values) {
            for (int i = 0; i < 3; ++i)
                bound.bindValue(i, typed);
            exec(bound);
            QVERIFY(bound.next());
            QVERIFY2(bound.value(0).toInt() == 20, qPrintable(typed.toString()));
            if (typed.toString() == QLatin1String("árp"))
                QCOMPARE(bound.value(1).toInt(), 3);
            bound.finish();
        }
    }
};

QTEST_GUILESS_MAIN(TestCollation)
#include "tst_collation.moc"
