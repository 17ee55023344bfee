#pragma once

#include <QString>

namespace lum::print {
class qcPrinter;
}

// The acknowledgement of a missing entitlement ("ÁTVÉTELI NYILATKOZAT"),
// twice on one document, the first copy followed by a cutting line.
namespace lum::documents {

// The TAJ goes in as the field holds it (neither trimmed nor checked).
void ZUDAK_Atvetnyil_Nyom(lum::print::qcPrinter &doc, const QString &taj);

// The web address of the government portal's client gate (setup.ini,
// section ZUDAK, key UGYFELKAPU; a built-in address when not set).
QString ugyfelkapuCim();

} // namespace lum::documents
