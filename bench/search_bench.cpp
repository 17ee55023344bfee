// Times the sheet search window on a large provider as a user meets it: the
// window opened from a fresh start of the program (every database file opened
// afresh), then a TAJ, a name, a log number and a date typed into its search
// field key by key, as fast as the window answers (no idle moment between
// the window's answer and the next key). Each keystroke is timed until the
// window has painted its answer; the figures are per keystroke (median and
// maximum over the runs) and per search (median and maximum of all its
// keystrokes). Beside each keystroke the sqlite3 command-line tool (with the
// program's collation loaded) runs the equivalent look-up over the same file:
// the first matching sheet in the list's order and its position in the list.
//
//     search_bench [sheets] [patients] [runs]
//
// SEARCH_BENCH_DATA=folder keeps the data set there (made when the folder
// has no lumdata.mdb yet), so that a run can be repeated on the same data.
// SEARCH_BENCH_COLD=1 drops the file's pages from the system's cache before
// each start, as after a reboot (the tool's figures are then of a warm file).
#include "bench/benchdata.h"
#include "bench/paintprobe.h"
#include "bench/windowtiming.h"
#include "data/database.h"
#include "platform/dialogs.h"
#include "search/modindulform.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

using lum::data::DbFile;

using lum::bench::settle;
using lum::bench::shown;

