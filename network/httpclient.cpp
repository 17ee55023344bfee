/*
 * Implements a small HTTP/1.1 client that returns QNetworkReply objects: get and post make an
 * HttpReply. It connects on a later event-loop turn, sends one request head with Connection:
 * close, and parses the answer in stages, from the status line and headers to a body framed by
 * length, by chunks or by the connection's close. Body bytes go through decode into m_out, or into
 * m_compressed for zlib. pump stops reading the socket while m_out holds m_heldLimit bytes and
 * resumes once readData drains it. A redirect reconnects the same reply. CookieJar bounds the
 * cookies it keeps and sends.
 */
#include "network/httpclient.h"

#include <QNetworkCookie>
#include <QNetworkProxyFactory>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace lum::network {

namespace {

// A status line, a header line or a chunk-size line longer than this is no
// HTTP; all the header lines of one answer (its trailer included) together
// no more than kMaxHeadBytes, in at most kMaxHeaderLines lines.
constexpr qint64 kMaxLineBytes = 8 * 1024;
// m_headBytes starts at the status line's size, so the status line counts toward this bound as
// well.
constexpr qint64 kMaxHeadBytes = 64 * 1024;
// Checked before a line is appended, so a head holds at most 256 header lines.
constexpr int kMaxHeaderLines = 256;
// Bytes of the body taken from the socket at a time.
constexpr qint64 kPieceBytes = 16 * 1024;

// Where the reason of an answer that cannot be read is kept on its reply.
const auto kUnreadableAnswerAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 1);

// What went wrong in an answer: the reply's error text, as Qt's own network
// access words it, and the reason the program shows; a reason only when the
// peer did answer.
struct Problem {
    QString text;
    QString reason;
};

// Used for a body cut short and for a close within a status line once the peer has sent something.
Problem closedWithin()
{
    return {QStringLiteral("The remote host closed the connection within the answer"),
            QStringLiteral("a kiszolgáló a válasz közben bontotta a kapcsolatot")};
}

Problem notHttp()
{
    return {QStringLiteral("The answer is not HTTP"), QStringLiteral("az első sora nem HTTP státuszsor")};
}

Problem badChunk(const QString &text)
{
    return {text, QStringLiteral("hibás a darabolása (chunked)")};
}

Problem longHead(const QString &text)
{
    return {text, QStringLiteral("túl hosszú a fejléce")};
}

Problem notExpanded(const QString &text)
{
    return {text, QStringLiteral("a tömörített válasz nem bontható ki")};
}

