#include "tests/network/descriptionpeer.h"

#include "tests/support/workfolder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

namespace lum::test {

namespace {

constexpr int kStartMs = 30000;

QString serverFolder()
{
    return sourcePath(QStringLiteral("tests/network/wsdlserver"));
}

// The system's python3 first: it starts at once, where a version manager's
// shim on PATH may take seconds.
QString python()
{
    if (QFile::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

} // namespace

DescriptionPeer::~DescriptionPeer()
{
    stop();
}

bool DescriptionPeer::start(QString *error)
{
    stop();
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why + QStringLiteral(": ") + QString::fromUtf8(m_process.readAllStandardError());
        stop();
        return false;
    };
    const QString program = python();
    if (program.isEmpty())
        return fail(QStringLiteral("python3 is not installed"));
    const QString tls = sourcePath(QStringLiteral("tests/network/soapserver/tls"));
    m_buffer.clear();
    m_requests.clear();
    m_port = m_tlsPort = 0;
    m_process.setWorkingDirectory(serverFolder());
    m_process.start(program, {serverFolder() + QStringLiteral("/server.py"), QStringLiteral("--tls-key"),
                              tls + QStringLiteral("/server.key"), QStringLiteral("--tls-cert"),
                              tls + QStringLiteral("/server.pem")});
    if (!m_process.waitForStarted(kStartMs))
        return fail(QStringLiteral("python3 did not start"));
    const QDeadlineTimer deadline(kStartMs);
    while (m_port == 0 && !deadline.hasExpired()) {
        if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
            break;
        readOutput();
    }
    if (m_port == 0)
        return fail(QStringLiteral("the server did not report its ports"));
    return true;
}

void DescriptionPeer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel(); // the server ends when its input closes
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString DescriptionPeer::address(const QString &variant, bool tls) const
{
    return QStringLiteral("%1://127.0.0.1:%2/%3")
        .arg(tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(tls ? m_tlsPort : m_port)
        .arg(variant);
}

void DescriptionPeer::readOutput()
{
    m_buffer += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end).trimmed();
        m_buffer.remove(0, end + 1);
        if (line.startsWith("LISTENING ")) {
            const QList<QByteArray> ports = line.split(' ');
            m_port = quint16(ports.value(1).toUInt());
            m_tlsPort = quint16(ports.value(2).toUInt());
            continue;
        }
        const QJsonObject request = QJsonDocument::fromJson(line).object();
        if (!request.isEmpty())
            m_requests.append(request);
    }
}

QList<QJsonObject> DescriptionPeer::requests()
{
    // What the server printed may still wait in the pipe.
    constexpr int kPipeMs = 100;
    readOutput();
    while (m_process.waitForReadyRead(kPipeMs))
        readOutput();
    return m_requests;
}

void DescriptionPeer::clearRequests()
{
    requests();
    m_requests.clear();
}

} // namespace lum::test
