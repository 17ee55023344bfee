/*
 * Tests the INI settings store against exact file bytes. The settings:: calls work on the path
 * given to setIniPath, and the profile:: calls work on a path passed in. A password goes through
 * secret::, which writes a marked, encrypted text and keeps its key file beside the settings file.
 * init and cleanup give each test a new empty temporary folder and point the settings path into
 * it. sections() cuts the file bytes apart so that each section can be compared byte for byte, and
 * storeOtherParameters and storeInstitution make the same saveSection calls as the two windows.
 */
#include "platform/profilefile.h"
#include "platform/secret.h"
#include "platform/setupini.h"
#include "tests/support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace lum;
using namespace Qt::StringLiterals;

namespace {

// Reference to the shared test reader, so the tests can compare whole files as raw bytes.
auto &readBytes = lum::test::readFile;

// Writes the bytes exactly as given and truncates any earlier content. A failed QVERIFY or
// QCOMPARE here records the failure and returns only from this helper.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The file cut into its sections: name and the bytes from the header line up
// to the next header, in file order.
QList<std::pair<QByteArray, QByteArray>> sections(const QByteArray &bytes)
{
    // For "[A]\r\nx=1\r\n[B]\r\n", "\n[" is found at index 9, so next is 10. The first block is
    // "[A]\r\nx=1\r\n", named "A", and the second is "[B]\r\n", named "B". Any text before the
    // first header gets an empty name.
    QList<std::pair<QByteArray, QByteArray>> out;
    qsizetype from = 0;
    while (from < bytes.size()) {
        qsizetype next = bytes.indexOf("\n[", from);
        // The +1 keeps the '\n' with the block it ends, so the blocks joined together give back
        // the original bytes.
        next = next < 0 ? bytes.size() : next + 1;
        const QByteArray block = bytes.mid(from, next - from);
        const qsizetype close = block.indexOf(']');
        out.append({block.startsWith('[') ? block.mid(1, close - 1) : QByteArray(), block});
        from = next;
    }
    return out;
}

// The fields of the other parameters window, as they reach setup.ini.
struct OtherParameters {
    // These defaults are what the expected files show for fields a test leaves untouched, for
    // example FT_EL=0 and MERET=A4.
    QString top, left, beavTip, ftEl = u"0"_s, meret = u"A4"_s;
    QString url, proxyNev, proxyPort, proxyEng = u"0"_s;
    QString szink = u"0"_s, eleres, defSzolg = u"0"_s;
};

// The store of the other parameters window: its five sections in its order.
bool storeOtherParameters(const OtherParameters &p)
{
    using settings::saveSection;
    // The && chain stops at the first save that fails, so the later sections are not written. For
    // a new file, this order is the section order that noFileCreatesFiveSectionsInOrder expects.
    return saveSection(u"VENY"_s, {{u"TOP"_s, p.top}, {u"LEFT"_s, p.left}})
        && saveSection(u"ADATLAP_DEF"_s, {{u"BEAV_TIP"_s, p.beavTip}, {u"FT_EL"_s, p.ftEl}})
        && saveSection(u"ELSZNYILNYOM"_s, {{u"MERET"_s, p.meret}})
        && saveSection(u"FRISSITES"_s, {{u"URL"_s, p.url},
                                          {u"PROXY_NEV"_s, p.proxyNev},
                                          {u"PROXY_PORT"_s, p.proxyPort},
                                          {u"PROXY_ENG"_s, p.proxyEng}})
        && saveSection(u"AKVO"_s, {{u"SZINK"_s, p.szink},
                                     {u"ELERES"_s, p.eleres},
                                     {u"DEF_SZOLG"_s, p.defSzolg}});
}

// The store of the institution window: the login of the online check.
bool storeInstitution(const QString &login, const QString &password)
{
    // The third member set to true makes the value stored protected; the tests check this through
    // the {lumaren-secret-2} marker.
    return settings::saveSection(u"ZUDAK"_s, {{u"Login"_s, login},
                                               {u"Password"_s, password, true}});
}

// Both the settings file and the key file are expected to carry only these bits. For a file the
// process owns, Qt reports the User bits together with the Owner bits.
const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ReadUser | QFileDevice::WriteUser;

} // namespace

class TestProfileFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noFileCreatesFiveSectionsInOrder();
    void sectionSaveDropsHandKeysKeepsOtherSections();
    void writersLeaveEachOthersSectionsByteForByte();
    void longValuesReadWhole_data();
    void longValuesReadWhole();
    void plainPasswordAcceptedThenProtected();
    void protectedValueThatCannotBeOpenedReadsEmpty_data();
    void protectedValueThatCannotBeOpenedReadsEmpty();
    void handEditedFileRules_data();
    void handEditedFileRules();
    void writeKeepsOtherLinesAndLineEnds();
    void caseInsensitiveWritesChangeTheExistingSection();
    void failedWriteIsReported();
    void failedWriteLeavesOldFileIntact();
    void unprotectablePasswordStoresNothing();
    void sectionStandingTwiceIsOneSection();
    void byteOrderMarkAndUtf8Files_data();
    void byteOrderMarkAndUtf8Files();
    void leftoversOfAnInterruptedWriteAreRemoved();
    void valueWithLineBreakIsRefused();
    void iniPathDefaultsToCurrentFolderOnce();
    void lineAfterABareCarriageReturnStandsOnItsOwn_data();
    void lineAfterABareCarriageReturnStandsOnItsOwn();
    void codePageKeptAcrossTheProgramsWrites();

