// The grids and lists on a large provider's data (by default 1,000,000
// sheets, 5,000,000 intervention lines, 200,000 patients), driven through
// the real windows (offscreen): every action of the table browser on BETEG
// and EUSZOLG (open, jumps, sorts with and without an index, narrowing,
// show all), the entry window's F1 patient list and the code picker with its
// search per keystroke. Each action is timed until the window has painted
// its answer, with no idle moment between an action and the next one of its
// sequence; each figure is the median of several runs, beside the sqlite3
// tool (with the HU collation loaded) running the same query on the same
// file, and their ratio.
//
//     grid_bench [sheets] [lines per sheet] [patients] [runs]
#include "bench/benchdata.h"
#include "bench/windowtiming.h"
#include "data/collation.h"
#include "data/database.h"
#include "data/pagedmodel.h"
#include "platform/dialogs.h"
#include "refdata/karbform.h"
#include "refdata/tables.h"
#include "sheet/companions.h"
#include "sheet/interventions.h"
#include "sheet/lumad.h"
#include "sheet/lumad_kieg1.h"
#include "sheet/lumad_open.h"
#include "sheet/lumad_widgets.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using lum::data::DbFile;
using lum::data::PagedModel;

using lum::bench::settle;
using lum::bench::shown;

namespace {

// g_runs is the number of runs of every timed sequence and of every tool query; g_folder is the
// tool's working directory, where the relative names lumdata.mdb and diagnos.mdb are found.
int g_runs = 5;
QString g_folder;

// The list is taken by value and sorted; an even count gives the mean of the two middle values,
// for example {3, 1, 4, 2} gives (2 + 3) / 2 = 2.5. An empty list gives 0.
double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v.at(n / 2) : (v.at(n / 2 - 1) + v.at(n / 2)) / 2;
}

// The sqlite3 tool with the collation loaded on lumdata.mdb (or another
// file): `setup` untimed, then the time of `timed` as the tool reports it
// (".timer on", the statements' real time summed, the tool's start not
// counted); the median of the runs.
double toolMs(const QString &timed, const QString &setup = QString(),
              const QString &file = QStringLiteral("lumdata.mdb"))
{
    // Each run starts a new sqlite3 process, so no page cache inside the tool carries over from
    // one run to the next.
    QList<double> runs;
    static const QRegularExpression runTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    for (int r = 0; r < g_runs; ++r) {
        QProcess p;
        p.setWorkingDirectory(g_folder);
        p.start(QStringLiteral("/usr/bin/sqlite3"), {QStringLiteral("-batch"), file});
        p.waitForStarted();
        // The setup comes before ".timer on" and is not timed; result rows go to /dev/null, and
        // only the "Run Time" lines are read back from standard output.
        p.write((QStringLiteral(".load %1\n%2\n.output /dev/null\n.timer on\n%3\n")
                     .arg(QStringLiteral(LUM_HU_SQLITE), setup, timed))
                    .toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(-1);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QByteArray err = p.readAllStandardError();
        if (!err.isEmpty())
            std::printf("  sqlite3: %s\n", err.constData());
        // The real times of all timed statements are added: 0.012 s and 0.003 s give 15 ms.
        double sum = 0;
        for (auto it = runTime.globalMatch(out); it.hasNext();)
            sum += it.next().captured(1).toDouble() * 1000;
        runs << sum;
    }
    return median(runs);
}

// A negative tool time means that step has no tool query, and only this program's figure is
// printed.
void line(const QString &what, double ours, double tool)
{
    if (tool >= 0)
        std::printf("%-58s %9.2f ms   sqlite3 %9.2f ms   ratio %6.2f\n", qPrintable(what), ours, tool,
                    ours / std::max(tool, 1.0)); // the tool reports whole milliseconds
    else
        std::printf("%-58s %9.2f ms\n", qPrintable(what), ours);
    std::fflush(stdout);
}

// Runs a sequence g_runs times: `prepare` (untimed, then settled), then the
// timed steps one after the other without an idle moment; each step's
// median.
struct Step {
    // Each Step carries its action, the tool's timed SQL and untimed setup (an empty toolSql means
    // no tool figure), and the file the tool opens.
    QString what;
    std::function<void()> action;
    QString toolSql;
    QString toolSetup;
    QString file = QStringLiteral("lumdata.mdb");
};
void sequence(QWidget *window, const std::function<void()> &prepare, const QList<Step> &steps)
{
    // times[i] collects step i's figure from each run. The tool queries are run only after all
    // runs of the window, so they never fall between its steps.
    QList<QList<double>> times(steps.size());
    for (int r = 0; r < g_runs; ++r) {
        if (prepare)
            prepare();
        settle();
        QElapsedTimer t;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            // The clock restarts at each step and stops once shown() reports the window painted,
            // so a step's figure includes its painting.
            t.start();
            steps.at(i).action();
            shown(window);
            times[i] << t.nsecsElapsed() / 1e6;
        }
    }
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step &s = steps.at(i);
        line(s.what, median(times.at(i)), s.toolSql.isEmpty() ? -1 : toolMs(s.toolSql, s.toolSetup, s.file));
    }
}

