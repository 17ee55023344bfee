#include "documents/register.h"

#include "documents/acknowledgement.h"
#include "documents/amblapokform.h"
#include "documents/notice.h"
#include "documents/receipt.h"
#include "documents/receptform.h"
#include "platform/dialogs.h"
#include "documents/output.h"
#include "documents/statement.h"
#include "sheet/lumad.h"
#include "sheet/lumad_links.h"

namespace lum::documents {

void registerDocuments()
{
    registerNoticeHooks();
    lum::sheet::CompanionLinks &links = lum::sheet::companionLinks();
    // "Elsz. biz.": the statement of the open sheet, then print or preview.
    links.settlementStatement = [](lum::sheet::lumad &window) {
        const lum::sheet::SheetRecord rec = window.record();
        composeAndOutput([&](lum::print::qcPrinter &doc) { Elsz_Nyil_Nyom(doc, rec, lum::sheet::lumad::ElszNyilMeret()); });
    };
    // "Össz.elsz.": the patient's sheet list of the combined statement.
    links.combinedStatement = [](lum::sheet::lumad &window, const lum::sheet::CombinedStatementRequest &r) {
        openCombinedStatement(window, r.taj, r.paciens);
    };
    // "Vizitdíj számla": the two copies of the receipt, failures shown.
    links.visitFeeReceipt = [](lum::sheet::lumad &window) {
        try {
            VizitDij_Nyugta_Nyom(window.record());
        } catch (const std::exception &error) {
            lum::ui::msgBox(failureMessage(error), lum::ui::Exclamation);
        }
    };
    // "Recept (fejelés)...": the prescription window filled from the sheet.
    links.prescription = [](lum::sheet::lumad &window, const lum::sheet::PrescriptionHeader &header) {
        openPrescription(window, header);
    };
    // A click on the entitlement panel while it reads "N".
    links.acknowledgement = [](lum::sheet::lumad &, const QString &taj) {
        composeAndOutput([&](lum::print::qcPrinter &doc) { ZUDAK_Atvetnyil_Nyom(doc, taj); });
    };
}

} // namespace lum::documents
