#pragma once

#include "sheet/lumad.h"
#include "sheet/lumad_open.h"
#include "sheet/lumad_widgets.h"
#include "tests/sheet/sheetfixture.h"

#include <QPointer>

namespace lum::test::sheet {

// A new sheet's entry window, activated (so it has read the settings), with
// the record in its fields and one intervention line: ready for "Tárol".
// Null when the window did not open.
inline QPointer<lum::sheet::lumad> filledNewSheet(lum::sheet::SheetRecord rec)
{
    QPointer<lum::sheet::lumad> w = lum::sheet::openNewSheet();
    if (!w)
        return w;
    w->Form_Activate();
    rec.SSPanel54 = lum::sheet::lumad::text(w->SSPanel54);
    w->setRecord(rec);
    beavatkozas(rec.SSPanel54);
    w->refreshInterventions();
    return w;
}

} // namespace lum::test::sheet