private:
    // Created in init and deleted in cleanup, so every test starts with no settings file and no
    // key file.
    QTemporaryDir *m_dir = nullptr;
    QString ini() const { return settings::iniPath(); }
};

void TestProfileFile::init()
{
    // The settings path is set before the test body runs; every settings:: call in the test reads
    // and writes this file.
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    settings::setIniPath(m_dir->filePath(u"setup.ini"_s));
}

void TestProfileFile::cleanup()
{
    // The path is cleared before the folder is deleted, so later calls never use a folder that has
    // been removed.
    settings::setIniPath(QString());
    delete m_dir;
    m_dir = nullptr;
}

void TestProfileFile::noFileCreatesFiveSectionsInOrder()
{
    QVERIFY(!QFile::exists(ini()));
    QCOMPARE(settings::readValue(u"VENY"_s, u"TOP"_s), QString());

    OtherParameters p;
    p.top = u"120"_s;                                   // LEFT left empty
    p.beavTip = u"A"_s;
    p.url = u"http://frissites.example.hu/lumaren"_s;
    p.szink = u"1"_s;
    p.eleres = u"C:\\Rendelő\\AKVO"_s;
    QVERIFY(storeOtherParameters(p));

    // New sections are written with CRLF line ends, and empty fields are written as "KEY=". The ő
    // in ELERES is stored as the Windows-1250 byte \xF5.
    const QByteArray expected =
        "[VENY]\r\nTOP=120\r\nLEFT=\r\n"
        "[ADATLAP_DEF]\r\nBEAV_TIP=A\r\nFT_EL=0\r\n"
        "[ELSZNYILNYOM]\r\nMERET=A4\r\n"
        "[FRISSITES]\r\nURL=http://frissites.example.hu/lumaren\r\nPROXY_NEV=\r\nPROXY_PORT=\r\n"
        "PROXY_ENG=0\r\n"
        "[AKVO]\r\nSZINK=1\r\nELERES=C:\\Rendel\xF5\\AKVO\r\nDEF_SZOLG=0\r\n";
    QCOMPARE(readBytes(ini()), expected);
    // The file holds a path and, later, a protected password, so the test expects it to be
    // readable and writable by its owner only.
    QCOMPARE(QFile::permissions(ini()), kOwnerOnly);

    QCOMPARE(settings::readValue(u"AKVO"_s, u"ELERES"_s), p.eleres);
    QCOMPARE(settings::readValue(u"VENY"_s, u"LEFT"_s), QString());
    QCOMPARE(settings::readValue(u"ZUDAK"_s, u"Login"_s), QString());

    // A second store with the same values changes nothing.
    QVERIFY(storeOtherParameters(p));
    // Storing the same values again must give the identical bytes.
    QCOMPARE(readBytes(ini()), expected);
}

void TestProfileFile::sectionSaveDropsHandKeysKeepsOtherSections()
{
    // This section belongs to no window, so every store must leave it untouched, down to its
    // comment, its code-page byte and its trailing blank line.
    const QByteArray handSection = "[SAJAT]\r\n; kézzel írva\r\nSzin=k\xE9k\r\n\r\n";
    writeBytes(ini(),
               "[FRISSITES]\r\nURL=http://regi\r\nKEZI=1\r\nPROXY_ENG=1\r\n; megjegyzés\r\n\r\n"
               + handSection
               + "[VENY]\r\nTOP=5\r\nLEFT=6\r\nREGI=x\r\n");

    OtherParameters p;
    p.url = u"http://uj"_s;
    QVERIFY(storeOtherParameters(p));
    // The second store checks that a file which has already been rewritten stays as it is.
    QVERIFY(storeOtherParameters(p));

    const auto after = sections(readBytes(ini()));
    QList<QByteArray> names;
    for (const auto &s : after)
        names.append(s.first);
    // Existing sections keep their places, new ones follow at the end.
    QCOMPARE(names, (QList<QByteArray>{"FRISSITES", "SAJAT", "VENY", "ADATLAP_DEF",
                                       "ELSZNYILNYOM", "AKVO"}));
    // The hand-added key and comment are gone; the blank line before the next
    // section stays.
    QCOMPARE(after[0].second, QByteArray("[FRISSITES]\r\nURL=http://uj\r\nPROXY_NEV=\r\n"
                                         "PROXY_PORT=\r\nPROXY_ENG=0\r\n\r\n"));
    QCOMPARE(after[1].second, handSection);
    // TOP and LEFT are emptied because those fields were left empty, and the unknown key REGI is
    // dropped.
    QCOMPARE(after[2].second, QByteArray("[VENY]\r\nTOP=\r\nLEFT=\r\n"));
    // KEZI was removed by the store, so the default is returned.
    QCOMPARE(profile::readString(ini(), u"FRISSITES"_s, u"KEZI"_s, u"nincs"_s), u"nincs"_s);
    QCOMPARE(profile::readString(ini(), u"SAJAT"_s, u"Szin"_s), u"kék"_s);
}

