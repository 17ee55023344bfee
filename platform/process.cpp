#include "platform/process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace lum::process {
namespace {
StarterOverride::Starter &current()
{
    static StarterOverride::Starter starter;
    return starter;
}
} // namespace

bool startDetached(const QString &absoluteProgram, const QStringList &arguments,
                   const QString &workingDirectory)
{
    if (current())
        return current()({absoluteProgram, arguments, workingDirectory});
    // A relative name would be looked up on PATH: refuse it.
    if (!QFileInfo(absoluteProgram).isAbsolute())
        return false;
    QProcess process;
    process.setProgram(absoluteProgram);
    process.setArguments(arguments);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    return process.startDetached();
}

int runAndWait(const QString &absoluteProgram, const QStringList &arguments, const QString &workingDirectory,
               int timeoutMs)
{
    if (current())
        return current()({absoluteProgram, arguments, workingDirectory}) ? 0 : kNotStarted;
    if (!QFileInfo(absoluteProgram).isAbsolute())
        return kNotStarted;
    QProcess process;
    process.setProgram(absoluteProgram);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start();
    if (!process.waitForStarted())
        return kNotStarted;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return kCrashed;
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return kCrashed;
    return process.exitCode();
}

QString besideExecutable(const QString &fileName)
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(fileName);
}

StarterOverride::StarterOverride(Starter starter) : m_previous(current())
{
    current() = std::move(starter);
}

StarterOverride::~StarterOverride()
{
    current() = m_previous;
}

} // namespace lum::process
