#pragma once

#include "tests/network/peerprocess.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The loopback insurance-status service of soapserver/ (node and the soap
// package), started and stopped by the test.
namespace lum::test {

struct SoapRequest {
    QString soapAction;
    QString contentType;
    QByteArray xml;
};

class SoapPeer {
public:
    ~SoapPeer();

    // Why the peer cannot run here (no node, packages not installed), or
    // the empty text.
    static QString unavailableReason();

    // Starts the server with the login it accepts and the replies by TAJ
    // (see soapserver/server.js); tls serves HTTPS with the test certificate.
    // False with the reason in *error when it did not come up.
    bool start(const QString &user, const QString &password, const QJsonObject &replies, bool tls = false,
               QString *error = nullptr);
    void stop();

    // "http://127.0.0.1:<port>" (https with tls).
    QString address() const;
    quint16 port() const { return m_port; }

    // The requests received so far (reads what the server has printed).
    QList<SoapRequest> requests();
    void clearRequests();

    // The certificate of the authority that signed the test server's certificate.
    static QString caCertificatePath();

private:
    PeerProcess m_process;
    QString m_repliesPath;
    quint16 m_port = 0;
    bool m_tls = false;
};

} // namespace lum::test