void TestProfileFile::writersLeaveEachOthersSectionsByteForByte()
{
    // ZUDAK stands between the other sections, as a hand-moved file may have it.
    writeBytes(ini(), "[VENY]\r\nTOP=1\r\nLEFT=2\r\n"
                      "[ZUDAK]\r\nLogin=orvos\r\nPassword=titok\r\n"
                      "[ADATLAP_DEF]\r\nBEAV_TIP=V\r\nFT_EL=1\r\n"
                      "[ELSZNYILNYOM]\r\nMERET=A5\r\n[FRISSITES]\r\nURL=u\r\nPROXY_NEV=p\r\n"
                      "PROXY_PORT=8080\r\nPROXY_ENG=1\r\n[AKVO]\r\nSZINK=0\r\nELERES=\r\n"
                      "DEF_SZOLG=0\r\n");

    const auto before = sections(readBytes(ini()));
    // Only the ZUDAK block may change. Every other block keeps its place and its bytes, even
    // though ZUDAK sits in the middle of the file.
    QVERIFY(storeInstitution(u"orvos2"_s, u"új jelszó"_s));
    auto after = sections(readBytes(ini()));
    QCOMPARE(after.size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        QCOMPARE(after[i].first, before[i].first);
        if (before[i].first != "ZUDAK")
            QCOMPARE(after[i].second, before[i].second);
    }
    QCOMPARE(settings::readValue(u"ZUDAK"_s, u"Login"_s), u"orvos2"_s);
    QCOMPARE(settings::readSecretValue(u"ZUDAK"_s, u"Password"_s), u"új jelszó"_s);

    // The ZUDAK bytes are kept so the test can check that the next window's store leaves them as
    // they are.
    const QByteArray zudak = after[1].second;
    OtherParameters p;
    p.top = u"99"_s;
    p.meret = u"A5"_s;
    QVERIFY(storeOtherParameters(p));
    after = sections(readBytes(ini()));
    QCOMPARE(after[1].first, QByteArray("ZUDAK"));
    QCOMPARE(after[1].second, zudak);
    QCOMPARE(settings::readValue(u"VENY"_s, u"TOP"_s), u"99"_s);
}

void TestProfileFile::longValuesReadWhole_data()
{
    QTest::addColumn<QString>("value");
    // Values of 39, 40, 45 and 300 characters must be read back whole and must stay whole after
    // being written back.
    QTest::newRow("39 characters") << QString(39, u'x');
    QTest::newRow("40 characters") << QString(40, u'y');
    QTest::newRow("folder of 45 characters")
        << u"D:\\Rendelőintézet\\Járóbeteg\\AKVO adatbázis\\24"_s;
    QTest::newRow("300 characters") << QString(300, u'z');
}

void TestProfileFile::longValuesReadWhole()
{
    QFETCH(QString, value);
    // Confirms that the folder literal really has 45 characters, as its row name says.
    if (QTest::currentDataTag() == QByteArray("folder of 45 characters"))
        QCOMPARE(value.size(), 45);
    QVERIFY(settings::saveSection(u"AKVO"_s, {{u"SZINK"_s, u"1"_s},
                                               {u"ELERES"_s, value},
                                               {u"DEF_SZOLG"_s, u"0"_s}}));
    const QString read = settings::readValue(u"AKVO"_s, u"ELERES"_s);
    QCOMPARE(read, value);
    // Written back by a window, it stays whole.
    QVERIFY(settings::saveSection(u"AKVO"_s, {{u"SZINK"_s, u"1"_s},
                                               {u"ELERES"_s, read},
                                               {u"DEF_SZOLG"_s, u"0"_s}}));
    QCOMPARE(settings::readValue(u"AKVO"_s, u"ELERES"_s), value);
}

