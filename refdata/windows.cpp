#include "refdata/windows.h"
#include "refdata/egyebparform.h"
#include "refdata/gepazonform.h"
#include "refdata/institution.h"
#include "refdata/intad.h"
#include "refdata/karbform.h"

#include "shell/childwindows.h"
#include "shell/nemform.h"

namespace lum::refdata {

void registerWindows()
{
    // The path of setup.ini is fixed when the institution record is first
    // checked, before any window reads the file.
    setIniPathOnce();
    shell::registerWindow(QStringLiteral("intad"), [] { return new intad; });
    shell::registerWindow(QStringLiteral("gepazonform"), [] { return new gepazonform; });
    shell::registerWindow(QStringLiteral("Egyebparform"), [] { return new Egyebparform; });
    shell::registerWindow(QStringLiteral("karbform"), [] { return new karbform; });
    // The browser's refusals go to the shared message window.
    karbform::setMessageWindow([](const QString &text, QWidget *caller) { shell::Uzenet_Mutat(text, caller); });
}

} // namespace lum::refdata
