// Protected passwords in setup.ini: the protected form, clear text of earlier
// files, and what happens when the key file is lost.
#include "platform/secret.h"
#include "platform/setupini.h"
#include "tests/support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace lum;
using namespace Qt::StringLiterals;

namespace {

auto &readBytes = lum::test::readFile;

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The stored value with one byte of its protected bytes changed, or cut.
QString alteredValue(const QString &stored, qsizetype flipAt, qsizetype cut = 0)
{
    const QString marker = stored.left(stored.indexOf(u'}') + 1);
    QByteArray bytes = QByteArray::fromBase64(stored.mid(marker.size()).toLatin1());
    if (flipAt >= 0)
        bytes[flipAt] = char(bytes[flipAt] ^ 0x01);
    bytes.chop(cut);
    return marker + QString::fromLatin1(bytes.toBase64());
}

bool storeInstitution(const QString &login, const QString &password)
{
    return settings::saveSection(u"ZUDAK"_s, {{u"Login"_s, login}, {u"Password"_s, password, true}});
}

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ReadUser | QFileDevice::WriteUser;

} // namespace

class TestSecret : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        settings::setIniPath(m_dir->filePath(u"setup.ini"_s));
    }
    void cleanup()
    {
        settings::setIniPath(QString());
        delete m_dir;
        m_dir = nullptr;
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("Hungarian letters") << u"árvíztűrő tükörfúrógép ÁRVÍZTŰRŐ"_s;
        QTest::newRow("one letter") << u"ő"_s;
        QTest::newRow("marks of the file format") << u"a=b;[c] {lumaren-secret-2}"_s;
        QTest::newRow("outside the code page") << u"ñ中€"_s;
        QTest::newRow("long") << QString(500, u'ű');
    }
    void roundTrip()
    {
        QFETCH(QString, plain);
        const std::optional<QString> stored = secret::protectSecret(plain);
        QVERIFY(stored);
        QVERIFY(stored->startsWith(u"{lumaren-secret-2}"_s));
        QVERIFY(!stored->contains(plain));
        const secret::Revealed r = secret::reveal(*stored);
        QCOMPARE(r.text, plain);
        QVERIFY(!r.cannotOpen);
        // A fresh nonce every time.
        const std::optional<QString> again = secret::protectSecret(plain);
        QVERIFY(again && *again != *stored);
        QCOMPARE(secret::revealSecret(*again), plain);

        // Through the settings file, which holds no trace of the clear text.
        QVERIFY(storeInstitution(u"dr.kiss"_s, plain));
        QVERIFY(!readBytes(settings::iniPath()).contains(plain.toUtf8()));
        QCOMPARE(settings::readSecret(u"ZUDAK"_s, u"Password"_s).text, plain);

        // The key file: made at the first protection, 32 bytes, owner only.
        QCOMPARE(secret::keyFilePath(), m_dir->filePath(u"lumaren.key"_s));
        QCOMPARE(QFileInfo(secret::keyFilePath()).size(), 32);
        QCOMPARE(QFile::permissions(secret::keyFilePath()), kOwnerOnly);
        QCOMPARE(secret::keyState(), secret::KeyState::Usable);
    }

    void valueThatCannotBeOpened_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("nonce byte altered") << u"nonce"_s;
        QTest::newRow("tag byte altered") << u"tag"_s;
        QTest::newRow("last text byte altered") << u"last"_s;
        QTest::newRow("truncated") << u"cut"_s;
        QTest::newRow("only the marker left") << u"marker"_s;
        QTest::newRow("not base64") << u"garbage"_s;
        QTest::newRow("made with another key") << u"other key"_s;
        QTest::newRow("key file missing") << u"no key"_s;
        QTest::newRow("key file too short") << u"short key"_s;
        QTest::newRow("key file too long") << u"long key"_s;
    }
    void valueThatCannotBeOpened()
    {
        QFETCH(QString, damage);
        QVERIFY(storeInstitution(u"orvos"_s, u"titkos123"_s));
        QString stored = settings::readValue(u"ZUDAK"_s, u"Password"_s);
        const QString key = secret::keyFilePath();
        if (damage == u"nonce")
            stored = alteredValue(stored, 0);
        else if (damage == u"tag")
            stored = alteredValue(stored, 24);
        else if (damage == u"last")
            stored = alteredValue(stored, 24 + 16 + 8);
        else if (damage == u"cut")
            stored = alteredValue(stored, -1, 1);
        else if (damage == u"marker")
            stored = u"{lumaren-secret-2}"_s;
        else if (damage == u"garbage")
            stored = u"{lumaren-secret-2}%%% nem base64 %%%"_s;
        else if (damage == u"other key")
            writeBytes(key, QByteArray(32, 'k'));
        else if (damage == u"no key")
            QVERIFY(QFile::remove(key));
        else if (damage == u"short key")
            writeBytes(key, readBytes(key).left(31));
        else
            writeBytes(key, readBytes(key) + '\n');
        QVERIFY(settings::saveSection(u"ZUDAK"_s, {{u"Login"_s, u"orvos"_s}, {u"Password"_s, stored}}));

        const settings::SecretValue read = settings::readSecret(u"ZUDAK"_s, u"Password"_s);
        QCOMPARE(read.text, QString());
        QVERIFY(read.cannotOpen);
        QCOMPARE(settings::readSecretValue(u"ZUDAK"_s, u"Password"_s), QString());

        // The user is told which file holds the key and that the passwords
        // must be typed again.
        const QString message = secret::cannotOpenMessage();
        QVERIFY2(message.contains(key), qPrintable(message));
        QVERIFY2(message.contains(u"újra meg kell adni"_s), qPrintable(message));
    }

    void clearTextReadThenProtected()
    {
        // An earlier version's file holds the passwords in clear text.
        writeBytes(settings::iniPath(),
                   "[ZUDAK]\r\nLogin=dr.kiss\r\nPassword=R\xc3\xa9gi\r\n[AKVO]\r\nSZINK=1\r\nPassword=R\xc3\xa9gi\r\n");
        const QString plain = u"Régi"_s;
        QVERIFY(!secret::isProtected(plain));
        const settings::SecretValue read = settings::readSecret(u"ZUDAK"_s, u"Password"_s);
        QCOMPARE(read.text, plain);
        QVERIFY(!read.cannotOpen);

        // The institution window stores what it read, protected.
        QVERIFY(storeInstitution(u"dr.kiss"_s, read.text));
        QVERIFY(settings::readValue(u"ZUDAK"_s, u"Password"_s).startsWith(u"{lumaren-secret-2}"_s));
        QCOMPARE(settings::readSecretValue(u"ZUDAK"_s, u"Password"_s), plain);

        // A section that keeps its password unseen protects it too.
        const std::optional<settings::Value> kept = settings::keptSecret(u"AKVO"_s, u"Password"_s);
        QVERIFY(kept);
        QVERIFY(kept->secret);
        QVERIFY(settings::saveSection(u"AKVO"_s, {{u"SZINK"_s, u"1"_s}, *kept}));
        QVERIFY(settings::readValue(u"AKVO"_s, u"Password"_s).startsWith(u"{lumaren-secret-2}"_s));
        QCOMPARE(settings::readSecretValue(u"AKVO"_s, u"Password"_s), plain);
    }

    void lostKeyIsRenewedByTheNextStore_data()
    {
        QTest::addColumn<QString>("loss");
        QTest::addColumn<QString>("said");
        QTest::newRow("missing") << u"missing"_s << u"hiányzik"_s;
        QTest::newRow("damaged") << u"damaged"_s << u"sérült"_s;
    }
    void lostKeyIsRenewedByTheNextStore()
    {
        QFETCH(QString, loss);
        QFETCH(QString, said);
        QVERIFY(storeInstitution(u"orvos"_s, u"régi"_s));
        QVERIFY(settings::saveSection(u"AKVO"_s, {{u"SZINK"_s, u"1"_s}, {u"Password"_s, u"akvo"_s, true}}));
        const QString akvo = settings::readValue(u"AKVO"_s, u"Password"_s);
        const QString key = secret::keyFilePath();
        if (loss == u"missing") {
            QVERIFY(QFile::remove(key));
        } else {
            // Damaged and readable by everyone: the new key is owner-only all the same.
            writeBytes(key, "not a key");
            QVERIFY(QFile::setPermissions(key, kOwnerOnly | QFileDevice::ReadOther));
        }

        QVERIFY(settings::readSecret(u"ZUDAK"_s, u"Password"_s).cannotOpen);
        QVERIFY(secret::cannotOpenMessage().contains(said));
        QVERIFY(secret::cannotOpenMessage().contains(u"új kulcsfájlt"_s));

        // The password typed again is stored under a new owner-only key.
        QVERIFY(storeInstitution(u"orvos"_s, u"új"_s));
        QCOMPARE(secret::keyState(), secret::KeyState::Usable);
        QCOMPARE(QFile::permissions(key), kOwnerOnly);
        QCOMPARE(settings::readSecretValue(u"ZUDAK"_s, u"Password"_s), u"új"_s);

        // The practice system's password, made with the lost key, is kept as
        // it stands by its section's store (it opens again if the old key
        // file comes back) and still says it cannot be opened.
        const std::optional<settings::Value> kept = settings::keptSecret(u"AKVO"_s, u"Password"_s);
        QVERIFY(kept);
        QVERIFY(!kept->secret);
        QCOMPARE(kept->value, akvo);
        QVERIFY(settings::saveSection(u"AKVO"_s, {{u"SZINK"_s, u"1"_s}, *kept}));
        QCOMPARE(settings::readValue(u"AKVO"_s, u"Password"_s), akvo);
        QVERIFY(settings::readSecret(u"AKVO"_s, u"Password"_s).cannotOpen);
    }

    void usableOrUnreadableKeyIsNeverReplaced()
    {
        // A usable key that does not open a value stays: other values depend on it.
        writeBytes(secret::keyFilePath(), QByteArray(32, 'j'));
        const std::optional<QString> other = secret::protectSecret(u"titok"_s);
        QVERIFY(other);
        writeBytes(secret::keyFilePath(), QByteArray(32, 'k'));
        QVERIFY(secret::reveal(*other).cannotOpen);
        QVERIFY(storeInstitution(u"a"_s, u"uj"_s));
        QCOMPARE(readBytes(secret::keyFilePath()), QByteArray(32, 'k'));
        QVERIFY(secret::cannotOpenMessage().contains(u"más kulccsal"_s));

        // A key file that cannot be read (here a folder, which stops root
        // too) is left alone, and nothing is stored.
        QVERIFY(QFile::remove(secret::keyFilePath()));
        QVERIFY(QDir(m_dir->path()).mkdir(u"lumaren.key"_s));
        const QByteArray before = readBytes(settings::iniPath());
        QCOMPARE(secret::keyState(), secret::KeyState::Unreadable);
        QVERIFY(!secret::protectSecret(u"x"_s));
        QVERIFY(!storeInstitution(u"b"_s, u"masik"_s));
        QCOMPARE(readBytes(settings::iniPath()), before);
        QVERIFY(QFileInfo(secret::keyFilePath()).isDir());
        QVERIFY(secret::cannotOpenMessage().contains(secret::keyFilePath()));
    }

    void plainAndEmptyValues()
    {
        // A clear-text value of an earlier file is the password and needs no key.
        QCOMPARE(secret::reveal(u"jelszó"_s).text, u"jelszó"_s);
        QVERIFY(!secret::reveal(u"jelszó"_s).cannotOpen);
        QVERIFY(!settings::keptSecret(u"AKVO"_s, u"Password"_s));
        QCOMPARE(secret::protectSecret(QString()), std::optional<QString>(QString()));
        QVERIFY(!QFileInfo::exists(secret::keyFilePath()));
    }

private:
    QTemporaryDir *m_dir = nullptr;
};

QTEST_GUILESS_MAIN(TestSecret)
#include "tst_secret.moc"
