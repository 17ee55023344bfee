// Times each statistic and list as the user waits for it: on a real
// statistics window (offscreen) the frame's fields are filled and its button
// is pressed, and the clock stops when the preview has its page count and its
// first page drawn. Nothing idles in between. Each list runs several times;
// the median is printed beside the median of the sqlite3 command-line tool
// (with the program's collation loaded) selecting the same rows from the same
// files, with the ratio. Beside it, what the user sees while waiting: the
// time to the first movement of the frame's progress bar ("first progress")
// and the longest silence of the event loop between the press and the first
// preview page ("longest gap": a timer asks to run every few milliseconds and
// the longest interval between its runs is kept; medians over the runs).
// Then the peak memory (VmHWM) of a year's traffic log.
//
//   stats_bench [--sheets N] [--lines N] [--runs N] [--folder DIR] [--only TEXT]
//   stats_bench SHEETS [LINES] [--runs N] ...   (as bench/run-all.sh runs it)
//
// --sheets: sheets of the provider's year (100000 by default; 1000000 for the
// large figure), five intervention lines each (--lines). --runs: runs per
// list and per reference (5). --folder: the working folder is made there and
// kept; a folder that already holds the same number of sheets is used as it is.
// --only: the lists whose line names contain TEXT.
#include "bench/benchdata.h"
#include "data/database.h"
#include "platform/dialogs.h"
#include "platform/maskededit.h"
#include "print/document.h"
#include "print/printer.h"
#include "print/surface.h"
#include "print/textstore.h"
#include "statistics/lists.h"
#include "statistics/statisztform.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using lum::data::DbFile;
using lum::statistics::statisztForm;
namespace st = lum::statistics;

namespace {

QString g_folder;
int g_runs = 5;

// The preview's first screen: the page count and page 1 drawn at the
// preview's resolution.
constexpr double kPreviewDpi = 192;
// The beat of the timer that finds the event loop's silences.
constexpr int kBeatMs = 5;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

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

struct Run {
    double ms = -1;
    int pages = 0, items = 0;
    double textMiB = 0; // the document's texts as the print engine keeps them
    double firstProgressMs = -1; // the bar first above its minimum; -1: it never moved
    double longestGapMs = 0;     // the event loop's longest silence during the run
    double gapEndMs = 0;         // when that silence ended
};

// Opens the window in the list's mode, fills the frame and presses its
// button; the time runs from the press to the first preview page.
Run runInWindow(const Case &c)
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
    QCoreApplication::processEvents();
    c.fill(*w);
    QCoreApplication::processEvents();

    Run r;
    QElapsedTimer t;
    // The event loop's silences: a timer that would run every few
    // milliseconds, and the time since it last ran.
    qint64 lastBeat = 0;
    bool running = false;
    const auto beat = [&] {
        if (!running)
            return;
        const qint64 now = t.nsecsElapsed();
        if ((now - lastBeat) / 1e6 > r.longestGapMs) {
            r.longestGapMs = (now - lastBeat) / 1e6;
            r.gapEndMs = now / 1e6;
        }
        lastBeat = now;
    };
    QTimer heart;
    heart.setTimerType(Qt::PreciseTimer);
    heart.setInterval(kBeatMs);
    QObject::connect(&heart, &QTimer::timeout, beat);
    QProgressBar *bar = frame == st::StatFrame::Days     ? w->ProgressBar1
                        : frame == st::StatFrame::Months ? w->ProgressBar2
                                                         : w->ProgressBar3;
    bar->setValue(bar->minimum());
    const QMetaObject::Connection moved = QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        if (running && r.firstProgressMs < 0 && value > bar->minimum())
            r.firstProgressMs = t.nsecsElapsed() / 1e6;
    });
    statisztForm::previewer() = [&](lum::print::qcPrinter &doc) {
        r.pages = doc.Pages();
        lum::print::Printer &printer = lum::print::Printer::instance();
        QImage page(std::max(1, int(printer.pageWidth() / 1440.0 * kPreviewDpi)),
                    std::max(1, int(printer.pageHeight() / 1440.0 * kPreviewDpi)), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        lum::print::PainterSurface surface(&printer.metrics(), &painter, false);
        doc.RenderPreviewPage(surface, 1);
        r.ms = t.nsecsElapsed() / 1e6;
        beat(); // the silence up to the first page counts
        running = false;
        r.items = doc.ItemCount();
        r.textMiB = lum::print::TextStore::instance().heldBytes() / 1048576.0;
    };
    QPushButton *button = frame == st::StatFrame::Days     ? w->Command4
                          : frame == st::StatFrame::Months ? w->Command5
                                                           : w->Command6;
    t.start();
    running = true;
    heart.start();
    button->click();
    running = false;
    heart.stop();
    QObject::disconnect(moved);
    if (alive)
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return r;
}

