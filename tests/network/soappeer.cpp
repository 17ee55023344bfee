#include "tests/network/soappeer.h"

#include "tests/support/workfolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace lum::test {

namespace {

constexpr int kStartMs = 20000;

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
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why + QStringLiteral(": ") + QString::fromUtf8(m_process.readAllStandardError());
        stop();
        return false;
    };
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/lumaren-replies-XXXXXX.json"));
    file.setAutoRemove(false);
    if (!file.open())
        return fail(QStringLiteral("cannot write the replies"));
    file.write(QJsonDocument(replies).toJson());
    file.close();
    if (!m_repliesPath.isEmpty())
        QFile::remove(m_repliesPath);
    m_repliesPath = file.fileName();

    const auto [program, prefix] = nodeCommand();
    QStringList args = prefix;
    args << serverFolder() + QStringLiteral("/server.js") << QStringLiteral("--user") << user
         << QStringLiteral("--password") << password << QStringLiteral("--replies") << m_repliesPath;
    if (tls)
        args << QStringLiteral("--tls-key") << serverFolder() + QStringLiteral("/tls/server.key")
             << QStringLiteral("--tls-cert") << serverFolder() + QStringLiteral("/tls/server.pem");
    m_tls = tls;
    m_buffer.clear();
    m_requests.clear();
    m_port = 0;
    m_process.setWorkingDirectory(serverFolder());
    m_process.start(program, args);
    if (!m_process.waitForStarted(kStartMs))
        return fail(QStringLiteral("node did not start"));
    // Waits for the line that names the port (no fixed sleep).
    const QDeadlineTimer deadline(kStartMs);
    while (m_port == 0 && !deadline.hasExpired()) {
        if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
            break;
        readOutput();
    }
    if (m_port == 0)
        return fail(QStringLiteral("the server did not report its port"));
    return true;
}

void SoapPeer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel(); // the server ends when its input closes
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString SoapPeer::address() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_port);
}

void SoapPeer::readOutput()
{
    m_buffer += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end).trimmed();
        m_buffer.remove(0, end + 1);
        if (line.startsWith("LISTENING ")) {
            m_port = quint16(line.mid(10).toUInt());
            continue;
        }
        const QJsonObject request = QJsonDocument::fromJson(line).object().value(QStringLiteral("request")).toObject();
        if (request.isEmpty())
            continue;
        m_requests.append({request.value(QStringLiteral("soapAction")).toString(),
                           request.value(QStringLiteral("contentType")).toString(),
                           request.value(QStringLiteral("xml")).toString().toUtf8()});
    }
}

QList<SoapRequest> SoapPeer::requests()
{
    // What the server printed may still wait in the pipe.
    constexpr int kPipeMs = 100;
    readOutput();
    while (m_process.waitForReadyRead(kPipeMs))
        readOutput();
    return m_requests;
}

void SoapPeer::clearRequests()
{
    requests();
    m_requests.clear();
}

} // namespace lum::test
