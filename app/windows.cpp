#include "app/windows.h"

#include "refdata/windows.h"
#include "reports/windows.h"
#include "sheet/companions.h"
#include "sheet/lumad_open.h"
#include "stats/windows.h"

namespace lum::app {

void registerAllWindows()
{
    lum::refdata::registerWindows();
    lum::sheet::registerWindows();
    lum::sheet::registerCompanions();
    lum::stats::registerWindows();
    lum::reports::registerWindows();
}

} // namespace lum::app
