#pragma once

#include "network/liveupdate.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QSaveFile;
class QTimer;
class QUrl;

// The two transfers of the live update, both asynchronous so the window keeps
// painting while they wait: the version search (four small text files, over
// the program's own proxy setting) and the download of one file into the
// working folder (over the system's proxy configuration, as every download
// of the program has always gone).
//
// Only http and https addresses are read, and only an HTTP answer 200 counts
// as arrived; what a transfer may take is bounded (TransferLimits). A
// download goes into a temporary file beside its target and takes the
// target's place only when every byte announced has arrived; until then an
// existing file of that name is left as it was. https addresses are read with the certificates checked (a
// certificate that does not check out fails the read).
namespace lum::network {

class HttpClient;

// Bytes of a download read and written at a time.
inline constexpr qint64 kBlockBytes = 4096;

// What a transfer may take. No real version file or update file comes near
// these; a peer that sends without end, or a byte now and then, is cut off.
struct TransferLimits {
    // A version file longer than this is not a version file.
    qint64 versionFileBytes = 64;
    // One version file must arrive whole within this time.
    int versionFileMs = 30000;
    // A download larger than this is not one of the update's files.
    qint64 downloadBytes = qint64(1) << 30;
    // A download that brings fewer than idleBytes within idleMs is stalled;
    // each window is counted afresh, so a trickle cannot keep it going.
    int idleMs = 30000;
    qint64 idleBytes = 16 * 1024;
};
const TransferLimits &transferLimits();
// For the tests: limits small enough to be met within a second.
void setTransferLimits(const TransferLimits &limits);

// The connection of the version reads: no proxy at all when ProxyHasznal is
// below 1 (whatever the environment names), the named HTTP proxy otherwise.
QNetworkProxy versionReadProxy(const UpdateSettings &settings);

// An error of a download, numbered as the program has always numbered it.
inline constexpr int kInvalidArgument = 5;
inline constexpr int kDiskFull = 61; // the file could not be written whole
inline constexpr int kInternetError = -2147220504;
inline const QString kOpenUrlFailed = QStringLiteral("An error occurred calling InternetOpenUrl function");
inline const QString kReadFailed = QStringLiteral("An error occurred calling InternetReadFile function");

struct TransferError {
    int number = 0;      // 0: no error
    QString description; // the error's own text
    QString detail;      // what it concerned: the address (and HTTP answer) or the file
    QString message;     // what the user is told, in Hungarian, with the address or file
    bool ok() const { return number == 0; }
};

// Reads the four version files in the search order, one after the other.
class VersionSearch : public QObject {
    Q_OBJECT
public:
    explicit VersionSearch(const UpdateSettings &settings, QObject *parent = nullptr);
    ~VersionSearch() override;

    void start();
    bool isRunning() const { return m_reply != nullptr; }

signals:
    // One version file arrived whole with the answer 200; its bytes as text
    // (one character per byte). The read of a file longer than the limit
    // stops there, and the file arrives as the limit and one byte more,
    // which is then not a version.
    void versionRead(lum::network::UpdateItem item, const QString &text);
    // All four were read.
    void finished();
    // A read failed (no connection, unknown host, refused by the proxy, an
    // answer other than 200, not a web address, over the time limit); the
    // search stops there.
    void failed(const QString &reason);

private:
    void readNext();
    void onReadFinished();

    UpdateSettings m_settings;
    HttpClient *m_manager;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_deadline;
    QByteArray m_body;
    int m_next = 0;
    bool m_tooLong = false;
};

// Copies one address into one file (CopyURLToFile of the update window).
class UrlDownload : public QObject {
    Q_OBJECT
public:
    explicit UrlDownload(QObject *parent = nullptr);
    ~UrlDownload() override;

    // Starts the copy; progress() after each block written, finished() once,
    // also for an empty address or file name (error 5), never from within
    // start() itself.
    void start(const QString &address, const QString &file);
    bool isRunning() const { return m_running; }
    // The size the server announced for the copy under way (its
    // Content-Length), -1 when it announced none or nothing is under way.
    qint64 announcedBytes() const;

signals:
    void progress(qint64 bytesWritten);
    void finished(const lum::network::TransferError &error);

private:
    void onReadyRead();
    void onFinished();
    void checkStalled();
    TransferError tooLarge() const;
    int writeErrorNumber() const;
    bool openTarget();
    void writeAvailable();
    void fail(TransferError error);
    void complete(const TransferError &error);

    HttpClient *m_manager;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_target;
    QTimer *m_stallCheck;
    QString m_address;
    QString m_file;
    qint64 m_written = 0;
    qint64 m_received = 0;        // bytes of the answer so far, its header aside
    qint64 m_receivedAtCheck = 0; // as it stood at the last stall check
    bool m_running = false;
    bool m_failed = false;
};

// The file system's error as a transfer error (number and its usual text).
TransferError fileError(int number, const QString &file);

} // namespace lum::network

Q_DECLARE_METATYPE(lum::network::TransferError)
