#pragma once

#include <QString>
#include <functional>

// The data of a large provider for the benchmark programs: patients, sheets
// and their intervention lines written into the working folder's files.
namespace lum::bench {

// A valid TAJ from its first eight digits.
QString taj(int n);

struct SheetFill {
    int sheets = 1000000;
    int patients = 200000;
    // The visit date of sheet i (1-based), "yyyy.mm.dd.".
    std::function<QString(int)> visitDate = [](int) { return QStringLiteral("2026.01.02."); };
    // The number of intervention lines of sheet i.
    std::function<int(int)> lines = [](int) { return 1; };
    // The regular-report flag of every sheet.
    int floppy = 1;
};

// Fills lumdata.mdb (patients, sheets, lines, counters, workstation,
// institution, units' counters) and beav.mdb (the one intervention used);
// prints how long it took.
void fillSheets(const SheetFill &fill);

} // namespace lum::bench
