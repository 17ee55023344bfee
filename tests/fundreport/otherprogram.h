#pragma once

// Another workstation's program in the report tests: the sqlite3 tool,
// given statements while it runs. Header only: for the tests that define
// LUMAREN_HU_EXTENSION.
#include "tests/support/lockingprocess.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>

namespace lum::test::reports {

// The collation as an extension of the sqlite3 tool.
inline const QString kHuExtension = QStringLiteral(LUMAREN_HU_EXTENSION);

// Another program working on a database file: the sqlite3 tool with the
// program's collation loaded (the sheets' indexes need it), given statements
// while it runs; it prints each answer as soon as it has it.
class OtherProgram {
public:
    explicit OtherProgram(const QString &file)
    {
        m_tool.start(lum::test::LockingProcess::tool(),
                     {QStringLiteral("-cmd"), QStringLiteral(".load '%1'").arg(kHuExtension), file});
        m_tool.waitForStarted(5000);
    }
    ~OtherProgram() { finish(); }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    void send(const QString &statements) { m_tool.write(statements.toUtf8()); }
    // Waits until the tool has printed the text.
    bool waitFor(const QByteArray &text)
    {
        const QDeadlineTimer deadline(60000);
        while (!m_out.contains(text) && !deadline.hasExpired()) {
            const bool ended = !m_tool.waitForReadyRead(100) && m_tool.state() == QProcess::NotRunning;
            m_out += m_tool.readAllStandardOutput();
            if (ended)
                break;
        }
        return m_out.contains(text);
    }
    // What the tool did, for a test's failure message: whether it runs, how
    // it ended, and what it printed on both channels.
    QString state()
    {
        return QStringLiteral("tool %1 (%2, exit %3); out: %4; errors: %5")
            .arg(m_tool.state() == QProcess::Running ? QStringLiteral("running") : QStringLiteral("not running"),
                 m_tool.errorString(), QString::number(m_tool.exitCode()), QString::fromUtf8(m_out),
                 QString::fromUtf8(errors()));
    }
    QByteArray errors()
    {
        m_errors += m_tool.readAllStandardError();
        return m_errors;
    }
    // The tool ends at the end of its input; a transaction still open goes with it.
    void finish()
    {
        if (m_tool.state() == QProcess::NotRunning)
            return;
        m_tool.closeWriteChannel();
        if (!m_tool.waitForFinished(60000))
            m_tool.kill();
        m_tool.waitForFinished(5000);
    }

private:
    QProcess m_tool;
    QByteArray m_out, m_errors;
};

} // namespace lum::test::reports
