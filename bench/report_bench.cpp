// The monthly reports as the user runs them: the real report window
// (bench/xrun.sh: Xvfb, a window manager, Qt's xcb platform) in each mode,
// "Leválogatás" clicked through the X server (bench/paintprobe.h), timed
// until the window has painted its answer (the closing box's final text of
// a packed report, the preview's page of the EU report's cover note), on a
// month of a large clinic (83,000 sheets with about 415,000 intervention
// lines) in a file of 100,000 and of 1,000,000 sheets. Beside it, from the
// paints: the first progress painted and the longest time nothing was
// painted. Beside each, the same work done by the sqlite3 tool (with the
// program's collation loaded): for the packed reports the working table
// filled by one INSERT ... SELECT, its rows written to a file, the flags set,
// and the archiver packing and testing a file of the report's size; for the
// EU report the export of the rows it reads. The medians of several runs
// with their spread, the ratio, the machine's load, and the process's peak
// memory during the runs.
//
//   bench/xrun.sh build/bench/report_bench [--runs N] [sheets ...]   (default: 5 runs, 100000 1000000)
//
// The data is made by a child process (report_bench --generate FOLDER N),
// so that the peak memory is the reports' own. REPORT_BENCH_DATA=folder keeps
// it for later runs; REPORT_BENCH_ONLY=EU runs the EU report alone,
// REPORT_BENCH_ONLY=SICKPAY the weekly sick-pay report (Levform_tappenz, a week
// of about 480 cases begun and as many closed in a million sheets, beside
// the tool filling Leval_tp and writing its rows and the cases to files).
// REPORT_BENCH_MEDIUM=fat puts the output folder on a FAT medium of 256 MB
// mounted through FUSE (fusefat), as a stick is; REPORT_BENCH_OUT=folder on
// a folder of the caller's (a medium mounted by hand). The tool's export of
// the EU report's rows is written into the output folder too.
#include "bench/benchdata.h"
#include "bench/runfigures.h"
#include "data/database.h"
#include "fundreport/eureport.h"
#include "fundreport/flagreset.h"
#include "fundreport/levform.h"
#include "fundreport/period.h"
#include "fundreport/regular.h"
#include "platform/dialogs.h"
#include "platform/maskededit.h"
#include "print/printer.h"
#include "shell/nemform.h"
#include "shell/programvalues.h"
#include "sickpay/levform_tappenz.h"
#include "sickpay/weekly.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

// Last: it brings X11's headers, whose macros clash with names above.
#include "bench/paintprobe.h"

using lum::bench::filledPixels;
using lum::bench::load;
using lum::bench::median;
using lum::bench::nowMs;
using lum::bench::PaintProbe;
using lum::bench::spread;
using lum::data::DbFile;
using namespace lum::fundreport;

namespace {

const QString kMonth = QStringLiteral("2026.07");
constexpr int kMonthSheets = 83000;
constexpr int kOtherMonths = 71; // 2021.01 to 2026.12 without the report month

// Sheet i (1-based): the first 83,000 in the report month, the others
// spread over the other months of six years.
QString visitDate(int i)
{
    const int day = 1 + i % 28;
    if (i <= kMonthSheets)
        return QStringLiteral("%1.%2.").arg(kMonth).arg(day, 2, 10, QLatin1Char('0'));
    int m = (i - kMonthSheets) % kOtherMonths;
    if (m >= 12 * 5 + 6) // 2026.07 is taken by the report month
        ++m;
    return QStringLiteral("%1.%2.%3.")
        .arg(2021 + m / 12)
        .arg(m % 12 + 1, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

int generate(const QString &folder, int sheets)
{
    lum::bench::createWorkingFolder(folder);
    lum::bench::FillOptions fill;
    fill.sheets = sheets;
    fill.patients = qMin(200000, sheets);
    fill.visitDate = visitDate;
    fill.lines = [](int i) { return 1 + (i * 7) % 9; }; // 1 to 9, five on average
    fill.floppy = 0;
    lum::bench::fillProvider(fill);
    lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE intezet SET Kvf_kod = '1201', Szakrend_kod = '120100000', "
                                                    "Adoig_szam = '18123456-2-02', "
                                                    "Bankszamla = '11700000-20012345-00000000'"));
    for (int u = 0; u < 20; ++u)
        lum::data::exec(
            DbFile::Lummod, QStringLiteral("INSERT INTO SZAKREND (REND_KOD, REND_NEV, SZORZO) VALUES (?, ?, 1)"),
            {QStringLiteral("%1").arg(100 + u, 4, 10, QLatin1Char('0')), QStringLiteral("Szakrendelés %1").arg(u)});
    // Every sheet of the month with an EU sheet.
    const QVariantList range{kMonth, nextMonth(kMonth)};
    lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET EU_LAP = '1' WHERE F_datum >= ? AND F_datum < ?"),
                    range);
    lum::data::exec(
        DbFile::Lumdata,
        QStringLiteral("INSERT INTO EU_ADATL (EU_AZON, BIZT_ORSZ, NYOMT_JELL, BIZT_SZAM, BIZT_AZON, EKARTYA, "
                       "EKARTYA_LE, NYOMT_TOL, NYOMT_IG, BIZT_NEV, BIZT_VAROS, BIZT_CIM, MUNK_AZON, ELLAT_AZON) "
                       "SELECT Azonosito, 'AT', 'E112', '1234567890', '1300', '80040013000012345678', "
                       "'2028.06.30.', '2026.01.01.', '2026.12.31.', 'Versicherung', '1100 Wien', "
                       "'Hauptstraße 1', Szakrend, Naplo FROM BETEG WHERE F_datum >= ? AND F_datum < ?"),
        range);
    lum::data::closeAll();
    return 0;
}

