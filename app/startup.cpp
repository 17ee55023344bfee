#include "app/startup.h"

#include "data/database.h"
#include "exchange/accessconversion.h"
#include "fundreport/fundfiles.h"
#include "fundreport/runrecord.h"
#include "sheet/closinglinks.h"

namespace lum::app {

void settleReportFiles()
{
    // The folders outside the working folder are asked once, with the main
    // window on the screen and taking its events: one that does not answer
    // waits for a later start or run, as a medium taken out does.
    const lum::files::Reachable reachable = lum::fundreport::answeringFoldersOfKilledRuns();
    // Report files a run killed between their names (a power cut) are
    // settled first, so the folders hold one run's files; the user learns
    // which wait for a medium taken out.
    lum::fundreport::tellWaitingSets(lum::fundreport::settleKilledRuns(reachable));
    // A report killed after it was delivered and before its sheets were
    // flagged is told once.
    lum::fundreport::tellUnflaggedDeliveries(lum::data::workingFolder(), reachable);
}

lum::shell::StartUpSteps startUpSteps()
{
    lum::shell::StartUpSteps steps;
    steps.beforeWindow = [] { lum::exchange::convertWorkingFolderAtStart(); };
    // The settle waits up to the volumes' answer limit for a folder that does
    // not answer; on a large folder of an earlier version the work-out takes
    // seconds. Each says what it does while it lasts.
    steps.onScreen = [] {
        lum::shell::setStartUpStepText(kSettlingText);
        settleReportFiles();
        lum::shell::setStartUpStepText(kClosingLinksText);
        lum::sheet::zarasKapcsolatokElokesziteseProba();
    };
    steps.onScreenText = kSettlingText;
    return steps;
}

} // namespace lum::app
