// Fills a temporary working folder with a large provider's data (by default
// 1,000,000 sheets and 200,000 patients) and times the three operations that
// must feel instant: preparing a new sheet, the patient look-up on every
// keystroke of the TAJ, and storing a sheet.
#include "bench/benchdata.h"
#include "data/database.h"
#include "platform/dialogs.h"
#include "sheet/interventions.h"
#include "sheet/lumad_data.h"
#include "sheet/newsheet.h"
#include "sheet/save.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <vector>

using lum::data::DbFile;

namespace {

// Collects one operation's timings in milliseconds; print sorts a copy, so the median is the
// element at size/2 (with 4 timings, the third) and the maximum is the last.
struct Figures {
    std::vector<double> ms;
    // QElapsedTimer gives nanoseconds: 1,500,000 ns is stored as 1.5 ms.
    void add(qint64 ns) { ms.push_back(ns / 1e6); }
    void print(const char *what) const
    {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        double sum = 0;
        for (double v : s)
            sum += v;
        std::printf("%-32s n=%-5zu avg %8.3f ms  median %8.3f ms  max %8.3f ms\n", what, s.size(), sum / s.size(),
                    s[s.size() / 2], s.back());
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Without a chosen platform the offscreen one lets the benchmark run with no display; a
    // platform already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int sheets = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int patients = argc > 2 ? std::atoi(argv[2]) : 200000;

    QTemporaryDir dir;
    lum::bench::createWorkingFolder(dir.path());
    lum::bench::FillOptions fill;
    fill.sheets = sheets;
    fill.patients = patients;
    lum::bench::fillProvider(fill);

    lum::ui::Script script; // every question answered with its first button
    QElapsedTimer t;

    // Each of the 200 new sheets is timed alone; a null record ends the program with status 1.
    Figures uj;
    for (int i = 0; i < 200; ++i) {
        t.start();
        const auto rec = lum::sheet::Uj();
        uj.add(t.nsecsElapsed());
        if (!rec)
            return 1;
    }
    uj.print("new sheet (Uj)");

    Figures keystroke;
    for (int i = 0; i < 300; ++i) {
        // Stepping by 7919 spreads the look-ups over the patients: i = 1 with 200,000 patients
        // gives patient 7920, and 7920 × 37 = 293,040 is passed to taj.
        const QString typed = lum::bench::taj(((i * 7919) % patients + 1) * 37);
        // The first 1 to 9 characters are looked up in turn, as a user types them; a prefix with
        // no patient ends with status 2.
        for (int n = 1; n <= 9; ++n) {
            t.start();
            const auto row = lum::sheet::lumaddata::patientByTajPrefix(typed.left(n));
            keystroke.add(t.nsecsElapsed());
            if (!row)
                return 2;
        }
    }
    keystroke.print("TAJ look-up per keystroke");

    Figures store;
    for (int i = 0; i < 200; ++i) {
        // The record is filled before the timer starts, so only Adatlap_Tarol is measured.
        auto rec = lum::sheet::Uj();
        rec->Text4 = QStringLiteral("Beteg");
        rec->Text5 = QStringLiteral("1111");
        rec->Text9 = QStringLiteral("Anyja");
        rec->Text15 = lum::bench::taj(((i * 104729) % patients + 1) * 37);
        rec->Text16 = QStringLiteral("1");
        rec->Text17 = QStringLiteral("2");
        rec->MaskEdBox4 = QStringLiteral("1970.01.01.");
        rec->MaskEdBox3 = QStringLiteral("10:15");
        lum::sheet::Beavatkozas_Felvesz(rec->SSPanel54, QStringLiteral("11042"), QStringLiteral("1"),
                                        QStringLiteral("A"), false);
        t.start();
        const auto v = lum::sheet::Adatlap_Tarol(*rec, lum::sheet::SaveContext{});
        store.add(t.nsecsElapsed());
        // Any result other than Tarolva ends with status 3, printing the texts the script
        // recorded.
        if (v.eredmeny != lum::sheet::TarolasEredmeny::Tarolva) {
            std::printf("store refused: %s\n", qPrintable(script.texts().join(QLatin1Char('|'))));
            return 3;
        }
    }
    store.print("store a sheet (Adatlap_Tarol)");
    // The files are closed before dir, destroyed at the end of main, removes the folder.
    lum::data::closeAll();
    return 0;
}
