// The 1.x conversion run from its window (KonvForm) on a folder of 300,000
// sheets, on a file system with hard links and on one without them: how long
// the run took and the longest stretch in which the window's events stood
// still (a timer of 10 ms on the window's thread notes the largest interval
// between its firings), with where that stretch ended, counted back from the
// run's end. Each file system runs in a child process of this program under
// the kill-point library (tests/support/killpoint_preload.c), which refuses
// every hard link for the second, as such a file system does.
// Run by hand: konvertal_bench [sheets] [runs] [folder to keep the source in].
#include "bench/benchdata.h"
#include "bench/runfigures.h"
#include "data/database.h"
#include "exchange/konvform.h"
#include "platform/dialogs.h"
#include "platform/setupini.h"
#include "tests/support/killpoint.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <vector>

using lum::data::DbFile;

namespace {

// A working folder whose own lumdata.mdb is the 1.x file converted, its
// sick-pay cases' closing links for the run to work out.
void makeSource(const QString &path, int sheets)
{
    lum::bench::makePreviousReleaseFolder(path, sheets);
    lum::data::exec(DbFile::Lumdata, QStringLiteral("INSERT INTO EGYEBPAR (Amb_ert) VALUES ('N')"));
    lum::data::closeAll();
}

struct Run {
    double ms = 0;        // from the click to the run's message
    double longest = 0;   // the longest stretch without the window's events
    double endedAt = 0;   // where it ended, in ms before the run's end
    QString told;         // the run's message
};

Run convert(const QString &source)
{
    QTemporaryDir work;
    // Copied as plain files: Qt's copy names its file through a hard link,
    // which the file system without them refuses.
    for (const QString &name : QDir(source).entryList(QDir::Files))
        std::filesystem::copy_file(QFile::encodeName(QDir(source).filePath(name)).toStdString(),
                                   QFile::encodeName(work.filePath(name)).toStdString());
    lum::data::setWorkingFolder(work.path());
    lum::settings::setIniPath(work.filePath(QStringLiteral("setup.ini"))); // the window remembers the folder

    lum::exchange::KonvForm w;
    w.show();
    w.tipus->setText(QStringLiteral("2"));
    w.Form_Activate();
    w.Text1->setText(work.path());
    QCoreApplication::processEvents();

    Run r;
    QElapsedTimer clock;
    double last = 0;
    std::vector<std::pair<double, double>> gaps; // length, end
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        gaps.emplace_back(now - last, now);
        last = now;
    });
    lum::ui::Script script;
    clock.start();
    beat.start(10);
    w.Konv12Button->click();
    const double end = clock.nsecsElapsed() / 1e6;
    gaps.emplace_back(end - last, end); // up to the message
    beat.stop();
    r.ms = end;
    for (const auto &[length, at] : gaps)
        if (length > r.longest) {
            r.longest = length;
            r.endedAt = end - at;
        }
    r.told = script.texts().join(QLatin1Char('|')).simplified();
    lum::data::closeAll();
    return r;
}

int child(const QString &source, int runs)
{
    std::vector<double> ms, longest;
    for (int i = 0; i < runs; ++i) {
        const Run r = convert(source);
        ms.push_back(r.ms);
        longest.push_back(r.longest);
        std::printf("  run %d: %.0f ms, events stood still at most %.0f ms (ending %.0f ms before the run's end); "
                    "told: %s\n",
                    i + 1, r.ms, r.longest, r.endedAt, qPrintable(r.told.left(80)));
        std::fflush(stdout);
    }
    std::printf("  the run %s ms, the longest stretch without events %s ms\n",
                qPrintable(lum::bench::spread(ms)), qPrintable(lum::bench::spread(longest)));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 3 && qstrcmp(argv[1], "--child") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return child(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    QCoreApplication app(argc, argv);
    const int sheets = argc > 1 ? std::atoi(argv[1]) : 300000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    // A third argument names a folder to keep the source in: made once, used
    // again by the next run of the benchmark.
    QTemporaryDir temporary;
    const QString source = argc > 3 ? QString::fromLocal8Bit(argv[3]) : temporary.path();
    if (!QFile::exists(QDir(source).filePath(QStringLiteral("lumdata.mdb")))) {
        QDir().mkpath(source);
        makeSource(source, sheets);
    }
    std::printf("1.x conversion of %d sheets from its window, %d runs each (load %s)\n", sheets, runs,
                qPrintable(lum::bench::load()));
    for (const bool noHardLinks : {false, true}) {
        std::printf("%s:\n", noHardLinks ? "a file system without hard links" : "a file system with hard links");
        lum::test::KillPoint point;
        point.noHardLinks = noHardLinks;
        const lum::test::ChildRun run = lum::test::runUnderKillPoint(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--child"), source, QString::number(runs)}, point);
        std::printf("%s", qPrintable(run.output));
        if (run.exitCode != 0)
            std::printf("  the run's process ended with %d%s\n", run.exitCode, run.killed ? " (killed)" : "");
    }
    return 0;
}
