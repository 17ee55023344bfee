#pragma once

#include "tests/support/killpoint.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <utility>

// Where the sets of a run under the kill-point library (killpoint.h) kept
// their entries between its calls: from the call that wrote a set's first
// entry to the one after which nothing of it is left to settle. A set of a
// report run keeps its entries in the run's record (`.lumaren-rec-<id>`):
// its first entry is the first write to the record after the set's files
// were written under their temporary names, and its entries follow as
// set, names, done and over, one write each. A set without a run keeps a
// journal of its own (`.lumaren-journal-…`, `.lumaren-set-…`), from its
// first write to its removal.
namespace lum::test {

struct SetWindow {
    qint64 start = 0; // the write of the set's first entry
    qint64 end = 0;   // the write of its last entry, or its journal's removal
    QString log;      // the record or journal it was kept in
};

inline QList<SetWindow> setWindows(const ChildRun &run)
{
    static const QRegularExpression journal(QStringLiteral("/\\.lumaren-(journal|set)-[A-Za-z0-9]{6}$"));
    static const QRegularExpression record(QStringLiteral("/\\.lumaren-rec-[0-9a-f]{16}$"));
    constexpr int kEntries = 4; // set, names, done, over
    QList<SetWindow> windows;
    bool temporaries = false; // files written under temporary names since the last set
    int recordWrites = 0;     // of the open set in a record
    bool open = false;
    for (const FileCall &c : callsInOrder(run)) {
        const qint64 n = c.point;
        const QString &kind = c.call, &path = c.path;
        if (journal.match(path).hasMatch()) {
            if (!open && kind != u"unlink") {
                windows.append({n, 0, path});
                open = true;
            } else if (open && kind == u"unlink" && windows.last().log == path) {
                windows.last().end = n;
                open = temporaries = false;
            }
        } else if (record.match(path).hasMatch() && kind == u"write") {
            if (!open && temporaries) {
                windows.append({n, 0, path});
                open = true;
                recordWrites = 1;
            } else if (open && windows.last().log == path && ++recordWrites == kEntries) {
                windows.last().end = n;
                open = temporaries = false;
            }
        } else if (!open && kind == u"write" && path.contains(QStringLiteral(".lumaren-tmp-"))) {
            temporaries = true;
        }
    }
    if (open)
        windows.removeLast();
    return windows;
}

} // namespace lum::test
