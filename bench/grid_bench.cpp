// The grids and lists on a large provider's data (by default 1,000,000
// sheets, 5,000,000 intervention lines, 200,000 patients): every browser
// action of the table browser on BETEG and EUSZOLG, the F1 patient list, the
// code picker's search per keystroke, and the first intervention line of a
// run. Figures are printed beside the same reads done by the sqlite3 tool
// where it can do them (the tool has no HU collation, so only reads that
// compare no text).
//
//     grid_bench [sheets] [lines per sheet] [patients]
#include "bench/benchdata.h"
#include "data/database.h"
#include "data/lookups.h"
#include "data/pagedmodel.h"
#include "platform/dialogs.h"
#include "sheet/interventions.h"
#include "sheet/lumad_data.h"
#include "sheet/lumad.h"
#include "sheet/lumad_kieg1.h"
#include "sheet/lumad_open.h"
#include "sheet/lumad_widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

using lum::data::DbFile;
using lum::data::PagedModel;

namespace {

QElapsedTimer g_timer;

double ms()
{
    return g_timer.nsecsElapsed() / 1e6;
}

// The sqlite3 tool's time for a statement on a file (its own process start
// included, which the first figure, "SELECT 1", shows alone).
double toolMs(const QString &file, const QString &sql)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("/usr/bin/sqlite3"), {file, sql});
    p.waitForFinished(-1);
    return t.nsecsElapsed() / 1e6;
}

void idle();

void line(const char *what, double ours, double tool = -1)
{
    // (callers take their own time before the tool runs)
    if (tool >= 0)
        std::printf("%-52s %9.2f ms   sqlite3 %9.2f ms\n", what, ours, tool);
    else
        std::printf("%-52s %9.2f ms\n", what, ours);
    std::fflush(stdout);
    idle();
}

// The work an action leaves for after its answer (an earlier sort's list
// freed, the sort keys of a new order sampled), done while the program waits
// for the user and shown when there is any.
void idle()
{
    QElapsedTimer t;
    t.start();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10000);
    const double after = t.nsecsElapsed() / 1e6;
    if (after > 1)
        std::printf("%-52s %9.2f ms\n", "    then, while waiting: list freed, keys sampled", after);
}

// Reads the rows a view shows at a position (one screen).
void show(const PagedModel &m, int row)
{
    for (int r = row; r < std::min(m.rowCount(), row + 30); ++r)
        for (int c = 0; c < m.columnCount(); ++c)
            (void)m.value(r, c);
}

void fill(int sheets, int linesPerSheet, int patients)
{
    QElapsedTimer t;
    t.start();
    lum::data::Transaction tx(DbFile::Lumdata);
    lum::data::exec(DbFile::Lumdata,
                    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                   "INSERT INTO Paciensek (ID, TAJ, Neve, Irszam, City, Cim) "
                                   "SELECT i, printf('%09d', i * 37), 'Beteg ' || i, '1111', 'Budapest', 'Fő utca ' || i FROM n"),
                    {patients});
    lum::data::exec(DbFile::Lumdata,
                    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                   "INSERT INTO BETEG (Azonosito, PaciensID, Szakrend, Orvkod, Naplo, Szem_szam, F_datum, Diag1) "
                                   "SELECT printf('AB1%07d', i), 1 + i % ?, printf('%04d', 100 + i % 20), '12345', i / 20 + 1, "
                                   "printf('%09d', (1 + i % ?) * 37), printf('2026.%02d.%02d.', 1 + i % 12, 1 + i % 28), "
                                   "printf('A%03d', (i * 7919) % 997) FROM n"),
                    {sheets, patients, patients});
    lum::data::exec(DbFile::Lumdata,
                    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                   "INSERT INTO EUSZOLG (Azonosito, Beav, Menny, BeavJelleg) "
                                   "SELECT printf('AB1%07d', 1 + (i - 1) / ?), printf('%05d', (i * 104729) % 3000), 1, 'A' FROM n"),
                    {sheets * linesPerSheet, linesPerSheet});
    lum::data::exec(DbFile::Lumdata, QStringLiteral("DELETE FROM AZONOSIT"));
    lum::data::exec(DbFile::Lumdata, QStringLiteral("INSERT INTO AZONOSIT (End_azon, Tp_naplo) VALUES (?, 0)"),
                    {QStringLiteral("AB1%1").arg(sheets, 7, 10, QLatin1Char('0'))});
    lum::data::exec(DbFile::Lumdata, QStringLiteral("INSERT INTO Gepazonosito (Gepazon) VALUES ('AB1')"));
    lum::data::exec(DbFile::Lumdata, QStringLiteral("INSERT INTO intezet (Int_nev) VALUES ('Nagy Szakrendelő')"));
    tx.commit();
    lum::data::Transaction beav(DbFile::Beav);
    lum::data::exec(DbFile::Beav,
                    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) "
                                   "INSERT INTO BEAV (BEAV_KOD, BEAV_NEV, NEMET_PONT) SELECT printf('%05d', i), 'Beavatkozás ' || i, i FROM n"));
    beav.commit();
    lum::data::Transaction diag(DbFile::Diagnos);
    lum::data::exec(DbFile::Diagnos,
                    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 39999) "
                                   "INSERT INTO DIAGNOS (D_KOD, D_NEV) SELECT printf('Z%05d', i), 'Betegség ' || i || ' leírása hosszabb szöveggel' FROM n"));
    diag.commit();
    std::printf("filled %d sheets, %d lines, %d patients in %.1f s\n\n", sheets, sheets * linesPerSheet, patients,
                t.elapsed() / 1000.0);
}

