// Replaces a small set of files in a process of its own, for the tests that
// kill it or refuse its names:
//   set_driver WORKFOLDER OUTFOLDER RUN [ARUN]
// a.txt and b.txt in the working folder (the journal's) and in the output
// folder, each holding its run's, folder's and name's bytes, take their names
// together; given ARUN, a.txt holds that run's bytes (two runs whose a.txt
// is the same, as a report's cover note of the same sheets and day). Just before the commit it removes ".commit" in the working folder,
// a call the kill-point runner notes, so that a test knows where the commit
// begins. Prints "ok", or "failed", the file that failed and where earlier
// files stay, each on a line of its own, and exits 1. With LUM_SET_RUN set to
// a run's id, the set belongs to that run (its record and mark made by the
// test).
#include "platform/replaceset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    const QString work = args.at(1), out = args.at(2), run = args.at(3), aRun = args.value(4, run);
    lum::files::ReplacementSet set(work, {}, {}, lum::files::SettleFirst::Yes, qgetenv("LUM_SET_RUN"));
    for (const QString &folder : {work, out})
        for (const QString &name : {QStringLiteral("a.txt"), QStringLiteral("b.txt")}) {
            const QString of = name == u"a.txt" ? aRun : run;
            const QByteArray bytes = (of + u' ' + QDir(folder).dirName() + u' ' + name + u'\n').toUtf8().repeated(50);
            if (!set.stage(QDir(folder).filePath(name), bytes).ok())
                return 2;
        }
    ::unlink(QFile::encodeName(QDir(work).filePath(QStringLiteral(".commit"))).constData());
    QTextStream text(stdout);
    if (set.commit().ok()) {
        text << "ok\n";
        return 0;
    }
    text << "failed\n" << set.failedPath() << '\n' << set.keptPaths().join(u'\n') << '\n';
    return 1;
}
