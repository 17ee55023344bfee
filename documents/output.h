#pragma once

#include <QString>
#include <functional>

namespace lum::print {
class qcPrinter;
}

// The entry window's print document and the step that prints or previews
// whatever was last composed into it.
namespace lum::documents {

// The print document every sheet document is composed into (created on
// first use, kept for the run; each composition empties it first).
lum::print::qcPrinter &NyomtDok();

// Prints every page of the document once on the system's default printer,
// without a dialog. PrintError 482 when there is no printer.
void printAllPages(lum::print::qcPrinter &doc);

// Asks "print directly?"; Yes prints every page, No shows the preview.
// Failures reach the caller.
void Nyomtatas_Vagy_Kep(lum::print::qcPrinter &doc);

// Runs a composition and the output step, showing a failure of either in a
// message box (nothing is swallowed); false when something failed.
bool composeAndOutput(const std::function<void(lum::print::qcPrinter &)> &compose);

// The message of a failure while composing or printing a document.
QString failureMessage(const std::exception &error);

// Today's date in the system's short date form.
QString shortDateToday();

} // namespace lum::documents