// The median first progress, or "never" when the bar stood still in most runs.
QString firstProgressText(std::vector<double> first)
{
    const double m = median(std::move(first));
    return m < 0 ? QStringLiteral("     never") : QStringLiteral("%1 ms").arg(m, 8, 'f', 1);
}

void compare(const Case &c)
{
    std::vector<double> ours, tool, first, gap;
    Run last;
    for (int i = 0; i < g_runs; ++i) {
        last = runInWindow(c);
        ours.push_back(last.ms);
        first.push_back(last.firstProgressMs);
        gap.push_back(last.longestGapMs);
        tool.push_back(toolMs(c.toolSql));
    }
    const double o = median(ours), t = median(tool);
    std::printf("%-44s %8d items %7d pages  %10.1f ms  sqlite3 %10.1f ms  ratio %5.2f  first progress %s  longest gap "
                "%8.1f ms (last run's ended at %.1f ms)\n",
                c.what, last.items, last.pages, o, t, o / t, qPrintable(firstProgressText(first)), median(gap),
                last.gapEndMs);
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
QString sheetsFor(const QString &sql, const QString &fromDay, const QString &toDay, const QString &column,
                  const QString &fromCode, const QString &toCode)
{
    const qint64 rows = lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT MAX(rowid) FROM BETEG")).toLongLong();
    const auto share = [&](const QString &col, const QVariant &from, const QVariant &to) {
        return lum::data::scalar(DbFile::Lumdata,
                                 QStringLiteral("SELECT COUNT(*) FROM BETEG WHERE %1 >= ? AND %1 <= ?").arg(col),
                                 {from, to})
            .toLongLong();
    };
    const qint64 days = share(QStringLiteral("F_datum"), fromDay, toDay + QChar(0xFFFF));
    const qint64 codes = share(column, fromCode, toCode);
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int sheets = 100000, perSheet = 5;
    QString folder, only;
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
        lum::bench::fillProvider(data);
        lum::data::exec(DbFile::Lumdata, QStringLiteral("ANALYZE"));
        std::printf("data: %d sheets, %d lines each, made in %.1f s\n", sheets, perSheet, made.nsecsElapsed() / 1e9);
    } else {
        std::printf("data: %d sheets of %s\n", sheets, qPrintable(g_folder));
    }
    std::printf("median of %d runs each; from the button to the preview's first page\n", g_runs);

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
        "b.VizDijOsszeg FROM BETEG b LEFT JOIN Paciensek p ON p.ID = b.PaciensID WHERE b.F_datum >= '%1' AND "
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
        {"8 visit fees, one unit, one month", st::StatList::VisitFees,
         [](statisztForm &w) {
             fillUnit(w, QStringLiteral("2026.03"), QStringLiteral("2026.03"), QStringLiteral("0105"), false);
         },
         fees.arg(QStringLiteral("2026.03"), QStringLiteral("2026.03"), QStringLiteral("AND b.Szakrend = '0105'"))},
        {"8 visit fees, all units, year", st::StatList::VisitFees,
         [](statisztForm &w) { fillUnit(w, QStringLiteral("2026.01"), QStringLiteral("2026.12"), QString(), true); },
         fees.arg(QStringLiteral("2026.01"), QStringLiteral("2026.12"), QString())},
    };

    // The peak first, on a fresh process heap.
    const double before = statusMiB("VmRSS:");
    resetPeak();
    const Run peakRun = runInWindow(yearLog);
    std::printf("%-44s peak (VmHWM) %8.1f MiB, resident before %6.1f MiB, %d items, %d pages, texts %.1f MiB\n",
                "1 traffic log, whole year", statusMiB("VmHWM:"), before, peakRun.items, peakRun.pages,
                peakRun.textMiB);
    std::printf("%-44s %10.1f ms  first progress %s  longest gap %8.1f ms, ending at %.1f ms\n",
                "1 traffic log, whole year (first run)", peakRun.ms,
                qPrintable(firstProgressText({peakRun.firstProgressMs})), peakRun.longestGapMs, peakRun.gapEndMs);

    toolMs(QStringLiteral("SELECT COUNT(*) FROM EUSZOLG;")); // the files in the page cache for both
    for (const Case &c : cases)
        if (QLatin1String(c.what).contains(only))
            compare(c);

    lum::data::closeAll();
    return 0;
}
