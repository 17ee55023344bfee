#include "network/register.h"

#include "network/frissitform.h"
#include "shell/childwindows.h"

namespace lum::network {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("FrissitForm"), [] { return new FrissitForm; });
}

} // namespace lum::network
