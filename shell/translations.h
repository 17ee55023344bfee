#pragma once

// Qt's own texts (the standard buttons, "Cancel" of the input box, the print
// dialog) in Hungarian, as every text of the program is.
namespace lum::shell {

// Loads Qt's Hungarian translations (qtbase_hu from Qt's translation folder,
// Debian's qt6-translations-l10n) into the running application. False when
// they are not installed: Qt's texts then stay English.
bool installQtTranslations();

} // namespace lum::shell
