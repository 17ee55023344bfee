#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Runs a program in a child process under the kill-point library
// (killpoint_preload.c): killed at the n-th call that changes a file, or
// with a disk that fills after a number of bytes. A test then checks what
// the run left behind.
namespace lum::test {

struct ChildRun {
    bool killed = false; // ended by SIGKILL at its kill point
    int exitCode = -1;   // when it ended by itself
    qint64 points = -1;  // the calls it made that change files (when it ended by itself)
    qint64 bytes = -1;   // the bytes it wrote to files (when it ended by itself)
    QString output;      // what it wrote on its standard output
    // The calls that named a file, in order: "N call path" (N its point).
    QStringList names;
    // The calls that wrote, flushed or closed a file, the same way.
    QStringList writes;
};

struct KillPoint {
    qint64 at = 0;          // 0: never killed
    qint64 diskBudget = -1; // bytes the disk takes; -1: no limit
    bool noHardLinks = false; // a file system without hard links: link() refused
    QString pauseBeforeRenameTo = {}; // a rename onto a file of this name waits pauseMs first
    int pauseMs = 0;
    QString refuseRenameTo = {}; // every rename onto a file of this name refused (EACCES)
    // At this call the file system mounted at detachFolder is unmounted
    // lazily, as a medium pulled out, and the run goes on; 0: never.
    qint64 detachAt = 0;
    QString detachFolder = {};
};

// A call a run noted (ChildRun::names and writes): its point, the call and
// the path of its file.
struct FileCall {
    qint64 point = 0;
    QString call;
    QString path;
};
// The calls that named, wrote, flushed or closed a file, in the order made.
QList<FileCall> callsInOrder(const ChildRun &run);

// Runs program with its arguments (no shell) and waits for it.
ChildRun runUnderKillPoint(const QString &program, const QStringList &arguments, const KillPoint &point = {});

// The kill points to try for a run of `total` points: every one when they
// are at most `limit`, otherwise `limit` of them spread evenly, the first
// and the last among them.
QList<qint64> killPointsToTry(qint64 total, int limit);

} // namespace lum::test
