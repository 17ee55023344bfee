#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <future>

class QProcess;

// Starting external programs (the archiver, the converters). A program is
// always started by absolute path with an argument list, never through a
// shell, so no text from a sheet or a setting can turn into a command.
namespace lum::process {

// Starts the program without waiting for it. False when it could not be started.
bool startDetached(const QString &absoluteProgram, const QStringList &arguments,
                   const QString &workingDirectory = QString());

// Starts the program and waits until it ends (at most timeoutMs). Returns its
// exit status; kNotStarted when it could not be started, kCrashed when it
// crashed or did not end in time (it is then killed). Under a StarterOverride
// the override decides: true gives 0, false kNotStarted.
inline constexpr int kNotStarted = -1;
inline constexpr int kCrashed = -2;
int runAndWait(const QString &absoluteProgram, const QStringList &arguments,
               const QString &workingDirectory = QString(), int timeoutMs = 120000);
// The same, keeping what the program wrote (its output and its error output
// as one) in output, for a message that tells why it failed. Under a
// StarterOverride output stays empty.
int runAndWait(const QString &absoluteProgram, const QStringList &arguments, const QString &workingDirectory,
               int timeoutMs, QByteArray *output);

// A slice of a wait after which a window's waiting function runs: short
// enough that a window waiting for a program repaints several times within
// the fifth of a second a user notices.
constexpr int kWaitSliceMs = 50;

// One wait of a process (wait(ms) waits for what is awaited, at most ms),
// at most timeoutMs in all: in slices of kWaitSliceMs with between called
// after each one that ended unfinished, stopping when the process has ended;
// without between, one wait of the whole time.
bool waitInSlices(QProcess &process, int timeoutMs, const std::function<bool(int)> &wait,
                  const std::function<void()> &between);

// While the object lives, runAndWait waits in slices of a tenth of a second
// and calls waiting between them (a window showing a run repaints from it);
// the time-out is unchanged.
class WaitingWhileRunning {
public:
    explicit WaitingWhileRunning(std::function<void()> waiting);
    ~WaitingWhileRunning();
    WaitingWhileRunning(const WaitingWhileRunning &) = delete;
    WaitingWhileRunning &operator=(const WaitingWhileRunning &) = delete;

private:
    std::function<void()> m_before;
};

// Runs work on a helper thread and waits for it as runAndWait waits for a
// program: while a WaitingWhileRunning lives, in slices with its function
// between them (a window writing a large file, which it syncs to the disk,
// repaints meanwhile); without one, simply until it is done. An exception of
// work is thrown here. work must use nothing of the calling thread (no
// widget, no connection of the program's databases).
void runBeside(const std::function<void()> &work);
// The same with its own function between slices of sliceMs; without a
// function, simply until work is done.
void runBeside(const std::function<void()> &work, const std::function<void()> &between, int sliceMs);

// Work started on a helper thread, waited for later as runBeside waits for
// it: the caller goes on meanwhile with what neither touches nor needs what
// the work does. Its end is waited for at the latest as the object goes.
class StartedBeside {
public:
    explicit StartedBeside(std::function<void()> work);
    ~StartedBeside();
    StartedBeside(const StartedBeside &) = delete;
    StartedBeside &operator=(const StartedBeside &) = delete;

    // Waits until the work is done, as runBeside waits, and on the window's
    // thread running its events (not the user's input) between slices where
    // no waiting function is set; an exception of the work is thrown here
    // (once: a later wait returns at once).
    void wait();

private:
    std::future<void> m_done;
};

// The absolute path of a helper program that is shipped beside the executable.
QString besideExecutable(const QString &fileName);

// Replaces the starter while the object lives (tests record the calls instead).
struct StartRequest {
    QString program;
    QStringList arguments;
    QString workingDirectory;
};
class StarterOverride {
public:
    using Starter = std::function<bool(const StartRequest &)>;
    explicit StarterOverride(Starter starter);
    ~StarterOverride();
    StarterOverride(const StarterOverride &) = delete;
    StarterOverride &operator=(const StarterOverride &) = delete;

private:
    Starter m_previous;
};

} // namespace lum::process
