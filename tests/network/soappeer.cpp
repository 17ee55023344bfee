/*
 * Runs soapserver/server.js under node as a PeerProcess child, with the login it accepts, a
 * replies file and optional TLS, and turns its printed request records into SoapRequest values.
 * start writes the replies JSON to a temporary file that outlives the call; its path is kept so
 * that the next start or the destructor removes it. unavailableReason lets a test skip before
 * calling start when node or the soap package is missing.
 */
#include "tests/network/soappeer.h"

#include "tests/support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace lum::test {

namespace {

QString serverFolder()
{
    return sourcePath(QStringLiteral("tests/network/soapserver"));
}

// node from PATH, else through /usr/bin/env.
QPair<QString, QStringList> nodeCommand()
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (!node.isEmpty())
        return {node, {}};
    // Otherwise node runs through /usr/bin/env with "node" as its first argument; if neither
    // exists, the program is empty.
    if (QFile::exists(QStringLiteral("/usr/bin/env")))
        return {QStringLiteral("/usr/bin/env"), {QStringLiteral("node")}};
    return {};
}

} // namespace

SoapPeer::~SoapPeer()
{
    stop();
    if (!m_repliesPath.isEmpty())
        QFile::remove(m_repliesPath);
}

QString SoapPeer::unavailableReason()
{
    if (!QDir(serverFolder() + QStringLiteral("/node_modules/soap")).exists())
        return QStringLiteral(
            "the test server's packages are not installed: run \"npm ci\" in tests/network/soapserver");
    if (nodeCommand().first.isEmpty())
        return QStringLiteral("node is not installed");
    return QString();
}

QString SoapPeer::caCertificatePath()
{
    return serverFolder() + QStringLiteral("/tls/ca.pem");
}

bool SoapPeer::start(const QString &user, const QString &password, const QJsonObject &replies, bool tls, QString *error)
{
    stop();
    m_port = 0;
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/lumaren-replies-XXXXXX.json"));
    // The child reads this file after the QTemporaryFile is destroyed, so the file must stay on
    // disk.
    file.setAutoRemove(false);
    if (!file.open()) {
        if (error)
            *error = QStringLiteral("cannot write the replies");
        return false;
    }
    file.write(QJsonDocument(replies).toJson());
    file.close();
    // The previous replies file is removed only after the new one has been written.
    if (!m_repliesPath.isEmpty())
        QFile::remove(m_repliesPath);
    m_repliesPath = file.fileName();

    // prefix is empty when node is found on PATH, and {"node"} when it runs through env.
    const auto [program, prefix] = nodeCommand();
    QStringList args = prefix;
    args << serverFolder() + QStringLiteral("/server.js") << QStringLiteral("--user") << user
         << QStringLiteral("--password") << password << QStringLiteral("--replies") << m_repliesPath;
    if (tls)
        args << QStringLiteral("--tls-key") << serverFolder() + QStringLiteral("/tls/server.key")
             << QStringLiteral("--tls-cert") << serverFolder() + QStringLiteral("/tls/server.pem");
    m_tls = tls;
    if (!m_process.start(program, args, serverFolder(), error))
        return false;
    // Only the first LISTENING word is used; with no word the port stays 0.
    m_port = quint16(m_process.listening().value(0).toUInt());
    return true;
}

void SoapPeer::stop()
{
    m_process.stop();
}

QString SoapPeer::address() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_port);
}

QList<SoapRequest> SoapPeer::requests()
{
    QList<SoapRequest> out;
    // Records without a "request" object are skipped; the XML text is stored as UTF-8 bytes.
    for (const QJsonObject &line : m_process.lines()) {
        const QJsonObject request = line.value(QStringLiteral("request")).toObject();
        if (!request.isEmpty())
            out.append({request.value(QStringLiteral("soapAction")).toString(),
                        request.value(QStringLiteral("contentType")).toString(),
                        request.value(QStringLiteral("xml")).toString().toUtf8()});
    }
    return out;
}

void SoapPeer::clearRequests()
{
    m_process.clearLines();
}

} // namespace lum::test
