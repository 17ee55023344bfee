/*
 * Starts a program as a child with the kill-point library preloaded, passing its settings through
 * the environment, then waits for it and reads back what the library and the child left in a
 * temporary folder: standard output, the name and write logs and the end-of-run report.
 * callsInOrder merges those logs by point, and killPointsToTry picks the points to kill at from
 * the total that a normal run reported.
 */
#include "killpoint.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace lum::test {

ChildRun runUnderKillPoint(const QString &program, const QStringList &arguments, const KillPoint &point)
{
    ChildRun result;
    QTemporaryDir dir;
    const QByteArray outPath = QFile::encodeName(dir.filePath(QStringLiteral("out")));
    const QByteArray reportPath = QFile::encodeName(dir.filePath(QStringLiteral("points")));
    const QByteArray namesPath = QFile::encodeName(dir.filePath(QStringLiteral("names")));
    const QByteArray writesPath = QFile::encodeName(dir.filePath(QStringLiteral("writes")));

    // Inherited LD_PRELOAD and LUM_ variables are left out, so the child sees only this point's
    // settings and not those of an outer run.
    QList<QByteArray> env;
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (!entry.startsWith("LD_PRELOAD=") && !entry.startsWith("LUM_KILLPOINT_") && !entry.startsWith("LUM_DISK_"))
            env << entry;
    }
    env << QByteArray("LD_PRELOAD=" LUMAREN_KILLPOINT_LIBRARY) << ("LUM_KILLPOINT_REPORT=" + reportPath)
        << ("LUM_KILLPOINT_AT=" + QByteArray::number(point.at)) << ("LUM_KILLPOINT_NAMES=" + namesPath)
        << ("LUM_KILLPOINT_WRITES=" + writesPath);
    if (point.diskBudget >= 0)
        env << ("LUM_DISK_BUDGET=" + QByteArray::number(point.diskBudget));
    if (point.noHardLinks)
        env << QByteArray("LUM_KILLPOINT_NO_LINKS=1");
    if (!point.pauseBeforeRenameTo.isEmpty() && point.pauseMs > 0)
        env << ("LUM_KILLPOINT_PAUSE_RENAME_TO=" + QFile::encodeName(point.pauseBeforeRenameTo))
            << ("LUM_KILLPOINT_PAUSE_MS=" + QByteArray::number(point.pauseMs));
    if (point.detachAt > 0)
        env << ("LUM_KILLPOINT_DETACH_AT=" + QByteArray::number(point.detachAt))
            << ("LUM_KILLPOINT_DETACH=" + QFile::encodeName(point.detachFolder));
    if (!point.refuseRenameTo.isEmpty())
        env << ("LUM_KILLPOINT_REFUSE_RENAME_TO=" + QFile::encodeName(point.refuseRenameTo));
    // These pointers point into env's byte arrays, which stay unchanged and alive until
    // posix_spawn has returned.
    QList<char *> envp;
    for (QByteArray &e : env)
        envp << e.data();
    envp << nullptr;

    QList<QByteArray> args{QFile::encodeName(program)};
    for (const QString &a : arguments)
        args << a.toUtf8();
    QList<char *> argv;
    for (QByteArray &a : args)
        argv << a.data();
    argv << nullptr;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is redirected; standard input and error stay those of the test.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv.first(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // When spawning fails, the default ChildRun is returned: not killed, exit code -1, counts -1.
    if (spawned != 0)
        return result;
    int status = 0;
    // waitpid is retried only when a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // A run ended by any other signal counts as neither killed nor exited, and its exit code stays
    // -1.
    result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    QFile out(QFile::decodeName(outPath));
    if (out.open(QIODevice::ReadOnly))
        result.output = QString::fromUtf8(out.readAll());
    QFile names(QFile::decodeName(namesPath));
    if (names.open(QIODevice::ReadOnly))
        result.names = QString::fromUtf8(names.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QFile writes(QFile::decodeName(writesPath));
    if (writes.open(QIODevice::ReadOnly))
        result.writes = QString::fromUtf8(writes.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QFile report(QFile::decodeName(reportPath));
    // The library writes the report in its destructor, which a SIGKILL skips, so a killed run
    // keeps points and bytes at -1.
    if (report.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> figures = report.readAll().simplified().split(' ');
        result.points = figures.value(0).toLongLong();
        result.bytes = figures.value(1).toLongLong();
    }
    return result;
}

QList<FileCall> callsInOrder(const ChildRun &run)
{
    static const QRegularExpression line(QStringLiteral("^(\\d+) (\\w+) (.*)$"));
    QList<FileCall> calls;
    // Lines that do not match "N call path" are skipped; for equal points the stable sort keeps
    // write-log lines before name-log lines.
    for (const QString &l : run.writes + run.names)
        if (const QRegularExpressionMatch m = line.match(l); m.hasMatch())
            calls.append({m.captured(1).toLongLong(), m.captured(2), m.captured(3)});
    std::stable_sort(calls.begin(), calls.end(), [](const FileCall &a, const FileCall &b) { return a.point < b.point; });
    return calls;
}

QList<qint64> killPointsToTry(qint64 total, int limit)
{
    QList<qint64> points;
    // A zero or negative total or limit gives an empty list.
    if (total <= 0 || limit <= 0)
        return points;
    if (total <= limit) {
        for (qint64 n = 1; n <= total; ++n)
            points << n;
        return points;
    }
    for (int i = 0; i < limit; ++i) {
        // Points are spread linearly from 1 to total; for example, total 10 and limit 4 give 1 +
        // 9*i/3 = 1, 4, 7, 10.
        const qint64 n = 1 + (total - 1) * i / (limit - 1);
        if (points.isEmpty() || points.last() != n)
            points << n;
    }
    return points;
}

} // namespace lum::test
