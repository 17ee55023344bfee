#include "network/updatetransfer.h"

#include "network/httpclient.h"
#include "platform/fileerrors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

namespace lum::network {
namespace {

constexpr int kHttpOk = 200;
// What a download holds in memory at most before the window writes it.
constexpr qint64 kReadBufferBytes = 16 * kBlockBytes;
constexpr qint64 kBytesPerMiB = 1024 * 1024;

TransferLimits &limits()
{
    static TransferLimits current;
    return current;
}

int httpStatus(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QNetworkRequest requestFor(const QUrl &url)
{
    QNetworkRequest request(url);
    // A redirection never leads from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The program's name as the agent, as the downloads have always said.
    request.setHeader(QNetworkRequest::UserAgentHeader, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    return request;
}

// "http://host/file (HTTP 404)" or the reply's own error text.
QString describeFailure(const QString &address, const QNetworkReply *reply)
{
    const int status = httpStatus(reply);
    if (status != 0 && status != kHttpOk)
        return QStringLiteral("%1 (HTTP %2)").arg(address).arg(status);
    if (reply->error() != QNetworkReply::NoError)
        return QStringLiteral("%1 (%2)").arg(address, reply->errorString());
    return address;
}

// Why a reply failed, in Hungarian, for the message of the window.
QString hungarianReason(const QNetworkReply *reply)
{
    const int status = httpStatus(reply);
    if (status != 0 && status != kHttpOk)
        return status == 404 ? QStringLiteral("HTTP %1: a fájl nincs a kiszolgálón").arg(status)
                             : QStringLiteral("HTTP %1").arg(status);
    // The server answered with what cannot be read as HTTP: the client names
    // what was wrong with it.
    const QString unreadable = unreadableAnswer(reply);
    if (!unreadable.isEmpty())
        return unreadable;
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("a kiszolgáló nem fogadja a kapcsolatot");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("a kiszolgáló bontotta a kapcsolatot");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("a kiszolgáló nem található");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: return QStringLiteral("a kiszolgáló nem válaszolt időben");
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("a kiszolgáló tanúsítványa nem ellenőrizhető");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError: return QStringLiteral("a proxy nem érhető el");
    case QNetworkReply::ProtocolUnknownError: return QStringLiteral("csak http vagy https cím olvasható");
    default: return QStringLiteral("hálózati hiba");
    }
}

QString fileErrorText(int number)
{
    switch (number) {
    case err::FileNotFound: return QStringLiteral("File not found");
    case err::PermissionDenied: return QStringLiteral("Permission denied");
    case err::DiskNotReady: return QStringLiteral("Disk not ready");
    case kDiskFull: return QStringLiteral("Disk full");
    case err::PathNotFound: return QStringLiteral("Path not found");
    default: return QStringLiteral("Path/File access error");
    }
}

// Stops listening to a reply and lets it go.
void dropReply(QPointer<QNetworkReply> &reply)
{
    if (!reply)
        return;
    QNetworkReply *r = reply;
    reply = nullptr;
    r->disconnect();
    // A reply that already failed (an answer like 404 arrives as an error
    // before its body) needs no abort; the deletion ends it.
    if (r->isRunning() && r->error() == QNetworkReply::NoError)
        r->abort();
    r->deleteLater();
}

} // namespace

const TransferLimits &transferLimits()
{
    return limits();
}

void setTransferLimits(const TransferLimits &newLimits)
{
    limits() = newLimits;
}

QNetworkProxy versionReadProxy(const UpdateSettings &settings)
{
    if (settings.ProxyHasznal < 1)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, settings.ProxyNev, quint16(settings.ProxyPort));
}

TransferError fileError(int number, const QString &file)
{
    QString message;
    switch (number) {
    case err::PathNotFound:
        message = QStringLiteral("A letöltés célmappája nem létezik: %1\n"
                                 "Hozza létre a munkakönyvtárban az Upgrade mappát, majd indítsa újra a letöltést!")
                      .arg(QFileInfo(file).absolutePath());
        break;
    case kDiskFull: message = QStringLiteral("Megtelt a lemez, a letöltött fájl nem írható ki: %1").arg(file); break;
    case err::PermissionDenied:
        message = QStringLiteral("A letöltött fájl nem írható ki, nincs hozzá jogosultság: %1").arg(file);
        break;
    default: message = QStringLiteral("A letöltött fájl nem írható ki (hibaszám: %1): %2").arg(number).arg(file); break;
    }
    return {number, fileErrorText(number), file, message};
}

VersionSearch::VersionSearch(const UpdateSettings &settings, QObject *parent)
    : QObject(parent), m_settings(settings), m_manager(new HttpClient(this)), m_deadline(new QTimer(this))
{
    // Set explicitly: with the proxy off the reads go direct even when the
    // environment names a proxy.
    m_manager->setProxy(versionReadProxy(settings));
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        if (m_reply)
            m_reply->abort(); // finishes the read as failed
    });
}

