// Byte-exact text files for the fund: Windows-1250, CR LF, fixed-width fields.
#include "platform/ansitext.h"
#include "platform/fileerrors.h"
#include "tests/support/peers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace lum::text;

// Qt Test runs these private slots in the order they are declared, and each one checks a single
// rule of the Windows-1250 text layer: the byte mapping, CR LF lines, whole-or-nothing file
// writes, file permissions or fixed-width fields.
class TestAnsiText : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a string with the exact bytes toCp1250 must give for it. The last row shows
    // that each character the code page cannot hold becomes one '?', so two such characters give
    // two question marks.
    void hungarianLettersMapToTheirCodePageBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("o double acute") << QStringLiteral("ő") << QByteArray("\xF5");
        QTest::newRow("O double acute") << QStringLiteral("Ő") << QByteArray("\xD5");
        QTest::newRow("u double acute") << QStringLiteral("ű") << QByteArray("\xFB");
        QTest::newRow("U double acute") << QStringLiteral("Ű") << QByteArray("\xDB");
        QTest::newRow("a acute") << QStringLiteral("á") << QByteArray("\xE1");
        QTest::newRow("E acute") << QStringLiteral("É") << QByteArray("\xC9");
        QTest::newRow("o umlaut") << QStringLiteral("ö") << QByteArray("\xF6");
        QTest::newRow("ascii") << QStringLiteral("TAJ 123") << QByteArray("TAJ 123");
        // This character lies outside Latin-1, yet it still has to map to a single byte of the
        // code page.
        QTest::newRow("euro sign") << QStringLiteral("€") << QByteArray("\x80");
        QTest::newRow("outside the code page") << QStringLiteral("ñ中") << QByteArray("??");
    }
    void hungarianLettersMapToTheirCodePageBytes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(toCp1250(text), bytes);
    }

    // There are two passes. First, every byte that fromCp1250 decodes to a real character must
    // encode back to that same single byte. Second, all 65536 UTF-16 units are encoded in one
    // call, and each must become '?' unless some byte decodes to it.
    void everyCodePageByteRoundTrips()
    {
        for (int b = 0; b < 256; ++b) {
            const QByteArray one(1, char(b));
            const QString decoded = fromCp1250(one);
            // fromCp1250 gives U+FFFD for a byte the code page leaves undefined. No character
            // encodes to such a byte, so it cannot round-trip and is skipped.
            if (decoded == QString(QChar(0xFFFD)))
                continue; // the five bytes the code page leaves undefined
            QCOMPARE(toCp1250(decoded), one);
        }
        // Every other UTF-16 unit (lone surrogate halves included) is '?'.
        QString every(0x10000, Qt::Uninitialized);
        // expected starts as all '?'. The loop below writes each defined byte at the index of the
        // unit it decodes to: if byte b decodes to unit u, then expected[u] = b.
        QByteArray expected(0x10000, '?');
        // Position u of every holds the unit u, so position u of the encoded output has to equal
        // expected[u].
        for (int u = 0; u < 0x10000; ++u)
            every[u] = QChar(char16_t(u));
        for (int b = 0; b < 256; ++b) {
            const QString decoded = fromCp1250(QByteArray(1, char(b)));
            if (decoded != QString(QChar(0xFFFD)))
                expected[decoded.at(0).unicode()] = char(b);
        }
        // Both sides are 65536 bytes long, so this also checks that toCp1250 emits exactly one
        // byte per UTF-16 unit, lone surrogates included.
        QCOMPARE(toCp1250(every), expected);
    }

    // UTF-8 straight to the code page gives the bytes of the way through
    // QString, for well-formed text and for every kind of malformed byte
    // run: a table of cases, then random runs of bytes.
    void utf8StraightToTheCodePage()
    {
        // out is filled with "ab" before the call, which shows that appendUtf8AsCp1250 appends and
        // keeps the existing bytes. The reference decodes with QString::fromUtf8, so malformed
        // input must be replaced the same way Qt replaces it.
        const auto check = [](const QByteArray &utf8) {
            QByteArray out("ab");
            appendUtf8AsCp1250(out, utf8);
            return out == "ab" + toCp1250(QString::fromUtf8(utf8));
        };
        const QByteArray cases[] = {"",
                                    "plain",
                                    "Kov\xC3\xA1"
                                    "cs \xC5\x90z \xC5\x91r\xC3\xBC",
                                    "\xE2\x82\xAC \xE2\x80\x93 \xE2\x84\xA2",
                                    "\xF0\x9F\x98\x80 smile",
                                    "\xC3",
                                    "a\xC3",
                                    "\xC3\xC3\xA1",
                                    "\xC0\x80",
                                    "\xC1\xBF",
                                    "\xE0\x80\xAF",
                                    "\xE0\xA0\x80",
                                    "\xED\xA0\x80",
                                    "\xED\x9F\xBF",
                                    "\xEF\xBB\xBF"
                                    "bom",
                                    "x\xEF\xBB\xBF",
                                    "\xEF\xBF\xBF",
                                    "\xE2\x82",
                                    "\x80\x80",
                                    "\xFF\xFE",
                                    "\xF4\x90\x80\x80",
                                    "\xF8\x88\x80\x80\x80",
                                    "\xE4\xB8\xAD",
                                    "\xC2\xA0\xC2\xA4"};
        // The hex of the case is the failure message, so a failing run of raw bytes can still be
        // read in the test log.
        for (const QByteArray &c : cases)
            QVERIFY2(check(c), c.toHex().constData());
        quint32 seed = 12345;
        // The fixed-seed linear congruential generator makes the 20000 runs the same on every test
        // run. The shift drops the low bits, which are the weakest in such a generator.
        const auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
        for (int i = 0; i < 20000; ++i) {
            QByteArray run;
            // Each run is 0 to 8 bytes long.
            const int n = int(next() % 9);
            for (int k = 0; k < n; ++k) {
                const quint32 r = next();
                // About one byte in four is an ASCII letter. The rest fall in 0x80..0xFF, where
                // all UTF-8 lead and continuation bytes lie, so malformed sequences come up often.
                run += char(r % 4 == 0 ? 'a' + r % 26 : 0x80 + r % 128);
            }
            QVERIFY2(check(run), run.toHex().constData());
        }
    }

    // Every line ends in CR LF, and an empty QString becomes an empty line, that is, CR LF alone.
    // The accented letter becomes its single code page byte.
    void linesEndWithCrLfIncludingTheLast()
    {
        QCOMPARE(crlfLines({QStringLiteral("első"), QString(), QStringLiteral("x")}),
                 QByteArray("els\xF5\r\n\r\nx\r\n"));
    }

    // writeAnsiFile returns 0 on success. The file is read back raw, so any extra byte order mark,
    // missing CR or wrong encoding would change the bytes.
    void fileIsWrittenByteExact()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kuldo.txt"));
        QCOMPARE(writeAnsiFile(path, {QStringLiteral("Őrház u. 1."), QStringLiteral("Győr")}), 0);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\xD5rh\xE1z u. 1.\r\nGy\xF5r\r\n"));
    }

    // The missing parent folder is not created. The call returns the PathNotFound code as an int.
    void writeIntoMissingFolderGivesPathNotFound()
    {
        QTemporaryDir dir;
        QCOMPARE(writeAnsiFile(dir.filePath(QStringLiteral("nope/x.txt")), {QStringLiteral("a")}),
                 int(lum::err::PathNotFound));
    }

    // A failed overwrite must leave the old content as it was and leave no other file in the
    // folder.
    void failedWriteIsReportedAndKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lum123.amb"));
        QCOMPARE(writeAnsiFile(path, {QStringLiteral("regi")}), 0);
        // A file-size limit makes the write fail half way (a full disk), whoever runs the test.
        rlimit saved{};
        // The old limits are saved so they can be restored. Only the soft limit rlim_cur is
        // lowered, so the process can raise it back without privilege.
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 16;
        // With SIGXFSZ ignored, a write past the size limit fails with an error instead of killing
        // the test process.
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // Each line is "uj sor" plus CR LF, 8 bytes, so 20 lines make 160 bytes. That is well past
        // the 16-byte limit, so the write stops part way.
        const int result = writeAnsiFile(path, QStringList(20, QStringLiteral("uj sor")));
        // The limit and the signal handler are restored before any check, because a failing
        // QVERIFY returns from the slot and would otherwise leave them in place for the later
        // tests.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QVERIFY(result != 0);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("regi\r\n"));
        // Hidden entries are listed too, so a dot-named temporary left behind by the failed write
        // would show up here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("lum123.amb")});
    }

    // Every real report is larger than a buffer: a write that stops part way
    // through (a size limit here, a full disk in use) is a failure whatever
    // the size, and the old file stays.
    void partialWriteOfALargeFileIsAFailure_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("20 KB") << 20 * 1000;
        QTest::newRow("50 KB") << 50 * 1000;
        QTest::newRow("200 KB") << 200 * 1000;
        QTest::newRow("600 KB") << 600 * 1000;
    }
    void partialWriteOfALargeFileIsAFailure()
    {
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lum123.amb"));
        QCOMPARE(writeAnsiFile(path, {QStringLiteral("regi")}), 0);
        // Each line is "sor" right-aligned to 38 characters with 'x' padding, plus CR LF, so 40
        // bytes. size/40 lines therefore make exactly size bytes: for example, 20000/40 = 500
        // lines.
        const QStringList lines(size / 40, QStringLiteral("%1").arg(QStringLiteral("sor"), 38, QLatin1Char('x')));

        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit limit = saved;
        // The 16 KiB limit is below even the smallest row, 20000 bytes, so every write is cut off
        // part way.
        limit.rlim_cur = 16 * 1024;
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        const int result = writeAnsiFile(path, lines);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);

        // A cut-off write must be reported as DiskFull specifically, not just as some nonzero
        // code.
        QCOMPARE(result, int(lum::err::DiskFull));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("regi\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("lum123.amb")});
        // Under no limit the same report is written whole.
        QCOMPARE(writeAnsiFile(path, lines), 0);
        // With the limit restored, the whole report is written, and its size is the line count
        // times 40.
        QCOMPARE(QFileInfo(path).size(), qint64(lines.size()) * 40);
    }

    void fullFileSystemIsAFailure()
    {
        // A 64k tmpfs gives a real full file system rather than a size limit. Mounting it needs
        // effective user id 0 and a successful mount, and REQUIRE_PEER guards both.
        REQUIRE_PEER(::geteuid() == 0, "mounting a small file system needs root");
        QTemporaryDir dir;
        const QString mountPoint = dir.filePath(QStringLiteral("kicsi"));
        QVERIFY(QDir().mkpath(mountPoint));
        REQUIRE_PEER(::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") == 0,
                     "no tmpfs can be mounted here");
        // The guard detaches the mount on every way out of the slot, failed checks included, so
        // the temporary folder can then be removed.
        const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH); });

        const QString path = mountPoint + QStringLiteral("/lum123.amb");
        QCOMPARE(writeAnsiFile(path, {QStringLiteral("regi")}), 0);
        // 300000 bytes cannot fit in a 64k file system, so writeBytesFile must report DiskFull.
        const QByteArray big(300 * 1000, 'x');
        QCOMPARE(writeBytesFile(path, big), int(lum::err::DiskFull));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("regi\r\n"));
        QCOMPARE(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("lum123.amb")});
        // The space of the failed write is free again.
        QCOMPARE(writeBytesFile(path, QByteArray(30 * 1000, 'y')), 0);
        QCOMPARE(QFileInfo(path).size(), 30 * 1000);
    }

    // The report files and their lists hold patient data: a created one is
    // readable by its owner only, whatever the umask lets through.
    void createdFileIsTheOwnersOnly()
    {
        // Both names, created fresh, must end up owner read/write only. The User flags mirror the
        // Owner flags because the test's user owns the file.
        QTemporaryDir dir;
        for (const QString &name : {QStringLiteral("kuldo.txt"), QStringLiteral("KULDOTP1.txt")}) {
            const QString path = dir.filePath(name);
            QCOMPARE(writeAnsiFile(path, {QStringLiteral("a")}), 0);
            QCOMPARE(QFile::permissions(path),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        }
    }

    void existingFileKeepsItsPermissions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kuldo.txt"));
        QCOMPARE(writeAnsiFile(path, {QStringLiteral("a")}), 0);
        const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
            | QFileDevice::WriteUser | QFileDevice::ReadGroup;
        // Group read is added, so the next check can show that a rewrite does not recreate the
        // file with the default mode.
        QVERIFY(QFile::setPermissions(path, mode));
        QCOMPARE(writeAnsiFile(path, {QStringLiteral("b")}), 0);
        QCOMPARE(QFile::permissions(path), mode);
        // A folder in the file's place is an error, not replaced.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("mappa")));
        // The nonzero result and the check that follows show that the folder is neither removed
        // nor replaced by a file.
        QVERIFY(writeAnsiFile(dir.filePath(QStringLiteral("mappa")), {QStringLiteral("c")}) != 0);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("mappa"))).isDir());
    }

    void fixedWidthFields()
    {
        // fixedRight pads on the left with spaces, fixedZero pads on the left with zeros and also
        // takes an int, and fixedLeft pads on the right.
        QCOMPARE(fixedRight(QStringLiteral("12"), 5), QStringLiteral("   12"));
        QCOMPARE(fixedZero(QStringLiteral("12"), 5), QStringLiteral("00012"));
        QCOMPARE(fixedZero(7, 3), QStringLiteral("007"));
        QCOMPARE(fixedLeft(QStringLiteral("Kiss"), 6), QStringLiteral("Kiss  "));
        QCOMPARE(blankField(4), QStringLiteral("    "));
        // exactly full
        QCOMPARE(fixedRight(QStringLiteral("12345"), 5), QStringLiteral("12345"));
        // measured in characters, not in bytes of some encoding
        QCOMPARE(fixedRight(QStringLiteral("Győr"), 5), QStringLiteral(" Győr"));
        // Győr is 4 characters and gets one space. Since ő is a single byte in the code page, the
        // encoded field is 5 bytes as well.
        QCOMPARE(toCp1250(fixedRight(QStringLiteral("Győr"), 5)).size(), 5);
    }

    void tooLongValueIsAnErrorNotATruncation()
    {
        QVERIFY_THROWS_EXCEPTION(FieldOverflow, fixedRight(QStringLiteral("123456"), 5));
        QVERIFY_THROWS_EXCEPTION(FieldOverflow, fixedZero(QStringLiteral("123456"), 5));
        QVERIFY_THROWS_EXCEPTION(FieldOverflow, fixedLeft(QStringLiteral("123456"), 5));
        // try/catch is used so the exception's value and width fields can be inspected, which
        // QVERIFY_THROWS_EXCEPTION does not allow.
        try {
            fixedRight(QStringLiteral("abcdef"), 3);
            QFAIL("no exception");
        } catch (const FieldOverflow &e) {
            QCOMPARE(e.value, QStringLiteral("abcdef"));
            QCOMPARE(e.width, 3);
        }
    }
};

// The Q_OBJECT class is defined in this .cpp file, so its moc output has to be included here.
QTEST_GUILESS_MAIN(TestAnsiText)
#include "tst_ansitext.moc"