// The process's peak memory since the last reset, in MiB.
double peakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// What the user sees of one run, from the paints of the real window
// (bench/paintprobe.h): the time from the click on "Leválogatás" to the
// paint of its answer (the closing box's final text, the preview's page of
// the cover note), to the first paint of the progress bar with a pixel
// filled or of a count above nought ("first progress") and of a count
// ("first count"), and the longest time nothing of the program was painted
// in between ("longest gap", with the text of the message box then up).
struct WindowRun {
    double ms = 0, firstProgress = -1, firstCount = -1, longestGap = 0;
    QString gapEndedBy; // when the longest gap ended, and the paints around it
};

// The count a label shows ("Kiírás: 1234"): its last number; 0 for none.
int shownCount(const QLabel *label)
{
    const QString text = label->text();
    qsizetype end = text.size();
    while (end > 0 && !text.at(end - 1).isDigit())
        --end;
    qsizetype begin = end;
    while (begin > 0 && text.at(begin - 1).isDigit())
        --begin;
    return text.mid(begin, end - begin).toInt();
}

// Notes of the paints.
enum Note { Nothing, BarFilled, CountShown, Answer };
constexpr double kRunTimeoutMs = 600000;

// What a paint of a report window shows: its bar with a pixel filled, or its
// count above nought.
int progressNote(QWidget *painted, QProgressBar *bar, const QLabel *count, const QLabel *percent)
{
    if (painted == bar)
        return filledPixels(bar) > 0 ? BarFilled : Nothing;
    if (painted == count || painted == percent)
        return shownCount(count) > 0 ? CountShown : Nothing;
    return Nothing;
}

// The message box's text when one of its widgets paints (noted when it
// differs from the last); empty when the paint is not the box's.
QString boxTextPainted(QWidget *painted, QStringList &boxTexts)
{
    lum::shell::nemform *box = lum::shell::nemform::instance();
    if (!box || painted->window() != box)
        return QString();
    if (boxTexts.isEmpty() || boxTexts.last() != box->SSPanel1->text())
        boxTexts << box->SSPanel1->text();
    return box->SSPanel1->text();
}

// Clicks the run's button through the X server and runs the program's
// events until the answer was painted (the note function sets answeredAt)
// and the window runs no more. Then the figures of the run from its paints:
// the answer's time, the first progress and count, the longest silence; the
// last text of the message box (or of the scripted boxes) as the run's
// answer. The box is closed.
WindowRun clickAndMeasure(QPushButton *button, const std::function<bool()> &running, const double &answeredAt,
                          const QStringList &boxTexts, QString *answer, const lum::ui::Script &boxes,
                          lum::bench::XInput &input, PaintProbe &probe)
{
    const double clicked = input.click(button);
    PaintProbe::runUntil([&] { return answeredAt >= 0 && !running(); }, kRunTimeoutMs);
    probe.setNote({});
    WindowRun r;
    if (answeredAt < 0)
        std::printf("  no answer painted within %.0f s\n", kRunTimeoutMs / 1000);
    const double answered = answeredAt >= 0 ? answeredAt : nowMs();
    r.ms = answered - clicked;
    const double progress = probe.firstNoted(
        clicked, [](const PaintProbe::Paint &p) { return p.note == BarFilled || p.note == CountShown; });
    const double count = probe.firstNoted(clicked, [](const PaintProbe::Paint &p) { return p.note == CountShown; });
    r.firstProgress = progress >= 0 && progress <= answered ? progress - clicked : -1;
    r.firstCount = count >= 0 && count <= answered ? count - clicked : -1;
    double gapEnd = 0;
    r.longestGap = probe.longestSilence(clicked, answered, &gapEnd);
    r.gapEndedBy = QStringLiteral("%1 ms: ").arg(gapEnd - clicked, 0, 'f', 0) + probe.paintsAround(gapEnd);
    // REPORT_BENCH_PAINTS=1: every paint of the run, to look for a silence's cause.
    if (qEnvironmentVariableIsSet("REPORT_BENCH_PAINTS"))
        probe.printPaints(clicked, answered);
    if (!boxTexts.isEmpty())
        *answer = boxTexts.last();
    if (lum::shell::nemform *message = lum::shell::nemform::instance(); message && message->isVisible())
        message->close();
    if (!boxes.shown().isEmpty())
        *answer = boxes.texts().join(u'|');
    return r;
}

