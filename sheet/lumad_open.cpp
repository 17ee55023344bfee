#include "sheet/lumad_open.h"

#include "platform/clock.h"
#include "platform/screen.h"
#include "refdata/tables.h"
#include "sheet/closinglinks.h"
#include "sheet/lumad.h"
#include "sheet/lumad_widgets.h"
#include "sheet/newsheet.h"
#include "shell/childwindows.h"
#include "shell/openings.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace lum::sheet {

lumad *openNewSheet()
{
    // A database that cannot be read or written reaches the main window's
    // opening, which shows its reason.
    const std::optional<SheetRecord> rec = Uj();
    if (!rec) {
        // After "Üres a gépazonosító!" the user sees where the identifier is set.
        if (gepazonHibas())
            lum::shell::openChild(lum::shell::openingForItem(QStringLiteral("gepazon"), lum::clock::today()));
        return nullptr;
    }
    return openSheet(*rec);
}

lumad *openSheet(const SheetRecord &record)
{
    if (lumad *old = lumad::instance())
        old->close();
    auto *window = new lumad;
    window->setMainWindow(lum::shell::mainWindow());
    lum::shell::keepAboveMain(window);
    window->setRecord(record);
    // A stored sheet keeps its own TAJ: the field's change rule completes a
    // typed TAJ to the first patient's that begins with it, which must never
    // replace the stored one.
    if (record.isCorrection()) {
        if (QLineEdit *taj = window->Text15; taj->text() != record.Text15) {
            const QSignalBlocker quiet(taj);
            taj->setText(record.Text15);
        }
    }
    window->setAlt_eng(true);
    lum::screen::resizeTwips(window, 11535, 8700);
    lum::screen::centre(window);
    window->show();
    // The frame is known once the window is shown: size and centre it again.
    lum::screen::resizeTwips(window, 11535, 8700);
    lum::screen::centre(window);
    // The main window stays disabled until this window closes, also when the
    // search window it was loaded from closes first.
    lum::shell::holdMainWindow(window);
    return window;
}

void registerWindows()
{
    lum::shell::registerOperation(QStringLiteral("Uj"), [] { openNewSheet(); });
    lumad::setNewSheetHandler([] { lum::shell::runOperation(QStringLiteral("Uj")); });
    // The table browser's delete of a closing sheet keeps the case it
    // closed also where its link was still to be worked out.
    lum::refdata::beforeSheetDelete() = &zarasTorlesElott;
}

} // namespace lum::sheet
