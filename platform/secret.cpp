/*
 * Stores setup.ini passwords in secretbox form under a 32-byte key, which is read from the key
 * file beside setup.ini at every call. protectSecret loads the key, makes a new one when the file
 * is missing or damaged, seals the UTF-8 text under a fresh nonce and puts the marker in front.
 * reveal decodes the base64 after the marker strictly and opens it with the loaded key. Keys and
 * plain texts are held in Wiped buffers, so their bytes are zeroed when they go.
 */
#include "platform/secret.h"
#include "platform/replacefile.h"
#include "platform/setupini.h"

#include <QFile>
#include <QFileInfo>

#include <sodium.h>

namespace lum::secret {
namespace {

constexpr qsizetype kKeySize = crypto_secretbox_KEYBYTES;
static_assert(kKeySize == 32, "the key file holds a 32-byte key");

// A byte buffer that is wiped when it goes (keys, plain texts).
class Wiped {
public:
    Wiped() = default;
    explicit Wiped(qsizetype size) : m_bytes(size, '\0') {}
    // detach gives the buffer bytes of its own, so the wipe zeroes this copy and not bytes shared
    // with the caller's array.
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
    // sodium_init runs once for the program and its result is kept, so a failed start makes every
    // later protect or reveal fail.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString marker()
{
    return QString::fromUtf16(kMarker);
}

struct LoadedKey {
    KeyState state = KeyState::Missing;
    Wiped key;
};

void loadKey(LoadedKey *out)
{
    const QString path = keyFilePath();
    const QFileInfo info(path);
    // A dangling symbolic link counts as present. Opening it fails, the state is Unreadable, and
    // protectSecret then makes no new key there.
    if (!info.exists() && !info.isSymLink()) {
        out->state = KeyState::Missing;
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out->state = KeyState::Unreadable;
        return;
    }
    // One byte past the key size is read so that a longer file shows: exactly 32 bytes are Usable,
    // while 33 or more, or fewer than 32, are Damaged.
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
    // Only a damaged file is removed; a missing one is simply created by replaceFile with mode
    // 0600.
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

std::optional<QString> openCurrentForm(const QByteArray &data, const Wiped &key)
{
    constexpr qsizetype nonceSize = crypto_secretbox_NONCEBYTES;
    // The stored bytes are the nonce, the 16-byte tag, then the ciphertext. A 10-byte text gives
    // 24 + 16 + 10 = 50 bytes, a box of 26 and 10 plain bytes; fewer than 40 bytes cannot hold a
    // tag and open nothing.
    if (data.size() < nonceSize + qsizetype(crypto_secretbox_MACBYTES))
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    const qsizetype boxSize = data.size() - nonceSize;
    Wiped plain(boxSize - qsizetype(crypto_secretbox_MACBYTES));
    // A wrong key or altered bytes fail the tag check, and nothing of the plain buffer is
    // returned.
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
    return stored.startsWith(marker());
}

std::optional<QString> protectSecret(const QString &plain)
{
    if (plain.isEmpty())
        return QString();
    if (!sodiumReady())
        return std::nullopt;
    LoadedKey loaded;
    loadKey(&loaded);
    // An unreadable key file is never replaced, because a key it may hold still opens stored
    // values; nothing is protected until it can be read.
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
    if (!isProtected(stored))
        return {stored, false};
    const Revealed cannotOpen{QString(), true};
    const auto decoded =
        QByteArray::fromBase64Encoding(stored.mid(marker().size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Strict decoding: a bad base64 character after the marker makes the value one that cannot be
    // opened.
    if (!decoded || !sodiumReady())
        return cannotOpen;
    LoadedKey loaded;
    loadKey(&loaded);
    // reveal never creates or replaces a key; a missing or damaged file only reports cannotOpen.
    if (loaded.state != KeyState::Usable)
        return cannotOpen;
    const std::optional<QString> text = openCurrentForm(decoded.decoded, loaded.key);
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
        // A usable key that opens nothing means the value was made with another key or was
        // damaged; that message follows the switch.
        break;
    }
    return QStringLiteral("A tárolt jelszó a kulcsfájllal (%1) nem nyitható meg: más kulccsal készült vagy sérült.\r\n"
                          "A jelszót újra meg kell adni.")
        .arg(path);
}

} // namespace lum::secret
