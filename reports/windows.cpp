/*
 * Registers the two report windows with the shell by name; each call of its factory creates a new
 * window.
 */
#include "reports/windows.h"

#include "reports/flujform.h"
#include "reports/levform.h"
#include "shell/childwindows.h"

namespace lum::reports {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("levForm"), [] { return new levForm; });
    shell::registerWindow(QStringLiteral("flujForm"), [] { return new flujForm; });
}

} // namespace lum::reports
