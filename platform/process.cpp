#include "platform/process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QScopeGuard>
#include <algorithm>
#include <chrono>
#include <future>
#include <utility>

namespace lum::process {
namespace {
StarterOverride::Starter &current()
{
    static StarterOverride::Starter starter;
    return starter;
}
std::function<void()> &waitingFunction()
{
    static std::function<void()> waiting;
    return waiting;
}

// Waits for the process's end, at most timeoutMs, in slices when a waiting
// function is set. The waiting function runs the window's events, among
// them the process's own end: a process that ended there is not waited for
// again (its wait would say no, as for a process long gone), it has ended.
bool waitForEnd(QProcess &process, int timeoutMs)
{
    return waitInSlices(
               process, timeoutMs, [&process](int ms) { return process.waitForFinished(ms); }, waitingFunction())
           || process.state() == QProcess::NotRunning;
}
} // namespace

bool waitInSlices(QProcess &process, int timeoutMs, const std::function<bool(int)> &wait,
                  const std::function<void()> &between)
{
    if (!between)
        return wait(timeoutMs);
    QElapsedTimer waited;
    waited.start();
    for (qint64 left = timeoutMs; left > 0; left = timeoutMs - waited.elapsed()) {
        if (wait(int(std::min<qint64>(left, kWaitSliceMs))))
            return true;
        if (process.state() == QProcess::NotRunning)
            return false;
        between();
    }
    return false;
}

WaitingWhileRunning::WaitingWhileRunning(std::function<void()> waiting)
    : m_before(std::exchange(waitingFunction(), std::move(waiting)))
{
}

WaitingWhileRunning::~WaitingWhileRunning()
{
    waitingFunction() = std::move(m_before);
}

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
    return runAndWait(absoluteProgram, arguments, workingDirectory, timeoutMs, nullptr);
}

int runAndWait(const QString &absoluteProgram, const QStringList &arguments, const QString &workingDirectory,
               int timeoutMs, QByteArray *output)
{
    if (output)
        output->clear();
    if (current())
        return current()({absoluteProgram, arguments, workingDirectory}) ? 0 : kNotStarted;
    if (!QFileInfo(absoluteProgram).isAbsolute())
        return kNotStarted;
    QProcess process;
    process.setProgram(absoluteProgram);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!output)
        process.setStandardOutputFile(QProcess::nullDevice());
    // Whatever way it ends, what it wrote is kept.
    const auto kept = qScopeGuard([&] {
        if (output)
            *output = process.readAllStandardOutput();
    });
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start();
    if (!process.waitForStarted())
        return kNotStarted;
    if (!waitForEnd(process, timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return kCrashed;
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return kCrashed;
    return process.exitCode();
}

void runBeside(const std::function<void()> &work)
{
    runBeside(work, waitingFunction(), kWaitSliceMs);
}

void runBeside(const std::function<void()> &work, const std::function<void()> &between, int sliceMs)
{
    if (!between) {
        work();
        return;
    }
    std::future<void> done = std::async(std::launch::async, work);
    while (done.wait_for(std::chrono::milliseconds(sliceMs)) != std::future_status::ready)
        between();
    done.get();
}

StartedBeside::StartedBeside(std::function<void()> work) : m_done(std::async(std::launch::async, std::move(work))) {}

StartedBeside::~StartedBeside()
{
    if (m_done.valid())
        m_done.wait();
}

void StartedBeside::wait()
{
    if (!m_done.valid())
        return;
    // The window's thread runs its events (not the user's input) between
    // slices even without a waiting function: the work may wait for a
    // folder that stopped answering.
    std::function<void()> between = waitingFunction();
    const QCoreApplication *app = QCoreApplication::instance();
    if (!between && app && QThread::currentThread() == app->thread())
        between = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    if (between)
        while (m_done.wait_for(std::chrono::milliseconds(kWaitSliceMs)) != std::future_status::ready)
            between();
    m_done.get();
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
