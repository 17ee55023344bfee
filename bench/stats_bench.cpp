// Times each statistic and list as the user waits for it, on the real
// statistics window (bench/xrun.sh: Xvfb, a window manager, Qt's xcb
// platform): the frame's fields are filled, then the frame's button is
// clicked through the X server (bench/paintprobe.h), and the clock stops at
// the first paint of the preview's page. Beside it, what the user sees while
// waiting, from the paints the probe noted: the first paint of the frame's
// progress bar with at least a pixel filled ("first progress") and the
// longest time nothing of the program was painted between the click and the
// preview ("longest gap"). Each list runs several times, alternating with
// the sqlite3 command-line tool (with the program's collation loaded)
// selecting the same rows from the same files; the medians, their spread
// (least and most) and the ratio are printed, with the machine's load. Then
// the peak memory (VmHWM) of a year's traffic log with its preview open.
//
//   bench/xrun.sh build/bench/stats_bench [--sheets N] [--lines N] [--runs N] [--folder DIR] [--only TEXT]
//   bench/xrun.sh build/bench/stats_bench SHEETS [LINES] [--runs N] ...   (as bench/run-all.sh runs it)
//
// --sheets: sheets of the provider's year (100000 by default; 1000000 for the
// large figure), five intervention lines each (--lines). --runs: runs per
// list and per reference (5). --folder: the working folder is made there and
// kept; a folder that already holds the same number of sheets is used as it is.
// --only: the lists whose line names contain TEXT. --peak no: without the
// traffic log's peak memory first (for a profile of the lists alone).
#include "bench/benchdata.h"
#include "bench/runfigures.h"
#include "data/database.h"
#include "platform/dialogs.h"
#include "platform/maskededit.h"
#include "print/document.h"
#include "print/frmpreview.h"
#include "print/printer.h"
#include "print/textstore.h"
#include "statistics/lists.h"
#include "statistics/statisztform.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Last: it brings X11's headers, whose macros clash with names above.
#include "bench/paintprobe.h"

using lum::data::DbFile;
using lum::statistics::statisztForm;
namespace st = lum::statistics;
using lum::bench::filledPixels;
using lum::bench::load;
using lum::bench::median;
using lum::bench::nowMs;
using lum::bench::PaintProbe;
using lum::bench::spread;

