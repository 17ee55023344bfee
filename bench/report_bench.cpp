// The monthly reports as the user runs them: the report window (offscreen)
// in each mode, "Leválogatás" pressed, timed until the window shows its
// answer (the packed report's closing text, the EU report's cover note
// handed to the preview), on a month of a large clinic (83,000 sheets with
// about 415,000 intervention lines) in a file of 100,000 and of 1,000,000
// sheets. Beside each, the same work done by the sqlite3 tool (with the
// program's collation loaded): for the packed reports the working table
// filled by one INSERT ... SELECT, its rows written to a file, the flags set,
// and the archiver packing and testing a file of the report's size; for the
// EU report the export of the rows it reads. The median of several runs, the
// ratio, and the process's peak memory during the runs.
//
//   report_bench [--runs N] [sheets ...]      (default: 5 runs, 100000 1000000)
//
// The data is made by a child process (report_bench --generate FOLDER N),
// so that the peak memory is the reports' own. REPORT_BENCH_DATA=folder keeps
// it for later runs; REPORT_BENCH_ONLY=EU runs the EU report alone.
#include "bench/benchdata.h"
#include "data/database.h"
#include "fundreport/eureport.h"
#include "fundreport/flagreset.h"
#include "fundreport/levform.h"
#include "fundreport/period.h"
#include "fundreport/regular.h"
#include "platform/dialogs.h"
#include "platform/maskededit.h"
#include "shell/nemform.h"
#include "shell/programvalues.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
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

// What the user sees of one run: the time until its answer is on the
// screen, until the window first shows progress (its bar busy or moving, a
// progress text) and first shows a count, and the longest time the window's
// event loop did not run (a timer of 10 ms late by that much: no repaint).
struct WindowRun {
    double ms = 0, firstProgress = -1, firstCount = -1, longestGap = 0;
};

// One run as the user makes it: a new window of the mode, the month typed,
// the output folder picked, "Leválogatás" pressed.
WindowRun windowRun(const QString &mode, const QString &outputFolder, QString *answer)
{
    levForm window;
    window.show();
    window.Label1->setText(mode);
    window.Form_Activate();
    window.MaskEdBox1->setMaskText(kMonth);
    window.MaskEdBox2->setMaskText(kMonth);
    window.Elsz->setMaskText(nextMonth(kMonth));
    window.SSPanel11->setText(outputFolder + u'/'); // the path picker's answer
    lum::shell::setKimenetiUtvonal(outputFolder + u'/');
    window.Label2->clear();
    lum::ui::Script boxes;
    WindowRun r;
    QElapsedTimer t;
    double lastTick = 0;
    QTimer look;
    look.setTimerType(Qt::PreciseTimer);
    QObject::connect(&look, &QTimer::timeout, [&] {
        const double now = t.nsecsElapsed() / 1e6;
        r.longestGap = std::max(r.longestGap, now - lastTick);
        lastTick = now;
        if (r.firstProgress < 0 && (window.ProgressBar1->maximum() == 0 || !window.Label2->text().isEmpty()))
            r.firstProgress = now;
        if (r.firstCount < 0 && window.ProgressBar1->maximum() > 0 && !window.Label2->text().isEmpty())
            r.firstCount = now;
    });
    look.start(10);
    t.start();
    window.Command1->click();
    r.ms = t.nsecsElapsed() / 1e6;
    r.longestGap = std::max(r.longestGap, r.ms - lastTick);
    look.stop();
    lum::shell::nemform *message = lum::shell::nemform::instance();
    if (message && message->isVisible()) {
        *answer = message->SSPanel1->text();
        message->close();
    }
    if (!boxes.shown().isEmpty())
        *answer = boxes.texts().join(u'|');
    return r;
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

struct Figures {
    double ours = 0, tool = 0, peak = 0;
    double firstProgress = 0, firstCount = 0, longestGap = 0;
};

// The newest file of the folder with the suffix (the report a run made).
QString newestFile(const QString &folder, const QString &suffix)
{
    const QFileInfoList files = QDir(folder).entryInfoList({u'*' + suffix}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

// runs of one mode, alternating with the reference; the flags are set back
// between runs (not timed), as the flag-reset window would. The reference
// of a packed report is the tool's script of its database work plus the
// archiver packing and testing a copy of the report file the run made; that
// of the EU report is the tool's export of the rows it reads.
Figures measure(const char *what, const QString &mode, int runs, const QString &scratch, const QString &expected)
{
    std::vector<double> ours, tool, firstProgress, firstCount, gaps;
    double peak = 0;
    const QString out = QDir(scratch).filePath(QStringLiteral("out"));
    QDir().mkpath(out);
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
        const WindowRun seen = windowRun(mode, out, &answer);
        ours.push_back(seen.ms);
        firstProgress.push_back(seen.firstProgress);
        firstCount.push_back(seen.firstCount);
        gaps.push_back(seen.longestGap);
        peak = std::max(peak, peakMiB());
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
            ::sync();
            reference = toolExport(euSelection(), exportFile);
        }
        tool.push_back(reference);
        std::printf("  %s run %d: %.0f ms, reference %.0f ms; first progress %.0f ms, first count %.0f ms, "
                    "longest gap %.0f ms\n",
                    what, round + 1, ours.back(), tool.back(), seen.firstProgress, seen.firstCount, seen.longestGap);
        std::fflush(stdout);
    }
    return {median(ours), median(tool), peak, median(firstProgress), median(firstCount), median(gaps)};
}

void print(const char *what, const Figures &f)
{
    std::printf("%-18s project %8.0f ms   reference %8.0f ms   ratio %.2f (target 1.5)   "
                "peak %.0f MiB (target 150)\n"
                "%-18s first progress %.0f ms, first count %.0f ms, longest gap %.0f ms (target 200)\n",
                what, f.ours, f.tool, f.ours / f.tool, f.peak, "", f.firstProgress, f.firstCount, f.longestGap);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--generate") == 0) {
        QCoreApplication app(argc, argv);
        return generate(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    levForm::setPreview([](lum::print::qcPrinter &) {}); // the cover note is composed; no preview window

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

        const QString only = qEnvironmentVariable("REPORT_BENCH_ONLY");
        if (only == u"EU") {
            print("EU report", measure("EU", QStringLiteral("E"), runs, scratch, QString()));
            continue;
        }
        const Figures regular = measure("regular", QStringLiteral("0"), runs, scratch, kPackedText);
        const Figures eu = measure("EU", QStringLiteral("E"), runs, scratch, QString());
        lum::data::exec(DbFile::Lumdata,
                        QStringLiteral("UPDATE BETEG SET Jav = '1', Er_azon = Szakrend, Enaplo = '0', "
                                       "Edatum = F_datum WHERE F_datum >= ? AND F_datum < ?"),
                        {kMonth, nextMonth(kMonth)});
        const Figures correction = measure("correction", QStringLiteral("1"), runs, scratch, kCorrectionPackedText);

        std::printf("\n%d sheets (month %s: %d sheets), median of %d runs:\n", sheets, qPrintable(kMonth),
                    std::min(sheets, kMonthSheets), runs);
        print("regular report", regular);
        print("correction report", correction);
        print("EU report", eu);
        std::printf("\n");
        std::fflush(stdout);
        lum::data::closeAll();
    }
    return 0;
}
