/*
 * Registers a factory that creates a new statisztForm under the name "statisztForm".
 */
#include "statistics/windows.h"
#include "statistics/statisztform.h"

#include "shell/childwindows.h"

namespace lum::statistics {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("statisztForm"), [] { return new statisztForm; });
}

} // namespace lum::statistics