namespace {

QString g_folder;
int g_runs = 5;
// A list quicker than this gets more runs (see compare).
constexpr double kQuickListMs = 300;
// The longest a list may take before the run is given up.
constexpr double kRunTimeoutMs = 600000;

// Milliseconds the sqlite3 tool needs for a script over lumdata.mdb with the
// other files attached; its output goes nowhere.
double toolMs(const QString &sql)
{
    return lum::bench::sqliteToolMs(g_folder, QStringLiteral(LUM_HU_SQLITE),
                                    QStringLiteral("ATTACH DATABASE 'lummod.mdb' AS st_mod;\n"
                                                   "ATTACH DATABASE 'beav.mdb' AS st_beav;\n"
                                                   "ATTACH DATABASE 'diagnos.mdb' AS st_diag;\n"
                                                   "ATTACH DATABASE 'lumseged.mdb' AS st_seged;\n")
                                        + sql);
}

struct Case {
    const char *what;
    st::StatList list;
    std::function<void(statisztForm &)> fill; // the frame's fields, as the user types them
    QString toolSql;
};

// A figure of /proc/self/status in MiB (VmHWM, VmRSS).
double statusMiB(const char *key);

struct Run {
    double ms = -1; // from the click to the preview's page painted
    int pages = 0, items = 0;
    double textMiB = 0;          // the document's texts as the print engine keeps them
    double peakMiB = 0;          // VmHWM with the preview open
    double firstProgressMs = -1; // the bar first painted with a pixel filled; -1: never
    double longestGapMs = 0;     // the longest time nothing was painted
    double gapEndMs = 0;         // when that silence ended
    QString gapAround;           // the paints before and after it
};

// Opens the window in the list's mode and fills the frame, then clicks its
// button through the X server; the time runs from the click to the first
// paint of the preview's page, which is then closed as the user would.
Run runInWindow(const Case &c, lum::bench::XInput &input, PaintProbe &probe)
{
    auto *w = new statisztForm;
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<statisztForm> alive(w);
    w->Label1->setText(QString::number(int(c.list)));
    const st::StatFrame frame = st::statListOf(int(c.list))->frame;
    QGroupBox *box = frame == st::StatFrame::Days     ? w->betnaploFrame
                     : frame == st::StatFrame::Months ? w->haviosszFrame
                                                      : w->egyeniFrame;
    box->show();
    w->show();
    lum::bench::waitActive(w);
    c.fill(*w);
    // What the filling left to paint is painted before the clock starts.
    PaintProbe::runUntil([] { return false; }, 200);

    QProgressBar *bar = frame == st::StatFrame::Days     ? w->ProgressBar1
                        : frame == st::StatFrame::Months ? w->ProgressBar2
                                                         : w->ProgressBar3;
    QPushButton *button = frame == st::StatFrame::Days     ? w->Command4
                          : frame == st::StatFrame::Months ? w->Command5
                                                           : w->Command6;
    Run r;
    double previewAt = -1;
    probe.clear();
    probe.setNote([&](QWidget *painted) -> int {
        if (painted == bar)
            return filledPixels(bar);
        if (previewAt < 0 && painted->objectName() == u"picDoc" && painted->isVisible()) {
            previewAt = nowMs();
            lum::print::qcPrinter &doc = w->StatNyomtDok();
            r.pages = doc.Pages();
            r.items = doc.ItemCount();
            r.textMiB = lum::print::TextStore::instance().heldBytes() / 1048576.0;
            r.peakMiB = statusMiB("VmHWM:");
            // Closed once painted, as the user closes it.
            QDialog *preview = qobject_cast<QDialog *>(painted->window());
            QTimer::singleShot(0, preview, [preview] { preview->reject(); });
        }
        return 0;
    });
    const double clicked = input.click(button);
    if (!PaintProbe::runUntil([&] { return previewAt >= 0; }, kRunTimeoutMs))
        std::printf("  %s: no preview within %.0f s\n", c.what, kRunTimeoutMs / 1000);
    probe.setNote({});
    if (previewAt >= 0) {
        r.ms = previewAt - clicked;
        const double progress =
            probe.firstNoted(clicked, [bar](const PaintProbe::Paint &p) { return p.widget == bar && p.note > 0; });
        r.firstProgressMs = progress >= 0 && progress <= previewAt ? progress - clicked : -1;
        double gapEnd = 0;
        r.longestGapMs = probe.longestSilence(clicked, previewAt, &gapEnd);
        r.gapEndMs = gapEnd - clicked;
        r.gapAround = probe.paintsAround(gapEnd);
        // STATS_BENCH_PAINTS=1: every paint of the run, to look for a silence's cause.
        if (qEnvironmentVariableIsSet("STATS_BENCH_PAINTS"))
            probe.printPaints(clicked, previewAt);
    }
    if (alive)
        w->close();
    PaintProbe::runUntil([&] { return !alive; }, 5000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return r;
}

// The median first progress, or "never" when the bar stood still in most runs.
QString firstProgressText(const std::vector<double> &first)
{
    return median(first) < 0 ? QStringLiteral("never") : spread(first, 1);
}

void compare(const Case &c, lum::bench::XInput &input, PaintProbe &probe)
{
    std::vector<double> ours, tool, first, gap;
    Run last;
    const QString loadBefore = load();
    // A list shown within a few tenths of a second is compared with the
    // tool's start more than with its work: three times the runs even out
    // the scheduler's moods.
    int runs = g_runs;
    for (int i = 0; i < runs; ++i) {
        last = runInWindow(c, input, probe);
        if (i == 0 && last.ms < kQuickListMs)
            runs = 3 * g_runs;
        ours.push_back(last.ms);
        first.push_back(last.firstProgressMs);
        gap.push_back(last.longestGapMs);
        tool.push_back(toolMs(c.toolSql));
    }
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size(); ++i)
        ratios.push_back(ours[i] / tool[i]);
    const double o = median(ours), t = median(tool);
    std::printf("%s: %d items, %d pages, load %s-%s\n"
                "    click to preview %s ms   sqlite3 %s ms   ratio %.2f (of medians; runs %s)\n"
                "    first progress painted %s ms   longest gap %s ms (last run's ended at %.1f ms: %s)\n",
                c.what, last.items, last.pages, qPrintable(loadBefore), qPrintable(load()), qPrintable(spread(ours, 1)),
                qPrintable(spread(tool, 1)), o / t, qPrintable(spread(ratios, 2)), qPrintable(firstProgressText(first)),
                qPrintable(spread(gap, 1)), last.gapEndMs, qPrintable(last.gapAround));
    std::fflush(stdout);
}

// A figure of /proc/self/status in MiB (VmHWM, VmRSS).
double statusMiB(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// Starts the peak (VmHWM) afresh from the present resident size.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (!f.open(QIODevice::WriteOnly) || f.write("5") != 1)
        std::printf("  the peak cannot be reset: VmHWM is the process's peak\n");
}

// The reference reads the sheets of a selection as the program does: in the
// table's order when each range an index could read (the days, the code
// range) holds more than a quarter of a table of at least 10,000 sheets,
// through the narrowest range's index when only some do, else as SQLite's
// planner chooses. {sheets} in sql stands for the table.
QString sheetsFor(const QString &sql, const QString &fromDay, const QString &toDay, const QString &column = {},
                  const QString &fromCode = {}, const QString &toCode = {})
{
    const qint64 rows = lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT MAX(rowid) FROM BETEG")).toLongLong();
    const auto share = [&](const QString &col, const QVariant &from, const QVariant &to) {
        return lum::data::scalar(DbFile::Lumdata,
                                 QStringLiteral("SELECT COUNT(*) FROM BETEG WHERE %1 >= ? AND %1 <= ?").arg(col),
                                 {from, to})
            .toLongLong();
    };
    const qint64 days = share(QStringLiteral("F_datum"), fromDay, toDay + QChar(0xFFFF));
    // Without a code range only the days decide.
    const qint64 codes = column.isEmpty() ? days : share(column, fromCode, toCode);
    QString sheets = QStringLiteral("BETEG b");
    if (rows >= 10000 && days * 4 > rows && codes * 4 > rows)
        sheets = QStringLiteral("BETEG b NOT INDEXED");
    else if (rows >= 10000 && (days * 4 > rows || codes * 4 > rows))
        sheets = QStringLiteral("BETEG b INDEXED BY BETEG_") + (days <= codes ? QStringLiteral("F_datum") : column);
    QString out = sql;
    return out.replace(QStringLiteral("{sheets}"), sheets);
}

const QString kAll = QStringLiteral("'01','02','03','04','05','06','09','0A','0D','0E','61'");

void fillDays(statisztForm &w, const QString &from, const QString &to, const QString &fromCode, const QString &toCode)
{
    w.SSCheck2->click();
    w.Command2->click();
    w.MaskEdBox1->setMaskText(from);
    w.MaskEdBox2->setMaskText(to);
    w.MaskEdBox2_Check();
    w.Text1->setText(fromCode);
    w.Text2->setText(toCode);
}

void fillMonths(statisztForm &w, const QString &fromCode, const QString &toCode)
{
    w.MaskEdBox3->setMaskText(QStringLiteral("2026.01"));
    w.MaskEdBox4->setMaskText(QStringLiteral("2026.12"));
    w.Text3->setText(fromCode);
    w.Text4->setText(toCode);
    w.Text5->setText(QStringLiteral("01"));
}

void fillUnit(statisztForm &w, const QString &from, const QString &to, const QString &code, bool allUnits)
{
    w.MaskEdBox5->setMaskText(from);
    w.MaskEdBox6->setMaskText(to);
    w.Text6->setText(code);
    w.osszMunkahely->setChecked(allUnits);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (!lum::bench::paintProbeAvailable()) {
        std::printf("stats_bench times what a real window paints: run it under bench/xrun.sh\n");
        return 1;
    }
    lum::bench::XInput input;
    PaintProbe probe;
    int sheets = 100000, perSheet = 5;
    QString folder, only;
    bool peak = true;
    const QStringList args = QCoreApplication::arguments();
    // As bench/run-all.sh calls it: the sheets and the lines per sheet first.
    int first = 1;
    if (args.size() > 1 && !args[1].startsWith(u"--")) {
        sheets = args[1].toInt();
        if (args.size() > 2 && !args[2].startsWith(u"--"))
            perSheet = args[2].toInt();
        first = args.size() > 2 && !args[2].startsWith(u"--") ? 3 : 2;
    }
    for (int i = first; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--sheets")
            sheets = args[i + 1].toInt();
        else if (args[i] == u"--lines")
            perSheet = args[i + 1].toInt();
        else if (args[i] == u"--runs")
            g_runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == u"--folder")
            folder = args[i + 1];
        else if (args[i] == u"--only")
            only = args[i + 1];
        else if (args[i] == u"--peak")
            peak = args[i + 1] != u"no";
    }

