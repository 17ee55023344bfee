#pragma once

#include <QString>

// The large provider's data that the benchmarks work on, written into the
// working folder's files (the schema must exist).
namespace lum::bench {

// A valid TAJ from its first eight digits.
QString taj(int n);

struct FillOptions {
    int sheets = 1000000;
    int patients = 200000;
    // Intervention lines per sheet.
    int linesPerSheet = 1;
    // Sheets spread over the twelve months of 2026, several payment
    // categories and referrers, lines over thirty codes with quantities 1 to
    // 3; otherwise every sheet is of one day, category and code.
    bool varied = false;
};

// Fills patients, sheets and their lines, the counters, the workstation,
// the institution, the units' defaults and the code tables the sheets use.
void fillProvider(const FillOptions &options);

} // namespace lum::bench