// One run as the user makes it: a new window of the mode, the month typed,
// the output folder picked, "Leválogatás" clicked through the X server.
WindowRun windowRun(const QString &mode, const QString &outputFolder, QString *answer, const QString &expected,
                    lum::bench::XInput &input, PaintProbe &probe)
{
    levForm window;
    window.show();
    lum::bench::waitActive(&window);
    window.Label1->setText(mode);
    window.Form_Activate();
    window.MaskEdBox1->setMaskText(kMonth);
    window.MaskEdBox2->setMaskText(kMonth);
    window.Elsz->setMaskText(nextMonth(kMonth));
    window.SSPanel11->setText(outputFolder + u'/'); // the path picker's answer
    lum::shell::setKimenetiUtvonal(outputFolder + u'/');
    window.Label2->clear();
    lum::ui::Script boxes;
    PaintProbe::runUntil([] { return false; }, 200); // what the filling left to paint

    const bool packed = mode != u"E";
    double answeredAt = -1;
    QStringList boxTexts; // the message box's text at each paint of it
    probe.clear();
    probe.setNote([&](QWidget *painted) -> int {
        if (const int note = progressNote(painted, window.ProgressBar1, window.Label2, window.Label3))
            return note;
        if (packed && answeredAt < 0 && boxTextPainted(painted, boxTexts) == expected) {
            answeredAt = nowMs();
            return Answer;
        }
        if (!packed && answeredAt < 0 && painted->objectName() == u"picDoc" && painted->isVisible()) {
            answeredAt = nowMs();
            // Closed once painted, as the user closes it.
            QDialog *preview = qobject_cast<QDialog *>(painted->window());
            QTimer::singleShot(0, preview, [preview] { preview->reject(); });
            return Answer;
        }
        return Nothing;
    });
    // The packed reports' run has ended when the window takes a new run or
    // none (its buttons are set again); the EU report's when its preview closed.
    return clickAndMeasure(
        window.Command1, [&] { return window.isRunning(); }, answeredAt, boxTexts, answer, boxes, input, probe);
}

// The sqlite3 tool (the program's collation loaded) given a script on its
// standard input; the time until it has finished.
double toolScript(const QString &script)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    tool.start(QStringLiteral("/usr/bin/sqlite3"),
               {QStringLiteral("-cmd"), QStringLiteral(".load " LUMAREN_HU_EXTENSION),
                lum::data::pathInWorkingFolder(QStringLiteral("lumdata.mdb"))});
    tool.write(script.toUtf8());
    tool.closeWriteChannel();
    tool.waitForFinished(-1);
    const double ms = t.nsecsElapsed() / 1e6;
    if (tool.exitCode() != 0)
        std::printf("  sqlite3 failed\n");
    return ms;
}

// The archiver packing and testing a file, as the report run does it.
double toolArchive(const QString &folder, const QString &fileName)
{
    QElapsedTimer t;
    t.start();
    QFile::remove(QDir(folder).filePath(QStringLiteral("ref.arj")));
    for (const QStringList &arguments :
         {QStringList{QStringLiteral("a"), QStringLiteral("-2d"), QStringLiteral("-i"), QStringLiteral("-y"),
                      QStringLiteral("ref.arj"), fileName},
          QStringList{QStringLiteral("t"), QStringLiteral("-i"), QStringLiteral("-y"), QStringLiteral("ref.arj")}}) {
        QProcess arj;
        arj.setWorkingDirectory(folder);
        arj.setStandardOutputFile(QProcess::nullDevice());
        arj.start(QStringLiteral("arj"), arguments);
        arj.waitForFinished(-1);
        if (arj.exitCode() != 0)
            std::printf("  arj %s failed\n", qPrintable(arguments.first()));
    }
    return t.nsecsElapsed() / 1e6;
}

