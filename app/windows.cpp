/*
 * Registers every subsystem's windows, companions and documents with the main window's openings in
 * one call, so a window's menu item, toolbar button or link works only after this has run at
 * start.
 */
#include "app/windows.h"

#include "documents/register.h"
#include "exchange/register.h"
#include "network/register.h"
#include "refdata/windows.h"
#include "search/modindulform.h"
#include "fundreport/windows.h"
#include "sheet/companions.h"
#include "sheet/lumad_open.h"
#include "sickpay/windows.h"
#include "statistics/windows.h"

namespace lum::app {

void registerAllWindows()
{
    // Each subsystem's registration is a separate call, so a new subsystem appears only once it is
    // added here.
    lum::refdata::registerWindows();
    lum::sheet::registerWindows();
    lum::sheet::registerCompanions();
    lum::search::registerWindows();
    lum::documents::registerDocuments();
    lum::statistics::registerWindows();
    lum::fundreport::registerWindows();
    lum::sickpay::registerWindows();
    lum::network::registerWindows();
    lum::exchange::registerWindows();
}

} // namespace lum::app
