#include "app/windows.h"

#include "documents/register.h"
#include "refdata/windows.h"
#include "fundreport/windows.h"
#include "sheet/companions.h"
#include "sheet/lumad_open.h"
#include "statistics/windows.h"

namespace lum::app {

void registerAllWindows()
{
    lum::refdata::registerWindows();
    lum::sheet::registerWindows();
    lum::sheet::registerCompanions();
    lum::documents::registerDocuments();
    lum::statistics::registerWindows();
    lum::fundreport::registerWindows();
}

} // namespace lum::app
