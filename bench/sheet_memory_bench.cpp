// Memory over a working day of sheets stored through the entry window: each
// sheet is typed into the window (the focus passing its fields, the window
// painted), stored, and the next sheet's window opens, as a user works.
// Prints the heap in use and the resident size after a warm-up and at the
// end, and the growth per sheet (what a day of work leaves behind).
//
//     sheet_memory_bench [sheets] [warm-up sheets]
#include "bench/benchdata.h"
#include "data/database.h"
#include "platform/dialogs.h"
#include "sheet/lumad.h"
#include "sheet/lumad_open.h"
#include "sheet/lumad_widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

using lum::data::DbFile;
using lum::sheet::lumad;

namespace {

constexpr int kPatients = 2000;

struct Memory {
    double heapKb = 0;     // bytes handed out by malloc
    double residentKb = 0; // the process's resident size
};

Memory memoryNow()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    Memory m;
    m.heapKb = double(info.uordblks + info.hblkhd) / 1024;
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = statm.readAll().split(' ');
        if (fields.size() > 1)
            m.residentKb = fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / 1024;
    }
    return m;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Types one sheet into the open window (the focus passing the fields a user
// fills), then stores it; the store opens the next sheet's window.
bool storeOne(int n)
{
    lumad *w = lumad::instance();
    if (!w)
        return false;
    w->activateWindow();
    settle();
    const int patient = 1 + n % kPatients;
    const std::pair<QWidget *, QString> typed[] = {
        {w->Text11, QStringLiteral("0100")},
        {w->Text13, QStringLiteral("12345")},
        {w->Text15, lum::bench::taj(patient * 37)},
        {w->Text4, QStringLiteral("Beteg %1").arg(patient)},
        {w->Text5, QStringLiteral("1111")},
        {w->Text9, QStringLiteral("Anyja Neve")},
        {w->Text16, QStringLiteral("1")},
        {w->Text17, QStringLiteral("1")},
        {w->MaskEdBox4, QStringLiteral("1970.01.01.")},
        {w->MaskEdBox3, QStringLiteral("09:30")},
        {w->Text31, QStringLiteral("J0190")},
    };
    for (const auto &[field, text] : typed) {
        field->setFocus(Qt::TabFocusReason);
        lumad::setText(field, text);
        settle();
    }
    lumad::setText(w->Text36, QStringLiteral("11042"));
    lumad::setText(w->Text37, QStringLiteral("1"));
    lumad::setText(w->BeavJelleg, QStringLiteral("A"));
    w->SSCommand5_Click();
    w->repaint();
    settle();
    w->SSPanel44_Click();
    settle();
    return lumad::instance() && lumad::instance() != w;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int sheets = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int warmUp = argc > 2 ? std::atoi(argv[2]) : 200;

    QTemporaryDir dir;
    lum::bench::createWorkingFolder(dir.path());
    lum::bench::FillOptions fill;
    fill.sheets = 1000;
    fill.patients = kPatients;
    lum::bench::fillProvider(fill);
    lum::data::exec(
        DbFile::Lummod,
        QStringLiteral("INSERT INTO SZAKREND (REND_KOD, REND_NEV, SZORZO) VALUES ('0100', 'Belgyógyászat', 1)"));
    lum::data::exec(DbFile::Lummod, QStringLiteral("INSERT INTO ORVOSOK (ORVKOD, NEV) VALUES ('12345', 'Dr. Orvos')"));
    lum::data::exec(DbFile::Diagnos,
                    QStringLiteral("INSERT INTO DIAGNOS (D_KOD, D_NEV) VALUES ('J0190', 'Heveny arcüreg-gyulladás')"));

    lum::ui::Script script; // every question answered with its first button: store, then the next sheet
    lum::sheet::registerWindows();
    if (!lum::sheet::openNewSheet()) {
        std::printf("no entry window: %s\n", qPrintable(script.texts().join(QLatin1Char('|'))));
        return 1;
    }
    settle();
    QElapsedTimer t;
    t.start();
    Memory start;
    for (int n = 1; n <= warmUp + sheets; ++n) {
        script.clear(); // the boxes shown are recorded: only the last sheet's are kept
        if (!storeOne(n)) {
            std::printf("sheet %d not stored: %s\n", n,
                        qPrintable(script.texts().mid(script.texts().size() - 3).join(QLatin1Char('|'))));
            return 2;
        }
        if (n == warmUp)
            start = memoryNow();
        if (n > warmUp && (n - warmUp) % 500 == 0) {
            const Memory m = memoryNow();
            std::printf("%6d sheets: heap %9.0f KiB  resident %9.0f KiB\n", n - warmUp, m.heapKb, m.residentKb);
            std::fflush(stdout);
        }
    }
    const Memory end = memoryNow();
    std::printf("\n%d sheets stored through the entry window (after %d to warm up) in %.1f s\n", sheets, warmUp,
                t.elapsed() / 1000.0);
    std::printf("heap      %9.0f KiB -> %9.0f KiB   growth per sheet %7.2f KiB\n", start.heapKb, end.heapKb,
                (end.heapKb - start.heapKb) / sheets);
    std::printf("resident  %9.0f KiB -> %9.0f KiB   growth per sheet %7.2f KiB   (target under 1 KiB)\n",
                start.residentKb, end.residentKb, (end.residentKb - start.residentKb) / sheets);
    if (lumad *w = lumad::instance())
        w->close();
    lum::data::closeAll();
    return 0;
}
