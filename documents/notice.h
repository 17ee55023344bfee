#pragma once

#include "sheet/sheetrecord.h"

#include <QString>

namespace lum::print {
class qcPrinter;
}

// The ambulatory notice ("Ambuláns értesítés") of one sheet.
namespace lum::documents {

// Composes the notice of the sheet into doc: the record's fields as the entry
// window shows them, the sheet's stored intervention lines (identifier
// SSPanel54), the institution record and the code tables. ftEl non-zero
// leaves the amount column out. Throws when the institution record is missing
// or a table cannot be read; nothing is printed.
void Amb_Ertesites_Nyom(lum::print::qcPrinter &doc, const lum::sheet::SheetRecord &rec, int ftEl);

// The log number as the notice prints it: zeros up to 8 characters, then the
// trimmed field.
QString naploszam(const QString &text14);

// The settlement-statement entry whose code is the field's text, or "".
QString elszNyilSzoveg(const QString &text48);

// The description of a payment category for the documents (" " when none).
QString kategoriaLeiras(const QString &code);

// Registers the notice with the sheet save (the offer after a save).
void registerNoticeHooks();

} // namespace lum::documents
