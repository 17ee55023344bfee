// Times each statistic and list (selection and composition into the print
// document, before the preview) over a large provider's year: by default
// 200,000 sheets with five intervention lines each. Beside each figure the
// sqlite3 command-line tool runs the equivalent selection over the same files
// (with the program's collation loaded), and the ratio of the two is printed.
#include "bench/benchdata.h"
#include "data/database.h"
#include "platform/dialogs.h"
#include "print/document.h"
#include "print/printer.h"
#include "statistics/lists.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using lum::data::DbFile;
namespace st = lum::statistics;

namespace {

QString g_folder;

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

double oursMs(int mode, const st::RunFields &fields, int *items)
{
    lum::print::qcPrinter doc;
    QElapsedTimer t;
    t.start();
    if (!st::runReport(mode, doc, fields))
        std::printf("  the list failed\n");
    const double ms = t.nsecsElapsed() / 1e6;
    *items = doc.ItemCount();
    return ms;
}

void compare(const char *what, int mode, const st::RunFields &fields, const QString &sql)
{
    int items = 0;
    oursMs(mode, fields, &items); // warm the page cache of the files
    toolMs(sql);
    const double ours = oursMs(mode, fields, &items);
    const double tool = toolMs(sql);
    std::printf("%-44s %8d items  %9.1f ms  sqlite3 %9.1f ms  ratio %5.2f\n", what, items, ours, tool, ours / tool);
}

const QString kAll = QStringLiteral("'01','02','03','04','05','06','09','0A','0D','0E','61'");

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int sheets = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int perSheet = argc > 2 ? std::atoi(argv[2]) : 5;

    QTemporaryDir dir;
    g_folder = dir.path();
    lum::bench::createWorkingFolder(dir.path());
    lum::bench::FillOptions data;
    data.sheets = sheets;
    data.patients = sheets / 5;
    data.linesPerSheet = perSheet;
    data.varied = true;
    lum::bench::fillProvider(data);
    lum::data::exec(DbFile::Lumdata, QStringLiteral("ANALYZE"));

    // Documents are measured with the fonts of a real printer.
    lum::print::PdfPrinterBackend pdf(dir.filePath(QStringLiteral("unused.pdf")));
    lum::print::PrinterBackendOverride printer(&pdf);
    lum::ui::Script script; // every message answered at once

