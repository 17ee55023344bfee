#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// A loopback server of the network tests as a child process: it prints
// "LISTENING <port> ..." once it is ready, then one JSON object a line for
// every request it gets, and ends when its standard input closes.
namespace lum::test {

class PeerProcess {
public:
    ~PeerProcess();

    // Starts the program in folder and waits for its LISTENING line (no fixed
    // sleep). False with the reason (and what it wrote to stderr) in *error.
    bool start(const QString &program, const QStringList &arguments, const QString &folder, QString *error = nullptr);
    void stop();

    // The words after LISTENING (the ports).
    QStringList listening() const { return m_listening; }

    // The objects printed since the start or the last clear.
    QList<QJsonObject> lines();
    void clearLines();

private:
    void readOutput();

    QProcess m_process;
    QByteArray m_buffer;
    QStringList m_listening;
    QList<QJsonObject> m_lines;
};

} // namespace lum::test
