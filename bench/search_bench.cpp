// Times the sheet search window on a large provider: opening it (the list in
// date order with its count), its first screen, and each incremental search
// (TAJ, name, log number, date). Beside each figure the sqlite3 command-line
// tool runs the same queries over the same file (with the program's collation
// loaded), and the ratio of the two is printed.
// Run by hand: search_bench [sheets] [patients].
#include "bench/benchdata.h"
#include "data/database.h"
#include "platform/dialogs.h"
#include "search/modindulform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using lum::data::DbFile;

namespace {

QString g_folder;

double toolMs(const QString &sql)
{
    return lum::bench::sqliteToolMs(g_folder, QStringLiteral(LUM_HU_SQLITE), sql);
}

double oursMs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

void print(const char *what, double ours, const QString &sql)
{
    toolMs(sql); // warm
    const double tool = toolMs(sql);
    const double empty = toolMs(QStringLiteral("SELECT 1;"));
    // the tool's own start (an empty query) taken off its time for the ratio
    const double net = std::max(tool - empty, 0.1);
    std::printf("%-36s %9.1f ms  sqlite3 %9.1f ms (start %6.1f, net %7.1f)  ratio to net %6.2f\n", what, ours, tool,
                empty, net, ours / net);
}

// Reads the cells of the rows a first screen shows.
void firstScreen(lum::search::modindulForm &w)
{
    for (int r = 0; r < 30 && r < w.Beteg_Data.rowCount(); ++r)
        for (int c = 0; c < w.Beteg_Data.columnCount(); ++c)
            (void)w.Beteg_Data.data(w.Beteg_Data.index(r, c));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int sheets = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int patients = argc > 2 ? std::atoi(argv[2]) : 200000;

    QTemporaryDir dir;
    g_folder = dir.path();
    lum::bench::createWorkingFolder(dir.path());
    lum::bench::FillOptions o;
    o.sheets = sheets;
    o.patients = patients;
    o.varied = true;
    lum::bench::fillProvider(o);
    lum::data::exec(DbFile::Lumdata, QStringLiteral("ANALYZE"));
    lum::ui::Script script;
    std::printf("%d sheets, %d patients\n", sheets, patients);

    const QString cols = QStringLiteral("Szem_szam, Szakrend, Igenylo, Orvkod, Naplo, Terites, Diag1, Diag2, Diag3, Diag4, "
                                        "Diag5, F_datum, F_ido, Azonosito, Floppy, TIPUS, Ell_tip, Baleset1, Baleset2, Tova, "
                                        "Labor, Rtg, Ctmr, Fizio, K_kep, Utkltg, Recept, Gyogyseg, Gyogyfurd, Felh1, Felh2, "
                                        "Felh3, Felh4, Felh5, Jav, Er_azon, Enaplo, Edatum, Floppy2, T_DATUM, T_IDO, BEUT_BNO, "
                                        "NOTE, EU_LAP");
    for (int round = 0; round < 2; ++round) {
        lum::search::modindulForm w;
        w.show();
        const double open = oursMs([&] { w.Form_Activate(); });
        const double first = oursMs([&] { firstScreen(w); });
        // What the window does while it waits for the first key (the sort
        // keys of the list sampled), before the user can type a search.
        const double waiting = oursMs([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10000); });
        if (round == 0)
            continue; // the first round warms the file's pages
        std::printf("%-36s %9.1f ms  (after the first screen, before the first key)\n", "while waiting: sort keys sampled",
                    waiting);
        print("opening (list, count, first row)", open,
              QStringLiteral("SELECT COUNT(*) FROM BETEG; SELECT COUNT(*) FROM Paciensek; "
                             "SELECT rowid, %1 FROM BETEG ORDER BY F_datum, rowid LIMIT 200;").arg(cols));
        print("first screen (30 rows)", first, QStringLiteral("SELECT rowid, %1 FROM BETEG ORDER BY F_datum, rowid LIMIT 30;").arg(cols));

        const auto search = [&](const char *what, QRadioButton *option, const QString &typed, const QString &sql) {
            option->click();
            w.Text1->blockSignals(true);
            w.Text1->setText(typed);
            w.Text1->blockSignals(false);
            const double ms = oursMs([&] { w.Text1_Change(); });
            print(what, ms, sql);
        };
        const QString rowBefore =
            QStringLiteral("SELECT COUNT(*) FROM BETEG WHERE F_datum < (SELECT F_datum FROM BETEG WHERE rowid = "
                           "(%1)) OR (F_datum = (SELECT F_datum FROM BETEG WHERE rowid = (%1)) AND rowid < (%1));");
        const QString taj = lum::bench::taj(77777 * 37).left(6);
        const QString tajFirst =
            QStringLiteral("SELECT rowid FROM BETEG WHERE Szem_szam >= '%1' AND Szem_szam < '%1' || char(65535) "
                           "AND HUINSTR(Szem_szam, '%1') = 1 ORDER BY F_datum, rowid LIMIT 1")
                .arg(taj);
        search("incremental TAJ (6 digits)", w.Option1, taj, tajFirst + QLatin1Char(';') + rowBefore.arg(tajFirst));
        const QString name = QStringLiteral("beteg 12345");
        const QString nameTaj =
            QStringLiteral("(SELECT TAJ FROM Paciensek WHERE Neve >= '%1' AND Neve < '%1' || char(65535) "
                           "AND HUINSTR(Neve, '%1') = 1 ORDER BY rowid LIMIT 1)")
                .arg(name);
        const QString nameFirst =
            QStringLiteral("SELECT rowid FROM BETEG WHERE Szem_szam = %1 ORDER BY F_datum, rowid LIMIT 1").arg(nameTaj);
        search("incremental name", w.Option2, name, nameFirst + QLatin1Char(';') + rowBefore.arg(nameFirst));
        const QString naploFirst = QStringLiteral("SELECT rowid FROM BETEG WHERE Naplo = 25000 AND substr(F_datum, 1, 4) = '2026' "
                                                  "ORDER BY F_datum, rowid LIMIT 1");
        search("incremental log number", w.Option3, QStringLiteral("25000"), naploFirst + QLatin1Char(';') + rowBefore.arg(naploFirst));
        const QString dateFirst =
            QStringLiteral("SELECT rowid FROM BETEG WHERE F_datum >= '2026.07.1' AND F_datum < '2026.07.1' || "
                           "char(65535) AND HUINSTR(F_datum, '2026.07.1') = 1 ORDER BY "
                           "F_datum, rowid LIMIT 1");
        search("incremental date", w.Option4, QStringLiteral("2026.07.1"), dateFirst + QLatin1Char(';') + rowBefore.arg(dateFirst));
        search("incremental TAJ, no match", w.Option1, QStringLiteral("0000"),
               QStringLiteral("SELECT rowid FROM BETEG WHERE Szem_szam >= '0000' AND Szem_szam < '0000' || char(65535) "
                              "ORDER BY F_datum, rowid LIMIT 1;"));
    }
    return 0;
}
