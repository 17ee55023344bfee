/*
 * Adds the acknowledgement form to a print document: two identical copies of a fixed text, each
 * carrying the patient's TAJ, the client-gate address and today's date, with a dashed cutting line
 * between them. Every item goes through one helper that keeps the same font at size 12.
 */
#include "documents/acknowledgement.h"

#include "documents/output.h"
#include "platform/setupini.h"
#include "print/document.h"
#include "print/units.h"

namespace lum::documents {

using lum::print::qcPrinter;

QString ugyfelkapuCim()
{
    // A blank or whitespace-only setting falls back to the built-in address.
    const QString set = lum::settings::readValue(QStringLiteral("ZUDAK"), QStringLiteral("UGYFELKAPU")).trimmed();
    return set.isEmpty() ? QStringLiteral("https://ugyfelkapu.magyarorszag.hu") : set;
}

void ZUDAK_Atvetnyil_Nyom(qcPrinter &doc, const QString &taj)
{
    const QString times = QStringLiteral("Times New Roman");
    const QChar cr(13);
    // Alignment 0 is the default for body lines; only the heading and the cutting line pass 1.
    const auto add = [&](const QString &text, bool bold = false, bool underline = false, int alignment = 0) {
        doc.AddText(text, times, 12, bold, false, underline, 0, alignment, 0, 0);
    };
    lum::print::setUpPages(doc, times);

    // Read once and escaped, so a markup character in setup.ini cannot be taken for a tag; both
    // copies print the same address.
    const QString portal = lum::print::escapeMarkup(ugyfelkapuCim());
    // Two passes, copy 0 and copy 1; only the first is followed by the separator, so the document
    // ends with the second copy's signature block.
    for (int copy = 0; copy <= 1; ++copy) {
        add(QStringLiteral("ÁTVÉTELI NYILATKOZAT"), true, true, 1);
        add(QStringLiteral(" "));
        // The TAJ is escaped for the same reason, and its value is wrapped in the LINDENT tag like
        // the date below.
        add(QStringLiteral("TAJ szám:     <LINDENT=20>") + lum::print::escapeMarkup(taj) + QStringLiteral("</LINDENT> ") + cr);
        add(QStringLiteral(" "));
        add(QStringLiteral("Alulírott tájékoztatást kaptam arra vonatkozóan, hogy az KVF nyilvántartásában jogosultként "
                           "nem szerepelek.") + cr);
        add(QStringLiteral(" "));
        // Ten ellipsis characters leave a blank where the room is written in by hand.
        add(QStringLiteral("Az egészségügyi szolgáltató felhívta a figyelmemet arra, hogy a jogosultak körét részletesen "
                           "megtekinthetem a ") + QString(10, QChar(0x2026)) +
            QStringLiteral(".. helységben kifüggesztett információs táblán.") + cr);
        add(QStringLiteral(" "));
        add(QStringLiteral("A szolgáltató jelezte továbbá, hogy ha jogosultságomat ez év végéig nem sikerül rendeznem, úgy "
                           "jövőre veszélybe kerülhet az egészségügyi ellátásom térítésmentes igénybevételének "
                           "lehetősége.") + cr);
        add(QStringLiteral(" "));
        add(QStringLiteral("Megtörtént arra vonatkozó tájékoztatásom is, hogy jogviszonyom rendezését a kormányzati "
                           "portál ügyfélkapu szolgáltatásán (") + portal +
            QStringLiteral(") keresztül elektronikusan, illetve levélben vagy személyesen a lakóhely szerinti megyei "
                           "egészségbiztosítási pénztárnál kezdeményezhetem.") + cr);
        add(QStringLiteral(" "));
        // The date is fetched again for each copy.
        add(QStringLiteral("Dátum: <LINDENT=15>") + shortDateToday() + cr);
        add(QStringLiteral("<LINDENT=105>") + QString(13, QChar(0x2026)) + cr);
        add(QStringLiteral("<LINDENT=105>     ellátást igénybe vevő személy") + cr);
        add(QStringLiteral(" "));
        add(QStringLiteral("<LINDENT=97>     ") + QString(16, QChar(0x2026)) + cr);
        add(QStringLiteral("<LINDENT=97>ellátást igénybevevő személy helyett az 1997. évi") + cr);
        add(QStringLiteral("<LINDENT=97>LXXXIII. tv. 18. § (12) bek. szerint a beteg kép-") + cr);
        add(QStringLiteral("<LINDENT=97>viseletére jogosult személy") + cr);
        if (copy == 0) {
            // A line of 121 hyphens, followed by an empty item, marks where the sheet is cut.
            add(QString(121, QLatin1Char('-')), false, false, 1);
            add(QStringLiteral(" "));
        }
    }
}

} // namespace lum::documents
