#include "exchange/register.h"

#include "exchange/akvo.h"
#include "exchange/konvform.h"
#include "shell/childwindows.h"

namespace lum::exchange {

void registerWindows()
{
    registerPracticeSystem();
    shell::registerWindow(QStringLiteral("KonvForm"), [] { return new KonvForm; });
}

} // namespace lum::exchange
