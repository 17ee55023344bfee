/*
 * Registers a factory for this namespace's statisztForm under the name "statisztForm".
 */
#include "stats/windows.h"
#include "stats/statisztform.h"

#include "shell/childwindows.h"

namespace lum::stats {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("statisztForm"), [] { return new statisztForm; });
}

} // namespace lum::stats
