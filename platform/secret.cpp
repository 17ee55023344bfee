#include "platform/secret.h"
#include "platform/replacefile.h"
#include "platform/setupini.h"

#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cstring>

namespace lum::secret {
namespace {

constexpr qsizetype kKeySize = crypto_secretbox_KEYBYTES;
static_assert(kKeySize == 32, "the key file holds a 32-byte key");

// A byte buffer that is wiped when it goes (keys, plain texts).
class Wiped {
public:
    Wiped() = default;
    explicit Wiped(qsizetype size) : m_bytes(size, '\0') {}
    explicit Wiped(QByteArray bytes) : m_bytes(std::move(bytes)) { m_bytes.detach(); }
    Wiped(const Wiped &) = delete;
    Wiped &operator=(const Wiped &) = delete;
    ~Wiped() { wipe(); }
    // Takes the bytes in place of the held ones, which are wiped.
    void reset(const QByteArray &bytes)
    {
        wipe();
        m_bytes = bytes;
        m_bytes.detach();
    }
    unsigned char *data() { return reinterpret_cast<unsigned char *>(m_bytes.data()); }
    const unsigned char *data() const { return reinterpret_cast<const unsigned char *>(m_bytes.constData()); }
    qsizetype size() const { return m_bytes.size(); }
    const QByteArray &bytes() const { return m_bytes; }

private:
    void wipe()
    {
        if (!m_bytes.isEmpty())
            sodium_memzero(m_bytes.data(), size_t(m_bytes.size()));
    }
    QByteArray m_bytes;
};

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString marker()
{
    return QString::fromUtf16(kMarker);
}

QString earlierMarker()
{
    return QString::fromUtf16(kEarlierMarker);
}

struct LoadedKey {
    KeyState state = KeyState::Missing;
    Wiped key;
};

void loadKey(LoadedKey *out)
{
    const QString path = keyFilePath();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        out->state = KeyState::Missing;
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out->state = KeyState::Unreadable;
        return;
    }
    Wiped bytes(file.read(kKeySize + 1));
    if (file.error() != QFileDevice::NoError) {
        out->state = KeyState::Unreadable;
        return;
    }
    if (bytes.size() != kKeySize) {
        out->state = KeyState::Damaged;
        return;
    }
    out->state = KeyState::Usable;
    out->key.reset(bytes.bytes());
}

// A new key in the key file, owner-only. A damaged file goes first, so that
// the new file is created with owner-only permissions whatever the old one had.
bool makeKey(LoadedKey *out)
{
    const QString path = keyFilePath();
    if (out->state == KeyState::Damaged && !QFile::remove(path))
        return false;
    Wiped key(kKeySize);
    randombytes_buf(key.data(), size_t(key.size()));
    if (!files::replaceFile(path, key.bytes(), 0600).ok())
        return false;
    out->state = KeyState::Usable;
    out->key.reset(key.bytes());
    return true;
}

// The earlier form: nonce[16] | ciphertext | HMAC-SHA256 tag[32]; the text was
// XORed with SHA-256(encryption key | nonce | 64-bit big-endian block counter)
// blocks. Kept only for reading, on libsodium's SHA-256 and HMAC.
std::optional<QString> openEarlierForm(const QByteArray &data, const Wiped &key)
{
    constexpr qsizetype nonceSize = 16;
    constexpr qsizetype tagSize = crypto_auth_hmacsha256_BYTES;
    if (data.size() < nonceSize + tagSize)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    const unsigned char *nonce = bytes;
    const unsigned char *cipher = bytes + nonceSize;
    const qsizetype cipherSize = data.size() - nonceSize - tagSize;
    const unsigned char *tag = cipher + cipherSize;

    const auto derive = [&key](const char *purpose, Wiped *into) {
        crypto_auth_hmacsha256(into->data(), reinterpret_cast<const unsigned char *>(purpose),
                               std::strlen(purpose), key.data());
    };
    Wiped encKey(crypto_auth_hmacsha256_BYTES);
    Wiped macKey(crypto_auth_hmacsha256_BYTES);
    derive("lumaren-secret-enc", &encKey);
    derive("lumaren-secret-mac", &macKey);

    const QByteArray markerBytes = earlierMarker().toUtf8();
    crypto_auth_hmacsha256_state mac;
    crypto_auth_hmacsha256_init(&mac, macKey.data(), size_t(macKey.size()));
    crypto_auth_hmacsha256_update(&mac, reinterpret_cast<const unsigned char *>(markerBytes.constData()),
                                  size_t(markerBytes.size()));
    crypto_auth_hmacsha256_update(&mac, nonce, nonceSize);
    crypto_auth_hmacsha256_update(&mac, cipher, size_t(cipherSize));
    unsigned char expected[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_final(&mac, expected);
    sodium_memzero(&mac, sizeof mac);
    if (crypto_verify_32(expected, tag) != 0)
        return std::nullopt;

    Wiped plain(cipherSize);
    unsigned char block[crypto_hash_sha256_BYTES];
    for (qsizetype at = 0, counter = 0; at < cipherSize; ++counter) {
        unsigned char count[8];
        for (int i = 0; i < 8; ++i)
            count[i] = static_cast<unsigned char>(quint64(counter) >> (8 * (7 - i)));
        crypto_hash_sha256_state hash;
        crypto_hash_sha256_init(&hash);
        crypto_hash_sha256_update(&hash, encKey.data(), size_t(encKey.size()));
        crypto_hash_sha256_update(&hash, nonce, nonceSize);
        crypto_hash_sha256_update(&hash, count, sizeof count);
        crypto_hash_sha256_final(&hash, block);
        for (qsizetype i = 0; i < qsizetype(sizeof block) && at < cipherSize; ++i, ++at)
            plain.data()[at] = cipher[at] ^ block[i];
    }
    sodium_memzero(block, sizeof block);
    return QString::fromUtf8(plain.bytes());
}

std::optional<QString> openCurrentForm(const QByteArray &data, const Wiped &key)
{
    constexpr qsizetype nonceSize = crypto_secretbox_NONCEBYTES;
    if (data.size() < nonceSize + qsizetype(crypto_secretbox_MACBYTES))
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    const qsizetype boxSize = data.size() - nonceSize;
    Wiped plain(boxSize - qsizetype(crypto_secretbox_MACBYTES));
    if (crypto_secretbox_open_easy(plain.data(), bytes + nonceSize, quint64(boxSize), bytes, key.data()) != 0)
        return std::nullopt;
    return QString::fromUtf8(plain.bytes());
}

} // namespace

QString keyFilePath()
{
    return QFileInfo(settings::iniPath()).absolutePath() + QStringLiteral("/lumaren.key");
}

KeyState keyState()
{
    LoadedKey loaded;
    loadKey(&loaded);
    return loaded.state;
}

bool isProtected(const QString &stored)
{
    return stored.startsWith(marker()) || isEarlierForm(stored);
}

bool isEarlierForm(const QString &stored)
{
    return stored.startsWith(earlierMarker());
}

std::optional<QString> protectSecret(const QString &plain)
{
    if (plain.isEmpty())
        return QString();
    if (!sodiumReady())
        return std::nullopt;
    LoadedKey loaded;
    loadKey(&loaded);
    if (loaded.state == KeyState::Unreadable)
        return std::nullopt;
    if (loaded.state != KeyState::Usable && !makeKey(&loaded))
        return std::nullopt;

    Wiped text(plain.toUtf8());
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + text.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    if (crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, text.data(), quint64(text.size()), nonce,
                              loaded.key.data())
        != 0)
        return std::nullopt;
    return marker() + QString::fromLatin1(out.toBase64());
}

