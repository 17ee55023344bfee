/*
 * Resets the report flags of a month range's sheets in lumdata.mdb. It checks both month fields,
 * builds the flag condition and assignment for the choice, then counts and updates the matching
 * sheets in one transaction and reports the outcome and count.
 */
#include "fundreport/flagreset.h"

#include "data/database.h"
#include "fundreport/period.h"

using lum::data::DbFile;

namespace lum::fundreport {

FlagReset Floppy_Visszaallit(const QString &first, const QString &last, FlagChoice choice)
{
    FlagReset r;
    // The first month is checked before the last, so with both empty only EmptyFirst is reported.
    if (first == kEmptyMonth) {
        r.end = FlagReset::EmptyFirst;
        return r;
    }
    if (last == kEmptyMonth) {
        r.end = FlagReset::EmptyLast;
        return r;
    }
    QString flagged, reset;
    switch (choice) {
    case FlagChoice::Regular:
        flagged = QStringLiteral("Floppy = 1");
        reset = QStringLiteral("Floppy = 0");
        break;
    case FlagChoice::Correction:
        flagged = QStringLiteral("Floppy2 = 1");
        reset = QStringLiteral("Floppy2 = 0");
        break;
    case FlagChoice::Both:
        flagged = QStringLiteral("(Floppy = 1 OR Floppy2 = 1)");
        reset = QStringLiteral("Floppy = 0, Floppy2 = 0");
        break;
    }
    // A text comparison of the visit date's month prefix: "2023.01".."2023.03" takes every month
    // between them, both ends included.
    const QString where = QStringLiteral("substr(F_datum, 1, 7) >= ? AND substr(F_datum, 1, 7) <= ? AND ") + flagged;
    lum::data::Transaction tx(DbFile::Lumdata);
    r.sheets = lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM BETEG WHERE ") + where,
                                 {first, last})
                   .toInt();
    // Leaving here commits nothing, and nothing was changed.
    if (r.sheets == 0) {
        r.end = FlagReset::NothingFound;
        return r;
    }
    // Uses the same condition and months as the count, so r.sheets counts the rows this update
    // targets.
    lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET %1 WHERE %2").arg(reset, where), {first, last});
    tx.commit();
    r.end = FlagReset::Done;
    return r;
}

} // namespace lum::fundreport
