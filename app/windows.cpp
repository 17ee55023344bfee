#include "app/windows.h"

#include "refdata/windows.h"
#include "reports/windows.h"
#include "sheet/companions.h"
#include "sheet/lumad_open.h"

namespace lum::app {

void registerAllWindows()
{
    lum::refdata::registerWindows();
    lum::sheet::registerWindows();
    lum::sheet::registerCompanions();
    lum::reports::registerWindows();
}

} // namespace lum::app