    QTemporaryDir temporary;
    g_folder = folder.isEmpty() ? temporary.path() : QDir(folder).absolutePath();
    QDir().mkpath(g_folder);
    const bool reuse = QFile::exists(QDir(g_folder).filePath(QStringLiteral("lumdata.mdb")));
    if (reuse)
        lum::data::setWorkingFolder(g_folder);
    if (!reuse || lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM BETEG")).toInt() != sheets) {
        if (reuse) {
            lum::data::closeAll();
            for (const QString &f : QDir(g_folder).entryList({QStringLiteral("*.mdb")}))
                QFile::remove(QDir(g_folder).filePath(f));
        }
        QElapsedTimer made;
        made.start();
        lum::bench::createWorkingFolder(g_folder);
        lum::bench::FillOptions data;
        data.sheets = sheets;
        data.patients = sheets / 5;
        data.linesPerSheet = perSheet;
        data.varied = true;
        // No planner statistics: the program never analyses a file, so the
        // user's files have none.
        lum::bench::fillProvider(data);
        std::printf("data: %d sheets, %d lines each, made in %.1f s\n", sheets, perSheet, made.nsecsElapsed() / 1e9);
    } else {
        std::printf("data: %d sheets of %s\n", sheets, qPrintable(g_folder));
    }
    std::printf("%d runs each, alternating with the tool; the median (least-most); from the click on the button to "
                "the preview's page painted\n",
                g_runs);