namespace {

QString g_folder;
int g_runs = 5;
bool g_cold = false;
bool g_tool = true;

// The system keeps a file's pages it has read; a cold start reads them again.
void dropCachedPages(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double maximum(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// The sqlite3 tool with the collation loaded on lumdata.mdb: the time of
// the script as the tool reports it (".timer on", the statements' real time
// summed, its start not counted), the median of the runs.
double toolMs(const QString &sql)
{
    static const QRegularExpression runTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    std::vector<double> runs;
    for (int r = 0; r < g_runs; ++r) {
        QProcess p;
        p.setWorkingDirectory(g_folder);
        p.start(QStringLiteral("/usr/bin/sqlite3"), {QStringLiteral("-batch"), QStringLiteral("lumdata.mdb")});
        p.waitForStarted();
        p.write(QStringLiteral(".load %1\n.output /dev/null\n.timer on\n%2\n")
                    .arg(QStringLiteral(LUM_HU_SQLITE), sql)
                    .toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(-1);
        const QByteArray err = p.readAllStandardError();
        if (!err.isEmpty())
            std::printf("  sqlite3: %s\n", err.constData());
        double sum = 0;
        for (auto it = runTime.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();)
            sum += it.next().captured(1).toDouble() * 1000;
        runs.push_back(sum);
    }
    return median(runs);
}

QString literal(const QString &text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// The tool's look-up of one keystroke: the first sheet of the list (in date
// order) that matches, then the number of sheets before it in the list.
QString toolLookup(const QString &firstSheet)
{
    return QStringLiteral("SELECT rowid FROM BETEG WHERE %1 ORDER BY F_datum, rowid LIMIT 1;"
                          "SELECT COUNT(*) FROM BETEG WHERE F_datum < (SELECT F_datum FROM BETEG WHERE rowid = "
                          "(SELECT rowid FROM BETEG WHERE %1 ORDER BY F_datum, rowid LIMIT 1)) OR (F_datum = "
                          "(SELECT F_datum FROM BETEG WHERE rowid = (SELECT rowid FROM BETEG WHERE %1 ORDER BY "
                          "F_datum, rowid LIMIT 1)) AND rowid < (SELECT rowid FROM BETEG WHERE %1 ORDER BY F_datum, "
                          "rowid LIMIT 1));")
        .arg(firstSheet);
}

QString prefixCondition(const QString &column, const QString &typed)
{
    return QStringLiteral("%1 >= %2 AND %1 < %2 || char(65535) AND HUINSTR(%1, %2) = 1").arg(column, literal(typed));
}

struct Search {
    const char *what;
    int option; // 0 TAJ, 1 name, 2 log number, 3 date
    QString typed;
    // The tool's condition on BETEG for the text typed so far.
    std::function<QString(const QString &)> condition;
};

// One keystroke's figures: from the X key event to the paint of the typed
// character in the search field, and to the paint of the window's answer
// (the list moved; when the answer leaves the list where it stands, the
// moment the look-up answered).
struct Keystroke {
    double typed = 0;
    double answer = 0;
};

// Types one character through the X server and waits for the window's answer.
Keystroke typeOne(lum::bench::XInput &x, lum::bench::PaintProbe &probe, lum::search::modindulForm *w, QChar c)
{
    probe.clear();
    const double sent = x.character(c);
    const int before = int(w->Text1->text().size());
    // the key reaches the field, the look-up starts and answers
    lum::bench::PaintProbe::runUntil([&] { return int(w->Text1->text().size()) > before && !w->keresesFolyamatban(); },
                                     60000);
    const double answered = lum::bench::nowMs();
    // the paints the answer leads to
    lum::bench::PaintProbe::runUntil([] { return false; }, 30);
    Keystroke k;
    const double typed = probe.firstPaint(sent, [w](QWidget *p) { return p == w->Text1; });
    k.typed = (typed >= 0 ? typed : answered) - sent;
    const auto inList = [w](QWidget *p) { return w->DBGrid1->isAncestorOf(p) || w->PaciensGrid->isAncestorOf(p); };
    const double list = probe.firstPaint(answered - 15, inList);
    k.answer = std::max((list >= 0 ? list : answered), sent + k.typed) - sent;
    return k;
}

// One search typed key by key from a fresh start, g_runs times; prints
// every keystroke's median and maximum beside the tool's look-up.
void typeKeyByKey(const Search &s, std::vector<double> &everyKey, std::vector<double> &everyTyped)
{
    const int keys = int(s.typed.size());
    std::vector<std::vector<double>> times(keys), typedTimes(keys);
    std::vector<double> opening;
    lum::bench::XInput x;
    lum::bench::PaintProbe probe;
    for (int r = 0; r < g_runs; ++r) {
        lum::data::closeAll(); // as at a start of the program
        if (g_cold)
            dropCachedPages(g_folder + QStringLiteral("/lumdata.mdb"));
        settle();
        QElapsedTimer t;
        t.start();
        auto w = std::make_unique<lum::search::modindulForm>();
        w->resize(1000, 700);
        w->show();
        if (!lum::bench::waitActive(w.get())) {
            std::printf("  the window did not become active\n");
            return;
        }
        shown(w.get());
        opening.push_back(t.nsecsElapsed() / 1e6);
        QRadioButton *options[] = {w->Option1, w->Option2, w->Option3, w->Option4};
        x.click(options[s.option]);
        lum::bench::PaintProbe::runUntil([&] { return options[s.option]->isChecked() && w->Text1->hasFocus(); }, 5000);
        shown(w.get());
        for (int k = 0; k < keys; ++k) {
            const Keystroke one = typeOne(x, probe, w.get(), s.typed.at(k));
            times[k].push_back(one.answer);
            typedTimes[k].push_back(one.typed);
        }
        if (w->Text1->text() != s.typed)
            std::printf("  the field holds \"%s\"\n", qPrintable(w->Text1->text()));
        w->close();
        w.reset();
        settle();
    }
    std::printf("-- %s: \"%s\" typed key by key, %d runs from a fresh%s start (opening: median %.1f ms, max %.1f ms)\n",
                s.what, qPrintable(s.typed), g_runs, g_cold ? " cold" : "", median(opening), maximum(opening));
    std::vector<double> all, allTyped;
    for (int k = 0; k < keys; ++k) {
        const QString sofar = s.typed.left(k + 1);
        const double tool = g_tool ? toolMs(toolLookup(s.condition(sofar))) : 0;
        std::printf("  %-14s typed painted: median %6.1f max %6.1f ms   answer painted: median %7.1f max %7.1f ms   "
                    "sqlite3 %7.1f ms  ratio %6.2f\n",
                    qPrintable(QLatin1Char('"') + sofar + QLatin1Char('"')), median(typedTimes[k]),
                    maximum(typedTimes[k]), median(times[k]), maximum(times[k]), tool,
                    median(times[k]) / std::max(tool, 1.0)); // the tool reports whole milliseconds
        all.insert(all.end(), times[k].begin(), times[k].end());
        allTyped.insert(allTyped.end(), typedTimes[k].begin(), typedTimes[k].end());
    }
    std::printf(
        "  every keystroke: typed painted median %.1f ms, max %.1f ms; answer painted median %.1f ms, max %.1f ms\n\n",
        median(allTyped), maximum(allTyped), median(all), maximum(all));
    std::fflush(stdout);
    everyKey.insert(everyKey.end(), all.begin(), all.end());
    everyTyped.insert(everyTyped.end(), allTyped.begin(), allTyped.end());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (!lum::bench::paintProbeAvailable()) {
        std::printf("needs an X display and the xcb platform: bench/xrun.sh search_bench ...\n");
        return 1;
    }
    const int sheets = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int patients = argc > 2 ? std::atoi(argv[2]) : 200000;
    g_runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    g_cold = qEnvironmentVariableIntValue("SEARCH_BENCH_COLD") == 1;
    g_tool = qEnvironmentVariableIntValue("SEARCH_BENCH_NO_TOOL") != 1;

    QTemporaryDir dir;
    const QString kept = qEnvironmentVariable("SEARCH_BENCH_DATA");
    g_folder = kept.isEmpty() ? dir.path() : QDir(kept).absolutePath();
    if (!kept.isEmpty() && QFile::exists(g_folder + QStringLiteral("/lumdata.mdb"))) {
        lum::data::setWorkingFolder(g_folder);
        std::printf("data of %s\n", qPrintable(g_folder));
    } else {
        QDir().mkpath(g_folder);
        lum::bench::createWorkingFolder(g_folder);
        lum::bench::FillOptions o;
        o.sheets = sheets;
        o.patients = patients;
        o.varied = true;
        lum::bench::fillProvider(o);
        // No ANALYZE: the program never analyses a file, so the user's files
        // have no statistics for the planner to choose by.
    }
    lum::ui::Script script; // every question answered with its first button
    std::printf("%d sheets, %d patients; sqlite3 with the HU collation, its own time (.timer)\n\n",
                lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM BETEG")).toInt(),
                lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM Paciensek")).toInt());

    const QString year = QStringLiteral("2026");
    const QString patient = QStringLiteral("12345");
    const std::vector<Search> searches{
        {"TAJ", 0, lum::bench::taj(77777 * 37),
         [](const QString &typed) { return prefixCondition(QStringLiteral("Szem_szam"), typed); }},
        // a TAJ of no sheet (a patient new to the provider, a mistyped digit)
        {"TAJ of no sheet", 0, QStringLiteral("123456788"),
         [](const QString &typed) { return prefixCondition(QStringLiteral("Szem_szam"), typed); }},
        {"name", 1, QStringLiteral("Beteg ") + patient,
         [](const QString &typed) {
             return QStringLiteral("Szem_szam = (SELECT TAJ FROM Paciensek WHERE %1 ORDER BY rowid LIMIT 1)")
                 .arg(prefixCondition(QStringLiteral("Neve"), typed));
         }},
        {"log number", 2, QStringLiteral("25000"),
         [year](const QString &typed) {
             return QStringLiteral("Naplo = %1 AND substr(F_datum, 1, 4) = '%2'").arg(typed, year);
         }},
        {"date", 3, QStringLiteral("2026.07.15."),
         [](const QString &typed) { return prefixCondition(QStringLiteral("F_datum"), typed); }},
    };
    std::vector<double> everyKey, everyTyped;
    for (const Search &s : searches)
        typeKeyByKey(s, everyKey, everyTyped);
    std::printf(
        "all %zu keystrokes: typed painted median %.1f ms, max %.1f ms; answer painted median %.1f ms, max %.1f ms\n",
        everyKey.size(), median(everyTyped), maximum(everyTyped), median(everyKey), maximum(everyKey));
    return 0;
}
