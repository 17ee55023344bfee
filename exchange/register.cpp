#include "exchange/register.h"

#include "exchange/osszemasolasform.h"
#include "shell/childwindows.h"

namespace lum::exchange {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("OsszeMasolasForm"), [] { return new OsszeMasolasForm; });
}

} // namespace lum::exchange
