#pragma once

#include "sheet/sheetrecord.h"

#include <QString>

// The visit-fee receipt ("Vizitdíj befizetési elismervény"), drawn straight
// onto the printer at fixed places, two copies as two print jobs.
namespace lum::documents {

// The offsets of the prescription print (setup.ini VENY, LEFT and TOP, in
// twips), in millimetres; a missing or unreadable value counts as 0.
struct VenyOffsets {
    double leftMm = 0, topMm = 0;
};
VenyOffsets venyOffsetsMm();

// Prints both copies; between them the user is asked to put in the second
// sheet. Printer failures reach the caller.
void VizitDij_Nyugta_Nyom(const lum::sheet::SheetRecord &rec);

} // namespace lum::documents