// Makes an SQL string literal, doubling inner quotes: O'Neil becomes 'O''Neil'.
QString literal(const QString &text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// A narrowing's condition with its typed value written in, for the tool.
QString conditionForTool(const lum::data::Narrowing &n)
{
    // Each '?' is replaced in turn by the next bound value: strings as quoted literals, other
    // values as their text.
    QString c = n.condition;
    for (const QVariant &v : n.values) {
        const qsizetype at = c.indexOf(QLatin1Char('?'));
        if (at >= 0)
            c.replace(at, 1, v.typeId() == QMetaType::QString ? literal(v.toString()) : v.toString());
    }
    return c;
}

void fill(int sheets, int linesPerSheet, int patients)
{
    QElapsedTimer t;
    t.start();
    lum::data::Transaction tx(DbFile::Lumdata);
    // Each recursive CTE counts i from 1 up to the bound parameter. Patient i gets the TAJ i × 37
    // in nine digits, so patient 1 has 000000037.
    lum::data::exec(DbFile::Lumdata,
                    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                   "INSERT INTO Paciensek (ID, TAJ, Neve, Irszam, City, Cim) "
                                   "SELECT i, printf('%09d', i * 37), 'Beteg ' || i, '1111', 'Budapest', 'Fő utca ' || i FROM n"),
                    {patients});
    // Sheet i belongs to patient 1 + i % patients and carries that patient's TAJ; Naplo rises by
    // one every 20 sheets; F_datum runs over 12 months and 28 days.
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
    // The counter holds the last sheet's identifier: with 1,000,000 sheets it is AB11000000, the
    // same form as printf('AB1%07d').
    lum::data::exec(DbFile::Lumdata, QStringLiteral("INSERT INTO AZONOSIT (End_azon, Tp_naplo) VALUES (?, 0)"),
                    {QStringLiteral("AB1%1").arg(sheets, 7, 10, QLatin1Char('0'))});
    lum::data::exec(DbFile::Lumdata, QStringLiteral("INSERT INTO Gepazonosito (Gepazon) VALUES ('AB1')"));
    lum::data::exec(DbFile::Lumdata, QStringLiteral("INSERT INTO intezet (Int_nev) VALUES ('Nagy Szakrendelő')"));
    tx.commit();
    // Each DbFile has its own transaction, committed before the next one is opened.
    lum::data::Transaction beav(DbFile::Beav);
    lum::data::exec(DbFile::Beav,
                    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) "
                                   "INSERT INTO BEAV (BEAV_KOD, BEAV_NEV, NEMET_PONT) SELECT printf('%05d', i), 'Beavatkozás ' || i, i FROM n"));
    beav.commit();
    lum::data::Transaction diag(DbFile::Diagnos);
    // 40,000 diagnoses Z00000–Z39999; only one name contains "39999 leí", so the picker's search
    // narrows to a single row by its last keystroke.
    lum::data::exec(DbFile::Diagnos,
                    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 39999) "
                                   "INSERT INTO DIAGNOS (D_KOD, D_NEV) SELECT printf('Z%05d', i), 'Betegség ' || i || ' leírása hosszabb szöveggel' FROM n"));
    diag.commit();
    std::printf("filled %d sheets, %d lines, %d patients in %.1f s\n\n", sheets, sheets * linesPerSheet, patients,
                t.elapsed() / 1000.0);
}

