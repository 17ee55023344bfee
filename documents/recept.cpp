/*
 * Turns the prescription window's texts into nine lines at the pre-printed blank's places and
 * prints them as one job. blankLines adds the offsets to fixed twip places. blankRefusal checks
 * every line first against the 16-bit range, then against the page using a measuring callback.
 * Recept_Nyom measures with the printer's font metrics and starts the job only when nothing is
 * refused, so a refusal draws nothing. Every failure ends in a message box and false.
 */
#include "documents/recept.h"

#include "data/sqlerror.h"
#include "platform/dialogs.h"
#include "print/printer.h"
#include "print/units.h"

#include <limits>

namespace lum::documents {

namespace {

const QString kBlankFace = QStringLiteral("Times New Roman CE");

// Leading and trailing blanks removed (blanks only, as the blank's rule says).
QString trimBlanks(const QString &text)
{
    // Only the space character is stripped, unlike QString::trimmed, which also removes tabs and
    // line breaks.
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

bool fitsInt16(int value)
{
    return value >= std::numeric_limits<qint16>::min() && value <= std::numeric_limits<qint16>::max();
}

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

QString spreadText(const QString &text)
{
    QString spread;
    // "J01" first becomes "J  0  1  " and the trailing blanks are then trimmed; an empty text
    // stays empty.
    for (const QChar c : text)
        spread += c + QStringLiteral("  ");
    return trimBlanks(spread);
}

QList<BlankLine> blankLines(const ReceptFields &f, const PrescriptionOffsets &o)
{
    // the places of the blank's boxes, twips
    struct Place {
        QString text;
        int x, y;
        double size;
    };
    const Place places[] = {
        {f.RNev, 500, 2200, 10},
        {f.RSzuletesiIdo, 3300, 2000, 12},
        {f.RCime, 200, 2600, 10},
        {spreadText(f.ENy_1), 3150, 2600, 11},
        {spreadText(f.EU_1), 600, 3100, 11},
        {f.RTajSzam, 150, 3700, 11},
        {spreadText(f.BNO_1), 2200, 3700, 11},
        {f.RDatum, 3400, 3700, 11},
        {f.RGyOrvos, 3500, 8900, 10},
    };
    QList<BlankLine> lines;
    for (const Place &p : places)
        lines.append({p.text, o.VenyBalMargo + p.x, o.VenyFelsoMargo + p.y, p.size});
    return lines;
}

std::optional<QString> blankRefusal(const QList<BlankLine> &lines, const PrescriptionOffsets &offsets, double pageWidth,
                                    double pageHeight, const std::function<BlankSize(const BlankLine &)> &measure)
{
    // The range is checked for all lines before any line is measured. An out-of-range place
    // therefore gives this message even when another line would not fit.
    for (const BlankLine &l : lines) {
        // a place past the 16-bit range is the overflow the blank always refused
        if (!fitsInt16(l.x) || !fitsInt16(l.y))
            return u("Hiba lépett fel a nyomtatás során!") + QString::number(6);
    }
    for (const BlankLine &l : lines) {
        const BlankSize size = measure(l);
        // Empty texts still count through their height. For example, x 3500 with a width of 2000
        // on a 5400-twip page gives 5500, which is refused.
        if (l.x < 0 || l.y < 0 || l.x + size.width > pageWidth || l.y + size.height > pageHeight) {
            return u("A recept nem fér el a nyomtatható területen, ezért semmi sem lett kinyomtatva! "
                     "Ellenőrizze a recept margóit (felső margó: %1, bal margó: %2)!")
                .arg(offsets.VenyFelsoMargo)
                .arg(offsets.VenyBalMargo);
        }
    }
    return std::nullopt;
}

bool Recept_Nyom(const ReceptFields &fields)
{
    using namespace lum::print;
    Printer &printer = Printer::instance();
    std::unique_ptr<PrintJob> job;
    try {
        printer.setOrientation(1);
        if (printer.currentIndex() < 0)
            throw PrintError(ErrPrinter, QStringLiteral("Printer error"));
        const PrescriptionOffsets offsets = prescriptionOffsets();
        const QList<BlankLine> lines = blankLines(fields, offsets);
        FontMetricsSource &metrics = printer.metrics();
        // A line's width is the sum of its characters' widths in the bold blank face at its own
        // size. Its height is one text line's height.
        const auto measure = [&metrics](const BlankLine &l) {
            const FontSpec font{kBlankFace, l.size, true};
            BlankSize size{0, metrics.textHeight(font)};
            for (const QChar c : l.text)
                size.width += metrics.charWidth(font, c);
            return size;
        };
        if (const std::optional<QString> refusal =
                blankRefusal(lines, offsets, printer.pageWidth(), printer.pageHeight(), measure)) {
            lum::ui::msgBox(*refusal, lum::ui::Exclamation);
            return false;
        }
        job = printer.startJob(QStringLiteral("Recept"));
        Surface &s = job->surface();
        s.font = {kBlankFace, 10, true};
        for (const BlankLine &l : lines) {
            s.font.size = l.size;
            s.font.bold = true;
            printAt(s, l.x, l.y, l.text);
        }
        s.endPage();
        job->finish();
        return true;
    } catch (const std::exception &error) {
        // job is empty when the failure came before startJob, so nothing is aborted in that case.
        if (job) {
            try {
                job->abort();
            } catch (const std::exception &) {
                // the failure below is what the user needs to know
            }
        }
        QString message;
        const auto *p = dynamic_cast<const PrintError *>(&error);
        // ErrPrinter gets the no-printer text and other print errors get their number after the
        // common text. Anything else gets the reason from userReason.
        if (p && p->number == ErrPrinter)
            message = u("Nincs telepítve nyomtató, a recept nem nyomtatható ki!");
        else if (p)
            message = u("Hiba lépett fel a nyomtatás során!") + QString::number(p->number);
        else
            message = u("Hiba lépett fel a nyomtatás során!") + QStringLiteral("\r\n") + lum::data::userReason(error);
        lum::ui::msgBox(message, lum::ui::Exclamation);
        return false;
    }
}

} // namespace lum::documents
