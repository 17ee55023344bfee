#pragma once

#include "tests/network/peerprocess.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The strict loopback service of wsdlserver/ (python3's standard library):
// one service under many descriptions, http and https, every request checked
// against its description's binding and reported.
namespace lum::test {

class DescriptionPeer {
public:
    // False with the reason in *error when it did not come up.
    bool start(QString *error = nullptr);
    void stop();

    // The service address of a variant ("http://127.0.0.1:<port>/<variant>").
    QString address(const QString &variant, bool tls = false) const;

    // What the server reported since the last clear: one object per request
    // ({"variant", "method", "path", "operation", "problems", "secure"}).
    QList<QJsonObject> requests() { return m_process.lines(); }
    void clearRequests() { m_process.clearLines(); }

private:
    PeerProcess m_process;
    quint16 m_port = 0, m_tlsPort = 0;
};

} // namespace lum::test
