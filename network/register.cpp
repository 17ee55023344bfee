/*
 * Registers FrissitForm by name with the shell's window factory and installs BIZTELL_1 as the
 * entry window's online-check link.
 */
#include "network/register.h"

#include "network/frissitform.h"
#include "shell/childwindows.h"
#include "network/onlinecheck.h"
#include "sheet/lumad_links.h"

namespace lum::network {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("FrissitForm"), [] { return new FrissitForm; });
    sheet::companionLinks().onlineCheck = [](sheet::lumad &sheet) { BIZTELL_1(sheet); };
}

} // namespace lum::network
