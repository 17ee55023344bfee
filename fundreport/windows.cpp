/*
 * Registers the fund report's two windows by name, each with a factory that makes a new window.
 */
#include "fundreport/windows.h"

#include "fundreport/flujform.h"
#include "fundreport/levform.h"
#include "shell/childwindows.h"

namespace lum::fundreport {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("levForm"), [] { return new levForm; });
    shell::registerWindow(QStringLiteral("flujForm"), [] { return new flujForm; });
}

} // namespace lum::fundreport
