#include "app/startup.h"

#include "exchange/accessconversion.h"
#include "sheet/closinglinks.h"

namespace lum::app {

void startUpSteps()
{
    lum::exchange::convertWorkingFolderAtStart();
    lum::sheet::zarasKapcsolatokElokesziteseProba();
}

} // namespace lum::app
