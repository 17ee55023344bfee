// The grouped whole amounts of the lists: every finite value with all its
// digits, beyond the 64-bit integers too, and nothing for what is no number.
#include "platform/numbers.h"

#include <QtTest>

#include <limits>

class TestNumbers : public QObject {
    Q_OBJECT
private slots:
    void wholeAmountsGrouped_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("printed");
        QTest::newRow("three digits") << 999.0 << "999";
        QTest::newRow("four digits") << 1000.0 << "1 000";
        QTest::newRow("minus a million") << -1234567.0 << "-1 234 567";
        QTest::newRow("below 2^53") << 9007199254740991.0 << "9 007 199 254 740 991";
        QTest::newRow("2^53") << 9007199254740992.0 << "9 007 199 254 740 992";
        QTest::newRow("minus 2^53") << -9007199254740992.0 << "-9 007 199 254 740 992";
        QTest::newRow("2^63") << 9223372036854775808.0 << "9 223 372 036 854 775 808";
        QTest::newRow("minus 2^63") << -9223372036854775808.0 << "-9 223 372 036 854 775 808";
        QTest::newRow("2^64") << 18446744073709551616.0 << "18 446 744 073 709 551 616";
        QTest::newRow("largest below 2^63") << 9223372036854774784.0 << "9 223 372 036 854 774 784";
        QTest::newRow("10^21") << 1e21 << "1 000 000 000 000 000 000 000";
        QTest::newRow("negative half away from zero") << -2.5 << "-3";
        QTest::newRow("negative, rounds to zero") << -0.4 << "";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "";
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "";
    }
    void wholeAmountsGrouped()
    {
        QFETCH(double, value);
        QFETCH(QString, printed);
        QCOMPARE(lum::text::wholeGrouped(value), printed);
    }

    void largestNumbersKeepEveryDigit()
    {
        const QString max = lum::text::wholeGrouped(std::numeric_limits<double>::max());
        QCOMPARE(max.size(), 309 + 102);
        QVERIFY(max.startsWith(QStringLiteral("179 769 313 486 231 570 8")));
        QCOMPARE(lum::text::groupedDigits(std::numeric_limits<qint64>::min()),
                 QStringLiteral("-9 223 372 036 854 775 808"));
        QCOMPARE(lum::text::groupedDigits(-1000), QStringLiteral("-1 000"));
    }
};

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