Revealed reveal(const QString &stored)
{
    const bool earlier = isEarlierForm(stored);
    if (!earlier && !stored.startsWith(marker()))
        return {stored, false};
    const Revealed cannotOpen{QString(), true};
    const qsizetype prefix = earlier ? earlierMarker().size() : marker().size();
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(prefix).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || !sodiumReady())
        return cannotOpen;
    LoadedKey loaded;
    loadKey(&loaded);
    if (loaded.state != KeyState::Usable)
        return cannotOpen;
    const std::optional<QString> text = earlier ? openEarlierForm(decoded.decoded, loaded.key)
                                                : openCurrentForm(decoded.decoded, loaded.key);
    if (!text)
        return cannotOpen;
    return {*text, false};
}

QString revealSecret(const QString &stored)
{
    return reveal(stored).text;
}

QString cannotOpenMessage()
{
    const QString path = QFileInfo(keyFilePath()).absoluteFilePath();
    switch (keyState()) {
    case KeyState::Missing:
        return QStringLiteral("A jelszavak kulcsfájlja (%1) hiányzik, ezért a tárolt jelszavak nem olvashatók.\r\n"
                              "A jelszavakat újra meg kell adni; a következő tárolás új kulcsfájlt készít.")
            .arg(path);
    case KeyState::Damaged:
        return QStringLiteral("A jelszavak kulcsfájlja (%1) sérült, ezért a tárolt jelszavak nem olvashatók.\r\n"
                              "A jelszavakat újra meg kell adni; a következő tárolás új kulcsfájlt készít.")
            .arg(path);
    case KeyState::Unreadable:
        return QStringLiteral("A jelszavak kulcsfájlja (%1) nem olvasható, ezért a tárolt jelszavak nem olvashatók.\r\n"
                              "A fájl jogosultságait rendbe kell tenni; addig jelszó nem tárolható.")
            .arg(path);
    case KeyState::Usable:
        break;
    }
    return QStringLiteral("A tárolt jelszó a kulcsfájllal (%1) nem nyitható meg: más kulccsal készült vagy sérült.\r\n"
                          "A jelszót újra meg kell adni.")
        .arg(path);
}

} // namespace lum::secret
