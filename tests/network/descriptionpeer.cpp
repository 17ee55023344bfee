/*
 * Runs wsdlserver/server.py under python3 as a PeerProcess child, passing it the key and
 * certificate from soapserver/tls, and turns the two ports it reports into service addresses.
 * address gives a usable port only after start has succeeded; before that, or after a failed
 * start, both ports are 0.
 */
#include "tests/network/descriptionpeer.h"

#include "tests/support/workfolder.h"

#include <QFile>
#include <QStandardPaths>

namespace lum::test {

namespace {

// The system's python3 first: it starts at once, where a version manager's
// shim on PATH may take seconds.
QString python()
{
    if (QFile::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

} // namespace

bool DescriptionPeer::start(QString *error)
{
    const QString program = python();
    if (program.isEmpty()) {
        if (error)
            *error = QStringLiteral("python3 is not installed");
        return false;
    }
    const QString folder = sourcePath(QStringLiteral("tests/network/wsdlserver"));
    const QString tls = sourcePath(QStringLiteral("tests/network/soapserver/tls"));
    // Reset first, so a failed start leaves no port from an earlier run.
    m_port = m_tlsPort = 0;
    if (!m_process.start(program,
                         {folder + QStringLiteral("/server.py"), QStringLiteral("--tls-key"),
                          tls + QStringLiteral("/server.key"), QStringLiteral("--tls-cert"),
                          tls + QStringLiteral("/server.pem")},
                         folder, error))
        return false;
    // The first LISTENING word is the plain port and the second is the TLS one; a missing word
    // gives value() an empty string, so that port is 0.
    m_port = quint16(m_process.listening().value(0).toUInt());
    m_tlsPort = quint16(m_process.listening().value(1).toUInt());
    return true;
}

void DescriptionPeer::stop()
{
    m_process.stop();
}

QString DescriptionPeer::address(const QString &variant, bool tls) const
{
    return QStringLiteral("%1://127.0.0.1:%2/%3")
        .arg(tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(tls ? m_tlsPort : m_port)
        .arg(variant);
}

} // namespace lum::test
