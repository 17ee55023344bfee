#include "app/startup.h"

#include "data/database.h"
#include "exchange/accessconversion.h"
#include "fundreport/fundfiles.h"
#include "fundreport/runrecord.h"
#include "sheet/closinglinks.h"

namespace lum::app {

lum::shell::StartUpSteps startUpSteps()
{
    lum::shell::StartUpSteps steps;
    steps.beforeWindow = [] {
        // Report files a run killed between their names (a power cut) are
        // settled first, so the folders hold one run's files from the start;
        // the user learns which wait for a medium taken out.
        lum::fundreport::tellWaitingSets(lum::fundreport::settleKilledRuns());
        lum::exchange::convertWorkingFolderAtStart();
        // A report killed after it was delivered and before its sheets were
        // flagged is told once, now that the sheets can be read.
        lum::fundreport::tellUnflaggedDeliveries(lum::data::workingFolder());
    };
    // On a large folder of an earlier version the work-out takes seconds.
    steps.onScreen = [] { lum::sheet::zarasKapcsolatokElokesziteseProba(); };
    steps.onScreenText = QStringLiteral("A lezáró adatlapok és a táppénzes esetek kapcsolatainak előkészítése...");
    return steps;
}

} // namespace lum::app
