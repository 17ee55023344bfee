#include "network/updatetransfer.h"

#include "platform/fileerrors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

namespace lum::network {
namespace {

constexpr int kHttpOk = 200;
// What a download holds in memory at most before the window writes it.
constexpr qint64 kReadBufferBytes = 16 * kBlockBytes;

// The proxy configuration of the system (on this platform the environment's
// http_proxy, https_proxy and no_proxy), asked afresh for every request.
class SystemProxies : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        return QNetworkProxyFactory::systemProxyForQuery(query);
    }
};

int httpStatus(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QNetworkRequest requestFor(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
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

QString fileErrorText(int number)
{
    switch (number) {
    case err::FileNotFound: return QStringLiteral("File not found");
    case err::PermissionDenied: return QStringLiteral("Permission denied");
    case err::DiskNotReady: return QStringLiteral("Disk not ready");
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

QNetworkProxy versionReadProxy(const UpdateSettings &settings)
{
    if (settings.ProxyHasznal < 1)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, settings.ProxyNev, quint16(settings.ProxyPort));
}

TransferError fileError(int number, const QString &file)
{
    return {number, fileErrorText(number), file};
}

VersionSearch::VersionSearch(const UpdateSettings &settings, QObject *parent)
    : QObject(parent), m_settings(settings), m_manager(new QNetworkAccessManager(this))
{
    // Set explicitly: with the proxy off the reads go direct even when the
    // environment names a proxy.
    m_manager->setProxy(versionReadProxy(settings));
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
    m_tooLong = false;
    m_reply = m_manager->get(requestFor(url));
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > kMaxVersionFileBytes && !m_tooLong) {
            m_tooLong = true;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, &VersionSearch::onReadFinished);
}

void VersionSearch::onReadFinished()
{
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
    const QByteArray body = reply->readAll().left(kMaxVersionFileBytes);
    const UpdateItem item = kSearchOrder[m_next++];
    emit versionRead(item, QString::fromLatin1(body));
    readNext();
}

UrlDownload::UrlDownload(QObject *parent) : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    m_manager->setProxyFactory(new SystemProxies);
}

UrlDownload::~UrlDownload()
{
    dropReply(m_reply);
    // An unfinished target is discarded; the file of that name stays as it was.
}

void UrlDownload::start(const QString &address, const QString &file)
{
    dropReply(m_reply);
    m_target.reset();
    m_address = address;
    m_file = file;
    m_written = 0;
    m_failed = false;
    m_running = true;
    if (address.isEmpty() || file.isEmpty()) {
        m_failed = true;
        const TransferError e{kInvalidArgument, QStringLiteral("Invalid procedure call or argument"), address};
        QMetaObject::invokeMethod(
            this, [this, e] { complete(e); }, Qt::QueuedConnection);
        return;
    }
    m_reply = m_manager->get(requestFor(QUrl(address)));
    m_reply->setReadBufferSize(kReadBufferBytes);
    connect(m_reply, &QNetworkReply::readyRead, this, &UrlDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &UrlDownload::onFinished);
}

bool UrlDownload::openTarget()
{
    if (m_target)
        return true;
    if (httpStatus(m_reply) != kHttpOk) {
        fail({kInternetError, kOpenUrlFailed, describeFailure(m_address, m_reply)});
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

void UrlDownload::writeAvailable()
{
    while (!m_failed && m_reply && m_reply->bytesAvailable() > 0) {
        const QByteArray block = m_reply->read(kBlockBytes);
        if (block.isEmpty())
            break;
        if (m_target->write(block) != block.size()) {
            fail(fileError(err::errorNumberFor(m_target->error(), m_file), m_file));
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
        const bool inBody = m_target != nullptr;
        fail({kInternetError, inBody ? kReadFailed : kOpenUrlFailed, describeFailure(m_address, reply)});
        return;
    }
    if (!openTarget())
        return;
    writeAvailable();
    if (m_failed)
        return;
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() != m_written) {
        fail({kInternetError, kReadFailed, describeFailure(m_address, reply)});
        return;
    }
    if (!m_target->commit()) {
        const int number = err::errorNumberFor(m_target->error(), m_file);
        m_target.reset();
        fail(fileError(number, m_file));
        return;
    }
    m_target.reset();
    dropReply(m_reply);
    complete({});
}

void UrlDownload::fail(TransferError error)
{
    m_failed = true;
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