void browser(const QString &table, const QString &indexed, const QString &unindexed, const QString &narrowColumn,
             const QString &narrowValue)
{
    const QString file = lum::data::pathInWorkingFolder(QStringLiteral("lumdata.mdb"));
    std::printf("-- %s\n", qPrintable(table));
    PagedModel m;
    g_timer.start();
    m.open(DbFile::Lumdata, table);
    show(m, 0);
    {
        const double ours = ms();
        line("open, count and first screen", ours,
             toolMs(file, QStringLiteral("SELECT COUNT(*) FROM %1; SELECT rowid, * FROM %1 ORDER BY rowid LIMIT 200").arg(table)));
    }
    g_timer.start();
    show(m, m.rowCount() - 30);
    {
        const double ours = ms();
        line("jump to the last row", ours, toolMs(file, QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid DESC LIMIT 200").arg(table)));
    }
    g_timer.start();
    show(m, m.rowCount() - 230);
    line("one page up from the last", ms());
    g_timer.start();
    show(m, m.rowCount() / 2);
    line("jump to the middle", ms());
    g_timer.start();
    show(m, 0);
    line("back to the first row", ms());

    const int ix = m.columnIndex(indexed);
    g_timer.start();
    m.setOrder(ix, false);
    show(m, 0);
    {
        const double ours = ms();
        line(qPrintable(QStringLiteral("sort by %1 (indexed), first screen").arg(indexed)), ours,
             toolMs(file, QStringLiteral("SELECT rowid, * FROM %1 ORDER BY %2, rowid LIMIT 200").arg(table, indexed)));
    }
    g_timer.start();
    show(m, m.rowCount() - 30);
    line("  last row", ms());
    g_timer.start();
    m.setOrder(ix, true);
    show(m, 0);
    line("  descending, first screen", ms());
    g_timer.start();
    show(m, m.rowCount() - 30);
    line("  descending, last row", ms());
    g_timer.start();
    show(m, m.rowCount() / 2);
    line("  descending, middle", ms());

    const int ux = m.columnIndex(unindexed);
    g_timer.start();
    m.setOrder(ux, false);
    const double sort = ms();
    line(qPrintable(QStringLiteral("sort by %1 (no index): the sort itself").arg(unindexed)), sort);
    g_timer.start();
    show(m, 0);
    line("  first screen", ms());
    g_timer.start();
    show(m, m.rowCount() - 30);
    line("  last row", ms());
    g_timer.start();
    show(m, m.rowCount() / 3);
    line("  a third down", ms());
    g_timer.start();
    (void)m.rowOf(m.rowId(m.rowCount() - 1));
    line("  position of a row (after a frame store)", ms());

    const int nx = m.columnIndex(narrowColumn);
    g_timer.start();
    m.setFilter(lum::data::narrowingFor(m.columns().at(nx), QStringLiteral("T"), narrowValue).condition,
                lum::data::narrowingFor(m.columns().at(nx), QStringLiteral("T"), narrowValue).values);
    show(m, 0);
    line(qPrintable(QStringLiteral("narrow %1 (whole), count and first screen").arg(narrowColumn)), ms());
    g_timer.start();
    const auto part = lum::data::narrowingFor(m.columns().at(nx), QStringLiteral("R"), narrowValue.left(5));
    m.setFilter(part.condition, part.values);
    show(m, 0);
    line(qPrintable(QStringLiteral("narrow %1 (part), count and first screen").arg(narrowColumn)), ms());
    g_timer.start();
    m.setOrder(ix, true);
    line("  narrowed, sorted by the index: the sort itself", ms());
    g_timer.start();
    show(m, m.rowCount() - 30);
    line("  narrowed and sorted, last row", ms());
    g_timer.start();
    m.reset();
    show(m, 0);
    line("show all again", ms());
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int sheets = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int linesPerSheet = argc > 2 ? std::atoi(argv[2]) : 5;
    const int patients = argc > 3 ? std::atoi(argv[3]) : 200000;

    QTemporaryDir dir;
    lum::bench::createWorkingFolder(dir.path());
    fill(sheets, linesPerSheet, patients);
    lum::data::closeAll(); // every file opened afresh, as at a start of the program
    lum::ui::Script script;
    const QString lumdata = lum::data::pathInWorkingFolder(QStringLiteral("lumdata.mdb"));
    line("sqlite3 tool start alone (SELECT 1)", 0, toolMs(lumdata, QStringLiteral("SELECT 1")));

    // The first intervention line of a run, and the next one.
    std::printf("-- intervention lines\n");
    g_timer.start();
    lum::sheet::Beavatkozas_Felvesz(QStringLiteral("ZZ10000001"), QStringLiteral("00042"), QStringLiteral("1"),
                                    QStringLiteral("A"), false);
    line("first line of the run", ms());
    g_timer.start();
    lum::sheet::Beavatkozas_Felvesz(QStringLiteral("ZZ10000001"), QStringLiteral("00043"), QStringLiteral("1"),
                                    QStringLiteral("A"), false);
    line("second line", ms());
    g_timer.start();
    (void)lum::lookup::intervention(QStringLiteral("00044"));
    line("intervention look-up", ms());
    // What the entry window does after adding a line: the sheet's lines again.
    g_timer.start();
    (void)lum::sheet::beavatkozasok(QStringLiteral("AB10500000"));
    line("the lines of a sheet (first read)", ms());
    g_timer.start();
    (void)lum::sheet::beavatkozasok(QStringLiteral("AB10500001"));
    line("the lines of a sheet (next read)", ms());
    std::printf("\n");

    browser(QStringLiteral("BETEG"), QStringLiteral("Naplo"), QStringLiteral("Diag1"), QStringLiteral("Szem_szam"),
            QStringLiteral("000000037"));
    browser(QStringLiteral("EUSZOLG"), QStringLiteral("Azonosito"), QStringLiteral("Beav"), QStringLiteral("Azonosito"),
            QStringLiteral("AB10500000"));

    std::printf("-- F1 patient list\n");
    {
        QWidget top;
        auto *view = new QListView(&top);
        view->setUniformItemSizes(true);
        view->resize(700, 430);
        top.show();
        QCoreApplication::processEvents();
        g_timer.start();
        view->setModel(lum::sheet::lumaddata::patientListModel(view));
        view->setFocus();
        QCoreApplication::processEvents();
        view->repaint();
        line("open with every patient, first screen painted", ms());
        g_timer.start();
        view->scrollToBottom();
        view->repaint();
        line("scroll to the last patient", ms());
    }
    std::printf("\n-- code picker over 40,000 diagnoses\n");
    {
        g_timer.start();
        lum::sheet::KodIndex index;
        index.load(lum::data::db(DbFile::Diagnos), *lum::sheet::kodTablaOfMode(2));
        PagedModel m;
        m.open(DbFile::Diagnos, QStringLiteral("DIAGNOS"), lum::sheet::kodTablaOfMode(2)->columns);
        show(m, 0);
        line("open (index and first screen)", ms());
        const QString typed = QStringLiteral("nincs ilyen szöveg");
        g_timer.start();
        for (int n = 1; n <= typed.size(); ++n)
            (void)index.find(lum::sheet::KeresesFajta::Nev, typed.left(n));
        line("name search, per keystroke (no hit: the whole table)", ms() / typed.size());
        g_timer.start();
        const int row = index.find(lum::sheet::KeresesFajta::Nev, QStringLiteral("39999 leír"));
        show(m, row);
        line("name search reaching the last row, screen shown", ms());
    }

    // The same first line through the entry window, as a user adds it.
    std::printf("\n-- entry window\n");
    lum::data::closeAll();
    g_timer.start();
    if (lum::sheet::lumad *w = lum::sheet::openNewSheet()) {
        QCoreApplication::processEvents();
        line("new sheet window opened", ms());
        for (int i = 0; i < 3; ++i) {
            w->setText(w->Text36, QStringLiteral("%1").arg(42 + i, 5, 10, QLatin1Char('0')));
            w->setText(w->Text37, QStringLiteral("1"));
            w->setText(w->BeavJelleg, QStringLiteral("A"));
            g_timer.start();
            w->SSCommand5_Click();
            QCoreApplication::processEvents();
            line(i == 0 ? "first line added through the window" : "next line", ms());
        }
        std::printf("%s\n", qPrintable(script.texts().join(QLatin1Char('|'))));
        w->close();
    }
    lum::data::closeAll();
    return 0;
}
