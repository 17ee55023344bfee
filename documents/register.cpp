#include "documents/register.h"

#include "documents/notice.h"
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
}

} // namespace lum::documents
