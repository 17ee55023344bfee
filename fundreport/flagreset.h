#pragma once

#include <QString>

// Resetting the report flags of stored sheets, so that a month's sheets are
// selected again by the next regular or correction report.
namespace lum::fundreport {

// Which flag goes back to 0: FLOPPY ("Eredeti"), FLOPPY2 ("Javított") or
// both ("Mindkettő").
enum class FlagChoice { Regular, Correction, Both };

struct FlagReset {
    enum End { EmptyFirst, EmptyLast, NothingFound, Done } end = Done;
    int sheets = 0; // sheets found and reset
};

// The sheets whose visit month (the first seven characters of the visit
// date, compared as text with the months as typed) lies in first..last and
// whose chosen flag is 1 get that flag (with "Both": both flags) set to 0,
// all in one transaction. Empty month fields ("    .  ") change nothing.
FlagReset Floppy_Visszaallit(const QString &first, const QString &last, FlagChoice choice);

inline const QString kNoFirstMonth = QStringLiteral("Nem adott meg -Tól értéket!");
inline const QString kNoLastMonth = QStringLiteral("Nem adott meg -Ig értéket!");
inline const QString kNothingToReset = QStringLiteral("Nincs visszaállítható adat!");
inline const QString kResetDone = QStringLiteral("Kész az adatvisszaállítás!");

} // namespace lum::fundreport
