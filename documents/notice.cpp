/*
 * Composes the outpatient notice from a sheet record and the institution's data, and registers the
 * save hooks that print or preview it. Each line is one text item in the same font, and user text
 * is escaped before it is joined with layout tags. The intervention table gets an amount column
 * only when ftEl is 0, and its totals are summed as the lines are added. The hooks wrap each step
 * so that any failure reaches the save as a NoticeError.
 */
#include "documents/notice.h"

#include "codes/kodlistak.h"
#include "data/sqlerror.h"
#include "documents/output.h"
#include "platform/dialogs.h"
#include "platform/numbers.h"
#include "print/document.h"
#include "print/units.h"
#include "refdata/institution.h"
#include "sheet/interventions.h"
#include "sheet/lookups.h"
#include "sheet/lumad.h"
#include "sheet/lumad_links.h"

#include <QCoreApplication>
#include <cmath>
#include <stdexcept>

namespace lum::documents {

using lum::print::escapeMarkup;
using lum::print::qcPrinter;
using lum::text::generalNumber;

namespace {

const QString kTimes = QStringLiteral("Times New Roman");
// A carriage return that closes each tagged line item below.
const QChar kCr(13);

// One body item in the notice's type: Times New Roman, black, no indents.
void add(qcPrinter &doc, const QString &text, double size = 12, bool bold = false, int alignment = 0,
         double indentRight = 0)
{
    doc.AddText(text, kTimes, size, bold, false, false, 0, alignment, 0, indentRight);
}

// Applied to every text taken from the record, the lookups or the institution, so none of it is
// read as layout markup.
QString e(const QString &userText) { return escapeMarkup(userText); }

} // namespace

QString naploszam(const QString &text14)
{
    // The padding counts characters before trimming. Example: "123" gives "00000123", and text of
    // eight or more characters gets no zeros.
    return QString(std::max<qsizetype>(0, 8 - text14.size()), QLatin1Char('0')) + text14.trimmed();
}

QString elszNyilSzoveg(const QString &text48)
{
    static const QStringList entries{
        QStringLiteral("10: az elszámolási nyilatkozat szabályszerű átadása megtörtént"),
        QStringLiteral("20: az elszámolási nyilatkozat szabályszerű átadása nem történt meg"),
        QStringLiteral("50: a biztosított Vhr. 25/A. §-ának (4)-(5) bekezdése szerinti ellátása nem fejeződött be "
                       "(összetartozó kezelési sorozat nem utolsó eseménye)"),
        QStringLiteral("60:  a Vhr. 25/A. §-ának (6) bekezdése alapján az elszámolási nyilatkozatot nem kell kiállítani"),
    };
    // The code must equal an entry's first two characters exactly: "50" matches, while " 50"
    // matches nothing and yields the empty text.
    for (const QString &entry : entries)
        if (entry.left(2) == text48)
            return entry;
    return QString();
}

QString kategoriaLeiras(const QString &code)
{
    static const QStringList known{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
                                   QStringLiteral("05"), QStringLiteral("06"), QStringLiteral("09"), QStringLiteral("0A"),
                                   QStringLiteral("0D"), QStringLiteral("0F"), QStringLiteral("0G"), QStringLiteral("0R")};
    // The code must match exactly, with no trimming; any other code, a blank one included, is
    // described as a single space.
    if (!known.contains(code))
        return QStringLiteral(" ");
    return lum::codes::Kategoria_Megnevez(code);
}

void Amb_Ertesites_Nyom(qcPrinter &doc, const lum::sheet::SheetRecord &rec, int ftEl)
{
    using namespace lum::sheet;
    const std::optional<lum::refdata::Institution> inst = lum::refdata::loadInstitution();
    // Thrown before any page set-up, so the document is untouched when the institution's data is
    // missing.
    if (!inst)
        throw std::runtime_error("Nincs kitöltve az intézet adatlapja!");

    lum::print::setUpNumberedPages(doc, kTimes);

    add(doc, QStringLiteral("Naplószám:  ") + e(naploszam(rec.Text14)), 12, false, 2);
    add(doc, e(inst->intNev));
    add(doc, e(inst->city));
    add(doc, QStringLiteral(" "));
    add(doc, QStringLiteral("Ambuláns értesítés"), 12, true, 1);
    add(doc, QStringLiteral(".lap"), 12, false, 2);
    add(doc, QStringLiteral(" "));
    add(doc, QStringLiteral(" "));
    add(doc, QStringLiteral("A beteg neve:     <LINDENT=30>") + e(rec.Text4) + QStringLiteral("</LINDENT> ") +
                 QStringLiteral("<ALIGN=Right> Állampolgárság: ") + e(rec.Text8) + kCr);
    add(doc, QStringLiteral("Születési ideje:     <LINDENT=30>") + e(rec.MaskEdBox4) + QStringLiteral("</LINDENT> ") +
                 QStringLiteral("<ALIGN=Right>") + kCr);
    add(doc, QStringLiteral("TAJ:              <LINDENT=30>") + e(rec.Text15) + QStringLiteral("</LINDENT>") + kCr);
    add(doc, QStringLiteral("Anyja neve:       <LINDENT=30>") + e(rec.Text9) + QStringLiteral("</LINDENT>") + kCr);
    add(doc, QStringLiteral("Lakcíme:          <LINDENT=30>") + e(rec.Text5) + QStringLiteral(" - ") + e(rec.Text6) +
                 QStringLiteral(", ") + e(rec.Text7) + kCr);
    add(doc, QStringLiteral("Az ellátás ideje: <LINDENT=30>") + e(rec.MaskEdBox2) + QStringLiteral("   ") +
                 e(rec.MaskEdBox3) + kCr);
    add(doc, QString(84, QLatin1Char('_')), 12, false, 1);
    add(doc, QStringLiteral(" "));

    // The referrer's name is looked up from its code and printed after it.
    const QString bekuldo = Visszaad_bekuldo(rec.Text12);
    add(doc, QStringLiteral("Beküldő:      <LINDENT=30>") + e(rec.Text12) + QStringLiteral(" ") + e(bekuldo) +
                 QStringLiteral("       Beküldő orvos:   ") + e(rec.Text70) + QStringLiteral("       Indok:     ") +
                 e(rec.Text73) + QStringLiteral(" </LINDENT>") + kCr);
    add(doc, QStringLiteral("Beutaló kelte: <LINDENT=30> ") + e(rec.BeutaloKelte) + QStringLiteral(" </LINDENT>") + kCr);
    add(doc, QStringLiteral("Ellátást végző orvos:     <LINDENT=40> - ") + e(rec.Text13) + QStringLiteral(" ") +
                 e(Visszaad_orvos(rec.Text13)) + kCr);
    const QString rendNev = Visszaad_szakrend(rec.Text11);
    add(doc, QStringLiteral("Munkahely:     <LINDENT=30>") + e(rec.Text11) + QStringLiteral(" ") + e(rendNev) +
                 QStringLiteral("</LINDENT> ") + kCr);
    // Only category 0R adds the partial-fee amount, appended after the description and escaped
    // along with it.
    QString kategoria = kategoriaLeiras(rec.Text19);
    if (rec.Text19.trimmed() == QStringLiteral("0R"))
        kategoria += QStringLiteral(" / Részl. térítési díj:    ") + rec.Text71;
    add(doc, QStringLiteral("Térítési kategória:     <LINDENT=30>   ") + e(rec.Text19) + QStringLiteral(" - ") +
                 e(kategoria) + QStringLiteral("</LINDENT> ") + kCr);
    add(doc, QStringLiteral("Kezelt diagnózisok:"));
    const QString *bno[] = {&rec.Text31, &rec.Text32, &rec.Text33, &rec.Text34, &rec.Text35};
    // The first diagnosis line always prints, even when blank; the other four print only when they
    // hold a code.
    for (int i = 0; i < 5; ++i) {
        if (i > 0 && bno[i]->trimmed().isEmpty())
            continue;
        const QString nev = Visszaad_Diagnos(*bno[i]);
        add(doc, QStringLiteral("<LINDENT=5>") + e(*bno[i]) + QStringLiteral(" - ") + e(nev) +
                     (i == 4 ? QStringLiteral("</LINDENT>") : QString()) + kCr,
            10);
    }
    add(doc, QStringLiteral(" "));
    add(doc, QStringLiteral(" "));

    // With ftEl 0 the table shows quantity, points and amount; with any other value it shows only
    // quantity and points, placed further right.
    const bool osszeg = ftEl == 0;
    add(doc,
        QStringLiteral("Elvégzett beavatkozások:") +
            (osszeg ? QStringLiteral("<LINDENT=90>Mennyiség</LINDENT><LINDENT=120>Pontszám</LINDENT><LINDENT=150>Összeg</LINDENT>")
                    : QStringLiteral("<LINDENT=120>Mennyiség</LINDENT><LINDENT=150>Pontszám</LINDENT>")) +
            kCr,
        12, true);
    // The points total counts one unit of each line; the amount total adds
    // the exact products and is rounded once, at the end (rounding each line
    // would make two half-point lines total 0).
    double pontOsszes = 0;
    double osszegOsszes = 0;
    for (const BeavSor &sor : beavatkozasok(rec.SSPanel54)) {
        const QString nev = Visszaad_beav(sor.Beav);
        const double pont = lookupValues().BeavPont;
        // A decimal comma is accepted, so "1,5" reads as 1.5; text that is not a number counts as
        // 0.
        const double menny = QString(sor.Menny).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        QString t = e(sor.Beav) + QStringLiteral(" - ") + e(nev.left(50));
        if (osszeg)
            t += QStringLiteral("<LINDENT=90>") + generalNumber(menny) + QStringLiteral("</LINDENT><LINDENT=120>") +
                 generalNumber(pont) + QStringLiteral("</LINDENT><LINDENT=150>") + generalNumber(menny * pont) +
                 QStringLiteral("</LINDENT>");
        else
            t += QStringLiteral("<LINDENT=120>") + generalNumber(menny) + QStringLiteral("</LINDENT><LINDENT=150>") +
                 generalNumber(pont) + QStringLiteral("</LINDENT>");
        // Example with the amount column: quantity 2 at 1.5 points shows 3, and adds 1.5 to the
        // points total and 3 to the amount total.
        add(doc, t + kCr, 10);
        pontOsszes += pont;
        osszegOsszes += menny * pont;
        // Keeps the window painted during a long list while keeping clicks and keys out.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    add(doc, QStringLiteral(" "), 12);
    // The amount total is rounded once to a whole number, halves going to the even neighbour, so
    // 2.5 prints as 2.
    if (osszeg)
        add(doc,
            QStringLiteral("<LINDENT=90>Összesen</LINDENT><LINDENT=120>") + generalNumber(pontOsszes) +
                QStringLiteral("</LINDENT><LINDENT=150>") + QString::number(qint64(std::nearbyint(osszegOsszes))) +
                QStringLiteral("</LINDENT>") + kCr,
            12, true);
    else
        add(doc, QStringLiteral("<LINDENT=120>Összesen</LINDENT><LINDENT=150>") + generalNumber(pontOsszes) +
                     QStringLiteral("</LINDENT>") + kCr,
            12, true);

    // The comment heading and its text appear only when the comment field holds more than spaces.
    if (!rec.Text49.trimmed().isEmpty()) {
        add(doc, QStringLiteral("Megjegyzés: "), 12, true);
        add(doc, e(rec.Text49));
    }
    // An unknown code leaves the statement line with its label alone.
    add(doc, QStringLiteral("Elszámolási nyilatkozat: ") + e(elszNyilSzoveg(rec.Text48)));
    for (int i = 0; i < 3; ++i)
        add(doc, QStringLiteral(" "));
    add(doc, shortDateToday());
    add(doc, QStringLiteral(" "));
    add(doc, QStringLiteral(" "));
    add(doc, QStringLiteral("P.H."), 12, false, 1);
    add(doc, QString(38, QLatin1Char('.')), 12, false, 2);
    // The doctor's name, in size 8 with a right indent, goes under the dotted signature line.
    add(doc, e(Visszaad_orvos(rec.Text13)) + QStringLiteral("     "), 8, false, 2, 10);
}

void registerNoticeHooks()
{
    lum::sheet::SaveHooks &hooks = lum::sheet::companionLinks().saveHooks;
    // A printer error goes back to the save as number 482 (its own message);
    // any other failure is shown here, then ends the offer.
    auto guarded = [](const std::function<void()> &step) {
        try {
            step();
        } catch (const lum::print::PrintError &error) {
            // Only this number skips the message box here.
            if (error.number == lum::print::ErrPrinter)
                throw lum::sheet::NoticeError(error.number, error.description);
            lum::ui::msgBox(failureMessage(error), lum::ui::Exclamation);
            throw lum::sheet::NoticeError(error.number, error.description);
        } catch (const lum::sheet::NoticeError &) {
            throw;
        } catch (const std::exception &error) {
            lum::ui::msgBox(failureMessage(error), lum::ui::Exclamation);
            // Any other failure carries the user-facing reason, not the engine's text.
            throw lum::sheet::NoticeError(0, lum::data::userReason(error));
        }
    };
    hooks.ambErtesitesNyom = [guarded](const lum::sheet::SheetRecord &rec) {
        guarded([&] {
            const lum::sheet::lumad *window = lum::sheet::lumad::instance();
            // With no entry window open, the amount column is printed, as for ftEl 0.
            Amb_Ertesites_Nyom(NyomtDok(), rec, window ? window->FtEl() : 0);
        });
    };
    // Printing and preview both use the document from NyomtDok(), the same call the notice hook
    // composes into.
    hooks.nyomtat = [guarded] { guarded([] { printAllPages(NyomtDok()); }); };
    hooks.elonezet = [guarded] { guarded([] { NyomtDok().Preview(); }); };
}

} // namespace lum::documents