VersionSearch::~VersionSearch()
{
    dropReply(m_reply);
}

void VersionSearch::start()
{
    dropReply(m_reply);
    m_next = 0;
    readNext();
}

void VersionSearch::readNext()
{
    if (m_next >= int(kSearchOrder.size())) {
        emit finished();
        return;
    }
    const QUrl url(m_settings.FrissUrl + filesOf(kSearchOrder[m_next]).versionFile);
    if (!isWebAddress(url)) {
        // A file: or any other address is never read.
        const QString reason = url.toString();
        QMetaObject::invokeMethod(
            this, [this, reason] { emit failed(reason); }, Qt::QueuedConnection);
        return;
    }
    m_tooLong = false;
    m_body.clear();
    m_reply = m_manager->get(requestFor(url));
    m_reply->setReadBufferSize(kBlockBytes);
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        const qint64 limit = transferLimits().versionFileBytes;
        m_body += m_reply->read(limit + 1 - m_body.size());
        if (m_body.size() > limit && !m_tooLong) {
            m_tooLong = true;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, &VersionSearch::onReadFinished);
    m_deadline->start(transferLimits().versionFileMs);
}

void VersionSearch::onReadFinished()
{
    m_deadline->stop();
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    const QString address = reply->url().toString();
    const bool arrived = reply->error() == QNetworkReply::NoError && httpStatus(reply) == kHttpOk;
    const bool cut = m_tooLong && httpStatus(reply) == kHttpOk;
    if (!arrived && !cut) {
        emit failed(describeFailure(address, reply));
        return;
    }
    if (!cut)
        m_body += reply->read(transferLimits().versionFileBytes + 1 - m_body.size());
    const UpdateItem item = kSearchOrder[m_next++];
    emit versionRead(item, QString::fromLatin1(m_body));
    readNext();
}

UrlDownload::UrlDownload(QObject *parent)
    : QObject(parent), m_manager(new HttpClient(this)), m_stallCheck(new QTimer(this))
{
    // The system's proxy configuration, asked afresh for every address.
    m_manager->setProxyFor(systemProxyFor);
    connect(m_stallCheck, &QTimer::timeout, this, &UrlDownload::checkStalled);
}

UrlDownload::~UrlDownload()
{
    dropReply(m_reply);
    // An unfinished target is discarded; the file of that name stays as it was.
}

qint64 UrlDownload::announcedBytes() const
{
    if (!m_reply)
        return -1;
    const QVariant size = m_reply->header(QNetworkRequest::ContentLengthHeader);
    return size.isValid() ? size.toLongLong() : -1;
}

void UrlDownload::start(const QString &address, const QString &file)
{
    dropReply(m_reply);
    m_target.reset();
    m_address = address;
    m_file = file;
    m_written = 0;
    m_received = 0;
    m_receivedAtCheck = 0;
    m_failed = false;
    m_running = true;
    if (address.isEmpty() || file.isEmpty()) {
        fail({kInvalidArgument, QStringLiteral("Invalid procedure call or argument"), address,
              QStringLiteral("Hiányzik a letöltendő fájl címe vagy a cél fájl neve!")});
        return;
    }
    const QUrl url(address);
    if (!isWebAddress(url)) {
        fail({kInternetError, kOpenUrlFailed, address,
              QStringLiteral("Csak http vagy https címről lehet letölteni: %1").arg(address)});
        return;
    }
    m_reply = m_manager->get(requestFor(url));
    m_reply->setReadBufferSize(kReadBufferBytes);
    connect(m_reply, &QNetworkReply::readyRead, this, &UrlDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &UrlDownload::onFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64) { m_received = received; });
    m_stallCheck->start(transferLimits().idleMs);
}

void UrlDownload::checkStalled()
{
    if (m_failed || !m_reply) {
        m_stallCheck->stop();
        return;
    }
    // Measured over each window anew: a byte now and then does not count as
    // the transfer going on.
    if (m_received - m_receivedAtCheck >= transferLimits().idleBytes) {
        m_receivedAtCheck = m_received;
        return;
    }
    fail({kInternetError, m_target ? kReadFailed : kOpenUrlFailed, m_address,
          QStringLiteral("A letöltés megszakadt: a kiszolgáló nem küld adatot, vagy csak nagyon lassan: %1")
              .arg(m_address)});
}