// 300 and 304 are not listed, so they stand as final answers; headEnded gives 304 no body.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The error of an answer of 400 or above, as Qt's own network access names it.
QNetworkReply::NetworkError statusError(int status)
{
    // A status without its own case maps by its class: 502 falls to the default and, being 500 or
    // above, gives UnknownServerError; 418 gives UnknownContentError.
    switch (status) {
    case 401: return QNetworkReply::AuthenticationRequiredError;
    case 403: return QNetworkReply::ContentAccessDenied;
    case 404: return QNetworkReply::ContentNotFoundError;
    case 405: return QNetworkReply::ContentOperationNotPermittedError;
    case 407: return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409: return QNetworkReply::ContentConflictError;
    case 410: return QNetworkReply::ContentGoneError;
    case 500: return QNetworkReply::InternalServerError;
    case 501: return QNetworkReply::OperationNotImplementedError;
    case 503: return QNetworkReply::ServiceUnavailableError;
    default: return status >= 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

// A socket's error as a reply's; viaProxy: the socket itself was connected
// to an HTTP proxy (the request in absolute form), so what concerns the
// other end concerns the proxy.
QNetworkReply::NetworkError socketError(QAbstractSocket::SocketError error, bool viaProxy)
{
    // Only the errors about the far end change with viaProxy. Errors the socket reports about its
    // own proxy (SOCKS or a CONNECT tunnel) always map to proxy errors.
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return viaProxy ? QNetworkReply::ProxyConnectionRefusedError : QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::HostNotFoundError:
        return viaProxy ? QNetworkReply::ProxyNotFoundError : QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return viaProxy ? QNetworkReply::ProxyTimeoutError : QNetworkReply::TimeoutError;
    case QAbstractSocket::RemoteHostClosedError:
        return viaProxy ? QNetworkReply::ProxyConnectionClosedError : QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError: return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::ProxyAuthenticationRequiredError: return QNetworkReply::ProxyAuthenticationRequiredError;
    case QAbstractSocket::ProxyConnectionRefusedError: return QNetworkReply::ProxyConnectionRefusedError;
    case QAbstractSocket::ProxyConnectionClosedError: return QNetworkReply::ProxyConnectionClosedError;
    case QAbstractSocket::ProxyConnectionTimeoutError: return QNetworkReply::ProxyTimeoutError;
    case QAbstractSocket::ProxyNotFoundError: return QNetworkReply::ProxyNotFoundError;
    case QAbstractSocket::ProxyProtocolError: return QNetworkReply::UnknownProxyError;
    default: return QNetworkReply::UnknownNetworkError;
    }
}

// A header name or value that would end its line or the head early.
bool breaksTheHead(const QByteArray &text)
{
    // CR or LF would end the header line early and let the rest read as a further header; NUL is
    // refused as well.
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

// One request and its answer. The socket, its read buffer bounded, is read
// only while what waits decoded for the reader is below its bound; reading
// resumes when the reader takes it.
class HttpReply final : public QNetworkReply {
public:
    HttpReply(HttpClient *client, QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
              const QByteArray &body);
    ~HttpReply() override;

    void abort() override;
    // held() is what has been decoded but not yet read; QNetworkReply's own count is added on top.
    qint64 bytesAvailable() const override { return held() + QNetworkReply::bytesAvailable(); }
    void setReadBufferSize(qint64 size) override
    {
        QNetworkReply::setReadBufferSize(size);
        // Zero (unbounded in Qt's terms) or a negative size keeps kHeldBytes, and a larger size is
        // capped at it. So 4096 gives 4096, while 0 gives kHeldBytes.
        m_heldLimit = size > 0 ? std::min(size, kHeldBytes) : kHeldBytes;
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    // Status is entered again after an interim answer and at the start of each connection,
    // redirects included.
    enum class Stage { Status, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done };
    // UntilClose also serves a Transfer-Encoding that does not end in chunked.
    enum class Framing { Length, Chunked, UntilClose };
    // Progress: the pump loops on. Wait: the pump ends until the socket brings more. Stop: the
    // reply has finished, or a redirect has handed it to a new connection.
    enum class Step { Progress, Wait, Stop };

    void connectTo(const QUrl &url);
    void sendRequest();
    void pump();
    void schedulePump();
    Step step();
    std::optional<Step> takeLine(QByteArray *line, NetworkError closed, const Problem &closedProblem,
                                 const Problem &tooLong);
    Step statusLine();
    Step headerLine();
    Step headEnded();
    Step bodyPiece(qint64 limit);
    void startDecoding();
    bool decode(const QByteArray &piece);
    bool canInflate() const;
    bool inflateSome();
    void onSocketError(QAbstractSocket::SocketError error);
    void fail(NetworkError error, const QString &text);
    void fail(NetworkError error, const Problem &problem);
    void complete();
    void dropSocket();
    qint64 held() const { return m_out.size() - m_outPos; }
    QByteArray header(const QByteArray &name) const;

    QPointer<HttpClient> m_client;
    QByteArray m_method;
    QByteArray m_body;
    int m_redirectsLeft = 0;
    QNetworkRequest::RedirectPolicy m_redirectPolicy = QNetworkRequest::NoLessSafeRedirectPolicy;

    QTcpSocket *m_socket = nullptr;
    // Set per connection: a plain request through an HTTP proxy is sent in absolute form to the
    // proxy itself.
    bool m_absoluteForm = false; // the socket goes to an HTTP proxy
    QNetworkProxy m_proxy;
    bool m_peerClosed = false;
    bool m_interimRead = false; // an interim answer (100 Continue) came on this connection
    QString m_tlsErrors;

    Stage m_stage = Stage::Status;
    Framing m_framing = Framing::UntilClose;
    // Counts down as body bytes are read, for Length framing and for each chunk.
    qint64 m_remaining = 0; // of the announced body or the chunk
    int m_status = 0;
    QByteArray m_reason;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    // Bytes of the status line, the header lines and the trailer lines, measured against
    // kMaxHeadBytes.
    qint64 m_headBytes = 0;

    std::unique_ptr<z_stream> m_zlib;
    bool m_zlibStarted = false; // inflateInit2 done, once the stream's form is known
    // Chosen from the first two compressed bytes; it decides the window bits given to inflateInit2
    // and whether another gzip member may follow.
    bool m_rawDeflate = false;
    QByteArray m_compressed; // taken from the socket, not yet expanded
    bool m_zlibEnded = false;

    QByteArray m_out; // decoded, from m_outPos on not yet read
    qsizetype m_outPos = 0;
    // The bound on held(): pump takes no more from the socket while this many decoded bytes wait
    // unread.
    qint64 m_heldLimit = kHeldBytes;
    // Decoded bytes put into m_out over the whole reply; this is the count sent with
    // downloadProgress.
    qint64 m_delivered = 0;
    // Stays -1 unless an uncompressed Content-Length announced the size.
    qint64 m_total = -1;
    // Collapses many reads into one queued pump.
    bool m_pumpQueued = false;
};

HttpReply::HttpReply(HttpClient *client, QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
                     const QByteArray &body)
    : QNetworkReply(client), m_client(client), m_body(body)
{
    setOperation(operation);
    setRequest(request);
    setUrl(request.url());
    // Unbuffered: QIODevice keeps no buffer of its own, so every read comes to readData and m_out
    // is the only store of decoded bytes.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_method = operation == QNetworkAccessManager::PostOperation ? QByteArrayLiteral("POST") : QByteArrayLiteral("GET");
    m_redirectsLeft = request.maximumRedirectsAllowed();
    m_redirectPolicy = QNetworkRequest::RedirectPolicy(
        request.attribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy).toInt());
    // Started from the event loop: nothing is signalled from within get() or post().
    QTimer::singleShot(0, this, [this] {
        // An abort before this turn of the event loop has already finished the reply, so nothing
        // is connected.
        if (!isFinished())
            connectTo(url());
    });
}

HttpReply::~HttpReply()
{
    // inflateEnd only after inflateInit2 succeeded, because m_zlibStarted is set only then.
    if (m_zlib && m_zlibStarted)
        inflateEnd(m_zlib.get());
}

void HttpReply::dropSocket()
{
    if (!m_socket)
        return;
    QTcpSocket *socket = std::exchange(m_socket, nullptr);
    // Disconnecting first means the abort sends no disconnected or errorOccurred into this reply.
    // deleteLater is used because this may run inside one of the socket's own signals.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void HttpReply::connectTo(const QUrl &target)
{
    // Runs for the first request and for each redirect. It resets the per-connection state but not
    // m_redirectsLeft, m_method or m_body, which headEnded has already adjusted.
    dropSocket();
    if (!m_client) {
        fail(OperationCanceledError, QStringLiteral("Operation canceled"));
        return;
    }
    if (!isWebAddress(target)) {
        fail(ProtocolUnknownError, QStringLiteral("Protocol \"%1\" is unknown").arg(target.scheme()));
        return;
    }
    setUrl(target);
    m_stage = Stage::Status;
    m_interimRead = false;
    m_peerClosed = false;
    m_tlsErrors.clear();
    const bool tls = target.scheme().toLower() == QLatin1String("https");
    QString host = target.host();
    // An address without a port uses 443 for https and 80 otherwise.
    quint16 port = quint16(target.port(tls ? 443 : 80));
    QNetworkProxy socketProxy(QNetworkProxy::NoProxy);
    m_proxy = m_client->proxyFor(target);
    m_absoluteForm = false;
    // Through an HTTP proxy, a plain request goes to the proxy in absolute form. An https request
    // is tunnelled with CONNECT only through HttpProxy; through a caching proxy it connects
    // directly. A SOCKS5 proxy is always given to the socket, and any other type connects
    // directly.
    switch (m_proxy.type()) {
    case QNetworkProxy::HttpProxy:
    case QNetworkProxy::HttpCachingProxy:
        if (!tls) {
            // A plain request goes to the proxy itself, its address whole.
            m_absoluteForm = true;
            host = m_proxy.hostName();
            port = m_proxy.port();
        } else if (m_proxy.type() == QNetworkProxy::HttpProxy) {
            socketProxy = m_proxy; // a tunnel (CONNECT) through the proxy
        }
        break;
    case QNetworkProxy::Socks5Proxy: socketProxy = m_proxy; break;
    default: break;
    }
    // The request is sent on encrypted, not on connected, so nothing leaves the socket before the
    // handshake is done.
    QSslSocket *secure = tls ? new QSslSocket(this) : nullptr;
    m_socket = secure ? secure : new QTcpSocket(this);
    m_socket->setProxy(socketProxy);
    // Once its buffer is full the socket stops reading, so a reader that does not drain also holds
    // back the peer.
    m_socket->setReadBufferSize(kSocketBufferBytes);
    connect(m_socket, &QIODevice::readyRead, this, &HttpReply::pump);
    connect(m_socket, &QAbstractSocket::disconnected, this, [this] {
        m_peerClosed = true;
        pump();
    });
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &HttpReply::onSocketError);
    if (secure) {
        connect(secure, &QSslSocket::encrypted, this, &HttpReply::sendRequest);
        connect(secure, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
            // Never ignored: the handshake fails with them.
            QStringList texts;
            for (const QSslError &e : errors)
                texts << e.errorString();
            // onSocketError uses these texts in place of the socket's own text when the handshake
            // fails.
            m_tlsErrors = texts.join(QStringLiteral("; "));
        });
        secure->connectToHostEncrypted(host, port);
    } else {
        connect(m_socket, &QAbstractSocket::connected, this, &HttpReply::sendRequest);
        m_socket->connectToHost(host, port);
    }
}

void HttpReply::sendRequest()
{
    const QUrl target = url();
    QByteArray path = target.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty())
        path = "/";
    if (target.hasQuery())
        path += '?' + target.query(QUrl::FullyEncoded).toLatin1();
    const QByteArray requestTarget =
        m_absoluteForm ? target.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment) : path;
    QByteArray head = m_method + ' ' + requestTarget + " HTTP/1.1\r\n";
    head += "Host: " + target.authority(QUrl::FullyEncoded | QUrl::RemoveUserInfo).toLatin1() + "\r\n";
    head += "Connection: close\r\n";
    head += "Accept-Encoding: gzip, deflate\r\n";
    const QNetworkRequest &asked = request();
    bool agent = false;
    // Headers this method writes itself are skipped, and so is Cookie, so only the jar's cookies
    // are sent.
    for (const QByteArray &name : asked.rawHeaderList()) {
        const QByteArray value = asked.rawHeader(name);
        const QByteArray lower = name.toLower();
        if (lower == "host" || lower == "connection" || lower == "content-length" || lower == "accept-encoding"
            || lower == "cookie")
            continue;
        if (breaksTheHead(name) || breaksTheHead(value)) {
            fail(ProtocolInvalidOperationError, QStringLiteral("A request header holds a line break"));
            return;
        }
        // A POST turned into GET by a 301, 302 or 303 redirect has no body, so its Content-Type is
        // dropped.
        if (m_method == "GET" && lower == "content-type")
            continue; // a body's own header, not of a redirected GET
        agent = agent || lower == "user-agent";
        head += name + ": " + value + "\r\n";
    }
    if (!agent)
        head += "User-Agent: Mozilla/5.0\r\n";
    // Only in absolute form; a tunnelled request travels inside TLS, and no proxy credentials are
    // added to it here.
    if (m_absoluteForm && !m_proxy.user().isEmpty())
        head += "Proxy-Authorization: Basic "
                + (m_proxy.user() + QLatin1Char(':') + m_proxy.password()).toUtf8().toBase64() + "\r\n";
    if (m_client) {
        const QByteArray cookies = m_client->cookies().header(target);
        // A cookie line that would break the head is left out, and the request goes without
        // cookies.
        if (!cookies.isEmpty() && !breaksTheHead(cookies))
            head += "Cookie: " + cookies + "\r\n";
    }
    if (m_method == "POST")
        head += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n";
    head += "\r\n";
    m_socket->write(head);
    if (m_method == "POST")
        m_socket->write(m_body);
    emit requestSent();
}

