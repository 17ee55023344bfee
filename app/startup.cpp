#include "app/startup.h"

#include "exchange/accessconversion.h"
#include "sheet/closinglinks.h"

namespace lum::app {

lum::shell::StartUpSteps startUpSteps()
{
    lum::shell::StartUpSteps steps;
    steps.beforeWindow = [] { lum::exchange::convertWorkingFolderAtStart(); };
    // On a large folder of an earlier version the work-out takes seconds.
    steps.onScreen = [] { lum::sheet::zarasKapcsolatokElokesziteseProba(); };
    steps.onScreenText = QStringLiteral("A lezáró adatlapok és a táppénzes esetek kapcsolatainak előkészítése...");
    return steps;
}

} // namespace lum::app