// The packed report's database work as one script of the tool: both
// working tables emptied, the month's sheets of the kind spread into the
// kind's table in one INSERT ... SELECT (six lines a row, the sheet's and
// the patient's data on its first row), the table's rows written to a file
// in stored order, and the sheets' flags set.
QString packedScript(ReportKind kind, const QString &exportFile)
{
    const bool correction = kind == ReportKind::Correction;
    const QString condition = correction ? QStringLiteral("b.Floppy2 = 0 AND b.Jav IN ('1', '2')")
                                         : QStringLiteral("b.Floppy = 0 AND b.Jav = '0'");
    const QString sheets =
        QStringLiteral("b.F_datum >= '%1' AND b.F_datum < '%2' AND %3").arg(kMonth, nextMonth(kMonth), condition);
    auto first = [](const QString &value) { return QStringLiteral("CASE WHEN g.j = 0 THEN %1 END").arg(value); };
    auto date = [](const QString &column) {
        return QStringLiteral("substr(%1, 1, 4) || substr(%1, 6, 2) || substr(%1, 9, 2)").arg(column);
    };
    QStringList values = {QStringLiteral("b.Szakrend"),
                          first(QStringLiteral("b.Orvkod")),
                          first(QStringLiteral("b.Igenylo")),
                          first(QStringLiteral("b.BeutOrvos")),
                          first(QStringLiteral("b.BeutIndok")),
                          first(date(QStringLiteral("b.BeutaloKelte"))),
                          QStringLiteral("b.Naplo"),
                          first(date(QStringLiteral("b.F_datum"))),
                          first(QStringLiteral("substr(b.F_ido, 1, 2) || substr(b.F_ido, 4, 2)")),
                          first(QStringLiteral("p.Allampol_rov")),
                          first(QStringLiteral("p.TAJ")),
                          first(QStringLiteral("substr(p.Azon_tipus, 1, 1)")),
                          first(QStringLiteral("substr(p.Nem, 1, 1)")),
                          first(date(QStringLiteral("p.Szul_dat"))),
                          first(QStringLiteral("p.Irszam")),
                          first(QStringLiteral("b.Terites")),
                          first(QStringLiteral("replace(b.TerReszlDij, '.', ',')")),
                          first(QStringLiteral("b.Ell_tip"))};
    for (const char *column :
         {"Diag1", "Diag2", "Diag3", "Diag4", "Diag5", "Tova", "Labor", "Rtg", "Ctmr", "Fizio", "K_kep", "Utkltg"})
        values << first(QStringLiteral("b.") + QLatin1String(column));
    values << first(QStringLiteral("b.Baleset1 || b.Baleset2"));
    for (const char *column : {"Recept", "Gyogyseg", "Gyogyfurd", "ElszNyil", "VizitDij", "VizitdijFizMod"})
        values << first(QStringLiteral("b.") + QLatin1String(column));
    QStringList lineSlots;
    for (int slot = 0; slot < 6; ++slot)
        for (const char *column : {"Beav", "Menny", "BeavJelleg"}) {
            const QString name = QStringLiteral("s%1%2").arg(slot).arg(QLatin1String(column));
            lineSlots << QStringLiteral("coalesce(max(CASE WHEN k % 6 = %1 THEN %2 END), '') AS %3")
                             .arg(slot)
                             .arg(QLatin1String(column), name);
            values << QStringLiteral("g.") + name;
        }
    if (correction)
        values << first(QStringLiteral("b.Jav")) << first(QStringLiteral("b.Er_azon"))
               << first(QStringLiteral("b.Enaplo")) << first(date(QStringLiteral("b.Edatum")));
    const QStringList &columns = workingColumns(kind);
    const QString table = workingTable(kind);
    const QString quoted = u'"' + columns.join(QStringLiteral("\", \"")) + u'"';
    return QStringLiteral(
               "ATTACH '%1' AS s;\n"
               "BEGIN;\n"
               "DELETE FROM s.Leval_er;\n"
               "DELETE FROM s.Leval_jav;\n"
               "INSERT INTO s.\"%2\" (%3)\n"
               "WITH l AS (SELECT b.rowid AS sheet, e.Beav, e.Menny, e.BeavJelleg,\n"
               "  row_number() OVER (PARTITION BY b.rowid ORDER BY e.rowid) - 1 AS k\n"
               "  FROM BETEG b JOIN EUSZOLG e ON e.Azonosito = TRIM(b.Azonosito) WHERE %4),\n"
               "g AS (SELECT sheet, k / 6 AS j, %5 FROM l GROUP BY sheet, k / 6)\n"
               "SELECT %6 FROM g JOIN BETEG b ON b.rowid = g.sheet LEFT JOIN Paciensek p ON p.ID = b.PaciensID\n"
               "ORDER BY g.sheet, g.j;\n"
               "COMMIT;\n"
               ".output '%7'\n"
               "SELECT %3 FROM s.\"%2\" ORDER BY rowid;\n"
               ".output stdout\n"
               "UPDATE BETEG SET %8 = 1 WHERE rowid IN (SELECT b.rowid FROM BETEG b WHERE %4);\n")
        .arg(lum::data::pathInWorkingFolder(QStringLiteral("lumseged.mdb")), table, quoted, sheets,
             lineSlots.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), exportFile,
             correction ? QStringLiteral("Floppy2") : QStringLiteral("Floppy"));
}

// The sqlite3 tool writing the rows of a selection into a file.
double toolExport(const QString &sql, const QString &outFile)
{
    QProcess tool;
    tool.setStandardOutputFile(outFile);
    QElapsedTimer t;
    t.start();
    tool.start(QStringLiteral("/usr/bin/sqlite3"),
               {QStringLiteral("-cmd"), QStringLiteral(".load " LUMAREN_HU_EXTENSION),
                lum::data::pathInWorkingFolder(QStringLiteral("lumdata.mdb")), sql});
    tool.waitForFinished(-1);
    const double ms = t.nsecsElapsed() / 1e6;
    if (tool.exitCode() != 0)
        std::printf("  sqlite3 failed: %s\n", tool.readAllStandardError().constData());
    return ms;
}