void HttpReply::schedulePump()
{
    // Queued, so pump never runs inside a reader's own read call.
    if (m_pumpQueued || isFinished())
        return;
    m_pumpQueued = true;
    QMetaObject::invokeMethod(this, &HttpReply::pump, Qt::QueuedConnection);
}

// Takes what the socket holds, as far as the reader's share allows, and
// tells the reader.
void HttpReply::pump()
{
    // Cleared first, so reads made while this pump runs can queue the next one.
    m_pumpQueued = false;
    if (isFinished() || !m_socket)
        return;
    const qint64 before = m_delivered;
    // Signals emitted during step (metaDataChanged, redirected) and below may abort or delete the
    // reply; self tells whether it still exists.
    const QPointer<HttpReply> self(this);
    while (held() < m_heldLimit) {
        // Compressed bytes already taken are expanded before more is pulled from the socket, and
        // both stop once held() reaches m_heldLimit.
        if (canInflate()) {
            if (!inflateSome())
                return;
            continue;
        }
        if (m_stage == Stage::Done)
            break;
        const Step s = step();
        if (!self || isFinished())
            return;
        if (s == Step::Stop)
            return; // failed, or started again elsewhere (a redirect)
        if (s == Step::Wait)
            break;
    }
    // readyRead and downloadProgress are emitted only when this pump added bytes.
    if (m_delivered > before) {
        emit readyRead();
        if (!self || isFinished())
            return;
        emit downloadProgress(m_delivered, m_total);
        if (!self || isFinished())
            return;
    }
    // When the stage is Done but compressed bytes still wait for room, completion comes from a
    // later pump, queued by readData once the reader takes bytes.
    if (m_stage == Stage::Done && m_compressed.isEmpty())
        complete();
}

