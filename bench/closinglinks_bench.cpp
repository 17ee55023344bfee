// Times the links between closing sheets and the sick-pay cases they closed
// on a large provider's folder (a tenth of its sheets open or close a case):
// the first start of this version on a folder stored by an earlier one (every
// link worked out), a start with nothing to work out (what every later start
// costs), a start after an earlier version stored a day's closing sheets
// without links, and, beside them, one look through the sheets for a closing
// sheet without a link (what a start would cost that looked for them).
// Run by hand: closinglinks_bench [sheets].
//
// With --launch, the whole start of the program on such a folder as the
// previous release leaves it (no link worked out yet): from the call that
// starts it to the main window's first paint, and to the work-out's end, with
// the longest time the program's events stood still meanwhile; the
// work-out with the main window on the screen, as the program does it, and
// before the main window, as the previous arrangement did it. Each run
// starts on a fresh copy of the folder. Run on a display of its own:
// bench/xrun.sh build/bench/closinglinks_bench --launch [sheets] [runs].
#include "app/startup.h"
#include "app/windows.h"
#include "bench/benchdata.h"
#include "bench/paintprobe.h"
#include "data/database.h"
#include "platform/dialogs.h"
#include "sheet/closinglinks.h"
#include "shell/lumindul.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using lum::data::DbFile;

namespace {

void run(const QString &sql)
{
    lum::data::exec(DbFile::Lumdata, sql);
}

template <typename F>
double ms(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}


// A folder as the previous release leaves it: every twentieth sheet opens a
// case, the next one (the same patient's) closes it; no link worked out.
void makeFolder(const QString &path, int sheets)
{
    lum::bench::createWorkingFolder(path);
    lum::bench::FillOptions data;
    data.sheets = sheets;
    data.patients = sheets / 5;
    lum::bench::fillProvider(data);
    {
        lum::data::Transaction t(DbFile::Lumdata);
        run(QStringLiteral("UPDATE BETEG SET K_kep = '1' WHERE rowid % 20 = 1"));
        run(QStringLiteral("UPDATE BETEG SET K_kep = '3', Szem_szam = (SELECT p.Szem_szam FROM BETEG p WHERE "
                           "p.rowid = BETEG.rowid - 1) WHERE rowid % 20 = 2"));
        // Each case's last day is its closing sheet's visit.
        run(QStringLiteral("INSERT INTO TAPPENZ (TAZON, TTAJSZAM, Megszmod, Kkallveg, Trl, Kkallkezd) SELECT "
                           "Azonosito, Szem_szam, 'K', (SELECT z.F_datum FROM BETEG z WHERE z.rowid = BETEG.rowid + 1), "
                           "'0', F_datum FROM BETEG WHERE rowid % 20 = 1"));
        t.commit();
    }
    run(QStringLiteral("ANALYZE"));
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

struct Launch {
    double firstPaint = -1; // the main window's first paint
    double workedOut = -1;  // the work-out's end
    double silence = -1;    // the longest time without events from the launch to the work-out's end
};

// One start of the program as main() starts it, from runProgram's call; the
// work-out with the main window on the screen, or before it.
Launch launch(bool workOutFirst)
{
    using lum::bench::nowMs;
    lum::data::closeAll();
    lum::bench::PaintProbe probe;
    // Noted as it paints: the windows are gone when the figures are read.
    probe.setNote([](QWidget *w) { return qobject_cast<lum::shell::lumindul *>(w->window()) ? 1 : 0; });
    Launch out;
    lum::shell::StartUpSteps steps = lum::app::startUpSteps();
    const std::function<void()> workOut = [&out, work = steps.onScreen] {
        work();
        out.workedOut = nowMs();
        // Time for the activation's checks, then the end.
        QTimer::singleShot(300, [] { QApplication::exit(0); });
    };
    if (workOutFirst) {
        steps.beforeWindow = [before = steps.beforeWindow, workOut] {
            before();
            workOut();
        };
        steps.onScreen = {};
    } else {
        steps.onScreen = workOut;
    }
    // A beat every 10 ms while events run: the longest time between two is
    // how long the windows could not repaint.
    double lastBeat = -1;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const double now = nowMs();
        if (out.workedOut < 0 || lastBeat <= out.workedOut)
            out.silence = std::max(out.silence, now - lastBeat);
        lastBeat = now;
    });
    beat.start(10);
    const double start = nowMs();
    lastBeat = start;
    lum::shell::runProgram(steps);
    lum::data::closeAll();
    for (const lum::bench::PaintProbe::Paint &p : probe.paints())
        if (p.ms >= start && p.note == 1) {
            out.firstPaint = p.ms - start;
            break;
        }
    out.workedOut -= start;
    return out;
}

