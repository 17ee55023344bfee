// The append-only log a run keeps its state in: an entry cut short by a
// kill during its append (or a disk that filled) never happened, so what
// is read is the entries before it, and the next append follows them.
#include "platform/entrylog.h"
#include "tests/support/files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using lum::files::LogEntry;

namespace {

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArrayList kindsOf(const std::optional<QList<LogEntry>> &entries)
{
    QByteArrayList kinds;
    for (const LogEntry &e : entries.value_or(QList<LogEntry>{}))
        kinds << e.kind + ':' + e.payload;
    return kinds;
}

} // namespace

class TestEntryLog : public QObject {
    Q_OBJECT

private slots:
    // Entries come back in order, payloads byte for byte (line feeds,
    // NULs, and bytes that look like an entry's head among them).
    void entriesComeBackAsWritten()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("log"));
        const QByteArray tricky("a\nb\0c\n#ended 0 0000000000000000\n", 33);
        QVERIFY(lum::files::startLog(log, {"begun", tricky}));
        QVERIFY(!lum::files::startLog(log, {"begun", "again"})); // never over a log that is there
        QVERIFY(lum::files::appendToLog(log, {"record", {}}));
        QVERIFY(lum::files::appendToLog(log, {"marks", "m"}));
        const std::optional<QList<LogEntry>> entries = lum::files::readLog(log);
        QVERIFY(entries);
        QCOMPARE(entries->size(), 3);
        QCOMPARE(entries->at(0).payload, tricky);
        QCOMPARE(kindsOf(entries).mid(1), (QByteArrayList{"record:", "marks:m"}));
        QVERIFY(!lum::files::readLog(dir.filePath(QStringLiteral("none"))));
        QVERIFY(!lum::files::appendToLog(dir.filePath(QStringLiteral("none")), {"ended", {}}));
    }

    // A last entry cut short anywhere, or its bytes not those written (a
    // tail of zeros after a power cut, a byte changed), is left out; the
    // next append drops it and is read after the whole entries.
    void tornLastEntryIsIgnored_data()
    {
        QTest::addColumn<QByteArray>("tail");
        const QByteArray whole = lum::files::logEntryBytes({"ended", "last words"});
        QTest::newRow("cut in its head") << whole.left(4);
        QTest::newRow("head only") << whole.left(whole.indexOf('\n') + 1);
        QTest::newRow("cut in its payload") << whole.left(whole.size() - 4);
        QTest::newRow("without its end") << whole.left(whole.size() - 1);
        QTest::newRow("a byte of its payload changed") << QByteArray(whole).replace("last", "lost");
        QTest::newRow("zeros") << QByteArray(whole.size(), '\0');
        QTest::newRow("a length past the end") << QByteArray("#ended 99 0000000000000000\nshort\n");
    }
    void tornLastEntryIsIgnored()
    {
        QFETCH(QByteArray, tail);
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("log"));
        QVERIFY(lum::files::startLog(log, {"begun", "first"}));
        QVERIFY(lum::files::appendToLog(log, {"record", {}}));
        const QByteArray whole = lum::test::readFile(log);
        QVERIFY(writeAll(log, whole + tail));
        QCOMPARE(kindsOf(lum::files::readLog(log)), (QByteArrayList{"begun:first", "record:"}));

        QVERIFY(lum::files::appendToLog(log, {"marks", "waiting"}));
        QCOMPARE(kindsOf(lum::files::readLog(log)), (QByteArrayList{"begun:first", "record:", "marks:waiting"}));
        QCOMPARE(lum::test::readFile(log), whole + lum::files::logEntryBytes({"marks", "waiting"}));
    }

    // A log cut as its first entry was written has no entry at all.
    void logCutInItsFirstEntryIsEmpty()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("log"));
        const QByteArray first = lum::files::logEntryBytes({"begun", "the record"});
        QVERIFY(writeAll(log, first.left(first.size() / 2)));
        const std::optional<QList<LogEntry>> entries = lum::files::readLog(log);
        QVERIFY(entries && entries->isEmpty());
    }

    // Two threads of the program appending to one log at once (a run and a
    // set of it on a helper thread) lose no entry of either.
    void appendsFromTwoThreadsAreAllKept()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("log"));
        QVERIFY(lum::files::startLog(log, {"begun", {}}));
        constexpr int kEach = 150;
        std::atomic<int> failed = 0;
        const auto append = [&](const QByteArray &who) {
            for (int i = 0; i < kEach; ++i)
                if (!lum::files::appendToLog(log, {"entry", who + QByteArray::number(i)}))
                    ++failed;
        };
        std::thread other(append, QByteArray("b"));
        append("a");
        other.join();
        QCOMPARE(failed.load(), 0);
        const std::optional<QList<LogEntry>> entries = lum::files::readLog(log);
        QVERIFY(entries);
        QCOMPARE(entries->size(), 1 + 2 * kEach);
    }
};

QTEST_GUILESS_MAIN(TestEntryLog)
#include "tst_entrylog.moc"
