#pragma once

#include <QString>
#include <functional>

// The large provider's data that the benchmarks work on, written into the
// working folder's files (the schema must exist).
namespace lum::bench {

// Makes path the working folder with every supplied database created empty.
void createWorkingFolder(const QString &path);

// Runs the sqlite3 tool on lumdata.mdb of folder with the HU collation
// extension loaded, then script; returns the wall time in ms (tool start
// included) and prints what the tool wrote to its error output.
double sqliteToolMs(const QString &folder, const QString &extension, const QString &script);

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
    // When set: the visit date of sheet i (1-based, "yyyy.mm.dd.") and its
    // number of lines, instead of the above.
    std::function<QString(int)> visitDate;
    std::function<int(int)> lines;
    // The regular-report flag of every sheet.
    int floppy = 1;
};

// Fills patients, sheets and their lines, the counters, the workstation,
// the institution, the units' defaults and the code tables the sheets use.
void fillProvider(const FillOptions &options);

// Makes path a working folder as the previous release leaves it: the
// provider's data of `sheets` sheets and a fifth as many patients, every
// twentieth sheet opening a sick-pay case and the next one (the same
// patient's) closing it; no link worked out.
void makePreviousReleaseFolder(const QString &path, int sheets);

// Makes path the working folder with a year of sheets to back up (two lines
// each, a fifth as many patients, spread over 2026) and the planner's
// statistics: the daily backup's data.
void createBackupYear(const QString &path, int sheets);

} // namespace lum::bench