    const QStringList all = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
                             QStringLiteral("05"), QStringLiteral("06"), QStringLiteral("09"), QStringLiteral("0A"),
                             QStringLiteral("0D"), QStringLiteral("0E"), QStringLiteral("61")};

    // ---- traffic log, one month and the whole year
    const QString logSheets = QStringLiteral(
        "SELECT b.rowid, b.Szakrend, b.Terites, b.Naplo, p.Neve, b.Ell_tip, b.F_datum, b.F_ido, b.Szem_szam, p.Azon_tipus, "
        "p.Nem, p.Szul_dat, b.Igenylo, b.Diag1, b.Diag2, b.Tova, b.Baleset1, b.Baleset2, b.Orvkod, b.Labor, b.Rtg, b.Ctmr, "
        "b.Fizio, b.K_kep, b.Utkltg, b.Recept, b.Gyogyseg, b.Gyogyfurd, "
        "COALESCE((SELECT COALESCE(REND_NEV, '') FROM st_mod.SZAKREND WHERE REND_KOD = TRIM(b.Szakrend) LIMIT 1), ' ') "
        "FROM BETEG b LEFT JOIN Paciensek p ON p.ID = b.PaciensID WHERE b.Terites IN (%1) AND b.F_datum >= '%2' "
        "AND b.F_datum <= '%3' AND b.Szakrend >= '0100' AND b.Szakrend <= '0119' "
        "ORDER BY b.Szakrend, b.Terites, b.F_datum, b.F_ido, b.Naplo, b.rowid;\n"
        "SELECT b.rowid, e.Beav, e.Menny FROM BETEG b JOIN EUSZOLG e ON e.Azonosito = TRIM(b.Azonosito) "
        "WHERE b.Terites IN (%1) AND b.F_datum >= '%2' AND b.F_datum <= '%3' AND b.Szakrend >= '0100' "
        "AND b.Szakrend <= '0119' ORDER BY b.Szakrend, b.Terites, b.F_datum, b.F_ido, b.Naplo, b.rowid, e.Beav, e.rowid;");
    st::RunFields f;
    f.days = {all, QStringLiteral("2026.03.01."), QStringLiteral("2026.03.31."), QStringLiteral("0100"), QStringLiteral("0119")};
    compare("1 traffic log, one month", 1, f, logSheets.arg(kAll, QStringLiteral("2026.03.01."), QStringLiteral("2026.03.31.")));
    f.days.fromDay = QStringLiteral("2026.01.01.");
    f.days.toDay = QStringLiteral("2026.12.31.");
    compare("1 traffic log, whole year", 1, f, logSheets.arg(kAll, QStringLiteral("2026.01.01."), QStringLiteral("2026.12.31.")));

    compare("2 title page", 2, f, QStringLiteral("SELECT 1;"));

    // ---- monthly summaries over the year, category 01
    f.months = {QStringLiteral("2026.01"), QStringLiteral("2026.12"), QStringLiteral("H00000"), QStringLiteral("H00049"),
                QStringLiteral("01")};
    const QString fill = QStringLiteral(
        "BEGIN; DELETE FROM st_seged.EUSZOLG; INSERT INTO st_seged.EUSZOLG (Azonosito, Beav, Menny, IGENYLO, SZAKREND) "
        "SELECT e.Azonosito, e.Beav, e.Menny, %1, b.Szakrend FROM BETEG b JOIN EUSZOLG e ON e.Azonosito = TRIM(b.Azonosito) "
        "WHERE b.Terites = '01' AND b.F_datum >= '2026.01' AND b.F_datum <= '2026.12' || char(65535) AND b.%2 >= '%3' "
        "AND b.%2 <= '%4' ORDER BY b.%2, b.rowid, e.rowid; COMMIT;\n");
    compare("3 referrer summary, year, one category", 3, f,
            fill.arg(QStringLiteral("b.Igenylo"), QStringLiteral("Igenylo"), QStringLiteral("H00000"), QStringLiteral("H00049"))
                + QStringLiteral("SELECT s.IGENYLO, s.Beav, s.Menny, bv.BEAV_NEV, bv.NEMET_PONT, (SELECT SZORZO FROM "
                                 "st_mod.SZAKREND WHERE REND_KOD = s.SZAKREND LIMIT 1) FROM st_seged.EUSZOLG s LEFT JOIN "
                                 "st_beav.BEAV bv ON bv.BEAV_KOD = TRIM(s.Beav) ORDER BY s.IGENYLO, s.rowid;"));
    f.months.fromCode = QStringLiteral("0100");
    f.months.toCode = QStringLiteral("0119");
    compare("4 interventions by unit, year, one category", 4, f,
            fill.arg(QStringLiteral("NULL"), QStringLiteral("Szakrend"), QStringLiteral("0100"), QStringLiteral("0119"))
                + QStringLiteral("SELECT g.szakrend, g.beav, g.m, bv.BEAV_NEV, bv.NEMET_PONT, (SELECT SZORZO FROM "
                                 "st_mod.SZAKREND WHERE REND_KOD = g.szakrend LIMIT 1) FROM (SELECT SZAKREND AS szakrend, "
                                 "Beav AS beav, SUM(Menny) AS m FROM st_seged.EUSZOLG GROUP BY SZAKREND, Beav) g LEFT JOIN "
                                 "st_beav.BEAV bv ON bv.BEAV_KOD = TRIM(g.beav) ORDER BY g.szakrend, g.beav;"));

    // ---- referrer list, one month
    f.days = {all, QStringLiteral("2026.03.01."), QStringLiteral("2026.03.31."), QStringLiteral("H00000"), QStringLiteral("H00049")};
    compare("5 referrer list, one month", 5, f,
            QStringLiteral("SELECT b.*, p.* FROM BETEG b LEFT JOIN Paciensek p ON p.rowid = (SELECT rowid FROM Paciensek "
                           "WHERE TAJ = b.Szem_szam LIMIT 1) WHERE b.Terites IN (%1) AND b.F_datum >= '2026.03.01.' AND "
                           "b.F_datum <= '2026.03.31.' AND b.Igenylo >= 'H00000' AND b.Igenylo <= 'H00049' ORDER BY "
                           "b.Igenylo, b.Terites, b.F_datum, b.F_ido, b.Naplo, b.rowid;\n"
                           "SELECT b.rowid, e.Beav, e.Menny, bv.BEAV_NEV, bv.NEMET_PONT FROM BETEG b JOIN EUSZOLG e ON "
                           "e.Azonosito = TRIM(b.Azonosito) LEFT JOIN st_beav.BEAV bv ON bv.BEAV_KOD = TRIM(e.Beav) WHERE "
                           "b.Terites IN (%1) AND b.F_datum >= '2026.03.01.' AND b.F_datum <= '2026.03.31.' AND "
                           "b.Igenylo >= 'H00000' AND b.Igenylo <= 'H00049' ORDER BY b.Igenylo, b.Terites, b.F_datum, "
                           "b.F_ido, b.Naplo, b.rowid, e.Beav, e.rowid;")
                .arg(kAll));

    // ---- one patient's year
    const QString taj = lum::bench::taj(1234 * 37);
    f.unit = {QStringLiteral("2026.01"), QStringLiteral("2026.12"), taj, false};
    compare("6 individual cost statement, one patient", 6, f,
            QStringLiteral("SELECT b.*, (SELECT SZORZO FROM st_mod.SZAKREND WHERE REND_KOD = b.Szakrend LIMIT 1), "
                           "(SELECT D_NEV FROM st_diag.DIAGNOS WHERE D_KOD = TRIM(b.Diag1) LIMIT 1) FROM BETEG b WHERE "
                           "b.Szem_szam = '%1' AND b.F_datum >= '2026.01' ORDER BY b.Szakrend, b.F_datum, b.rowid;\n"
                           "SELECT e.*, bv.BEAV_NEV, bv.NEMET_PONT FROM BETEG b JOIN EUSZOLG e ON e.Azonosito = b.Azonosito "
                           "LEFT JOIN st_beav.BEAV bv ON bv.BEAV_KOD = TRIM(e.Beav) WHERE b.Szem_szam = '%1' AND "
                           "b.F_datum >= '2026.01' ORDER BY b.Szakrend, b.F_datum, b.rowid, e.Beav;")
                .arg(taj));

    f.unit = {QStringLiteral("2026.01"), QStringLiteral("2026.12"), QStringLiteral("0105"), false};
    compare("7 combined list, one unit, year", 7, f,
            QStringLiteral("SELECT g.Terites, g.Beav, g.m, bv.BEAV_NEV FROM (SELECT b.Terites AS Terites, e.Beav AS Beav, "
                           "SUM(e.Menny) AS m FROM BETEG b LEFT JOIN EUSZOLG e ON e.Azonosito = b.Azonosito WHERE "
                           "b.F_datum >= '2026.01' AND b.F_datum <= '2026.12' || char(65535) AND b.Szakrend = '0105' "
                           "GROUP BY b.Terites, e.Beav) g LEFT JOIN st_beav.BEAV bv ON bv.BEAV_KOD = TRIM(g.Beav) "
                           "ORDER BY g.Beav, g.Terites;"));

    const QString fees = QStringLiteral(
        "SELECT p.Neve, p.TAJ, b.F_datum, b.F_ido, (SELECT NEV FROM st_mod.ORVOSOK WHERE ORVKOD = b.Orvkod LIMIT 1), "
        "b.VizDijOsszeg FROM BETEG b LEFT JOIN Paciensek p ON p.ID = b.PaciensID WHERE b.F_datum >= '%1' AND "
        "b.F_datum <= '%2' || char(65535) %3 ORDER BY b.rowid;");
    f.unit = {QStringLiteral("2026.03"), QStringLiteral("2026.03"), QStringLiteral("0105"), false};
    compare("8 visit fees, one unit, one month", 8, f,
            fees.arg(QStringLiteral("2026.03"), QStringLiteral("2026.03"), QStringLiteral("AND b.Szakrend = '0105'")));
    f.unit = {QStringLiteral("2026.01"), QStringLiteral("2026.12"), QString(), true};
    compare("8 visit fees, all units, year", 8, f, fees.arg(QStringLiteral("2026.01"), QStringLiteral("2026.12"), QString()));

    lum::data::closeAll();
    return 0;
}