// The table browser on one table, through its controls.
void browser(lum::refdata::karbform &w, const QString &table, const QString &indexed, const QString &unindexed,
             const QString &narrowColumn, const QString &narrowValue, const QString &partValue)
{
    std::printf("-- table browser on %s\n", qPrintable(table));
    // The browsed table is found by record source regardless of case; its index selects it in
    // Combo1.
    const auto *browsed = [&]() -> const lum::refdata::BrowsedTable * {
        for (const auto &t : lum::refdata::browsedTables())
            if (t.recordSource.compare(table, Qt::CaseInsensitive) == 0)
                return &t;
        return nullptr;
    }();
    if (!browsed) {
        std::printf("  no browsed table %s\n", qPrintable(table));
        return;
    }
    const QString t = lum::data::quoted(table);
    // Opening sets the combo box and calls its click handler directly, as a choice in the list
    // would.
    const auto open = [&w, browsed] {
        w.Combo1->setCurrentIndex(browsed->index);
        w.Combo1_Click();
    };
    // Selecting the grid column and emitting its header's sectionPressed signal works like a press
    // on the header, before the sort or narrowing menu actions are triggered.
    const auto select = [&w](const QString &column) {
        const int c = w.Data1->columnIndex(column);
        w.DBGrid1->selectColumn(c);
        emit w.DBGrid1->horizontalHeader()->sectionPressed(c);
    };
    const auto middle = [&w] {
        QScrollBar *bar = w.DBGrid1->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
    };
    const auto last = [&w] { w.Command1->click(); };
    open();
    // n is taken after opening; the tool's middle query takes rowid n / 2, which is the middle row
    // while the rowids run 1 to n without gaps.
    const int n = w.Data1->rowCount();
    const QString firstRows = QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid LIMIT 30;").arg(t);
    const QString count = QStringLiteral("SELECT COUNT(*) FROM %1;").arg(t);

    sequence(&w, nullptr,
             {{QStringLiteral("open, count and first screen"), open, count + firstRows, {}},
              {QStringLiteral("  jump to the last row"),
               last,
               QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid DESC LIMIT 30;").arg(t),
               {}},
              {QStringLiteral("  jump to the middle"),
               middle,
               QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid >= %2 ORDER BY rowid LIMIT 30;").arg(t).arg(n / 2),
               {}}});

    const QString ix = lum::data::quoted(indexed);
    // prepare opens the table again and selects the column before every run, so each run starts
    // from the unsorted table.
    sequence(&w,
             [&] {
                 open();
                 select(indexed);
             },
             {{QStringLiteral("sort by %1 (indexed), first screen").arg(indexed),
               [&w] { w.novekvorendezes->trigger(); },
               QStringLiteral("SELECT rowid, * FROM %1 ORDER BY %2, rowid LIMIT 30;").arg(t, ix),
               {}},
              {QStringLiteral("  right after: jump to the middle"),
               middle,
               QStringLiteral("SELECT rowid, * FROM %1 ORDER BY %2, rowid LIMIT 30 OFFSET %3;").arg(t, ix).arg(n / 2),
               {}},
              {QStringLiteral("  jump to the last row"),
               last,
               QStringLiteral("SELECT rowid, * FROM %1 ORDER BY %2 DESC, rowid DESC LIMIT 30;").arg(t, ix),
               {}},
              {QStringLiteral("  descending, first screen"),
               [&w] { w.csokkenomenu->trigger(); },
               QStringLiteral("SELECT rowid, * FROM %1 ORDER BY %2 DESC, rowid DESC LIMIT 30;").arg(t, ix),
               {}},
              {QStringLiteral("  descending, jump to the middle"),
               middle,
               QStringLiteral("SELECT rowid, * FROM %1 ORDER BY %2 DESC, rowid DESC LIMIT 30 OFFSET %3;")
                   .arg(t, ix)
                   .arg(n / 2),
               {}}});

    const QString ux = lum::data::quoted(unindexed);
    // The tool materialises the sorted rowids into a temporary table, whose own rowid is the
    // position in the order. The first step's tool query includes building it, so it is timed. The
    // last-row query gets it as untimed setup, because each tool run is a new process without the
    // temporary table.
    const QString sortedList =
        QStringLiteral("CREATE TEMP TABLE lum_sorted AS SELECT rowid AS r FROM %1 ORDER BY %2, rowid;").arg(t, ux);
    sequence(&w,
             [&] {
                 open();
                 select(unindexed);
             },
             {{QStringLiteral("sort by %1 (no index), first screen").arg(unindexed),
               [&w] { w.novekvorendezes->trigger(); },
               sortedList
                   + QStringLiteral("SELECT k.r, t.* FROM temp.lum_sorted k LEFT JOIN %1 t ON t.rowid = k.r "
                                    "WHERE k.rowid <= 30 ORDER BY k.rowid;")
                         .arg(t),
               {}},
              {QStringLiteral("  jump to the last row"), last,
               QStringLiteral("SELECT k.r, t.* FROM temp.lum_sorted k LEFT JOIN %1 t ON t.rowid = k.r "
                              "WHERE k.rowid > %2 ORDER BY k.rowid;")
                   .arg(t)
                   .arg(n - 30),
               sortedList}});

    const int nx = w.Data1->columnIndex(narrowColumn);
    // "T" and "R" give the narrowing by whole value and by part for the chosen column, with SQL
    // conditions and bound values the tool can share.
    const lum::data::Narrowing whole =
        lum::data::narrowingFor(w.Data1->columns().at(nx), QStringLiteral("T"), narrowValue);
    const lum::data::Narrowing part =
        lum::data::narrowingFor(w.Data1->columns().at(nx), QStringLiteral("R"), partValue);
    const auto narrowed = [&](const lum::data::Narrowing &nw, const QString &order) {
        return QStringLiteral(
                   "SELECT COUNT(*) FROM %1 WHERE %2; SELECT rowid, * FROM %1 WHERE %2 ORDER BY rowid%3 LIMIT 30;")
            .arg(t, conditionForTool(nw), order);
    };
    // The value is queued before each menu action so that the narrowing's question is answered
    // with it.
    lum::ui::Script script;
    sequence(&w,
             [&] {
                 open();
                 select(narrowColumn);
             },
             {{QStringLiteral("narrow %1 = %2 (whole), first screen").arg(narrowColumn, narrowValue),
               [&] {
                   script.input(narrowValue);
                   w.szukteljesmenu->trigger();
               },
               narrowed(whole, QString()),
               {}},
              {QStringLiteral("  show all again"), [&w] { w.mindmenu->trigger(); }, count + firstRows, {}}});
    sequence(&w,
             [&] {
                 open();
                 select(narrowColumn);
             },
             {{QStringLiteral("narrow %1 by part \"%2\", first screen").arg(narrowColumn, partValue),
               [&] {
                   script.input(partValue);
                   w.szukreszmenu->trigger();
               },
               narrowed(part, QString()),
               {}},
              {QStringLiteral("  jump to the last row"),
               last,
               QStringLiteral("SELECT rowid, * FROM %1 WHERE %2 ORDER BY rowid DESC LIMIT 30;")
                   .arg(t, conditionForTool(part)),
               {}},
              {QStringLiteral("  jump to the middle"),
               middle,
               QStringLiteral("SELECT rowid, * FROM %1 WHERE %2 ORDER BY rowid LIMIT 30 OFFSET %3;")
                   .arg(t, conditionForTool(part))
                   .arg(lum::data::scalar(browsed->file,
                                          QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(t, part.condition),
                                          part.values)
                            .toInt()
                        / 2),
               {}},
              {QStringLiteral("  show all again"), [&w] { w.mindmenu->trigger(); }, count + firstRows, {}}});
    std::printf("\n");
}