// The rows the EU report reads, read as it reads them.
QString euSelection()
{
    return QStringLiteral("SELECT b.F_datum, b.Szakrend, e.rowid, e.NYOMT_JELL, e.MUNK_AZON, e.ELLAT_AZON, "
                          "e.BIZT_SZAM, e.BIZT_ORSZ, e.BIZT_AZON, e.EKARTYA, e.EKARTYA_LE, e.NYOMT_TOL, "
                          "e.NYOMT_IG, e.BIZT_NEV, e.BIZT_VAROS, e.BIZT_CIM, p.ID, p.Nem, p.Szul_dat, p.Neve "
                          "FROM BETEG b LEFT JOIN EU_ADATL e ON e.EU_AZON = b.Azonosito "
                          "LEFT JOIN Paciensek p ON p.ID = b.PaciensID "
                          "WHERE b.rowid IN (SELECT rowid FROM BETEG WHERE F_datum >= '%1' AND F_datum < '%2') "
                          "AND b.EU_LAP = '1' ORDER BY b.rowid;")
        .arg(kMonth, nextMonth(kMonth));
}

// The weekly sick-pay report's cases: every fortieth sheet opened one, in
// the unit and by the doctor the run is made for, spread over the weeks of
// 2026 and closed the week after: in a million sheets a week of about 480
// cases begun and as many closed, near the 999 records the report's header
// can count. Made once, when TAPPENZ is empty.
const QString kSickPayUnit = QStringLiteral("010000000");
const QString kSickPayDoctor = QStringLiteral("12345");
const QString kSickPayWeek = QStringLiteral("28");

