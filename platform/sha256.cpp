#include "platform/sha256.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

namespace lum::files {

namespace {

// The digest's implementation, looked up among the providers once for the
// program. Given EVP_sha256(), every set-up of a sum looks it up again, under
// the library's locks, which costs more than summing a note of a few lines;
// a run sums dozens of such files. Kept for the program's life.
const EVP_MD *sha256Method()
{
    static const EVP_MD *const method = [] {
        const EVP_MD *fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        return fetched ? fetched : EVP_sha256();
    }();
    return method;
}

} // namespace

Sha256::Sha256() : m_context(EVP_MD_CTX_new())
{
    if (m_context && EVP_DigestInit_ex(m_context, sha256Method(), nullptr) != 1) {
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
    // A part as large as the file (the next read then tells its end), a
    // megabyte at most: most files summed are notes of a few kilobytes.
    constexpr qint64 kPart = qint64(1) << 20;
    QByteArray part(qsizetype(std::clamp<qint64>(file.size() + 1, 1, kPart)), Qt::Uninitialized);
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

std::vector<Sha256::FileSum> Sha256::ofFiles(const QStringList &paths)
{
    std::vector<FileSum> sums(size_t(paths.size()));
    const auto sum = [&](qsizetype i) {
        errno = 0;
        FileSum &into = sums[size_t(i)];
        into.sum = ofFile(paths[i]);
        if (!into.sum)
            into.error = errno ? errno : EIO;
    };
    // Small files (the lists and notes of a weekly report) are summed one
    // after the other here: a thread of their own would cost more than
    // their sums.
    constexpr qint64 kSmallTogether = qint64(1) << 20;
    qint64 together = 0;
    for (const QString &path : paths)
        together += std::max<qint64>(QFileInfo(path).size(), 0);
    if (together <= kSmallTogether) {
        for (qsizetype i = 0; i < paths.size(); ++i)
            sum(i);
        return sums;
    }
    std::vector<std::thread> helpers;
    for (qsizetype i = 1; i < paths.size(); ++i) {
        try {
            helpers.emplace_back(sum, i);
        } catch (const std::system_error &) {
            sum(i); // no thread to be had: on this one
        }
    }
    if (!paths.isEmpty())
        sum(0);
    for (std::thread &helper : helpers)
        helper.join();
    return sums;
}

void Sha256::prepare()
{
    sha256Method();
}

} // namespace lum::files