void TestProfileFile::plainPasswordAcceptedThenProtected()
{
    // A plain password written by hand in Windows-1250 bytes.
    writeBytes(ini(), "[ZUDAK]\r\nLogin=dr.kiss\r\nPassword=R\xE9gi-jelsz\xF3\r\n");
    const QString password = settings::readSecretValue(u"ZUDAK"_s, u"Password"_s);
    QCOMPARE(password, u"Régi-jelszó"_s);
    // Reading a plain value does not create a key file.
    QVERIFY(!QFile::exists(secret::keyFilePath()));

    // The institution window stores what it read.
    QVERIFY(storeInstitution(settings::readValue(u"ZUDAK"_s, u"Login"_s), password));

    const QByteArray bytes = readBytes(ini());
    // The clear text must not appear anywhere in the file; only the marked protected form may.
    QVERIFY(!bytes.contains("jelsz"));
    const QString stored = settings::readValue(u"ZUDAK"_s, u"Password"_s);
    QVERIFY(stored.startsWith(u"{lumaren-secret-2}"_s));
    QVERIFY(bytes.startsWith("[ZUDAK]\r\nLogin=dr.kiss\r\nPassword={lumaren-secret-2}"));
    QCOMPARE(settings::readSecretValue(u"ZUDAK"_s, u"Password"_s), password);
    QCOMPARE(secret::keyFilePath(), m_dir->filePath(u"lumaren.key"_s));
    QCOMPARE(QFile::permissions(secret::keyFilePath()), kOwnerOnly);
    // A new key file of 32 bytes appears next to setup.ini, with owner-only permissions.
    QCOMPARE(QFileInfo(secret::keyFilePath()).size(), 32);

    // A fresh nonce every time: the same password never gives the same text.
    const std::optional<QString> again = secret::protectSecret(password);
    QVERIFY(again);
    QVERIFY(*again != stored);
    QCOMPARE(secret::revealSecret(*again), password);

    // An empty password is stored empty and needs no key.
    QVERIFY(storeInstitution(QString(), QString()));
    QCOMPARE(sections(readBytes(ini())).first().second,
             QByteArray("[ZUDAK]\r\nLogin=\r\nPassword=\r\n"));
    QCOMPARE(settings::readSecretValue(u"ZUDAK"_s, u"Password"_s), QString());
}

void TestProfileFile::protectedValueThatCannotBeOpenedReadsEmpty_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("key file missing") << u"remove key"_s;
    QTest::newRow("another key") << u"replace key"_s;
    QTest::newRow("key file too short") << u"short key"_s;
    QTest::newRow("one character changed") << u"flip"_s;
    QTest::newRow("cut short") << u"cut"_s;
    QTest::newRow("not base64") << u"garbage"_s;
}

void TestProfileFile::protectedValueThatCannotBeOpenedReadsEmpty()
{
    QFETCH(QString, damage);
    QVERIFY(storeInstitution(u"orvos"_s, u"titkos123"_s));
    QString stored = settings::readValue(u"ZUDAK"_s, u"Password"_s);
    QCOMPARE(secret::revealSecret(stored), u"titkos123"_s);

    const QString marker = u"{lumaren-secret-2}"_s;
    // Each row damages either the key or the stored text. In every case revealSecret must return
    // an empty string instead of a wrong value.
    if (damage == u"remove key") {
        QVERIFY(QFile::remove(secret::keyFilePath()));
    } else if (damage == u"replace key") {
        QVERIFY(QFile::remove(secret::keyFilePath()));
        QVERIFY(secret::protectSecret(u"más"_s)); // creates a new key
    } else if (damage == u"short key") {
        writeBytes(secret::keyFilePath(), QByteArray(16, 'k'));
    } else if (damage == u"flip") {
        // The character 30 places past the marker lies inside the encoded body; switching it
        // between 'A' and 'B' changes exactly one character.
        const qsizetype at = marker.size() + 30;
        stored[at] = stored[at] == u'A' ? u'B' : u'A';
    } else if (damage == u"cut") {
        // Dropping the last 8 characters leaves a body too short to check or decrypt.
        stored.chop(8);
    } else {
        stored = marker + u"%%% nem base64 %%%"_s;
    }
    QCOMPARE(secret::revealSecret(stored), QString());
}

