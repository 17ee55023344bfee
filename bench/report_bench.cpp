// The monthly reports on a large provider's data: 1,000,000 sheets over five
// years (about 17,000 sheets and 83,000 intervention lines a month). Times
// the regular report's work for one month (extraction into the working
// table, the report file, the cover note, the flags), the correction report's
// (the same month's sheets marked as corrections) and the EU report's (every
// sheet of another month with an EU sheet), and beside each the sqlite3 tool
// exporting the same joined rows by the visit date's index, with the
// program's collation loaded as an extension. Run by hand:
// report_bench [sheets].
#include "bench/benchdata.h"
#include "data/database.h"
#include "platform/clock.h"
#include "fundreport/ambfile.h"
#include "fundreport/eureport.h"
#include "fundreport/extraction.h"
#include "fundreport/flagreset.h"
#include "fundreport/fundfiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using lum::data::DbFile;
using namespace lum::fundreport;

namespace {

constexpr int kMonths = 60;

QString visitDate(int i, int sheets)
{
    const int m = int(qint64(i - 1) * kMonths / sheets);
    return QStringLiteral("%1.%2.%3.")
        .arg(2021 + m / 12)
        .arg(m % 12 + 1, 2, 10, QLatin1Char('0'))
        .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
}

double reportRun(ReportKind kind, const QString &month)
{
    const bool correction = kind == ReportKind::Correction;
    QElapsedTimer t;
    t.start();
    QElapsedTimer phase;
    phase.start();
    const Extraction x = extractSheets(kind, month, month);
    const double extraction = phase.nsecsElapsed() / 1e6;
    phase.restart();
    const RegularReport r = correction ? buildCorrectionReport(*readInstitution(), month, lum::clock::today())
                                       : buildRegularReport(*readInstitution(), month, lum::clock::today());
    const double building = phase.nsecsElapsed() / 1e6;
    phase.restart();
    const QString work = lum::data::workingFolder();
    if (writeWholeFile(inFolder(work, r.baseName + (correction ? QStringLiteral(".amk") : QStringLiteral(".amb"))), r.reportFile) != 0
        || writeWholeFile(inFolder(work, correction ? QStringLiteral("kuldo2.txt") : QStringLiteral("kuldo.txt")), r.coverNote) != 0)
        std::printf("writing failed\n");
    const double writing = phase.nsecsElapsed() / 1e6;
    phase.restart();
    setReportFlags(kind, x.sheetRows);
    const double flags = phase.nsecsElapsed() / 1e6;
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("  %s run: %d sheets, %lld records, %lld interventions, %.1f ms (extraction %.1f, report and "
                "cover note %.1f, writing %.1f, flags %.1f)\n",
                correction ? "correction" : "report", x.sheets, r.records, r.interventions, ms, extraction, building,
                writing, flags);
    // Back to unreported for the next round.
    Floppy_Visszaallit(month, month, correction ? FlagChoice::Correction : FlagChoice::Regular);
    return ms;
}

double euRun(const QString &month)
{
    QElapsedTimer t;
    t.start();
    const EuReport r = buildEuReport(*readInstitution(), month);
    const QString work = lum::data::workingFolder();
    if (writeWholeFile(inFolder(work, r.fileName), r.file) != 0)
        std::printf("writing failed\n");
    storeUnitCounts(r.units);
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("  EU run: %lld sheets, %lld records, %lld units, %.1f ms\n", r.sheets, r.records, qint64(r.units.size()), ms);
    return ms;
}

QString monthAfter(const QString &month)
{
    return month.left(5) + QStringLiteral("%1").arg(month.mid(5).toInt() + 1, 2, 10, QLatin1Char('0'));
}

double toolExport(const QString &sql, const QString &extension, const QString &outFile)
{
    QProcess tool;
    tool.setStandardOutputFile(outFile);
    QElapsedTimer t;
    t.start();
    tool.start(QStringLiteral("/usr/bin/sqlite3"),
               {QStringLiteral("-cmd"), QStringLiteral(".load ") + extension, lum::data::pathInWorkingFolder(QStringLiteral("lumdata.mdb")), sql});
    tool.waitForFinished(-1);
    const double ms = t.nsecsElapsed() / 1e6;
    if (tool.exitCode() != 0)
        std::printf("sqlite3 failed: %s\n", tool.readAllStandardError().constData());
    std::printf("  sqlite3 export: %lld bytes, %.1f ms\n", qint64(QFileInfo(outFile).size()), ms);
    return ms;
}

// The EU report's rows: the month's flagged sheets with their EU sheet and patient.
double euToolRun(const QString &month, const QString &extension, const QString &outFile)
{
    return toolExport(QStringLiteral("SELECT b.F_datum, b.Szakrend, e.rowid, e.NYOMT_JELL, e.MUNK_AZON, e.ELLAT_AZON, "
                                     "e.BIZT_SZAM, e.BIZT_ORSZ, e.BIZT_AZON, e.EKARTYA, e.EKARTYA_LE, e.NYOMT_TOL, "
                                     "e.NYOMT_IG, e.BIZT_NEV, e.BIZT_VAROS, e.BIZT_CIM, p.ID, p.Nem, p.Szul_dat, p.Neve "
                                     "FROM BETEG b LEFT JOIN EU_ADATL e ON e.EU_AZON = b.Azonosito "
                                     "LEFT JOIN Paciensek p ON p.ID = b.PaciensID "
                                     "WHERE b.F_datum >= '%1' AND b.F_datum < '%2' AND b.EU_LAP = '1' ORDER BY b.rowid;")
                          .arg(month, monthAfter(month)),
                      extension, outFile);
}

double toolRun(const QString &month, const QString &extension, const QString &outFile, const char *selection)
{
    const QString sql =
        QStringLiteral("SELECT b.rowid, b.Azonosito, b.Szakrend, b.Orvkod, b.Igenylo, b.BeutOrvos, b.BeutIndok, "
                       "b.BeutaloKelte, b.Naplo, b.F_datum, b.F_ido, b.Terites, b.TerReszlDij, b.Ell_tip, b.Diag1, "
                       "b.Diag2, b.Diag3, b.Diag4, b.Diag5, b.Tova, b.Labor, b.Rtg, b.Ctmr, b.Fizio, b.K_kep, b.Utkltg, "
                       "b.Baleset1, b.Baleset2, b.Recept, b.Gyogyseg, b.Gyogyfurd, b.ElszNyil, b.VizitDij, "
                       "b.VizitdijFizMod, b.Jav, b.Er_azon, b.Enaplo, b.Edatum, p.ID, p.Allampol_rov, p.TAJ, "
                       "p.Azon_tipus, p.Nem, p.Szul_dat, p.Irszam, e.rowid, e.Beav, e.Menny, e.BeavJelleg "
                       "FROM BETEG b LEFT JOIN Paciensek p ON p.ID = b.PaciensID "
                       "LEFT JOIN EUSZOLG e ON e.Azonosito = TRIM(b.Azonosito) "
                       "WHERE b.F_datum >= '%1' AND b.F_datum < '%2' AND %3 "
                       "ORDER BY b.rowid, e.rowid;")
            .arg(month, monthAfter(month), QLatin1String(selection));
    return toolExport(sql, extension, outFile);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int sheets = argc > 1 ? std::atoi(argv[1]) : 1000000;

    QTemporaryDir dir;
    lum::bench::createWorkingFolder(dir.path());
    lum::bench::FillOptions fill;
    fill.sheets = sheets;
    fill.visitDate = [sheets](int i) { return visitDate(i, sheets); };
    fill.lines = [](int i) { return 1 + (i * 7) % 9; }; // 1 to 9, five on average
    fill.floppy = 0;
    lum::bench::fillProvider(fill);
    lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE intezet SET Kvf_kod = '1201', Szakrend_kod = '120100000', "
                                                    "Adoig_szam = '18123456-2-02', "
                                                    "Bankszamla = '11700000-20012345-00000000'"));
    for (int u = 0; u < 20; ++u)
        lum::data::exec(DbFile::Lummod, QStringLiteral("INSERT INTO SZAKREND (REND_KOD, REND_NEV, SZORZO) VALUES (?, ?, 1)"),
                        {QStringLiteral("%1").arg(100 + u, 4, 10, QLatin1Char('0')), QStringLiteral("Szakrendelés %1").arg(u)});

    const QString month = QStringLiteral("2023.07");
    const QString extension = QStringLiteral(LUMAREN_HU_EXTENSION);
    const QString exportFile = dir.filePath(QStringLiteral("export.txt"));
    auto best = [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); };
    std::vector<double> ours, tool;
    for (int round = 0; round < 3; ++round) {
        std::printf("round %d\n", round + 1);
        ours.push_back(reportRun(ReportKind::Regular, month));
        tool.push_back(toolRun(month, extension, exportFile, "b.Floppy = 0 AND b.Jav = '0'"));
    }
    std::printf("regular report of %s: %.1f ms; sqlite3 tool, same joined rows: %.1f ms; ratio %.2f (target at most 2)\n",
                qPrintable(month), best(ours), best(tool), best(ours) / best(tool));

    // The same month's sheets as corrections of earlier reports.
    lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET Jav = '1', Er_azon = Szakrend, Enaplo = '0', "
                                                    "Edatum = F_datum WHERE F_datum >= ? AND F_datum < ?"),
                    {month, monthAfter(month)});
    std::vector<double> corr, corrTool;
    for (int round = 0; round < 3; ++round) {
        std::printf("round %d\n", round + 1);
        corr.push_back(reportRun(ReportKind::Correction, month));
        corrTool.push_back(toolRun(month, extension, exportFile, "b.Floppy2 = 0 AND b.Jav IN ('1', '2')"));
    }
    std::printf("correction report of %s: %.1f ms; sqlite3 tool, same joined rows: %.1f ms; ratio %.2f (target at most 2)\n",
                qPrintable(month), best(corr), best(corrTool), best(corr) / best(corrTool));

    // Every sheet of another month with an EU sheet.
    const QString euMonth = QStringLiteral("2023.08");
    lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET EU_LAP = '1' WHERE F_datum >= ? AND F_datum < ?"),
                    {euMonth, monthAfter(euMonth)});
    lum::data::exec(DbFile::Lumdata,
                    QStringLiteral("INSERT INTO EU_ADATL (EU_AZON, BIZT_ORSZ, NYOMT_JELL, BIZT_SZAM, BIZT_AZON, EKARTYA, "
                                   "EKARTYA_LE, NYOMT_TOL, NYOMT_IG, BIZT_NEV, BIZT_VAROS, BIZT_CIM, MUNK_AZON, ELLAT_AZON) "
                                   "SELECT Azonosito, 'AT', 'E112', '1234567890', '1300', '80040013000012345678', "
                                   "'2028.06.30.', '2026.01.01.', '2026.12.31.', 'Versicherung', '1100 Wien', "
                                   "'Hauptstraße 1', Szakrend, Naplo FROM BETEG WHERE F_datum >= ? AND F_datum < ?"),
                    {euMonth, monthAfter(euMonth)});
    std::vector<double> eu, euTool;
    for (int round = 0; round < 3; ++round) {
        std::printf("round %d\n", round + 1);
        eu.push_back(euRun(euMonth));
        euTool.push_back(euToolRun(euMonth, extension, exportFile));
    }
    std::printf("EU report of %s: %.1f ms; sqlite3 tool, same joined rows: %.1f ms; ratio %.2f (target at most 2)\n",
                qPrintable(euMonth), best(eu), best(euTool), best(eu) / best(euTool));
    lum::data::closeAll();
    return 0;
}