qint64 HttpReply::readData(char *data, qint64 maxSize)
{
    // Copies from m_outPos on. When everything is read, m_out is emptied, and each read queues a
    // pump because room has opened. It returns -1 only once finished with nothing held; 0 means
    // more may come.
    const qint64 n = std::min(maxSize, held());
    if (n > 0) {
        memcpy(data, m_out.constData() + m_outPos, size_t(n));
        m_outPos += n;
        if (m_outPos == m_out.size()) {
            m_out.clear();
            m_outPos = 0;
        }
        schedulePump();
        return n;
    }
    return isFinished() ? -1 : 0;
}

// A whole line of the head or of the chunk framing; without one, the step
// to take instead (wait for more, or fail: too long, or the peer gone).
std::optional<HttpReply::Step> HttpReply::takeLine(QByteArray *line, NetworkError closed, const Problem &closedProblem,
                                                   const Problem &tooLong)
{
    // A whole line that does not end in a newline was cut at the bound, and so is too long.
    // Without a whole line, kMaxLineBytes already waiting is too long as well.
    const bool whole = m_socket->canReadLine();
    if (whole)
        *line = m_socket->readLine(kMaxLineBytes);
    if ((whole && !line->endsWith('\n')) || (!whole && m_socket->bytesAvailable() >= kMaxLineBytes)) {
        fail(ProtocolFailure, tooLong);
        return Step::Stop;
    }
    if (whole) {
        // Accepts CRLF or a bare LF as the line end.
        line->chop(line->endsWith("\r\n") ? 2 : 1);
        return std::nullopt;
    }
    // Without a whole line the step waits, unless the peer has closed; then the partial line
    // counts as a cut-off answer.
    if (!m_peerClosed)
        return Step::Wait;
    fail(closed, closedProblem);
    return Step::Stop;
}

HttpReply::Step HttpReply::step()
{
    switch (m_stage) {
    case Stage::Status: return statusLine();
    case Stage::Headers: return headerLine();
    case Stage::Body: return bodyPiece(m_framing == Framing::Length ? m_remaining : kPieceBytes);
    case Stage::ChunkData: return bodyPiece(m_remaining);
    case Stage::ChunkSize:
    case Stage::ChunkEnd:
    case Stage::Trailers: {
        QByteArray line;
        if (const auto instead = takeLine(&line, RemoteHostClosedError, closedWithin(),
                                          badChunk(QStringLiteral("An answer's chunk is malformed"))))
            return *instead;
        if (m_stage == Stage::ChunkEnd) {
            // The line after a chunk's data must be empty; anything else means the chunk was
            // longer than its size said.
            if (!line.isEmpty()) {
                fail(ProtocolFailure, badChunk(QStringLiteral("An answer's chunk is longer than announced")));
                return Step::Stop;
            }
            m_stage = Stage::ChunkSize;
        } else if (m_stage == Stage::Trailers) {
            // Trailer lines add to the same count as the head, so head and trailer together stay
            // within kMaxHeadBytes.
            m_headBytes += line.size();
            if (m_headBytes > kMaxHeadBytes) {
                fail(ProtocolFailure, longHead(QStringLiteral("The answer's trailer is too long")));
                return Step::Stop;
            }
            if (line.isEmpty())
                m_stage = Stage::Done;
        } else {
            // An extension after ';' is ignored, and at most 15 hex digits are read, so the size
            // stays well inside qint64. For example "1a;x=y" gives 26 bytes, and "0" leads to the
            // trailers.
            const qsizetype extension = line.indexOf(';');
            const QByteArray digits = (extension < 0 ? line : line.left(extension)).trimmed();
            bool ok = !digits.isEmpty() && digits.size() <= 15;
            const qint64 size = ok ? digits.toLongLong(&ok, 16) : 0;
            if (!ok || size < 0) {
                fail(ProtocolFailure, badChunk(QStringLiteral("An answer's chunk size is malformed")));
                return Step::Stop;
            }
            m_remaining = size;
            m_stage = size == 0 ? Stage::Trailers : Stage::ChunkData;
        }
        return Step::Progress;
    }
    case Stage::Done: return Step::Wait;
    }
    return Step::Wait;
}