// The entry window's F1 list of every patient and the code picker.
void entryWindowLists(int patients)
{
    // A null result means no entry window opened, and this part of the bench is skipped.
    lum::sheet::lumad *w = lum::sheet::openNewSheet();
    if (!w) {
        std::printf("no entry window\n");
        return;
    }
    settle();
    // Focus goes to the field first, then a press and a release of F1 are sent to it directly.
    const auto f1 = [w](QWidget *field) {
        field->setFocus(Qt::OtherFocusReason);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &release);
    };
    std::printf("-- entry window: F1 list of %d patients\n", patients);
    const QString patientRows = QStringLiteral("SELECT TAJ, Neve, Irszam, City, Cim FROM Paciensek ORDER BY rowid");
    sequence(w, [w] { w->Command2_Click(); },
             {{QStringLiteral("F1 in the TAJ field: the list, first screen"),
               [&] { f1(w->Text15); },
               QStringLiteral("SELECT COUNT(*) FROM Paciensek; %1 LIMIT 30;").arg(patientRows),
               {}},
              {QStringLiteral("  scroll to the last patient"),
               [w] { w->List7->scrollToBottom(); },
               QStringLiteral("%1 DESC LIMIT 30;").arg(patientRows),
               {}}});
    w->Command2_Click();
    settle();

    std::printf("\n-- code picker over 40,000 diagnoses\n");
    // The picker is looked up anew each time, because it may be closed or not yet open; every use
    // checks for null.
    const auto picker = [] { return lum::sheet::lumad_kieg1::instance(); };
    const auto search = [&](const QString &typed) {
        if (auto *p = picker())
            if (auto *field = p->findChild<QLineEdit *>(QStringLiteral("Text48")))
                field->setText(typed);
    };
    // The wrapper also waits for the picker to be painted, since sequence waits only for the entry
    // window. action is captured by copy because the lambda passed in is a temporary that is gone
    // once the step runs.
    const auto shownPicker = [&](const std::function<void()> &action) {
        return [&, action] {
            action();
            if (auto *p = picker())
                shown(p);
        };
    };
    const auto closePicker = [&] {
        if (auto *p = picker())
            p->close();
        settle();
    };
    // Nine characters give nine search steps, "3", "39" and so on to "39999 leí", each timed as a
    // keystroke.
    const QString typed = QStringLiteral("39999 leí");
    const auto folded = [](const QString &text) {
        return QStringLiteral("SELECT rowid, D_KOD, D_NEV FROM DIAGNOS WHERE %1 ORDER BY rowid LIMIT 30;")
            .arg(lum::data::containsClause(QStringLiteral("D_NEV"), literal(text)));
    };
    QList<Step> steps{
        {QStringLiteral("F1 in the diagnosis: the picker, first screen"),
         shownPicker([&] { f1(w->Text31); }),
         QStringLiteral(
             "SELECT COUNT(*) FROM DIAGNOS; SELECT rowid, D_KOD, D_NEV FROM DIAGNOS ORDER BY rowid LIMIT 30;"),
         {}}};
    // k is captured by value, so each step searches its own prefix.
    for (int k = 1; k <= typed.size(); ++k)
        steps.append({QStringLiteral("  name search, \"%1\" typed").arg(typed.left(k)),
                      shownPicker([&, k] { search(typed.left(k)); }),
                      folded(typed.left(k)),
                      {},
                      QStringLiteral("diagnos.mdb")});
    // The first step's initializer sets only four fields, so its file would default to
    // lumdata.mdb.
    steps.first().file = QStringLiteral("diagnos.mdb");
    // Closing the picker as each run's prepare makes F1 open it afresh every run.
    sequence(w, closePicker, steps);
    closePicker();
    w->close();
    settle();
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen unless a platform is already chosen, so the windows paint without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int sheets = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int linesPerSheet = argc > 2 ? std::atoi(argv[2]) : 5;
    const int patients = argc > 3 ? std::atoi(argv[3]) : 200000;
    // At least one run, so every median has a value.
    g_runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;

    QTemporaryDir dir;
    g_folder = dir.path();
    lum::bench::createWorkingFolder(dir.path());
    fill(sheets, linesPerSheet, patients);
    lum::data::closeAll(); // every file opened afresh, as at a start of the program
    lum::ui::Script script; // every other question answered with its first button
    lum::sheet::registerWindows();
    lum::sheet::registerCompanions();
    std::printf("each figure the median of %d runs; sqlite3 with the HU collation, its own time (.timer)\n\n", g_runs);

    {
        lum::refdata::karbform w;
        w.resize(1280, 900);
        w.show();
        settle();
        // The middle sheet's identifier, AB10500000 for 1,000,000 sheets; narrowing EUSZOLG to it
        // finds that sheet's lines.
        const QString mid = QStringLiteral("AB1%1").arg(sheets / 2, 7, 10, QLatin1Char('0'));
        // 000000037 is patient 1's TAJ, so the whole-value narrowing finds the sheets where i %
        // patients is 0: five of them with the defaults.
        browser(w, QStringLiteral("BETEG"), QStringLiteral("Naplo"), QStringLiteral("Diag1"),
                QStringLiteral("Szem_szam"), QStringLiteral("000000037"), QStringLiteral("00001"));
        browser(w, QStringLiteral("EUSZOLG"), QStringLiteral("Azonosito"), QStringLiteral("Beav"),
                QStringLiteral("Azonosito"), mid, QStringLiteral("AB100"));
    }
    entryWindowLists(patients);
    lum::data::closeAll();
    // The largest the process has been (the data set's filling included),
    // beside what it holds now.
    QFile status(QStringLiteral("/proc/self/status"));
    // VmHWM is the peak resident size of the process, VmRSS its current size, both as Linux
    // reports them in /proc.
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &l : status.readAll().split('\n'))
            if (l.startsWith("VmHWM") || l.startsWith("VmRSS"))
                std::printf("%s\n", l.simplified().constData());
    return 0;
}
