/*
 * Turns the codes typed on the entry window into names, points and multipliers, trimming each code
 * before the look-up. The unit, intervention, diagnosis and referrer functions also store what
 * they return in the shared LookupValues, so a caller can read it again later. The referrer and
 * doctor look-ups check whether their table has any rows to choose between a blank and another
 * result. The visit-fee descriptions go through the code lists with the code as typed.
 */
#include "sheet/lookups.h"

#include "codes/kodlistak.h"
#include "data/lookups.h"

// The entry window's look-ups over the one look-up module: a code is trimmed,
// a code not in its table gives a single blank (0 points, multiplier 1).
namespace lum::sheet {
namespace {

using lum::data::DbFile;

// A single space, not the empty text: the doctor look-up uses the empty text to mean that its
// table has no rows.
const QString kBlank = QStringLiteral(" ");

} // namespace

LookupValues &lookupValues()
{
    // A function-local static, so every caller shares one set of results, created on first use.
    static LookupValues values;
    return values;
}

QString Visszaad_szakrend(const QString &code)
{
    const auto found = lookup::unit(code.trimmed());
    return lookupValues().RendNev = found ? found->name : kBlank;
}

double Visszaad_szakrend_szorzo(const QString &code)
{
    const auto found = lookup::unit(code.trimmed());
    return lookupValues().RendSzorzo = found ? found->multiplier : 1.0;
}

QString Visszaad_beav(const QString &code)
{
    const auto found = lookup::intervention(code.trimmed());
    // The points are stored before the name, so both fields hold the same intervention's values
    // when the name is returned.
    lookupValues().BeavPont = found ? found->points : 0.0;
    return lookupValues().BeavNev = found ? found->name : kBlank;
}

QString Visszaad_Diagnos(const QString &code)
{
    return lookupValues().DiagNev = lookup::diagnosisName(code.trimmed()).value_or(kBlank);
}

QString Visszaad_bekuldo(const QString &code)
{
    // A referrer that is found is always stored; a missing one clears the stored name only if
    // BEKULDO has rows.
    if (const auto found = lookup::referrerName(code.trimmed()))
        lookupValues().BekuldoNev = *found;
    else if (lookup::hasRows(DbFile::Lummod, QStringLiteral("BEKULDO")))
        lookupValues().BekuldoNev = kBlank; // an empty table leaves the previous name
    return lookupValues().BekuldoNev;
}

QString Visszaad_orvos(const QString &code)
{
    if (const auto found = lookup::doctorName(code.trimmed()))
        return *found;
    return lookup::hasRows(DbFile::Lummod, QStringLiteral("ORVOSOK")) ? kBlank : QString();
}

QString Visszaad_VizDijNev(const QString &code)
{
    return codes::leiras(codes::Kodlista::Vizitdij, code);
}

QString Visszaad_VizDijFizModNev(const QString &code)
{
    return codes::leiras(codes::Kodlista::VizitdijFizMod, code);
}

} // namespace lum::sheet