    // Documents are measured with the fonts of a real printer.
    lum::print::PdfPrinterBackend pdf(QDir(temporary.path()).filePath(QStringLiteral("unused.pdf")));
    lum::print::PrinterBackendOverride printer(&pdf);
    lum::ui::Script script; // every message answered at once

    const QString logSheets = QStringLiteral(
        "SELECT b.rowid, b.Szakrend, b.Terites, b.Naplo, p.Neve, b.Ell_tip, b.F_datum, b.F_ido, b.Szem_szam, "
        "p.Azon_tipus, "
        "p.Nem, p.Szul_dat, b.Igenylo, b.Diag1, b.Diag2, b.Tova, b.Baleset1, b.Baleset2, b.Orvkod, b.Labor, b.Rtg, "
        "b.Ctmr, "
        "b.Fizio, b.K_kep, b.Utkltg, b.Recept, b.Gyogyseg, b.Gyogyfurd, "
        "COALESCE((SELECT COALESCE(REND_NEV, '') FROM st_mod.SZAKREND WHERE REND_KOD = TRIM(b.Szakrend) LIMIT 1), ' ') "
        "FROM {sheets} LEFT JOIN Paciensek p ON p.ID = b.PaciensID WHERE b.Terites IN (%1) AND b.F_datum >= '%2' "
        "AND b.F_datum <= '%3' AND b.Szakrend >= '0100' AND b.Szakrend <= '0119' "
        "ORDER BY b.Szakrend, b.Terites, b.F_datum, b.F_ido, b.Naplo, b.rowid;\n"
        "SELECT b.rowid, e.Beav, e.Menny FROM {sheets} JOIN EUSZOLG e ON e.Azonosito = TRIM(b.Azonosito) "
        "WHERE b.Terites IN (%1) AND b.F_datum >= '%2' AND b.F_datum <= '%3' AND b.Szakrend >= '0100' "
        "AND b.Szakrend <= '0119' ORDER BY b.Szakrend, b.Terites, b.F_datum, b.F_ido, b.Naplo, b.rowid, e.Beav, "
        "e.rowid;");
    const QString fill = QStringLiteral(
        "BEGIN; DELETE FROM st_seged.EUSZOLG; INSERT INTO st_seged.EUSZOLG (Azonosito, Beav, Menny, IGENYLO, SZAKREND) "
        "SELECT e.Azonosito, e.Beav, e.Menny, %1, b.Szakrend FROM {sheets} JOIN EUSZOLG e ON e.Azonosito = "
        "TRIM(b.Azonosito) "
        "WHERE b.Terites = '01' AND b.F_datum >= '2026.01' AND b.F_datum <= '2026.12' || char(65535) AND b.%2 >= '%3' "
        "AND b.%2 <= '%4' ORDER BY b.%2, b.rowid, e.rowid; COMMIT;\n");
    const QString fees = QStringLiteral(
        "SELECT p.Neve, p.TAJ, b.F_datum, b.F_ido, (SELECT NEV FROM st_mod.ORVOSOK WHERE ORVKOD = b.Orvkod LIMIT 1), "
        "b.VizDijOsszeg FROM {sheets} LEFT JOIN Paciensek p ON p.ID = b.PaciensID WHERE b.F_datum >= '%1' AND "
        "b.F_datum <= '%2' || char(65535) %3 ORDER BY b.rowid;");
    const QString taj = lum::bench::taj(1234 * 37);

