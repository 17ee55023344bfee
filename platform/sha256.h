#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

typedef struct evp_md_ctx_st EVP_MD_CTX;

// SHA-256 sums of the files the program replaces together, which tell a
// file by what it holds. OpenSSL's libcrypto computes them with the
// processor's own instructions where it has them: a report of tens of
// megabytes is summed as it is written, and an earlier file as it is read,
// in a small part of the time the writing takes.
namespace lum::files {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void addData(QByteArrayView bytes);
    // The sum so far (32 bytes); the object takes nothing more afterwards.
    QByteArray result();

    static QByteArray hash(QByteArrayView bytes);
    // The sum of a file's bytes as read; nothing when it cannot be read.
    static std::optional<QByteArray> ofFile(const QString &path);
    // The sums of several files, each read and summed on a thread of its own
    // (the first on the caller's), as ofFile gives it, with the errno of a
    // file that could not be read: a set's earlier files are often a report
    // and its copy of tens of megabytes each, which one thread sums one after
    // the other while the run waits.
    struct FileSum {
        std::optional<QByteArray> sum;
        int error = 0;
    };
    static std::vector<FileSum> ofFiles(const QStringList &paths);
    // Looks the digest up among the library's providers now, which the
    // first time reads the library's configuration and starts its provider
    // (a few milliseconds): called as a report window opens, so that its
    // run's first sum does not wait for it.
    static void prepare();

private:
    EVP_MD_CTX *m_context;
    QByteArray m_result;
};

} // namespace lum::files
