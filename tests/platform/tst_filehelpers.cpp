// The small helpers of the file bookkeeping: the wildcard listing of a
// folder, which must give what QDir's name filter gives, and the SHA-256
// sums that tell a file by what it holds.
#include "platform/foldernames.h"
#include "platform/sha256.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// QVERIFY2 here returns only from this helper, but the failure is still recorded for the calling
// test. Opening WriteOnly truncates any existing file, and the default empty bytes give an empty
// file.
void makeFile(const QString &path, const QByteArray &bytes = {})
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

} // namespace

// Qt Test runs slots in declaration order, which is what the first slot's placement relies on.
class TestFileHelpers : public QObject {
    Q_OBJECT
private slots:
    // First, so that several threads ask for the digest before any other
    // sum has been taken in the program.
    void sumsOnSeveralThreadsAtOnce()
    {
        // Eight threads hash the same input at once. A race in setting up the digest on first use
        // would show as a wrong sum in some element.
        std::vector<QByteArray> sums(8);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < sums.size(); ++i)
            threads.emplace_back([&sums, i] { sums[i] = lum::files::Sha256::hash("abc"); });
        for (std::thread &t : threads)
            t.join();
        for (const QByteArray &sum : sums)
            QCOMPARE(sum.toHex(), QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    }

