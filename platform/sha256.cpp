#include "platform/sha256.h"

#include <QFile>

#include <openssl/evp.h>

namespace lum::files {

Sha256::Sha256() : m_context(EVP_MD_CTX_new())
{
    if (m_context && EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(m_context);
        m_context = nullptr;
    }
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(m_context);
}

void Sha256::addData(QByteArrayView bytes)
{
    if (m_context && m_result.isEmpty() && !bytes.isEmpty())
        EVP_DigestUpdate(m_context, bytes.data(), size_t(bytes.size()));
}

QByteArray Sha256::result()
{
    if (m_result.isEmpty() && m_context) {
        unsigned char sum[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (EVP_DigestFinal_ex(m_context, sum, &size) == 1)
            m_result = QByteArray(reinterpret_cast<const char *>(sum), int(size));
    }
    return m_result;
}

QByteArray Sha256::hash(QByteArrayView bytes)
{
    Sha256 sum;
    sum.addData(bytes);
    return sum.result();
}

std::optional<QByteArray> Sha256::ofFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    Sha256 sum;
    QByteArray part(qsizetype(1) << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(part.data(), part.size());
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        sum.addData(QByteArrayView(part.constData(), read));
    }
    const QByteArray result = sum.result();
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

} // namespace lum::files