HttpReply::Step HttpReply::statusLine()
{
    QByteArray line;
    // A peer that closes before it sent anything has not answered; one that
    // closes within its first line, or within the line after an interim
    // answer, has.
    const bool answered = m_interimRead || m_socket->bytesAvailable() > 0;
    // The error names the proxy only when nothing was answered on an absolute-form connection.
    // Without an answer the problem has no reason, so no reason attribute is set.
    if (const auto instead =
            takeLine(&line, answered || !m_absoluteForm ? RemoteHostClosedError : ProxyConnectionClosedError,
                     answered ? closedWithin()
                              : Problem{QStringLiteral("The remote host closed the connection before answering"), {}},
                     notHttp()))
        return *instead;
    // "HTTP/1.1 200 OK"
    const QList<QByteArray> parts = line.split(' ');
    // Needs "HTTP/1." and a three-character code. "HTTP/1.1 404 Not Found" gives status 404 and,
    // from everything after the second space, the reason "Not Found".
    bool ok = line.startsWith("HTTP/1.") && parts.size() >= 2 && parts.at(1).size() == 3;
    const int status = ok ? parts.at(1).toInt(&ok) : 0;
    if (!ok || status < 100) {
        fail(ProtocolFailure, notHttp());
        return Step::Stop;
    }
    m_status = status;
    // Once set, it stays true for this connection, so a close after an interim answer counts as an
    // answer cut short.
    m_interimRead = m_interimRead || status < 200;
    m_reason = parts.size() > 2 ? line.mid(line.indexOf(' ', line.indexOf(' ') + 1) + 1) : QByteArray();
    m_headers.clear();
    // The status line starts the count of this head; the lines of an interim head are not carried
    // over.
    m_headBytes = line.size();
    m_stage = Stage::Headers;
    return Step::Progress;
}

HttpReply::Step HttpReply::headerLine()
{
    QByteArray line;
    if (const auto instead = takeLine(&line, RemoteHostClosedError, closedWithin(),
                                      longHead(QStringLiteral("An answer's header line is too long"))))
        return *instead;
    if (line.isEmpty())
        return headEnded();
    m_headBytes += line.size();
    if (m_headBytes > kMaxHeadBytes || m_headers.size() >= kMaxHeaderLines) {
        fail(ProtocolFailure, longHead(QStringLiteral("The answer's header is too long")));
        return Step::Stop;
    }
    // A folded line joins the previous value with one space. With no header before it, it falls to
    // the colon check below.
    if ((line.startsWith(' ') || line.startsWith('\t')) && !m_headers.isEmpty()) {
        m_headers.last().second += ' ' + line.trimmed(); // an obsolete folded line
        return Step::Progress;
    }
    const qsizetype colon = line.indexOf(':');
    const QByteArray name = line.left(colon);
    // The name before the colon must be non-empty and hold no space or tab.
    if (colon <= 0 || name.contains(' ') || name.contains('\t')) {
        fail(ProtocolFailure, Problem{QStringLiteral("An answer's header line is malformed"),
                                      QStringLiteral("hibás a fejléce (egy sora nem „név: érték” alakú)")});
        return Step::Stop;
    }
    m_headers.append({name, line.mid(colon + 1).trimmed()});
    return Step::Progress;
}

