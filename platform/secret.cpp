#include "platform/secret.h"
#include "platform/setupini.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QtEndian>

#include <array>

namespace lum::secret {
namespace {

constexpr qsizetype kKeySize = 32;
constexpr qsizetype kNonceSize = 16;
constexpr qsizetype kTagSize = 32;

QByteArray randomBytes(qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; i += 4) {
        const quint32 word = QRandomGenerator::system()->generate();
        for (qsizetype j = 0; j < 4 && i + j < count; ++j)
            bytes[i + j] = char((word >> (8 * j)) & 0xFF);
    }
    return bytes;
}

// The key of the key file; created when missing and create is set.
std::optional<QByteArray> loadKey(bool create)
{
    const QString path = keyFilePath();
    if (QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray key = file.readAll();
        if (key.size() != kKeySize)
            return std::nullopt;
        return key;
    }
    if (!create)
        return std::nullopt;
    const QByteArray key = randomBytes(kKeySize);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(key) != key.size() || !file.flush() || !file.commit())
        return std::nullopt;
    return key;
}

QByteArray derive(const QByteArray &key, QByteArrayView purpose)
{
    return QMessageAuthenticationCode::hash(purpose.toByteArray(), key,
                                            QCryptographicHash::Sha256);
}

QByteArray xorKeystream(const QByteArray &text, const QByteArray &encKey, const QByteArray &nonce)
{
    QByteArray out = text;
    quint64 counter = 0;
    for (qsizetype at = 0; at < out.size(); ++counter) {
        std::array<char, 8> count;
        qToBigEndian(counter, count.data());
        QCryptographicHash block(QCryptographicHash::Sha256);
        block.addData(encKey);
        block.addData(nonce);
        block.addData(QByteArrayView(count.data(), count.size()));
        const QByteArray stream = block.result();
        for (qsizetype i = 0; i < stream.size() && at < out.size(); ++i, ++at)
            out[at] = char(out[at] ^ stream[i]);
    }
    return out;
}

QByteArray tagOf(const QByteArray &macKey, const QByteArray &nonce, const QByteArray &cipher)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, macKey);
    mac.addData(QString::fromUtf16(kMarker).toUtf8());
    mac.addData(nonce);
    mac.addData(cipher);
    return mac.result();
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString keyFilePath()
{
    return QFileInfo(settings::iniPath()).absolutePath() + QStringLiteral("/lumaren.key");
}

bool isProtected(const QString &stored)
{
    return stored.startsWith(QString::fromUtf16(kMarker));
}

std::optional<QString> protectSecret(const QString &plain)
{
    if (plain.isEmpty())
        return QString();
    const std::optional<QByteArray> key = loadKey(true);
    if (!key)
        return std::nullopt;
    const QByteArray nonce = randomBytes(kNonceSize);
    const QByteArray cipher = xorKeystream(plain.toUtf8(), derive(*key, "lumaren-secret-enc"), nonce);
    const QByteArray tag = tagOf(derive(*key, "lumaren-secret-mac"), nonce, cipher);
    return QString::fromUtf16(kMarker) + QString::fromLatin1((nonce + cipher + tag).toBase64());
}

QString revealSecret(const QString &stored)
{
    if (!isProtected(stored))
        return stored;
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.mid(QString::fromUtf16(kMarker).size()).toLatin1(),
        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize)
        return QString();
    const std::optional<QByteArray> key = loadKey(false);
    if (!key)
        return QString();
    const QByteArray &data = decoded.decoded;
    const QByteArray nonce = data.left(kNonceSize);
    const QByteArray cipher = data.mid(kNonceSize, data.size() - kNonceSize - kTagSize);
    const QByteArray tag = data.right(kTagSize);
    if (!sameBytes(tag, tagOf(derive(*key, "lumaren-secret-mac"), nonce, cipher)))
        return QString();
    return QString::fromUtf8(xorKeystream(cipher, derive(*key, "lumaren-secret-enc"), nonce));
}

} // namespace lum::secret
