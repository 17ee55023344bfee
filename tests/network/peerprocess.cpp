/*
 * Runs a loopback server through QProcess. start launches it and feeds its standard output through
 * readOutput until a LISTENING line arrives; lines later drains what it has printed since.
 * m_buffer keeps any partial line, so output split across reads is parsed only once its newline
 * arrives. stop closes the child's input, and kills it if it does not exit in time.
 */
#include "tests/network/peerprocess.h"

#include <QDeadlineTimer>
#include <QJsonDocument>

namespace lum::test {

namespace {

constexpr int kStartMs = 30000;

} // namespace

PeerProcess::~PeerProcess()
{
    stop();
}

bool PeerProcess::start(const QString &program, const QStringList &arguments, const QString &folder, QString *error)
{
    stop();
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why + QStringLiteral(": ") + QString::fromUtf8(m_process.readAllStandardError());
        stop();
        return false;
    };
    m_buffer.clear();
    m_lines.clear();
    m_listening.clear();
    m_process.setWorkingDirectory(folder);
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(kStartMs))
        return fail(program + QStringLiteral(" did not start"));
    const QDeadlineTimer deadline(kStartMs);
    // One deadline covers the whole wait for the port, not each read.
    while (m_listening.isEmpty() && !deadline.hasExpired()) {
        if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
            break;
        readOutput();
    }
    if (m_listening.isEmpty())
        return fail(QStringLiteral("the server did not report its port"));
    return true;
}

void PeerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel(); // the server ends when its input closes
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void PeerProcess::readOutput()
{
    m_buffer += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end).trimmed();
        m_buffer.remove(0, end + 1);
        if (line.startsWith("LISTENING ")) {
            // Example: "LISTENING 8080 8443" gives {"8080", "8443"}; a later LISTENING line
            // replaces the list.
            m_listening = QString::fromLatin1(line.mid(10)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            continue;
        }
        // A line that is not a JSON object, or is an empty object, is dropped.
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (!object.isEmpty())
            m_lines.append(object);
    }
}

QList<QJsonObject> PeerProcess::lines()
{
    // What the server printed may still wait in the pipe.
    constexpr int kPipeMs = 100;
    readOutput();
    // Keeps reading until 100 ms pass with nothing new, so every call takes at least that long.
    while (m_process.waitForReadyRead(kPipeMs))
        readOutput();
    return m_lines;
}

void PeerProcess::clearLines()
{
    // Drains first, so output already in the pipe is cleared rather than reported after the clear.
    lines();
    m_lines.clear();
}

} // namespace lum::test