QByteArray HttpReply::header(const QByteArray &name) const
{
    QByteArray value;
    // Repeated headers join in the order they came, with ", ": two Via lines "a" and "b" give "a,
    // b". Names match regardless of case.
    for (const auto &[n, v] : m_headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            value += (value.isEmpty() ? "" : ", ") + v;
    return value;
}

HttpReply::Step HttpReply::headEnded()
{
    if (m_status < 200) {
        // An interim answer (100 Continue); the answer follows. Nothing of
        // its head is kept, its cookies neither: a peer could send them
        // without end before any answer.
        m_stage = Stage::Status;
        return Step::Progress;
    }
    // Cookies are kept from every final head, redirects included, under the current address, so a
    // cookie set by a redirecting server goes with the next request.
    if (m_client) {
        QList<QByteArray> setCookies;
        for (const auto &[name, value] : std::as_const(m_headers))
            if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
                setCookies << value;
        m_client->cookies().keep(setCookies, url());
    }
    const QByteArray location = header("Location");
    // With ManualRedirectPolicy a 3xx answer stands as the final answer. A 3xx without Location
    // stands as final too.
    if (isRedirect(m_status) && !location.isEmpty() && m_redirectPolicy != QNetworkRequest::ManualRedirectPolicy) {
        const QUrl next = url().resolved(QUrl::fromEncoded(location));
        // The redirect count is checked before the target, so even an allowed target fails once no
        // redirects are left.
        if (m_redirectsLeft <= 0) {
            fail(TooManyRedirectsError, QStringLiteral("Too many redirects"));
            return Step::Stop;
        }
        // Under any policy other than manual, https followed by anything other than https is
        // refused.
        const bool lessSafe = url().scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https");
        if (!isWebAddress(next) || lessSafe) {
            fail(InsecureRedirectError, QStringLiteral("Insecure redirect to %1").arg(next.toString()));
            return Step::Stop;
        }
        --m_redirectsLeft;
        // As Qt does: only 307 and 308 keep the method and the body.
        if (m_status != 307 && m_status != 308) {
            m_method = "GET";
            m_body.clear();
        }
        // Emitted before connecting; if a slot aborts the reply, no new connection is made. Stop
        // is returned either way, because connectTo has already restarted the stages.
        emit redirected(next);
        if (isFinished())
            return Step::Stop;
        connectTo(next);
        return Step::Stop;
    }
    // The final answer: its head is the reply's.
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_status);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, m_reason);
    const QByteArray coding = header("Content-Encoding").trimmed().toLower();
    // Only a single coding of gzip, x-gzip or deflate is expanded; any other body is passed on as
    // it came.
    const bool decoding = coding == "gzip" || coding == "x-gzip" || coding == "deflate";
    for (const auto &[name, value] : std::as_const(m_headers)) {
        // The length of a compressed body is not what the reader gets.
        if (decoding && name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            continue;
        const QByteArray previous = rawHeader(name);
        const bool cookie = name.compare("Set-Cookie", Qt::CaseInsensitive) == 0;
        // Repeated Set-Cookie values join with a newline, other repeated headers with ", ".
        setRawHeader(name, previous.isEmpty() ? value : previous + (cookie ? "\n" : ", ") + value);
    }
    const QByteArray transferCoding = header("Transfer-Encoding").trimmed().toLower();
    const QByteArray length = header("Content-Length").trimmed();
    // A 204 or 304 answer has no body, whatever its headers say.
    if (m_method == "HEAD" || m_status == 204 || m_status == 304) {
        m_stage = Stage::Done;
    } else if (!transferCoding.isEmpty()) {
        // Transfer-Encoding takes precedence over Content-Length; a coding that does not end in
        // chunked is read until the close.
        m_framing = transferCoding.endsWith("chunked") ? Framing::Chunked : Framing::UntilClose;
        m_stage = m_framing == Framing::Chunked ? Stage::ChunkSize : Stage::Body;
    } else if (!length.isEmpty()) {
        bool ok = false;
        const qint64 n = length.toLongLong(&ok);
        // Because header() joins repeated lines with ", ", two Content-Length lines are refused
        // just like "10, 10".
        if (!ok || n < 0 || length.contains(',')) {
            fail(ProtocolFailure, Problem{QStringLiteral("The answer's length is malformed"),
                                          QStringLiteral("hibás a hossza (Content-Length)")});
            return Step::Stop;
        }
        m_framing = Framing::Length;
        m_remaining = n;
        m_total = decoding ? -1 : n;
        m_stage = n == 0 ? Stage::Done : Stage::Body;
    } else {
        m_framing = Framing::UntilClose;
        m_stage = Stage::Body;
    }
    if (decoding && m_stage != Stage::Done)
        startDecoding();
    const QPointer<HttpReply> self(this);
    // Slots of metaDataChanged may abort or delete the reply; self tells the caller whether to go
    // on.
    emit metaDataChanged();
    return self && !isFinished() ? Step::Progress : Step::Stop;
}

HttpReply::Step HttpReply::bodyPiece(qint64 limit)
{
    // Takes at most the smallest of what the socket holds, the limit and 16 KiB. With Length
    // framing the limit is m_remaining, so bytes past the body stay unread.
    const qint64 n = std::min({m_socket->bytesAvailable(), limit, kPieceBytes});
    if (n <= 0) {
        if (!m_peerClosed)
            return Step::Wait;
        // A close ends a body read until close normally; a body cut short under Length or chunk
        // framing fails.
        if (m_stage == Stage::Body && m_framing == Framing::UntilClose) {
            m_stage = Stage::Done;
            return Step::Progress;
        }
        fail(RemoteHostClosedError, closedWithin());
        return Step::Stop;
    }
    const QByteArray piece = m_socket->read(n);
    if (piece.isEmpty())
        return Step::Wait;
    if (m_stage == Stage::ChunkData || m_framing == Framing::Length)
        m_remaining -= piece.size();
    if (m_stage == Stage::ChunkData && m_remaining == 0)
        m_stage = Stage::ChunkEnd;
    else if (m_stage == Stage::Body && m_framing == Framing::Length && m_remaining == 0)
        m_stage = Stage::Done;
    return decode(piece) ? Step::Progress : Step::Stop;
}

// The stream's form is told by its first two bytes, so expanding starts once
// they have come (inflateSome).
void HttpReply::startDecoding()
{
    // make_unique value-initialises the z_stream, so its allocator fields are null and zlib uses
    // its defaults.
    m_zlib = std::make_unique<z_stream>();
}

bool HttpReply::canInflate() const
{
    if (m_compressed.isEmpty())
        return false;
    // Two bytes tell the form; fewer only when nothing more comes.
    return m_zlibStarted || m_compressed.size() >= 2 || m_stage == Stage::Done;
}

bool HttpReply::decode(const QByteArray &piece)
{
    if (m_zlib) {
        m_compressed += piece;
        return true;
    }
    // Reuses the buffer once it is fully read, and drops the read prefix once it exceeds
    // kHeldBytes, so m_out does not grow without end.
    if (m_outPos > 0 && m_outPos == m_out.size()) {
        m_out.clear();
        m_outPos = 0;
    } else if (m_outPos > kHeldBytes) {
        m_out.remove(0, m_outPos);
        m_outPos = 0;
    }
    m_out += piece;
    m_delivered += piece.size();
    return true;
}