    const Case yearLog = {"1 traffic log, whole year", st::StatList::TrafficLog,
                          [](statisztForm &w) {
                              fillDays(w, QStringLiteral("2026.01.01."), QStringLiteral("2026.12.31."),
                                       QStringLiteral("0100"), QStringLiteral("0119"));
                          },
                          sheetsFor(logSheets.arg(kAll, QStringLiteral("2026.01.01."), QStringLiteral("2026.12.31.")),
                                    QStringLiteral("2026.01.01."), QStringLiteral("2026.12.31."),
                                    QStringLiteral("Szakrend"), QStringLiteral("0100"), QStringLiteral("0119"))};
    const std::vector<Case> cases = {
        {"1 traffic log, one month", st::StatList::TrafficLog,
         [](statisztForm &w) {
             fillDays(w, QStringLiteral("2026.03.01."), QStringLiteral("2026.03.31."), QStringLiteral("0100"),
                      QStringLiteral("0119"));
         },
         sheetsFor(logSheets.arg(kAll, QStringLiteral("2026.03.01."), QStringLiteral("2026.03.31.")),
                   QStringLiteral("2026.03.01."), QStringLiteral("2026.03.31."), QStringLiteral("Szakrend"),
                   QStringLiteral("0100"), QStringLiteral("0119"))},
        yearLog,
        {"2 title page", st::StatList::PerformanceTitle, [](statisztForm &) {}, QStringLiteral("SELECT 1;")},
        {"3 referrer summary, year, one category", st::StatList::ReferrerSummary,
         [](statisztForm &w) { fillMonths(w, QStringLiteral("H00000"), QStringLiteral("H00049")); },
         sheetsFor(fill.arg(QStringLiteral("b.Igenylo"), QStringLiteral("Igenylo"), QStringLiteral("H00000"),
                            QStringLiteral("H00049")),
                   QStringLiteral("2026.01"), QStringLiteral("2026.12"), QStringLiteral("Igenylo"),
                   QStringLiteral("H00000"), QStringLiteral("H00049"))
             + QStringLiteral("SELECT s.IGENYLO, s.Beav, s.Menny, bv.BEAV_NEV, bv.NEMET_PONT, (SELECT SZORZO FROM "
                              "st_mod.SZAKREND WHERE REND_KOD = s.SZAKREND LIMIT 1) FROM st_seged.EUSZOLG s LEFT JOIN "
                              "st_beav.BEAV bv ON bv.BEAV_KOD = TRIM(s.Beav) ORDER BY s.IGENYLO, s.rowid;")},
        {"4 interventions by unit, year, one category", st::StatList::InterventionsByUnit,
         [](statisztForm &w) { fillMonths(w, QStringLiteral("0100"), QStringLiteral("0119")); },
         sheetsFor(fill.arg(QStringLiteral("NULL"), QStringLiteral("Szakrend"), QStringLiteral("0100"),
                            QStringLiteral("0119")),
                   QStringLiteral("2026.01"), QStringLiteral("2026.12"), QStringLiteral("Szakrend"),
                   QStringLiteral("0100"), QStringLiteral("0119"))
             + QStringLiteral(
                 "SELECT g.szakrend, g.beav, g.m, bv.BEAV_NEV, bv.NEMET_PONT, (SELECT SZORZO FROM "
                 "st_mod.SZAKREND WHERE REND_KOD = g.szakrend LIMIT 1) FROM (SELECT SZAKREND AS szakrend, "
                 "Beav AS beav, SUM(Menny) AS m FROM st_seged.EUSZOLG GROUP BY SZAKREND, Beav) g LEFT JOIN "
                 "st_beav.BEAV bv ON bv.BEAV_KOD = TRIM(g.beav) ORDER BY g.szakrend, g.beav;")},
        {"5 referrer list, one month", st::StatList::ReferrerList,
         [](statisztForm &w) {
             fillDays(w, QStringLiteral("2026.03.01."), QStringLiteral("2026.03.31."), QStringLiteral("H00000"),
                      QStringLiteral("H00049"));
         },
         sheetsFor(QStringLiteral(
                       "SELECT b.*, p.* FROM {sheets} LEFT JOIN Paciensek p ON p.rowid = (SELECT rowid FROM Paciensek "
                       "WHERE TAJ = b.Szem_szam LIMIT 1) WHERE b.Terites IN (%1) AND b.F_datum >= '2026.03.01.' AND "
                       "b.F_datum <= '2026.03.31.' AND b.Igenylo >= 'H00000' AND b.Igenylo <= 'H00049' ORDER BY "
                       "b.Igenylo, b.Terites, b.F_datum, b.F_ido, b.Naplo, b.rowid;\n"
                       "SELECT b.rowid, e.Beav, e.Menny, bv.BEAV_NEV, bv.NEMET_PONT FROM {sheets} JOIN EUSZOLG e ON "
                       "e.Azonosito = TRIM(b.Azonosito) LEFT JOIN st_beav.BEAV bv ON bv.BEAV_KOD = TRIM(e.Beav) WHERE "
                       "b.Terites IN (%1) AND b.F_datum >= '2026.03.01.' AND b.F_datum <= '2026.03.31.' AND "
                       "b.Igenylo >= 'H00000' AND b.Igenylo <= 'H00049' ORDER BY b.Igenylo, b.Terites, b.F_datum, "
                       "b.F_ido, b.Naplo, b.rowid, e.Beav, e.rowid;")
                       .arg(kAll),
                   QStringLiteral("2026.03.01."), QStringLiteral("2026.03.31."), QStringLiteral("Igenylo"),
                   QStringLiteral("H00000"), QStringLiteral("H00049"))},
        {"6 individual cost statement, one patient", st::StatList::CostStatement,
         [taj](statisztForm &w) { fillUnit(w, QStringLiteral("2026.01"), QStringLiteral("2026.12"), taj, false); },
         QStringLiteral(
             "SELECT b.*, (SELECT SZORZO FROM st_mod.SZAKREND WHERE REND_KOD = b.Szakrend LIMIT 1), "
             "(SELECT D_NEV FROM st_diag.DIAGNOS WHERE D_KOD = TRIM(b.Diag1) LIMIT 1) FROM BETEG b WHERE "
             "b.Szem_szam = '%1' AND b.F_datum >= '2026.01' ORDER BY b.Szakrend, b.F_datum, b.rowid;\n"
             "SELECT e.*, bv.BEAV_NEV, bv.NEMET_PONT FROM BETEG b JOIN EUSZOLG e ON e.Azonosito = b.Azonosito "
             "LEFT JOIN st_beav.BEAV bv ON bv.BEAV_KOD = TRIM(e.Beav) WHERE b.Szem_szam = '%1' AND "
             "b.F_datum >= '2026.01' ORDER BY b.Szakrend, b.F_datum, b.rowid, e.Beav;")
             .arg(taj)},
        {"7 combined list, one unit, year", st::StatList::CombinedList,
         [](statisztForm &w) {
             fillUnit(w, QStringLiteral("2026.01"), QStringLiteral("2026.12"), QStringLiteral("0105"), false);
         },
         QStringLiteral("SELECT g.Terites, g.Beav, g.m, bv.BEAV_NEV FROM (SELECT b.Terites AS Terites, e.Beav AS Beav, "
                        "SUM(e.Menny) AS m FROM BETEG b LEFT JOIN EUSZOLG e ON e.Azonosito = b.Azonosito WHERE "
                        "b.F_datum >= '2026.01' AND b.F_datum <= '2026.12' || char(65535) AND b.Szakrend = '0105' "
                        "GROUP BY b.Terites, e.Beav) g LEFT JOIN st_beav.BEAV bv ON bv.BEAV_KOD = TRIM(g.Beav) "
                        "ORDER BY g.Beav, g.Terites;")},
        // February: the unit's sheets fall in every fourth month of the data.
        {"8 visit fees, one unit, one month", st::StatList::VisitFees,
         [](statisztForm &w) {
             fillUnit(w, QStringLiteral("2026.02"), QStringLiteral("2026.02"), QStringLiteral("0105"), false);
         },
         sheetsFor(
             fees.arg(QStringLiteral("2026.02"), QStringLiteral("2026.02"), QStringLiteral("AND b.Szakrend = '0105'")),
             QStringLiteral("2026.02"), QStringLiteral("2026.02"), QStringLiteral("Szakrend"), QStringLiteral("0105"),
             QStringLiteral("0105"))},
        {"8 visit fees, all units, year", st::StatList::VisitFees,
         [](statisztForm &w) { fillUnit(w, QStringLiteral("2026.01"), QStringLiteral("2026.12"), QString(), true); },
         sheetsFor(fees.arg(QStringLiteral("2026.01"), QStringLiteral("2026.12"), QString()), QStringLiteral("2026.01"),
                   QStringLiteral("2026.12"))},
    };

    // The peak first, on a fresh process heap.
    const double before = statusMiB("VmRSS:");
    if (peak) {
        resetPeak();
        const Run peakRun = runInWindow(yearLog, input, probe);
        std::printf("%-44s peak (VmHWM, preview open) %8.1f MiB (%.0f MB), resident before %6.1f MiB, %d items, %d "
                    "pages, texts %.1f MiB\n",
                    "1 traffic log, whole year", peakRun.peakMiB, peakRun.peakMiB * 1.048576, before, peakRun.items,
                    peakRun.pages, peakRun.textMiB);
        std::printf("%-44s %10.1f ms  first progress %s  longest gap %8.1f ms, ending at %.1f ms: %s\n",
                    "1 traffic log, whole year (first run)", peakRun.ms,
                    qPrintable(firstProgressText({peakRun.firstProgressMs})), peakRun.longestGapMs, peakRun.gapEndMs,
                    qPrintable(peakRun.gapAround));
    }

    toolMs(QStringLiteral("SELECT COUNT(*) FROM EUSZOLG;")); // the files in the page cache for both
    for (const Case &c : cases)
        if (QLatin1String(c.what).contains(only))
            compare(c, input, probe);

    lum::data::closeAll();
    return 0;
}
