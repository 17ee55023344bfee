#pragma once

#include "sheet/sheetrecord.h"

namespace lum::sheet {

class lumad;

// Uj as the main window runs it ("Adatok felvitele", the first toolbar
// button, and the save when the user asks for a new patient): prepares a new
// sheet, shows the entry window with it and disables the main window. Returns
// the shown window, or nullptr when no sheet could be prepared (the
// preparation has shown why). A database that cannot be read or written
// throws lum::data::DbError; the main window's opening reports it.
lumad *openNewSheet();

// Shows the entry window with a record: a new instance (the window is a
// single instance; an open one is closed first), sized to 11535 x 8700 twips,
// centred, with the main window disabled and the general flag Alt_eng on. The
// correction loader uses it with a stored sheet's record (correction marker
// "Javítás" in SSPanel55).
lumad *openSheet(const SheetRecord &record);

// Registers the entry window's operations with the main window (the new
// sheet "Uj"), and the work-out of a closing sheet's link before the table
// browser deletes it. Called once at start-up.
void registerWindows();

} // namespace lum::sheet
