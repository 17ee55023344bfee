// The monthly reports as the user runs them: the report window (offscreen)
// in each mode, "Leválogatás" pressed, timed until the window shows its
// answer (the packed report's closing text, the EU report's cover note
// handed to the preview), on a month of a large clinic (83,000 sheets with
// about 415,000 intervention lines) in a file of 100,000 and of 1,000,000
// sheets. Beside each, the sqlite3 tool (with the program's collation
// loaded) exporting the same rows into a file; the median of several runs,
// the ratio, and the process's peak memory during the runs.
//
//   report_bench [--runs N] [sheets ...]      (default: 5 runs, 100000 1000000)
//
// The data is made by a child process (report_bench --generate FOLDER N),
// so that the peak memory is the reports' own.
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
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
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
    return QStringLiteral("%1.%2.%3.").arg(2021 + m / 12).arg(m % 12 + 1, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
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
        lum::data::exec(DbFile::Lummod, QStringLiteral("INSERT INTO SZAKREND (REND_KOD, REND_NEV, SZORZO) VALUES (?, ?, 1)"),
                        {QStringLiteral("%1").arg(100 + u, 4, 10, QLatin1Char('0')), QStringLiteral("Szakrendelés %1").arg(u)});
    // Every sheet of the month with an EU sheet.
    const QVariantList range{kMonth, nextMonth(kMonth)};
    lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET EU_LAP = '1' WHERE F_datum >= ? AND F_datum < ?"), range);
    lum::data::exec(DbFile::Lumdata,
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

// One run as the user makes it: a new window of the mode, the month typed,
// the output folder picked, "Leválogatás" pressed; the time until the run's
// answer is on the screen.
double windowRun(const QString &mode, const QString &outputFolder, QString *answer)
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
    lum::ui::Script boxes;
    QElapsedTimer t;
    t.start();
    window.Command1->click();
    const double ms = t.nsecsElapsed() / 1e6;
    lum::shell::nemform *message = lum::shell::nemform::instance();
    if (message && message->isVisible()) {
        *answer = message->SSPanel1->text();
        message->close();
    }
    if (!boxes.shown().isEmpty())
        *answer = boxes.texts().join(u'|');
    return ms;
}

// The sqlite3 tool writing the rows of a selection into a file.
double toolExport(const QString &sql, const QString &outFile)
{
    QProcess tool;
    tool.setStandardOutputFile(outFile);
    QElapsedTimer t;
    t.start();
    tool.start(QStringLiteral("/usr/bin/sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".load " LUMAREN_HU_EXTENSION),
                                                    lum::data::pathInWorkingFolder(QStringLiteral("lumdata.mdb")), sql});
    tool.waitForFinished(-1);
    const double ms = t.nsecsElapsed() / 1e6;
    if (tool.exitCode() != 0)
        std::printf("  sqlite3 failed: %s\n", tool.readAllStandardError().constData());
    return ms;
}

// The rows a packed report reads: the month's sheets of its kind with their
// patients and intervention lines.
QString packedSelection(const char *condition)
{
    return QStringLiteral("SELECT b.rowid, b.Azonosito, b.Szakrend, b.Orvkod, b.Igenylo, b.BeutOrvos, b.BeutIndok, "
                          "b.BeutaloKelte, b.Naplo, b.F_datum, b.F_ido, b.Terites, b.TerReszlDij, b.Ell_tip, b.Diag1, "
                          "b.Diag2, b.Diag3, b.Diag4, b.Diag5, b.Tova, b.Labor, b.Rtg, b.Ctmr, b.Fizio, b.K_kep, b.Utkltg, "
                          "b.Baleset1, b.Baleset2, b.Recept, b.Gyogyseg, b.Gyogyfurd, b.ElszNyil, b.VizitDij, "
                          "b.VizitdijFizMod, b.Jav, b.Er_azon, b.Enaplo, b.Edatum, p.ID, p.Allampol_rov, p.TAJ, "
                          "p.Azon_tipus, p.Nem, p.Szul_dat, p.Irszam, e.rowid, e.Beav, e.Menny, e.BeavJelleg "
                          "FROM BETEG b LEFT JOIN Paciensek p ON p.ID = b.PaciensID "
                          "LEFT JOIN EUSZOLG e ON e.Azonosito = TRIM(b.Azonosito) "
                          "WHERE b.F_datum >= '%1' AND b.F_datum < '%2' AND %3 ORDER BY b.rowid, e.rowid;")
        .arg(kMonth, nextMonth(kMonth), QLatin1String(condition));
}

// The rows the EU report reads.
QString euSelection()
{
    return QStringLiteral("SELECT b.F_datum, b.Szakrend, e.rowid, e.NYOMT_JELL, e.MUNK_AZON, e.ELLAT_AZON, "
                          "e.BIZT_SZAM, e.BIZT_ORSZ, e.BIZT_AZON, e.EKARTYA, e.EKARTYA_LE, e.NYOMT_TOL, "
                          "e.NYOMT_IG, e.BIZT_NEV, e.BIZT_VAROS, e.BIZT_CIM, p.ID, p.Nem, p.Szul_dat, p.Neve "
                          "FROM BETEG b LEFT JOIN EU_ADATL e ON e.EU_AZON = b.Azonosito "
                          "LEFT JOIN Paciensek p ON p.ID = b.PaciensID "
                          "WHERE b.F_datum >= '%1' AND b.F_datum < '%2' AND b.EU_LAP = '1' ORDER BY b.rowid;")
        .arg(kMonth, nextMonth(kMonth));
}

struct Figures {
    double ours = 0, tool = 0, peak = 0;
};

// runs of one mode, alternating with the tool; the flags are set back
// between runs (not timed), as the flag-reset window would.
Figures measure(const char *what, const QString &mode, const QString &toolSql, int runs, const QString &scratch,
                const QString &expected)
{
    std::vector<double> ours, tool;
    double peak = 0;
    const QString out = QDir(scratch).filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    for (int round = 0; round < runs; ++round) {
        if (mode == u"0")
            Floppy_Visszaallit(kMonth, kMonth, FlagChoice::Regular);
        else if (mode == u"1")
            Floppy_Visszaallit(kMonth, kMonth, FlagChoice::Correction);
        resetPeak();
        QString answer;
        ours.push_back(windowRun(mode, out, &answer));
        peak = std::max(peak, peakMiB());
        if (answer != expected)
            std::printf("  %s: unexpected answer: %s\n", what, qPrintable(answer));
        tool.push_back(toolExport(toolSql, QDir(scratch).filePath(QStringLiteral("export.txt"))));
        std::printf("  %s run %d: %.0f ms, sqlite3 %.0f ms\n", what, round + 1, ours.back(), tool.back());
        std::fflush(stdout);
    }
    return {median(ours), median(tool), peak};
}

void print(const char *what, const Figures &f)
{
    std::printf("%-18s project %8.0f ms   reference (sqlite3 export) %8.0f ms   ratio %.2f (target 1.5)   "
                "peak %.0f MiB (target 150)\n",
                what, f.ours, f.tool, f.ours / f.tool, f.peak);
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
        lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET Jav = '0' WHERE F_datum >= ? AND F_datum < ?"),
                        {kMonth, nextMonth(kMonth)});
        const QString scratch = QDir(folder).filePath(QStringLiteral("scratch"));
        QDir().mkpath(scratch);

        const Figures regular = measure("regular", QStringLiteral("0"), packedSelection("b.Floppy = 0 AND b.Jav = '0'"),
                                        runs, scratch, kPackedText);
        const Figures eu = measure("EU", QStringLiteral("E"), euSelection(), runs, scratch, QString());
        lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET Jav = '1', Er_azon = Szakrend, Enaplo = '0', "
                                                        "Edatum = F_datum WHERE F_datum >= ? AND F_datum < ?"),
                        {kMonth, nextMonth(kMonth)});
        const Figures correction =
            measure("correction", QStringLiteral("1"), packedSelection("b.Floppy2 = 0 AND b.Jav IN ('1', '2')"), runs,
                    scratch, kCorrectionPackedText);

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