void TestProfileFile::handEditedFileRules_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // The rows cover files edited by hand. Section and key names match without regard to case,
    // blanks around names and values are trimmed, and both line-end styles and a final line with
    // no line end are read.
    const QByteArray veny = "[VENY]\r\nTOP=120\r\n";
    QTest::newRow("section and key in other case") << veny << u"veny"_s << u"top"_s << u"120"_s;
    QTest::newRow("file in lower case") << QByteArray("[akvo]\r\neleres=C:\\A\r\n") << u"AKVO"_s
                                        << u"ELERES"_s << u"C:\\A"_s;
    QTest::newRow("blanks around names and value")
        << QByteArray("  [ VENY ]  \r\n\t TOP =  120 \t\r\n") << u"VENY"_s << u"TOP"_s
        << u"120"_s;
    QTest::newRow("LF line ends") << QByteArray("[A]\nX=1\n[VENY]\nTOP=7\n") << u"VENY"_s
                                  << u"TOP"_s << u"7"_s;
    QTest::newRow("last line without line end") << QByteArray("[VENY]\r\nTOP=8") << u"VENY"_s
                                                << u"TOP"_s << u"8"_s;
    QTest::newRow("Windows-1250 letters") << QByteArray("[AKVO]\r\nELERES=\xF5\xFB\xD5\xDB\r\n")
                                          << u"AKVO"_s << u"ELERES"_s << u"őűŐŰ"_s;
    QTest::newRow("value with = and quotes")
        << QByteArray("[FRISSITES]\r\nURL=\"http://a/?b=c\"\r\n") << u"FRISSITES"_s << u"URL"_s
        << u"\"http://a/?b=c\""_s;
    QTest::newRow("key present, value empty") << QByteArray("[VENY]\r\nTOP=\r\n") << u"VENY"_s
                                              << u"TOP"_s << QString(u""_s);
    QTest::newRow("key missing gives the default") << veny << u"VENY"_s << u"LEFT"_s
                                                   << u"(default)"_s;
    QTest::newRow("section missing gives the default") << veny << u"AKVO"_s << u"TOP"_s
                                                       << u"(default)"_s;
    // A key that stands under a later header does not belong to the empty VENY section.
    QTest::newRow("key of the next section is not found")
        << QByteArray("[VENY]\r\n[AKVO]\r\nTOP=3\r\n") << u"VENY"_s << u"TOP"_s
        << u"(default)"_s;
    // A line starting with ';' is a comment, so ";TOP" is never found as a key.
    QTest::newRow("comment is no key") << QByteArray("[VENY]\r\n;TOP=3\r\nTOP=4\r\n") << u"VENY"_s
                                       << u";TOP"_s << u"(default)"_s;
    // The two keys differ only in case, so they are the same key, and the first one is the one
    // read.
    QTest::newRow("first of two keys counts") << QByteArray("[VENY]\r\nTOP=1\r\ntop=2\r\n")
                                              << u"VENY"_s << u"TOP"_s << u"1"_s;
}

void TestProfileFile::handEditedFileRules()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    writeBytes(ini(), file);
    QCOMPARE(profile::readString(ini(), section, key, u"(default)"_s), expected);
}

void TestProfileFile::writeKeepsOtherLinesAndLineEnds()
{
    // An LF-only file with an unended last line and bytes outside the code page.
    const QByteArray lfPart = "; fejl\xE9""c\n[SAJAT]\nK=\x81\x98\n\n";
    // An LF-only file whose last line has no line end, with bytes outside the code page in a
    // section no call touches.
    writeBytes(ini(), lfPart + "[VENY]\nTOP=1\nLEFT=2\n\n[AKVO]\nSZINK=1");

    QVERIFY(profile::writeString(ini(), u"VENY"_s, u"TOP"_s, u"15"_s));
    QVERIFY(profile::writeString(ini(), u"VENY"_s, u"UJ"_s, u"u"_s));
    QVERIFY(profile::writeString(ini(), u"AKVO"_s, u"ELERES"_s, u"C:\\x"_s));
    QVERIFY(profile::writeString(ini(), u"ZUDAK"_s, u"Login"_s, u"a"_s));
    // Existing lines keep their LF ends and a changed value is edited in place. A new key goes
    // after the last key of its section, before the blank line, with CRLF. The unended "SZINK=1"
    // gets "\r\n" before the new key, and a new section is added at the end.
    QCOMPARE(readBytes(ini()),
             lfPart + "[VENY]\nTOP=15\nLEFT=2\nUJ=u\r\n\n[AKVO]\nSZINK=1\r\nELERES=C:\\x\r\n"
                      "[ZUDAK]\r\nLogin=a\r\n");

    QVERIFY(profile::writeSection(ini(), u"VENY"_s, {{u"TOP"_s, u"0"_s}}));
    QVERIFY(profile::writeSection(ini(), u"AKVO"_s, {}));
    // writeSection keeps only the keys it is given. VENY keeps TOP, rewritten with CRLF, and loses
    // LEFT and UJ. An empty list leaves AKVO as a bare header, and the blank line between the
    // sections remains.
    QCOMPARE(readBytes(ini()),
             lfPart + "[VENY]\nTOP=0\r\n\n[AKVO]\n[ZUDAK]\r\nLogin=a\r\n");
}

void TestProfileFile::caseInsensitiveWritesChangeTheExistingSection()
{
    writeBytes(ini(), "[veny]\r\ntop=1\r\nleft=2\r\n[zudak]\r\nlogin=x\r\n");
    QVERIFY(profile::writeString(ini(), u"VENY"_s, u"TOP"_s, u"3"_s));
    QVERIFY(storeInstitution(u"y"_s, QString()));
    // The existing lower-case headers are kept. The keys that are written take the writer's
    // spelling: top becomes TOP and login becomes Login.
    QCOMPARE(readBytes(ini()),
             QByteArray("[veny]\r\nTOP=3\r\nleft=2\r\n[zudak]\r\nLogin=y\r\nPassword=\r\n"));
}