int launchBench(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (!lum::bench::paintProbeAvailable()) {
        std::printf("needs an X display and the xcb platform: bench/xrun.sh closinglinks_bench --launch ...\n");
        return 1;
    }
    const int sheets = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    QTemporaryDir folder;
    makeFolder(folder.path(), sheets);
    lum::data::closeAll();
    const QString lumdata = folder.filePath(QStringLiteral("lumdata.mdb"));
    const QString kept = folder.filePath(QStringLiteral("lumdata.previous-release"));
    if (!QFile::copy(lumdata, kept))
        return 1;
    lum::app::registerAllWindows();
    // The activation's questions of a folder without an institution: no.
    lum::ui::setDialogHandler({[](const lum::ui::Shown &shown, QWidget *) {
                                   return shown.buttons() == lum::ui::YesNo ? int(lum::ui::No)
                                                                            : lum::ui::firstAnswer(shown.style);
                               },
                               [](const lum::ui::Shown &, const QString &, bool *accepted, QWidget *) {
                                   *accepted = false;
                                   return QString();
                               }});
    std::printf("%d sheets, %d closing sheets, as the previous release leaves them; median of %d starts\n", sheets,
                sheets / 20, runs);
    const auto fresh = [&] { return QFile::remove(lumdata) && QFile::copy(kept, lumdata); };
    // The first start of the process pays what Qt sets up once (fonts, the
    // style): not counted.
    if (!fresh())
        return 1;
    launch(false);
    std::vector<double> paint[2], done[2], silence[2];
    for (int i = 0; i < runs; ++i)
        for (const bool first : {true, false}) {
            if (!fresh())
                return 1;
            const Launch l = launch(first);
            paint[first].push_back(l.firstPaint);
            done[first].push_back(l.workedOut);
            silence[first].push_back(l.silence);
        }
    for (const bool first : {true, false}) {
        std::printf("%s: main window painted %.0f ms, links worked out %.0f ms, events stood still %.0f ms\n",
                    first ? "work-out before the main window" : "work-out with the main window on the screen",
                    median(paint[first]), median(done[first]), median(silence[first]));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--launch") == 0)
        return launchBench(argc, argv);
    QCoreApplication app(argc, argv);
    const int sheets = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir folder;
    makeFolder(folder.path(), sheets);
    std::printf("%d sheets, %d closing sheets\n", sheets, sheets / 20);

    const double first = ms([] { lum::sheet::zarasKapcsolatokElokesziteseProba(); });
    std::printf("first start, every link worked out: %.0f ms\n", first);

    std::vector<double> nothing;
    for (int i = 0; i < 21; ++i)
        nothing.push_back(ms([] { lum::sheet::zarasKapcsolatokElokesziteseProba(); }));
    std::sort(nothing.begin(), nothing.end());
    std::printf("start with nothing to work out: median %.3f ms, most %.3f ms\n", nothing[nothing.size() / 2],
                nothing.back());

    // An earlier version stores a day's 50 closing sheets without links.
    run(QStringLiteral("INSERT INTO BETEG (Azonosito, Szem_szam, K_kep, F_datum) SELECT 'ZZ9' || printf('%07d', "
                       "rowid), Szem_szam, '3', '2026.12.31.' FROM BETEG WHERE rowid % 20 = 2 LIMIT 50"));
    const double later = ms([] { lum::sheet::zarasKapcsolatokElokesziteseProba(); });
    std::printf("start after 50 closing sheets stored by an earlier version: %.0f ms\n", later);

    const double look = ms([] {
        lum::data::exec(DbFile::Lumdata,
                        QStringLiteral("SELECT 1 FROM BETEG b WHERE TRIM(b.K_kep) IN ('3', '4', '5') AND NOT EXISTS "
                                       "(SELECT 1 FROM TappenzZaras z WHERE z.ZaroAzon = TRIM(b.Azonosito)) LIMIT 1"));
    });
    std::printf("one look through the sheets for a closing sheet without a link: %.0f ms\n", look);
    lum::data::closeAll();
    return 0;
}
