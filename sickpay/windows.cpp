/*
 * Registers the window under the name "Levform_tappenz", with a factory that makes a new window on
 * each call.
 */
#include "sickpay/windows.h"

#include "shell/childwindows.h"
#include "sickpay/levform_tappenz.h"

namespace lum::sickpay {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("Levform_tappenz"), [] { return new Levform_tappenz; });
}

} // namespace lum::sickpay