void TestProfileFile::failedWriteIsReported()
{
    // As root, permission bits do not stop a write: use a folder that does not
    // exist and a settings file that is a folder.
    settings::setIniPath(m_dir->filePath(u"nincs/setup.ini"_s));
    QVERIFY(!storeOtherParameters(OtherParameters()));
    QVERIFY(!storeInstitution(u"a"_s, u"b"_s));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(u"nincs"_s)));

    settings::setIniPath(m_dir->filePath(u"setup.ini"_s));
    // A folder where the file should be makes writes fail even when the test runs as root. Reading
    // from it gives an empty value.
    QVERIFY(QDir(m_dir->path()).mkdir(u"setup.ini"_s));
    QVERIFY(!storeOtherParameters(OtherParameters()));
    QVERIFY(!profile::writeSection(ini(), u"VENY"_s, {}));
    QVERIFY(QFileInfo(ini()).isDir());
    QCOMPARE(settings::readValue(u"VENY"_s, u"TOP"_s), QString());
}

void TestProfileFile::failedWriteLeavesOldFileIntact()
{
    const QByteArray old = "[VENY]\r\nTOP=1\r\nLEFT=2\r\n[AKVO]\r\nELERES=C:\\\r\n";
    writeBytes(ini(), old);

    // A file-size limit makes the write of the new content fail half way,
    // whoever runs the test.
    rlimit saved{};
    // The soft file-size limit is set to the old file's size, so writing the 200-character ELERES
    // value cannot finish.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = rlim_t(old.size());
    // With SIGXFSZ ignored, an oversized write fails with an error instead of killing the test
    // process.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    OtherParameters p;
    p.eleres = QString(200, u'x');
    const bool stored = settings::saveSection(u"AKVO"_s, {{u"SZINK"_s, p.szink},
                                                          {u"ELERES"_s, p.eleres},
                                                          {u"DEF_SZOLG"_s, p.defSzolg}});
    // The limit and the signal handler are restored before any check, so a failed check cannot
    // leave them in force.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    QVERIFY(!stored);
    QCOMPARE(readBytes(ini()), old);
    // No temporary file is left behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"setup.ini"_s});
}

void TestProfileFile::unprotectablePasswordStoresNothing()
{
    const QByteArray old = "[ZUDAK]\r\nLogin=a\r\nPassword=regi\r\n";
    writeBytes(ini(), old);
    // A key file that cannot be read is not replaced (values may depend on
    // it): the password cannot be protected, so nothing is stored and the
    // caller is told. A folder stops root too.
    QVERIFY(QDir(m_dir->path()).mkdir(u"lumaren.key"_s));
    QVERIFY(!storeInstitution(u"b"_s, u"uj"_s));
    QCOMPARE(readBytes(ini()), old);
    QVERIFY(QFileInfo(secret::keyFilePath()).isDir());
    QVERIFY(!secret::protectSecret(u"uj"_s));
}

void TestProfileFile::sectionStandingTwiceIsOneSection()
{
    // A hand-edited file with the section twice, in another case the second time.
    writeBytes(ini(), "[ZUDAK]\r\nLogin=dr.kiss\r\n\r\n[VENY]\r\nTOP=1\r\n"
                      "[zudak]\r\npassword=R\xE9gi\r\n; megjegyz\xE9s\r\n\r\n[AKVO]\r\nSZINK=1\r\n");
    // Both copies of the section are read as one: Login comes from the first copy and password
    // from the second.
    QCOMPARE(profile::readString(ini(), u"ZUDAK"_s, u"Login"_s), u"dr.kiss"_s);
    QCOMPARE(profile::readString(ini(), u"ZUDAK"_s, u"PASSWORD"_s), u"Régi"_s);
    const QString password = settings::readSecretValue(u"ZUDAK"_s, u"Password"_s);
    QCOMPARE(password, u"Régi"_s);

    // One key written goes where the key stands.
    QVERIFY(profile::writeString(ini(), u"Zudak"_s, u"Password"_s, u"x"_s));
    QVERIFY(readBytes(ini()).contains("[zudak]\r\nPassword=x\r\n"));

    // The store leaves the section once, with exactly its keys, and the
    // password protected: no clear text stays in the second place.
    QVERIFY(storeInstitution(u"dr.kiss"_s, password));
    const QByteArray bytes = readBytes(ini());
    QVERIFY(!bytes.contains("R\xE9gi"));
    QVERIFY(!bytes.contains("Password=x"));
    const auto after = sections(bytes);
    QCOMPARE(after.size(), 3);
    QCOMPARE(after[0].first, QByteArray("ZUDAK"));
    QCOMPARE(after[1].second, QByteArray("[VENY]\r\nTOP=1\r\n"));
    QCOMPARE(after[2].second, QByteArray("[AKVO]\r\nSZINK=1\r\n"));
    QVERIFY(after[0].second.startsWith("[ZUDAK]\r\nLogin=dr.kiss\r\nPassword={lumaren-secret-2}"));
    QVERIFY(after[0].second.endsWith("\r\n\r\n"));
    QCOMPARE(settings::readSecretValue(u"ZUDAK"_s, u"Password"_s), password);
}

