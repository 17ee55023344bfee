/*
 * Registers the practice-system transfer, then makes the conversion and exchange windows known to
 * the shell by name, each created by its factory lambda.
 */
#include "exchange/register.h"

#include "exchange/akvo.h"
#include "exchange/konvform.h"
#include "exchange/osszemasolasform.h"
#include "shell/childwindows.h"

namespace lum::exchange {

void registerWindows()
{
    registerPracticeSystem();
    shell::registerWindow(QStringLiteral("KonvForm"), [] { return new KonvForm; });
    shell::registerWindow(QStringLiteral("OsszeMasolasForm"), [] { return new OsszeMasolasForm; });
}

} // namespace lum::exchange