    void knownSums_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("sum");
        // Even empty input has a defined sum, and it is compared like any other.
        QTest::newRow("nothing") << QByteArray()
                                 << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        QTest::newRow("abc") << QByteArray("abc")
                             << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        // This input is 56 bytes. Padding adds at least 1 + 8 bytes, 65 in all, which is more than
        // one 64-byte block, so the last block of padding is exercised.
        QTest::newRow("two blocks")
            << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
            << QByteArray("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
        // More than the part a file is read in, so ofFile adds several
        // parts; Qt's own digest is the other opinion.
        const QByteArray large(1'500'000, 'a');
        // The expected sum comes from QCryptographicHash rather than a literal.
        QTest::newRow("a million and a half")
            << large << QCryptographicHash::hash(large, QCryptographicHash::Sha256).toHex();
    }
    void knownSums()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, sum);
        QCOMPARE(lum::files::Sha256::hash(bytes).toHex(), sum);

        // Added in uneven parts, the sum is the same; once taken it stays.
        lum::files::Sha256 parts;
        // Steps run 1, 4, 13, 40, 121, and so on, so part boundaries fall at uneven offsets, and
        // the last part is cut to what remains. For "abc" this gives "a" at 0, then min(4, 2) = 2
        // bytes "bc", then stops at 5.
        for (qsizetype at = 0, step = 1; at < bytes.size(); at += step, step = step * 3 + 1)
            parts.addData(QByteArrayView(bytes).sliced(at, std::min(step, bytes.size() - at)));
        QCOMPARE(parts.result().toHex(), sum);
        parts.addData("more");
        QCOMPARE(parts.result().toHex(), sum);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file"));
        makeFile(path, bytes);
        // ofFile reads the file from disk, so the large row also covers reading it in several
        // parts.
        const std::optional<QByteArray> ofFile = lum::files::Sha256::ofFile(path);
        QVERIFY(ofFile.has_value());
        QCOMPARE(ofFile->toHex(), sum);
    }

    void fileThatCannotBeReadHasNoSum()
    {
        QTemporaryDir dir;
        // Both a missing path and a folder give nullopt rather than a sum.
        QVERIFY(!lum::files::Sha256::ofFile(dir.filePath(QStringLiteral("missing"))).has_value());
        QVERIFY(!lum::files::Sha256::ofFile(dir.path()).has_value()); // a folder
    }

    // Each file's sum in its place, as ofFile gives it, and why one could
    // not be read: small files summed one after the other, larger ones each
    // on a thread of its own.
    void severalFilesSummedAtOnce_data()
    {
        QTest::addColumn<int>("largeSize");
        // With 1000 the large file stays small. With 2.5 MB it is big enough to take the
        // per-thread path described above.
        QTest::newRow("small files only") << 1000;
        QTest::newRow("with a large file") << 2'500'000;
    }
    void severalFilesSummedAtOnce()
    {
        QFETCH(int, largeSize);
        QTemporaryDir dir;
        const auto at = [&](const char *name) { return dir.filePath(QString::fromUtf8(name)); };
        makeFile(at("empty"));
        makeFile(at("abc"), "abc");
        makeFile(at("large"), QByteArray(largeSize, 'x'));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        // The list holds a missing path, a folder and "abc" twice, so ofFiles must give one result
        // per input, in input order, duplicates included.
        const QStringList paths{at("large"), at("missing"), at("abc"), at("empty"), at("folder"), at("abc")};

        const std::vector<lum::files::Sha256::FileSum> sums = lum::files::Sha256::ofFiles(paths);
        QCOMPARE(sums.size(), size_t(paths.size()));
        // Every result is compared against ofFile on the same path: the sum must be equal (nullopt
        // when unreadable), and the error is nonzero exactly when there is no sum.
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const std::optional<QByteArray> alone = lum::files::Sha256::ofFile(paths[i]);
            QCOMPARE(sums[size_t(i)].sum, alone);
            QCOMPARE(sums[size_t(i)].error != 0, !alone.has_value());
        }
        // Index 1 is the missing path, so its error is ENOENT.
        QCOMPARE(sums[1].error, ENOENT);
        QCOMPARE(sums[2].sum->toHex(), QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        // An empty list gives an empty vector.
        QVERIFY(lum::files::Sha256::ofFiles({}).empty());
    }

    void wildcards_data()
    {
        QTest::addColumn<QString>("wildcard");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        // '*' matches any run of characters, including none, while '?' needs exactly one
        // character, so '?' cannot match the empty name.
        QTest::newRow("star, nothing") << "*" << "" << true;
        QTest::newRow("question mark, nothing") << "?" << "" << false;
        QTest::newRow("one character") << "a?c" << "abc" << true;
        QTest::newRow("one character missing") << "a?c" << "ac" << false;
        QTest::newRow("suffix") << "*.txt" << "kuldo.txt" << true;
        QTest::newRow("suffix, more after it") << "*.txt" << "kuldo.txt.bak" << false;
        // '*' first tries to match nothing. Then 'a' matches the first 'a', but 'b' fails against
        // the second 'a', so '*' has to take one character before "ab" matches.
        QTest::newRow("star takes more than its first match") << "*ab" << "aab" << true;
        QTest::newRow("two stars, backtracking") << "a*b*c" << "aXbYbZc" << true;
        QTest::newRow("two stars, last missing") << "a*b*c" << "aXbYbZ" << false;
        // The one 'a' of the name cannot serve both ends of the pattern.
        QTest::newRow("the same letter at both ends of one") << "a*a" << "a" << false;
        QTest::newRow("stars only") << "**" << "x" << true;
        QTest::newRow("case ignored") << "KULDO.TXT" << "kuldo.txt" << true;
        QTest::newRow("accented case ignored") << "ÁRVÍZ" << "árvíz" << true;
        // '[' is matched literally here, with no character class.
        QTest::newRow("bracket is a character") << "[x].txt" << "[x].txt" << true;
        QTest::newRow("six characters") << "k.txt.lumaren-tmp-??????" << "k.txt.lumaren-tmp-a1B2c3" << true;
        QTest::newRow("seven characters") << "k.txt.lumaren-tmp-??????" << "k.txt.lumaren-tmp-a1B2c3d" << false;
        QTest::newRow("five characters") << "k.txt.lumaren-tmp-??????" << "k.txt.lumaren-tmp-a1B2c" << false;
    }
    void wildcards()
    {
        QFETCH(QString, wildcard);
        QFETCH(QString, name);
        QFETCH(bool, matches);
        QCOMPARE(lum::files::wildcardMatches(wildcard, name), matches);
    }

    void caseKeptWhenAsked()
    {
        // With Qt::CaseSensitive, literal letters must match exactly, but '*' still takes the
        // upper-case suffix.
        QVERIFY(!lum::files::wildcardMatches(u"KULDO.TXT", u"kuldo.txt", Qt::CaseSensitive));
        QVERIFY(lum::files::wildcardMatches(u"kuldo.*", u"kuldo.TXT", Qt::CaseSensitive));
    }

    // Every kind of entry a folder can hold, each listed by the wildcard
    // exactly as QDir lists it: the same names in the same order.
    void folderListedAsQDirListsIt_data()
    {
        QTest::addColumn<QStringList>("wildcards");
        QTest::newRow("everything") << QStringList{"*"};
        QTest::newRow("temporaries") << QStringList{"kuldo.txt.lumaren-tmp-??????"};
        QTest::newRow("hidden marks") << QStringList{".lumaren-*"};
        QTest::newRow("suffix") << QStringList{"*.txt"};
        QTest::newRow("nothing matches") << QStringList{"nothing*"};
        QTest::newRow("two wildcards, names matching both") << QStringList{"kuldo*", "*.txt"};
    }
    void folderListedAsQDirListsIt()
    {
        QFETCH(QStringList, wildcards);
        QTemporaryDir dir;
        const QString root = dir.path();
        const auto at = [&](const char *name) { return QDir(root).filePath(QString::fromUtf8(name)); };
        // The folder is filled with case variants, temporaries with 6 and 7 trailing characters, a
        // hidden dot name, an accented name, folders, links to a folder, to a file and to a
        // missing target, and a named pipe.
        for (const char *name : {"kuldo.txt", "kuldo2.txt", "KULDO.TXT.lumaren-tmp-ABCDEF", "kuldo.txt.lumaren-tmp-abc123",
                                 "kuldo.txt.lumaren-tmp-abc1234", ".lumaren-run.0123456789abcdef", "lum1201.arj",
                                 "árvíz.txt"})
            makeFile(at(name));
        QVERIFY(QDir(root).mkdir(QStringLiteral("kuldo.txt.lumaren-tmp-folder")));
        QVERIFY(QDir(root).mkdir(QStringLiteral(".lumaren-folder")));
        QVERIFY(QFile::link(at("kuldo.txt.lumaren-tmp-folder"), at("kuldo.txt.lumaren-tmp-dirlnk")));
        QVERIFY(QFile::link(at("kuldo.txt"), at("kuldo.txt.lumaren-tmp-filenk")));
        QVERIFY(QFile::link(at("missing"), at(".lumaren-broken")));
        QCOMPARE(::mkfifo(QFile::encodeName(at("pipe.txt")).constData(), 0600), 0);

        // QDir with Files, Hidden and System is the reference. filesMatching must give the same
        // names in the same order for dot names, links and the pipe.
        const QStringList expected = QDir(root).entryList(wildcards, QDir::Files | QDir::Hidden | QDir::System);
        QCOMPARE(lum::files::filesMatching(root, wildcards), expected);
        // The single-wildcard QStringView overload is checked against the same expected list.
        if (wildcards.size() == 1)
            QCOMPARE(lum::files::filesMatching(root, QStringView(wildcards.first())), expected);
    }

    void missingFolderListsNothing()
    {
        QTemporaryDir dir;
        // A missing folder gives an empty list, not an error.
        QVERIFY(lum::files::filesMatching(dir.filePath(QStringLiteral("missing")), u"*").isEmpty());
    }
};

// This builds a main that needs no GUI application object.
QTEST_GUILESS_MAIN(TestFileHelpers)
#include "tst_filehelpers.moc"