void TestProfileFile::byteOrderMarkAndUtf8Files_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("eleres");
    QTest::addColumn<QByteArray>("writtenBack");

    // The Windows-1250 bytes of the same path as the UTF-8 rows. Every row that holds letters from
    // the code page expects to be written back in these bytes.
    const QByteArray cp1250 = "[AKVO]\r\nELERES=C:\\Rendel\xF5\\\xC1rv\xEDzt\xFBr\xF5\r\n[VENY]\r\nTOP=2\r\n";
    const QByteArray utf8 = u"[AKVO]\r\nELERES=C:\\Rendelő\\Árvíztűrő\r\n[VENY]\r\nTOP=2\r\n"_s.toUtf8();
    const QByteArray ascii = "[AKVO]\r\nELERES=C:\\A\r\n[VENY]\r\nTOP=2\r\n";
    QTest::newRow("Windows-1250") << cp1250 << u"C:\\Rendelő\\Árvíztűrő"_s << cp1250;
    QTest::newRow("UTF-8") << utf8 << u"C:\\Rendelő\\Árvíztűrő"_s << cp1250;
    QTest::newRow("UTF-8 with byte-order mark")
        << QByteArray("\xEF\xBB\xBF" + utf8) << u"C:\\Rendelő\\Árvíztűrő"_s << cp1250;
    // A byte-order mark on plain ASCII is dropped when the file is written, and the rest of the
    // file stays the same.
    QTest::newRow("ASCII with byte-order mark") << QByteArray("\xEF\xBB\xBF" + ascii) << u"C:\\A"_s
                                                << ascii;
    // UTF-8 letters outside the code page read whole and are written as '?'.
    QTest::newRow("UTF-8 beyond the code page")
        << u"[AKVO]\r\nELERES=España 中\r\n[VENY]\r\nTOP=2\r\n"_s.toUtf8() << u"España 中"_s
        << QByteArray("[AKVO]\r\nELERES=Espa?a ?\r\n[VENY]\r\nTOP=2\r\n");
}

void TestProfileFile::byteOrderMarkAndUtf8Files()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, eleres);
    QFETCH(QByteArray, writtenBack);
    writeBytes(ini(), file);
    QCOMPARE(settings::readValue(u"AKVO"_s, u"ELERES"_s), eleres);
    // The header right after the mark is a header.
    QCOMPARE(profile::readString(ini(), u"AKVO"_s, u"ELERES"_s, u"(nincs)"_s), eleres);

    // Writing the value that is already there still rewrites the file, in the code page.
    QVERIFY(profile::writeString(ini(), u"VENY"_s, u"TOP"_s, u"2"_s));
    QCOMPARE(readBytes(ini()), writtenBack);
}

void TestProfileFile::leftoversOfAnInterruptedWriteAreRemoved()
{
    writeBytes(ini(), "[VENY]\r\nTOP=1\r\n");
    // What a write killed before its rename leaves, beside files that only look alike.
    const QStringList leftovers = {u"setup.ini.lumaren-tmp-a1B2c3"_s, u"setup.ini.lumaren-tmp-ZZZZZZ"_s};
    const QStringList kept = {u"setup.ini.bak"_s, u"setup.ini.lumaren-tmp-toolong1"_s,
                              u"masik.ini.lumaren-tmp-a1B2c3"_s};
    for (const QString &name : leftovers + kept)
        writeBytes(m_dir->filePath(name), "[VENY]\r\nTOP=");
    QVERIFY(profile::writeString(ini(), u"VENY"_s, u"TOP"_s, u"2"_s));
    // Sorted to match entryList, which lists the files by name.
    QStringList expected = kept + QStringList{u"setup.ini"_s};
    expected.sort();
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    QCOMPARE(readBytes(ini()), QByteArray("[VENY]\r\nTOP=2\r\n"));
}

void TestProfileFile::valueWithLineBreakIsRefused()
{
    writeBytes(ini(), "[VENY]\r\nTOP=1\r\n");
    // A line break in a value, '=' in a key and ']' in a section name would each change the file's
    // structure, so each write is refused and the file stays as it was.
    QVERIFY(!settings::saveSection(u"VENY"_s, {{u"TOP"_s, u"1\r\n[ZUDAK]"_s}}));
    QVERIFY(!profile::writeString(ini(), u"VENY"_s, u"TOP"_s, u"1\nX=2"_s));
    QVERIFY(!profile::writeString(ini(), u"VENY"_s, u"A=B"_s, u"1"_s));
    QVERIFY(!profile::writeSection(ini(), u"VE]NY"_s, {}));
    QCOMPARE(readBytes(ini()), QByteArray("[VENY]\r\nTOP=1\r\n"));
}

