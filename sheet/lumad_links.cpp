/*
 * Holds the single program-wide registry of companion-window entry points.
 */
#include "sheet/lumad_links.h"

namespace lum::sheet {

CompanionLinks &companionLinks()
{
    static CompanionLinks links;
    return links;
}

} // namespace lum::sheet
