/*
 * Holds the one print document of the run and the path every sheet document takes through it.
 * composeAndOutput lends NyomtDok's document to the caller's composition, then Nyomtatas_Vagy_Kep
 * asks whether to print directly or show the preview. Any std::exception from either step is
 * turned by failureMessage into one message box text, and composeAndOutput returns false.
 */
#include "documents/output.h"

#include "data/database.h"
#include "data/sqlerror.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "print/document.h"
#include "print/printer.h"

namespace lum::documents {

using lum::print::PrintError;
using lum::print::Printer;
using lum::print::qcPrinter;

qcPrinter &NyomtDok()
{
    static qcPrinter *doc = new qcPrinter; // lives as long as the program
    return *doc;
}

void printAllPages(qcPrinter &doc)
{
    // A negative index means there is no default printer. It becomes ErrPrinter before PrintDoc
    // runs, and failureMessage shows that as the no-printer text.
    const int printer = Printer::instance().backend().defaultPrinter();
    if (printer < 0)
        throw PrintError(lum::print::ErrPrinter, QStringLiteral("Printer error"));
    // every page: a long document's totals and signatures are on its last one
    doc.PrintDoc(1, doc.Pages(), 1, true, printer);
}

void Nyomtatas_Vagy_Kep(qcPrinter &doc)
{
    const int answer = lum::ui::msgBox(QStringLiteral("Nyomtatás közvetlenül az alapértelmezett nyomtatóra?") +
                                           QStringLiteral("\r\n") +
                                           QStringLiteral("Ha a 'Nem' gombra kattint, akkor a nyomtatási kép jelenik meg."),
                                       int(lum::ui::YesNo) | lum::ui::Question);
    if (answer == lum::ui::Yes)
        printAllPages(doc);
    else
        doc.Preview();
}

QString failureMessage(const std::exception &error)
{
    // Print errors other than ErrPrinter show their own description. Every other exception counts
    // as a composition failure.
    if (const auto *p = dynamic_cast<const PrintError *>(&error)) {
        if (p->number == lum::print::ErrPrinter)
            return QStringLiteral("Nincs telepítve nyomtató, a dokumentum nem nyomtatható ki!");
        return QStringLiteral("A dokumentum nem nyomtatható ki!\r\n") + p->description;
    }
    return QStringLiteral("A dokumentum nem állítható össze!\r\n") + lum::data::userReason(error);
}

bool composeAndOutput(const std::function<void(qcPrinter &)> &compose)
{
    try {
        qcPrinter &doc = NyomtDok();
        compose(doc);
        Nyomtatas_Vagy_Kep(doc);
        return true;
    } catch (const std::exception &error) {
        lum::ui::msgBox(failureMessage(error), lum::ui::Exclamation);
        return false;
    }
}

QString shortDateToday()
{
    // This is a fixed pattern, whatever the system's setting: a four-digit year and a two-digit
    // month and day, each followed by a dot.
    return lum::clock::today().toString(QStringLiteral("yyyy.MM.dd."));
}

} // namespace lum::documents
