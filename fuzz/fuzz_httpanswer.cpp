// Fuzz entry point of the HTTP client's reading of an answer: the input is
// what a peer on loopback sends to a GET, byte for byte (status line, heads,
// interim answers, length or chunk framing, a gzip or deflate body), before it
// closes the connection. The client reads it over a real connection as it
// reads every answer, the body taken as it comes. Whatever the bytes, once
// the peer has closed the reply ends, in time, and gives no more than it may.
#include "fuzz/fuzzsupport.h"
#include "network/httpclient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

// An answer read for longer than this has hung; what a small input expands
// to is read up to kMaxBodyBytes, then the reply is stopped.
constexpr int kSecondsPerInput = 5;
constexpr qint64 kMaxBodyBytes = 4 * 1024 * 1024;

// One application and one listening peer for every input.
struct Peer {
    std::unique_ptr<QCoreApplication> app;
    QTcpServer server;
    QByteArray answer;

    Peer()
    {
        static int argc = 1;
        static char name[] = "fuzz_httpanswer";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
        lum::fuzz::check(server.listen(QHostAddress::LocalHost), "the peer listens on loopback");
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
                // The whole request head first, then the answer, then the end.
                auto request = std::make_shared<QByteArray>();
                QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, request] {
                    if (request->contains("\r\n\r\n"))
                        return;
                    *request += socket->readAll();
                    if (!request->contains("\r\n\r\n"))
                        return;
                    socket->write(answer);
                    socket->disconnectFromHost();
                });
            }
        });
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Peer peer;
    peer.answer = lum::fuzz::bytes(data, size);

    lum::network::HttpClient client;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/svc").arg(peer.server.serverPort())));
    // A redirect would lead anywhere the input names: it is the answer read.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QPointer<QNetworkReply> reply = client.get(request);
    qint64 taken = 0;
    QObject::connect(reply, &QIODevice::readyRead, reply, [&] {
        taken += reply->read(kMaxBodyBytes + 1 - taken).size();
        if (taken > kMaxBodyBytes)
            reply->abort();
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kSecondsPerInput * 1000, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    lum::fuzz::check(reply->isFinished(), "the reply ends once the peer has closed");
    // The reason of an answer that cannot be read comes only with an error.
    lum::fuzz::check(lum::network::unreadableAnswer(reply).isEmpty() || reply->error() != QNetworkReply::NoError,
                     "an unreadable answer is an error");
    delete reply;
    // The client's sockets go with their deferred deletes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