void makeSickPayCases()
{
    if (lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM TAPPENZ")).toLongLong() > 0)
        return;
    // The unit and the doctor are constants of the benchmark, written into the text.
    const QString week = QStringLiteral("substr('0' || (1 + (rowid / 40 + %1) % 52), -2)");
    lum::data::exec(DbFile::Lumdata,
                    QStringLiteral("INSERT INTO TAPPENZ (TAZON, TTAJSZAM, Tnem, Tdiag, Tszakrend, Tnaploszam, Eletkor, "
                                   "Kkallkezd, Kezdorvkod, ELOZONAPLO, Thet, Jav, Trl, Felvmod, Tapjell, Megszmod, "
                                   "Kkallveg, Zaroorvkod, Thetveg) SELECT Azonosito, Szem_szam, '1', 'J1090', '")
                        + kSickPayUnit + QStringLiteral("', (rowid / 40) % 9000 + 1, 40, '2026.07.06.', '")
                        + kSickPayDoctor + QStringLiteral("', (rowid / 40) % 9000 + 1, '26' || ") + week.arg(0)
                        + QStringLiteral(", '0', '0', '1', '1', '1', '2026.07.13.', '") + kSickPayDoctor
                        + QStringLiteral("', '26' || ") + week.arg(1)
                        + QStringLiteral(" FROM BETEG WHERE rowid % 40 = 0"));
    lum::data::exec(DbFile::Lummod,
                    QStringLiteral("INSERT INTO SZAKREND (REND_KOD, REND_NEV, SZORZO) VALUES (?, ?, 1)"),
                    {kSickPayUnit, QStringLiteral("Belgyógyászat")});
    lum::data::exec(DbFile::Lummod, QStringLiteral("INSERT INTO ORVOSOK (ORVKOD, NEV) VALUES (?, ?)"),
                    {kSickPayDoctor, QStringLiteral("Dr. Teszt Elek")});
}

// One run of the weekly report as the user makes it: the unit, the doctor,
// the year and the week typed, the output folder picked, "Leválogatás"
// clicked; until the closing box says the run is done.
WindowRun sickPayRun(const QString &outputFolder, QString *answer, lum::bench::XInput &input, PaintProbe &probe)
{
    lum::sickpay::Levform_tappenz window;
    window.show();
    lum::bench::waitActive(&window);
    window.Label1->setText(QStringLiteral("0"));
    window.Text1->setText(kSickPayUnit);
    window.Text2->setText(kSickPayDoctor);
    window.Text4->setText(QStringLiteral("2026"));
    window.Text5->setText(kSickPayWeek);
    lum::shell::setKimenetiUtvonal(outputFolder + u'/'); // the path picker's answer
    lum::ui::Script boxes;
    PaintProbe::runUntil([] { return false; }, 200); // what the filling left to paint

    double answeredAt = -1;
    QStringList boxTexts;
    probe.clear();
    probe.setNote([&](QWidget *painted) -> int {
        if (const int note = progressNote(painted, window.ProgressBar1, window.Label2, window.Label3))
            return note;
        // The run's last word: done, or why not.
        const QString text = boxTextPainted(painted, boxTexts);
        if (answeredAt < 0 && !window.isRunning() && !text.isEmpty() && text != kPackingText) {
            answeredAt = nowMs();
            return Answer;
        }
        return Nothing;
    });
    return clickAndMeasure(
        window.Command1, [&] { return window.isRunning(); }, answeredAt, boxTexts, answer, boxes, input, probe);
}

// The weekly report's database work as one script of the tool: the working
// table emptied and filled with the week's begun and closed cases of the
// unit and doctor, its rows written to a file (the report) and the cases
// to two more (the lists).
QString sickPayScript(const QString &exportFile)
{
    const QString begun =
        QStringLiteral(
            "FROM TAPPENZ WHERE Thet = '26%1' AND Jav = '0' AND Tszakrend = '%2' AND Trl = '0' AND TTAJSZAM > '' "
            "AND Kezdorvkod = '%3' ORDER BY rowid")
            .arg(kSickPayWeek, kSickPayUnit, kSickPayDoctor);
    const QString closed =
        QStringLiteral(
            "FROM TAPPENZ WHERE Thetveg = '26%1' AND Jav = '0' AND Tszakrend = '%2' AND Trl = '0' AND Megszmod > '' "
            "AND TTAJSZAM > '' AND Zaroorvkod = '%3' ORDER BY rowid")
            .arg(kSickPayWeek, kSickPayUnit, kSickPayDoctor);
    const QString ymd = QStringLiteral("substr(%1, 1, 4) || substr(%1, 6, 2) || substr(%1, 9, 2)");
    return QStringLiteral(
               "ATTACH '%1' AS s;\n"
               "BEGIN;\n"
               "DELETE FROM s.Leval_tp;\n"
               "INSERT INTO s.Leval_tp SELECT 'F', Tnaploszam, ' ', TTAJSZAM, Gyertaj, Tnem, Eletkor, "
               "Tdiag, Felvmod, Tapjell, %2, ' ', ' ' %3;\n"
               "INSERT INTO s.Leval_tp SELECT 'M', Tnaploszam, ELOZONAPLO, TTAJSZAM, Gyertaj, Tnem, "
               "Eletkor, Tdiag, Felvmod, Tapjell, %2, %4, Megszmod %5;\n"
               "COMMIT;\n"
               ".output '%6'\n"
               "SELECT * FROM s.Leval_tp ORDER BY rowid;\n"
               "SELECT Tnaploszam, TTAJSZAM, Gyertaj, Eletkor, Tnem, Felvmod, Tapjell, Tdiag, Kkallkezd %3;\n"
               "SELECT Tnaploszam, TTAJSZAM, Gyertaj, Kkallveg, Megszmod %5;\n"
               ".output stdout\n")
        .arg(lum::data::pathInWorkingFolder(QStringLiteral("lumseged.mdb")), ymd.arg(QStringLiteral("Kkallkezd")),
             begun, ymd.arg(QStringLiteral("Kkallveg")), closed, exportFile);
}

// The runs of one report, both sides, and the machine's load around them.
struct Figures {
    std::vector<double> ours, tool, firstProgress, firstCount, longestGap;
    double peak = 0;
    QString loadBefore, loadAfter;
};

// The newest file of the folder with the suffix (the report a run made).
QString newestFile(const QString &folder, const QString &suffix)
{
    const QFileInfoList files = QDir(folder).entryInfoList({u'*' + suffix}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

// The output folder of the runs: REPORT_BENCH_OUT, the FAT medium when one
// is mounted, or a folder beside the data.
QString g_outputFolder;

QString outputFolder(const QString &scratch)
{
    const QString out = !g_outputFolder.isEmpty() ? g_outputFolder : QDir(scratch).filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    return out;
}

// A FAT image mounted through FUSE at a folder for as long as it lives, the
// server in the foreground so that the unmount waits for the image's bytes.
class FatMedium {
public:
    explicit FatMedium(const QString &under)
        : m_image(QDir(under).filePath(QStringLiteral("medium.img"))),
          m_folder(QDir(under).filePath(QStringLiteral("medium")))
    {
        QDir().mkpath(m_folder);
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH); // one a killed run left
        QFile::remove(m_image);
        QFile image(m_image);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(qint64(256) << 20))
            return;
        image.close();
        QProcess mkfs;
        mkfs.start(QStringLiteral("mkfs.vfat"), {QStringLiteral("-F"), QStringLiteral("32"), m_image});
        if (!mkfs.waitForFinished(30000) || mkfs.exitCode() != 0)
            return;
        m_server.setStandardOutputFile(QProcess::nullDevice());
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start(QStringLiteral("fusefat"),
                       {QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("rw+"), m_image, m_folder});
        if (!m_server.waitForStarted(10000))
            return;
        for (int i = 0; i < 500 && !mounted(); ++i)
            QThread::msleep(10);
        m_ok = mounted();
    }
    ~FatMedium()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        for (int i = 0; i < 200 && mounted(); ++i)
            if (::umount2(QFile::encodeName(m_folder).constData(), 0) != 0)
                QThread::msleep(20);
        m_server.waitForFinished(10000);
        QFile::remove(m_image);
    }
    FatMedium(const FatMedium &) = delete;
    FatMedium &operator=(const FatMedium &) = delete;
    bool ok() const { return m_ok; }
    QString folder() const { return m_folder; }

private:
    bool mounted() const
    {
        QFile mounts(QStringLiteral("/proc/self/mounts"));
        return mounts.open(QIODevice::ReadOnly)
               && mounts.readAll().contains(' ' + QFile::encodeName(m_folder) + ' ');
    }
    QString m_image, m_folder;
    QProcess m_server;
    bool m_ok = false;
};

