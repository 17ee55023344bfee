#include "network/register.h"

#include "network/onlinecheck.h"
#include "sheet/lumad_links.h"

namespace lum::network {

void registerWindows()
{
    sheet::companionLinks().onlineCheck = [](sheet::lumad &sheet) { BIZTELL_1(sheet); };
}

} // namespace lum::network