// Expands what was taken, no more than the reader's share at a time.
bool HttpReply::inflateSome()
{
    if (m_zlibEnded) {
        // Bytes after the end of the stream are dropped.
        m_compressed.clear(); // what follows the compressed stream
        return true;
    }
    if (!m_zlibStarted) {
        // A deflate answer is meant to be zlib-wrapped, yet many servers send
        // the bare stream: a zlib header is a method byte of deflate and a
        // check that makes the first two bytes a multiple of 31. Anything
        // else is read as the bare stream. gzip, also where a deflate answer
        // is meant, is told by zlib itself.
        const auto cmf = uchar(m_compressed.at(0));
        const auto flg = m_compressed.size() > 1 ? uchar(m_compressed.at(1)) : 0;
        const bool gzip = cmf == 0x1f && flg == 0x8b;
        // For example, the bytes 0x78 0x9c have method 8, window bits 7, and 0x789c = 30876 = 31 ×
        // 996, so they form a zlib header. MAX_WBITS + 32 lets zlib accept either gzip or zlib;
        // -MAX_WBITS reads the bare stream.
        const bool zlibHeader = (cmf & 0x0f) == Z_DEFLATED && (cmf >> 4) <= 7 && (cmf * 256 + flg) % 31 == 0;
        m_rawDeflate = m_compressed.size() < 2 || (!gzip && !zlibHeader);
        if (inflateInit2(m_zlib.get(), m_rawDeflate ? -MAX_WBITS : MAX_WBITS + 32) != Z_OK) {
            fail(ProtocolFailure, notExpanded(QStringLiteral("The compressed answer cannot be expanded")));
            return false;
        }
        m_zlibStarted = true;
    }
    if (m_outPos > 0) {
        m_out.remove(0, m_outPos);
        m_outPos = 0;
    }
    // The output grows by exactly the room left, so held() never rises past m_heldLimit.
    const qint64 room = m_heldLimit - held();
    const qsizetype start = m_out.size();
    m_out.resize(start + room);
    z_stream &z = *m_zlib;
    z.next_in = reinterpret_cast<Bytef *>(m_compressed.data());
    z.avail_in = uInt(m_compressed.size());
    z.next_out = reinterpret_cast<Bytef *>(m_out.data() + start);
    z.avail_out = uInt(room);
    const int result = ::inflate(&z, Z_NO_FLUSH);
    const qint64 produced = room - z.avail_out;
    m_out.resize(start + produced);
    // Keeps only the input zlib has not consumed.
    m_compressed.remove(0, m_compressed.size() - z.avail_in);
    m_delivered += produced;
    if (result == Z_STREAM_END) {
        // A gzip answer may be several members one after the other.
        if (!m_rawDeflate && m_compressed.startsWith("\x1f\x8b"))
            inflateReset(&z);
        else
            m_zlibEnded = true;
        return true;
    }
    // Z_BUF_ERROR is no failure when output was produced or the input ran out; the next pump
    // continues.
    if (result == Z_OK || (result == Z_BUF_ERROR && produced > 0))
        return true;
    if (result == Z_BUF_ERROR && m_compressed.isEmpty())
        return true; // waits for more
    fail(ProtocolFailure, notExpanded(QStringLiteral("The compressed answer cannot be expanded")));
    return false;
}

void HttpReply::onSocketError(QAbstractSocket::SocketError error)
{
    if (isFinished())
        return;
    // The socket reports the peer's close as an error too; it is handled as the end of the
    // connection.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        // The end of the connection; what the socket still holds is read.
        m_peerClosed = true;
        pump();
        return;
    }
    const QString text = !m_tlsErrors.isEmpty() && error == QAbstractSocket::SslHandshakeFailedError ? m_tlsErrors
                         : m_socket ? m_socket->errorString()
                                    : QString();
    fail(socketError(error, m_absoluteForm), text);
}

void HttpReply::fail(NetworkError error, const QString &text)
{
    // Runs once: a second failure, or a failure after completion, changes nothing.
    if (isFinished())
        return;
    // The socket is dropped first so it sends nothing more. finished is emitted only if the
    // errorOccurred slots left the reply alive.
    dropSocket();
    m_compressed.clear();
    setError(error, text);
    setFinished(true);
    const QPointer<HttpReply> self(this);
    emit errorOccurred(error);
    if (self)
        emit finished();
}

void HttpReply::fail(NetworkError error, const Problem &problem)
{
    if (isFinished())
        return;
    // The reason attribute is set only when the peer answered, which is what unreadableAnswer
    // reports.
    if (!problem.reason.isEmpty())
        setAttribute(kUnreadableAnswerAttribute, problem.reason);
    fail(error, problem.text);
}

void HttpReply::complete()
{
    if (isFinished())
        return;
    // A compressed stream that has not reached its end means the body was cut short.
    if (m_zlib && !m_zlibEnded) {
        fail(ProtocolFailure, Problem{QStringLiteral("The compressed answer ends early"),
                                      QStringLiteral("a tömörített válasz hiányos")});
        return;
    }
    dropSocket();
    setFinished(true);
    const QPointer<HttpReply> self(this);
    // An answer of 400 or above still finishes with its body readable; the reply's error is set
    // from its status and reason phrase.
    if (m_status >= 400) {
        setError(statusError(m_status), QStringLiteral("Error transferring %1 - server replied: %2")
                                            .arg(url().toString(), QString::fromLatin1(m_reason)));
        emit errorOccurred(error());
    }
    if (self)
        emit finished();
}