// runs of one mode, alternating with the reference; the flags are set back
// between runs (not timed), as the flag-reset window would. The reference
// of a packed report is the tool's script of its database work plus the
// archiver packing and testing a copy of the report file the run made; that
// of the EU report is the tool's export of the rows it reads.
Figures measure(const char *what, const QString &mode, int runs, const QString &scratch, const QString &expected,
                lum::bench::XInput &input, PaintProbe &probe)
{
    Figures f;
    f.loadBefore = load();
    const QString out = outputFolder(scratch);
    const bool packed = mode != u"E";
    const ReportKind kind = mode == u"1" ? ReportKind::Correction : ReportKind::Regular;
    auto resetFlags = [&] {
        if (packed)
            Floppy_Visszaallit(kMonth, kMonth,
                               kind == ReportKind::Regular ? FlagChoice::Regular : FlagChoice::Correction);
    };
    const QString exportFile = QDir(scratch).filePath(QStringLiteral("export.txt"));
    for (int round = 0; round < runs; ++round) {
        resetFlags();
        resetPeak();
        // What the last run wrote reaches the disk first, so that neither
        // side waits for the other's writes.
        ::sync();
        QString answer;
        const WindowRun seen = windowRun(mode, out, &answer, expected, input, probe);
        f.ours.push_back(seen.ms);
        f.firstProgress.push_back(seen.firstProgress);
        f.firstCount.push_back(seen.firstCount);
        f.longestGap.push_back(seen.longestGap);
        f.peak = std::max(f.peak, peakMiB());
        if (answer != expected)
            std::printf("  %s: unexpected answer: %s\n", what, qPrintable(answer));
        double reference = 0;
        if (packed) {
            const QString report =
                newestFile(lum::data::workingFolder(),
                           kind == ReportKind::Regular ? QStringLiteral(".amb") : QStringLiteral(".amk"));
            const QString copy = QDir(scratch).filePath(QStringLiteral("report.txt"));
            QFile::remove(copy);
            QFile::copy(report, copy);
            resetFlags();
            // The script is kept beside the data, to be run by hand.
            const QString script = packedScript(kind, exportFile);
            QFile kept(QDir(scratch).filePath(QStringLiteral("reference-%1.sql").arg(mode)));
            if (kept.open(QIODevice::WriteOnly))
                kept.write(script.toUtf8());
            kept.close();
            ::sync();
            reference = toolScript(script);
            reference += toolArchive(scratch, QStringLiteral("report.txt"));
        } else {
            // Into the output folder, as the report's file: on a medium the
            // tool's rows go through it too.
            const QString euExport = QDir(out).filePath(QStringLiteral("export.txt"));
            ::sync();
            reference = toolExport(euSelection(), euExport);
            QFile::remove(euExport);
        }
        f.tool.push_back(reference);
        std::printf("  %s run %d: %.0f ms, reference %.0f ms; first progress %.0f ms, first count %.0f ms, "
                    "longest gap %.0f ms (ended by %s), load %s\n",
                    what, round + 1, f.ours.back(), f.tool.back(), seen.firstProgress, seen.firstCount, seen.longestGap,
                    qPrintable(seen.gapEndedBy), qPrintable(load()));
        std::fflush(stdout);
    }
    f.loadAfter = load();
    return f;
}

// Runs of the weekly sick-pay report, alternating with the tool's script of
// its database work.
Figures measureSickPay(int runs, const QString &scratch, lum::bench::XInput &input, PaintProbe &probe)
{
    Figures f;
    f.loadBefore = load();
    makeSickPayCases();
    const QString out = outputFolder(scratch);
    const QString exportFile = QDir(scratch).filePath(QStringLiteral("export.txt"));
    for (int round = 0; round < runs; ++round) {
        resetPeak();
        ::sync();
        QString answer;
        const WindowRun seen = sickPayRun(out, &answer, input, probe);
        f.ours.push_back(seen.ms);
        f.firstProgress.push_back(seen.firstProgress);
        f.firstCount.push_back(seen.firstCount);
        f.longestGap.push_back(seen.longestGap);
        f.peak = std::max(f.peak, peakMiB());
        if (answer != lum::sickpay::kDone)
            std::printf("  sick-pay: unexpected answer: %s\n", qPrintable(answer));
        ::sync();
        f.tool.push_back(toolScript(sickPayScript(exportFile)));
        std::printf("  sick-pay run %d: %.0f ms, reference %.0f ms; first progress %.0f ms, first count %.0f ms, "
                    "longest gap %.0f ms (ended by %s), load %s\n",
                    round + 1, f.ours.back(), f.tool.back(), seen.firstProgress, seen.firstCount, seen.longestGap,
                    qPrintable(seen.gapEndedBy), qPrintable(load()));
        std::fflush(stdout);
    }
    f.loadAfter = load();
    return f;
}

