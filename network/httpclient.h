#pragma once

#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>

#include <functional>

// The program's HTTP client: every transfer of the program (the online
// check's description documents and calls, the live update's version files
// and downloads) goes through it. It speaks HTTP/1.1 over a socket on the
// event loop of the thread that made it, one connection per request, and
// reads from that socket no faster than the caller takes what it brought:
// the socket holds at most kSocketBufferBytes, the decoded answer waiting for
// the caller at most kHeldBytes (or the reply's read buffer size, when
// smaller). A peer that sends without end, chunked or not, or a compressed
// answer that expands without end, fills those and then waits in the
// network; the caller counts every byte it takes and stops the reply when it
// has had enough. Qt's own network access reads ahead on a thread of its
// own, as fast as the peer sends, before any caller can count.
//
// What it keeps of HTTP: http and https (the certificate checked against the
// system's store, as any QSslSocket does by default; no error is ignored), a
// proxy chosen per address (an HTTP proxy: the request in absolute form for
// http, a tunnel for https; SOCKS 5), redirects (unless the request's policy
// is manual; never from https to http; at most the request's number of them;
// only 307 and 308 repeat a POST), gzip and deflate answers (zlib-wrapped or
// raw) expanded as they are read, chunked, announced and close-delimited
// bodies, and the cookies a server sets in a final answer or a redirect (never
// in an interim one), kept within CookieJar's bounds for the next request of
// the same client. The replies are
// QNetworkReply objects with the usual signals, headers, attributes and
// errors (an answer of 400 or above is an error after its body, as with Qt's
// own). Other request attributes are not used.
namespace lum::network {

// What the socket buffers of an answer, and what waits decoded for the
// reader, at most.
inline constexpr qint64 kSocketBufferBytes = 64 * 1024;
inline constexpr qint64 kHeldBytes = 64 * 1024;

// The cookies of one client, bounded as browsers bound theirs: a cookie whose
// name and value exceed kMaxCookieBytes is not kept, nor one with a byte that
// cannot stand in a header line (CR, LF, NUL), which would leave a request
// without any of its cookies; past kMaxCookiesPerDomain
// cookies of one domain or kMaxCookies in all the oldest set is dropped. A
// request carries at most kMaxCookieHeaderBytes of them, the newest first
// chosen, so that whatever a server sets, no request head grows past a few KB
// (most servers refuse a longer header line) and no look-up grows with what
// the server sent.
inline constexpr qsizetype kMaxCookieBytes = 4096;
inline constexpr qsizetype kMaxCookiesPerDomain = 50;
inline constexpr qsizetype kMaxCookies = 300;
inline constexpr qsizetype kMaxCookieHeaderBytes = 8 * 1024;

class CookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    // What a final answer's Set-Cookie headers (one value each) set.
    void keep(const QList<QByteArray> &setCookies, const QUrl &url);
    // The value of a request's Cookie header; empty: no header.
    QByteArray header(const QUrl &url) const;

    bool insertCookie(const QNetworkCookie &cookie) override;
};

class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    // The proxy of every request: one for all (NoProxy: a direct connection),
    // or one chosen per address (a redirect asks again).
    void setProxy(const QNetworkProxy &proxy);
    void setProxyFor(std::function<QNetworkProxy(const QUrl &)> choose);

    // A request under way; the reply belongs to the caller (deleteLater when
    // done). Nothing of it is signalled from within these calls.
    QNetworkReply *get(const QNetworkRequest &request);
    QNetworkReply *post(const QNetworkRequest &request, const QByteArray &body);

    QNetworkProxy proxyFor(const QUrl &url) const;
    CookieJar &cookies() { return m_cookies; }

private:
    std::function<QNetworkProxy(const QUrl &)> m_proxyFor;
    CookieJar m_cookies;
};

// Why a reply failed when the peer answered with what cannot be read as an
// HTTP answer (a broken status line or header, a malformed length or chunk,
// a body that cannot be expanded, the connection closed within the answer),
// in the program's language; empty for any other outcome (no answer at all,
// an answer read whole, one cancelled).
QString unreadableAnswer(const QNetworkReply *reply);

// Only these addresses are read: http and https, with a host.
bool isWebAddress(const QUrl &url);

// The system's proxy for an address (on this platform the environment's
// http_proxy, https_proxy and no_proxy), asked afresh each time.
QNetworkProxy systemProxyFor(const QUrl &url);

} // namespace lum::network