void HttpReply::abort()
{
    if (isFinished())
        return;
    dropSocket();
    // Bytes not yet read are dropped, so readData yields nothing after an abort.
    m_out.clear();
    m_outPos = 0;
    m_compressed.clear();
    QNetworkReply::close();
    setError(OperationCanceledError, QStringLiteral("Operation canceled"));
    setFinished(true);
    const QPointer<HttpReply> self(this);
    emit errorOccurred(OperationCanceledError);
    if (self)
        emit finished();
}

} // namespace

HttpClient::HttpClient(QObject *parent) : QObject(parent)
{
    // Until a proxy is given, every address connects directly.
    setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

HttpClient::~HttpClient() = default;

void HttpClient::setProxy(const QNetworkProxy &proxy)
{
    // The same proxy is used for every address.
    m_proxyFor = [proxy](const QUrl &) { return proxy; };
}

void HttpClient::setProxyFor(std::function<QNetworkProxy(const QUrl &)> choose)
{
    m_proxyFor = std::move(choose);
}

QNetworkProxy HttpClient::proxyFor(const QUrl &url) const
{
    return m_proxyFor(url);
}

QNetworkReply *HttpClient::get(const QNetworkRequest &request)
{
    // The reply's parent is the client, so it is deleted with the client unless the caller deletes
    // it earlier.
    return new HttpReply(this, QNetworkAccessManager::GetOperation, request, QByteArray());
}

QNetworkReply *HttpClient::post(const QNetworkRequest &request, const QByteArray &body)
{
    return new HttpReply(this, QNetworkAccessManager::PostOperation, request, body);
}

void CookieJar::keep(const QList<QByteArray> &setCookies, const QUrl &url)
{
    // Each Set-Cookie value is parsed on its own and stored under the address the answer came
    // from.
    for (const QByteArray &value : setCookies)
        setCookiesFromUrl(QNetworkCookie::parseCookies(value), url);
}

// When an insert makes a domain's count exceed kMaxCookiesPerDomain, the oldest cookie whose
// domain string equals the new one's is removed. If the whole jar is then still over kMaxCookies,
// its oldest cookie goes as well.
bool CookieJar::insertCookie(const QNetworkCookie &cookie)
{
    // A cookie that could not stand in the Cookie header line is refused when
    // it is set: kept, it would make the whole header unsendable, the
    // session's cookie with it.
    if (cookie.name().size() + cookie.value().size() > kMaxCookieBytes || breaksTheHead(cookie.name())
        || breaksTheHead(cookie.value()))
        return false;
    if (!QNetworkCookieJar::insertCookie(cookie))
        return false;
    // The jar lists its cookies in the order they were set, the newest last.
    QList<QNetworkCookie> all = allCookies();
    qsizetype sameDomain = 0;
    for (const QNetworkCookie &c : std::as_const(all))
        sameDomain += c.domain() == cookie.domain();
    if (sameDomain <= kMaxCookiesPerDomain && all.size() <= kMaxCookies)
        return true;
    if (sameDomain > kMaxCookiesPerDomain) {
        const auto oldest = std::find_if(all.cbegin(), all.cend(),
                                         [&cookie](const QNetworkCookie &c) { return c.domain() == cookie.domain(); });
        all.erase(oldest);
    }
    if (all.size() > kMaxCookies)
        all.removeFirst();
    setAllCookies(all);
    return true;
}

QByteArray CookieJar::header(const QUrl &url) const
{
    // The cookies of the address in the usual order (longer paths first);
    // past the bound, those set longest ago are left out.
    const QList<QNetworkCookie> matching = cookiesForUrl(url);
    const QList<QNetworkCookie> all = allCookies();
    QList<bool> sent(matching.size(), false);
    qsizetype bytes = 0;
    // Walks from newest to oldest, so the cookies set most recently claim the byte budget first.
    // Each one costs its name=value plus 2 for "; ". The header keeps the order of cookiesForUrl.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        for (qsizetype i = 0; i < matching.size(); ++i) {
            if (sent.at(i) || !matching.at(i).hasSameIdentifier(*it))
                continue;
            const qsizetype size = matching.at(i).toRawForm(QNetworkCookie::NameAndValueOnly).size() + 2;
            if (bytes + size <= kMaxCookieHeaderBytes) {
                sent[i] = true;
                bytes += size;
            }
            // A stored cookie matches at most one entry, so the search stops at its match whether
            // or not it fitted.
            break;
        }
    }
    QByteArray header;
    for (qsizetype i = 0; i < matching.size(); ++i)
        if (sent.at(i))
            header += (header.isEmpty() ? "" : "; ") + matching.at(i).toRawForm(QNetworkCookie::NameAndValueOnly);
    return header;
}

QString unreadableAnswer(const QNetworkReply *reply)
{
    // Empty when no reason was set, as for socket errors or replies made elsewhere.
    return reply->attribute(kUnreadableAnswerAttribute).toString();
}

bool isWebAddress(const QUrl &url)
{
    // Needs a valid address with a host and the scheme http or https, in any case.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QNetworkProxy systemProxyFor(const QUrl &url)
{
    // Takes the first proxy the system suggests for the address; it suits setProxyFor.
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
    return proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.first();
}

} // namespace lum::network