void print(const char *what, const Figures &f)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < f.ours.size(); ++i)
        ratios.push_back(f.ours[i] / f.tool[i]);
    std::printf("%-18s project %s ms   reference %s ms   ratio %.2f of the medians, runs %s (target 1.5)   "
                "peak %.0f MiB (target 150), load %s-%s\n"
                "%-18s first progress %s ms, first count %s ms (target 1000), longest gap %s ms (target 200)\n",
                what, qPrintable(spread(f.ours)), qPrintable(spread(f.tool)), median(f.ours) / median(f.tool),
                qPrintable(spread(ratios, 2)), f.peak, qPrintable(f.loadBefore), qPrintable(f.loadAfter), "",
                qPrintable(spread(f.firstProgress)), qPrintable(spread(f.firstCount)),
                qPrintable(spread(f.longestGap)));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--generate") == 0) {
        QCoreApplication app(argc, argv);
        return generate(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    QApplication app(argc, argv);
    if (!lum::bench::paintProbeAvailable()) {
        std::printf("report_bench times what a real window paints: run it under bench/xrun.sh\n");
        return 1;
    }
    lum::bench::XInput input;
    PaintProbe probe;
    int runs = 5;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {100000, 1000000};
    // The EU report's cover note is laid out with the fonts of a real printer
    // and previewed.
    QTemporaryDir printed;
    lum::print::PdfPrinterBackend pdf(QDir(printed.path()).filePath(QStringLiteral("unused.pdf")));
    lum::print::PrinterBackendOverride printer(&pdf);

    for (const int sheets : sizes) {
        // REPORT_BENCH_DATA=folder keeps the data made there for later runs.
        QTemporaryDir temporary;
        const QString kept = qEnvironmentVariable("REPORT_BENCH_DATA");
        const QString folder = kept.isEmpty() ? temporary.path() : QDir(kept).filePath(QString::number(sheets));
        if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("lumdata.mdb")))) {
            QDir().mkpath(folder);
            std::printf("%d sheets, %d of them in %s: making the data...\n", sheets, std::min(sheets, kMonthSheets),
                        qPrintable(kMonth));
            std::fflush(stdout);
            QProcess maker;
            maker.setProcessChannelMode(QProcess::ForwardedChannels);
            maker.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--generate"), folder, QString::number(sheets)});
            if (!maker.waitForFinished(-1) || maker.exitCode() != 0) {
                std::printf("making the data failed\n");
                return 1;
            }
        }
        lum::data::setWorkingFolder(folder);
        // Kept data may come from an earlier run that stopped part way.
        lum::data::exec(DbFile::Lumdata,
                        QStringLiteral("UPDATE BETEG SET Jav = '0' WHERE F_datum >= ? AND F_datum < ?"),
                        {kMonth, nextMonth(kMonth)});
        const QString scratch = QDir(folder).filePath(QStringLiteral("scratch"));
        QDir().mkpath(scratch);
        g_outputFolder = qEnvironmentVariable("REPORT_BENCH_OUT");
        std::unique_ptr<FatMedium> medium;
        if (g_outputFolder.isEmpty() && qEnvironmentVariable("REPORT_BENCH_MEDIUM") == u"fat") {
            medium = std::make_unique<FatMedium>(scratch);
            if (!medium->ok()) {
                std::printf("the FAT medium could not be mounted (mkfs.vfat, fusefat)\n");
                return 1;
            }
            g_outputFolder = medium->folder();
        }
        std::printf("output folder: %s\n", qPrintable(outputFolder(scratch)));

        const QString only = qEnvironmentVariable("REPORT_BENCH_ONLY");
        if (only == u"EU") {
            print("EU report", measure("EU", QStringLiteral("E"), runs, scratch, QString(), input, probe));
            continue;
        }
        if (only == u"SICKPAY") {
            print("sick-pay report", measureSickPay(runs, scratch, input, probe));
            continue;
        }
        const Figures regular = measure("regular", QStringLiteral("0"), runs, scratch, kPackedText, input, probe);
        const Figures eu = measure("EU", QStringLiteral("E"), runs, scratch, QString(), input, probe);
        lum::data::exec(DbFile::Lumdata,
                        QStringLiteral("UPDATE BETEG SET Jav = '1', Er_azon = Szakrend, Enaplo = '0', "
                                       "Edatum = F_datum WHERE F_datum >= ? AND F_datum < ?"),
                        {kMonth, nextMonth(kMonth)});
        const Figures correction =
            measure("correction", QStringLiteral("1"), runs, scratch, kCorrectionPackedText, input, probe);
        const Figures sickPay = measureSickPay(runs, scratch, input, probe);

        std::printf("\n%d sheets (month %s: %d sheets), median (least-most) of %d runs, from the click to the "
                    "answer painted:\n",
                    sheets, qPrintable(kMonth), std::min(sheets, kMonthSheets), runs);
        print("regular report", regular);
        print("correction report", correction);
        print("EU report", eu);
        print("sick-pay report", sickPay);
        std::printf("\n");
        std::fflush(stdout);
        lum::data::closeAll();
    }
    return 0;
}