// The refusal of a file larger than the update's files ever are.
TransferError UrlDownload::tooLarge() const
{
    const qint64 limit = transferLimits().downloadBytes;
    const QString size = limit >= kBytesPerMiB ? QStringLiteral("%1 MiB").arg(limit / kBytesPerMiB)
                                               : QStringLiteral("%1 bájt").arg(limit);
    return {kInternetError, kReadFailed, m_address,
            QStringLiteral("A letöltés megszakadt: a fájl nagyobb, mint %1, ez nem a frissítés fájlja: %2")
                .arg(size, m_address)};
}

bool UrlDownload::openTarget()
{
    if (m_target)
        return true;
    if (httpStatus(m_reply) != kHttpOk) {
        fail({kInternetError, kOpenUrlFailed, describeFailure(m_address, m_reply),
              QStringLiteral("A fájl nem tölthető le: %1 (%2)").arg(m_address, hungarianReason(m_reply))});
        return false;
    }
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > transferLimits().downloadBytes) {
        fail(tooLarge());
        return false;
    }
    m_target = std::make_unique<QSaveFile>(m_file);
    if (!m_target->open(QIODevice::WriteOnly)) {
        const int number = err::errorNumberFor(m_target->error(), m_file);
        m_target.reset();
        fail(fileError(number, m_file));
        return false;
    }
    return true;
}

// A write into a folder that exists fails for want of room (a full disk or a
// file-size limit): the file could not be written whole.
int UrlDownload::writeErrorNumber() const
{
    const int number = err::errorNumberFor(m_target->error(), m_file);
    return number == err::DiskNotReady ? kDiskFull : number;
}

void UrlDownload::writeAvailable()
{
    while (!m_failed && m_reply && m_reply->bytesAvailable() > 0) {
        const QByteArray block = m_reply->read(kBlockBytes);
        if (block.isEmpty())
            break;
        if (m_written + block.size() > transferLimits().downloadBytes) {
            fail(tooLarge());
            return;
        }
        if (m_target->write(block) != block.size()) {
            fail(fileError(writeErrorNumber(), m_file));
            return;
        }
        m_written += block.size();
        emit progress(m_written);
    }
}

void UrlDownload::onReadyRead()
{
    if (m_failed)
        return;
    if (httpStatus(m_reply) != kHttpOk) {
        // The body of a refusal (an error page) is not kept; the end of the
        // reply reports it.
        m_reply->readAll();
        return;
    }
    if (openTarget())
        writeAvailable();
}

void UrlDownload::onFinished()
{
    if (m_failed || !m_reply)
        return;
    QNetworkReply *reply = m_reply;
    if (reply->error() != QNetworkReply::NoError) {
        // Before the answer's body: the address could not be opened;
        // within it: the body broke off.
        if (m_target)
            fail({kInternetError, kReadFailed, describeFailure(m_address, reply),
                  QStringLiteral("A letöltés megszakadt: %1 (%2)").arg(m_address, hungarianReason(reply))});
        else
            fail({kInternetError, kOpenUrlFailed, describeFailure(m_address, reply),
                  QStringLiteral("A fájl nem tölthető le: %1 (%2)").arg(m_address, hungarianReason(reply))});
        return;
    }
    if (!openTarget())
        return;
    writeAvailable();
    if (m_failed)
        return;
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() != m_written) {
        fail({kInternetError, kReadFailed, describeFailure(m_address, reply),
              QStringLiteral("A letöltés megszakadt: a kiszolgáló %1 bájtot jelzett, %2 érkezett meg: %3")
                  .arg(announced.toLongLong())
                  .arg(m_written)
                  .arg(m_address)});
        return;
    }
    if (!m_target->commit()) {
        const int number = writeErrorNumber();
        m_target.reset();
        fail(fileError(number, m_file));
        return;
    }
    m_target.reset();
    m_stallCheck->stop();
    dropReply(m_reply);
    complete({});
}

void UrlDownload::fail(TransferError error)
{
    m_failed = true;
    m_stallCheck->stop();
    m_target.reset(); // discards what was written; the old file stays
    dropReply(m_reply);
    // Reported from the event loop, so a caller never sees its own start()
    // or a reply's signal come back into it.
    QMetaObject::invokeMethod(
        this, [this, error] { complete(error); }, Qt::QueuedConnection);
}

void UrlDownload::complete(const TransferError &error)
{
    m_running = false;
    emit finished(error);
}

} // namespace lum::network