void TestProfileFile::iniPathDefaultsToCurrentFolderOnce()
{
    const QString previous = QDir::currentPath();
    // The default path is taken from the current folder the first time it is asked for. Later
    // changes of the current folder do not move it.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    settings::setIniPath(QString());
    const QString path = settings::iniPath();
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
    const QString later = settings::iniPath();
    // The current folder is restored before the comparisons, so a failed check cannot leave later
    // tests in the temporary folder.
    QDir::setCurrent(previous);
    QCOMPARE(path, QDir(m_dir->path()).absoluteFilePath(u"setup.ini"_s));
    QCOMPARE(later, path);
}

// A file whose last line ends in a CR without its LF (an editor or a copy
// that cut the file there): what is written after it starts a line of its
// own, so neither the new key nor the last value is lost.
void TestProfileFile::lineAfterABareCarriageReturnStandsOnItsOwn_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QByteArray>("written");
    // After a last line that ends in a bare CR, both a new section and a new key in that section
    // must start a line of their own.
    QTest::newRow("a new section") << u"KONVERTALAS"_s
                                   << QByteArray("[ZUDAK_SZERVER]\r\nIDOKORLAT=30\r\n[KONVERTALAS]\r\nIDO=5\r\n");
    QTest::newRow("a key in the last section")
        << u"ZUDAK_SZERVER"_s << QByteArray("[ZUDAK_SZERVER]\r\nIDOKORLAT=30\r\nIDO=5\r\n");
}

void TestProfileFile::lineAfterABareCarriageReturnStandsOnItsOwn()
{
    QFETCH(QString, section);
    QFETCH(QByteArray, written);
    // The file ends in "\r" with no "\n", but the value before it still reads as "30".
    writeBytes(ini(), "[ZUDAK_SZERVER]\r\nIDOKORLAT=30\r");
    QCOMPARE(profile::readString(ini(), u"ZUDAK_SZERVER"_s, u"IDOKORLAT"_s), u"30"_s);
    QVERIFY(profile::writeString(ini(), section, u"IDO"_s, u"5"_s));
    QCOMPARE(readBytes(ini()), written);
    QCOMPARE(profile::readString(ini(), u"ZUDAK_SZERVER"_s, u"IDOKORLAT"_s), u"30"_s);
    QCOMPARE(profile::readString(ini(), section, u"IDO"_s), u"5"_s);
}

// A Windows-1250 file whose only bytes that are not UTF-8 ("\xE1", á) a
// write removes: its other letters that happen to form UTF-8 pairs
// ("\xC9\x96", É–) keep their meaning and their bytes at the next reads and
// writes of the run. A file someone else rewrites as UTF-8 meanwhile is read
// as UTF-8.
void TestProfileFile::codePageKeptAcrossTheProgramsWrites()
{
    const QByteArray other = "[SAJAT]\r\nJEL=\xC9\x96\r\n";
    writeBytes(ini(), "[AKVO]\r\nELERES=C:\\\xE1rv\r\n" + other);
    // The \xE1 byte is not valid UTF-8, so the file is read in the code page, and JEL gives "É–".
    QCOMPARE(profile::readString(ini(), u"SAJAT"_s, u"JEL"_s), u"É–"_s);
    // After this write the file has no byte that breaks UTF-8, yet later reads in the run keep the
    // code page chosen before.
    QVERIFY(profile::writeSection(ini(), u"AKVO"_s, {{u"ELERES"_s, u"C:\\arv"_s}}));
    QCOMPARE(profile::readString(ini(), u"SAJAT"_s, u"JEL"_s), u"É–"_s);
    QVERIFY(profile::writeString(ini(), u"AKVO"_s, u"SZINK"_s, u"1"_s));
    QCOMPARE(readBytes(ini()), "[AKVO]\r\nELERES=C:\\arv\r\nSZINK=1\r\n" + other);

    // An editor saves it as UTF-8: its letters are read as UTF-8 and go back
    // into the code page at the next write.
    writeBytes(ini(), u"[AKVO]\r\nELERES=C:\\Rendelő\r\n"_s.toUtf8() + other);
    QCOMPARE(profile::readString(ini(), u"AKVO"_s, u"ELERES"_s), u"C:\\Rendelő"_s);
    QVERIFY(profile::writeString(ini(), u"AKVO"_s, u"SZINK"_s, u"0"_s));
    QCOMPARE(readBytes(ini()), "[AKVO]\r\nELERES=C:\\Rendel\xF5\r\nSZINK=0\r\n[SAJAT]\r\nJEL=?\r\n");
}

QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
