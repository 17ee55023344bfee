#pragma once

#include "sheet/sheetrecord.h"

#include <QString>
#include <QStringList>

namespace lum::print {
class qcPrinter;
}

// The settlement statement ("ELSZÁMOLÁSI NYILATKOZAT"): what the fund pays
// for the care, with the financing pre-calculation of the interventions.
namespace lum::documents {

// Composes the statement into doc. The institution, doctor, patient, time and
// diagnosis come from the record as the entry window shows it. Without
// sheets, the lines are the record's own sheet's (identifier SSPanel54),
// priced with the record's unit multiplier, followed by the multiplier line;
// with sheets (the combined statement), the lines of those stored sheets in
// that order, each priced with its own sheet's unit multiplier. meret "A5"
// (exactly) gives the small layout, anything else A4.
void Elsz_Nyil_Nyom(lum::print::qcPrinter &doc, const lum::sheet::SheetRecord &rec, const QString &meret,
                    const QStringList *sheets = nullptr);

} // namespace lum::documents
