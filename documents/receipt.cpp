/*
 * Prints the visit-fee receipt by placing seventeen text lines at fixed millimetre positions,
 * filled from the sheet record, the institution record and the seat address read from the practice
 * database. Every position is shifted by the prescription offsets of setup.ini. These are read in
 * twips, converted to millimetres once, and converted back to twips per line when drawn. Each copy
 * is its own print job, and the printer is checked before the first one starts.
 */
#include "documents/receipt.h"

#include "data/database.h"
#include "documents/directprint.h"
#include "platform/dialogs.h"
#include "platform/setupini.h"
#include "print/printer.h"
#include "print/units.h"
#include "refdata/institution.h"

#include <QSqlQuery>

namespace lum::documents {

namespace {

// The seat address of the provider in the practice system's database; empty
// when the database or its row is not there.
QString szekhely()
{
    // Only a DbError is caught, so a missing database or table leaves the seat line blank and the
    // receipt still prints. Other exceptions reach the caller.
    try {
        QSqlQuery &q = lum::data::prepared(lum::data::DbFile::Akvo,
                                           QStringLiteral("SELECT SzekhelyIrsz, SzekhelyCity, SzekhelyCim FROM Intezet"));
        lum::data::exec(q);
        QString line;
        if (q.next()) {
            // Only the first row is used, laid out as the postcode, " - ", the trimmed city, ", "
            // and the address.
            line = q.value(0).toString() + QStringLiteral(" - ") + q.value(1).toString().trimmed() + QStringLiteral(", ") +
                   q.value(2).toString();
        }
        q.finish();
        return line;
    } catch (const lum::data::DbError &) {
        return QString();
    }
}

struct Line {
    QString text;
    double x, y, size;
    bool bold;
};

// One text at (x, y) millimetres plus the offsets, its top-left corner there.
void Pozicio_Nyom(lum::print::Surface &s, const VenyOffsets &o, const Line &l)
{
    s.font = {QStringLiteral("Arial"), l.size, l.bold, false, false};
    // For example, x = 55 with a 2 mm left offset lands at 57 mm and is then multiplied into
    // twips.
    printAt(s, (l.x + o.leftMm) * kTwipsPerMm, (l.y + o.topMm) * kTwipsPerMm, l.text);
}

} // namespace

VenyOffsets venyOffsetsMm()
{
    const auto twips = [](const char *key) { return double(readVenyOffset(QString::fromLatin1(key)).value_or(0)); };
    // the offsets are twips (the prescription blank's unit): converted first
    return {twips("LEFT") / kTwipsPerMm, twips("TOP") / kTwipsPerMm};
}

void VizitDij_Nyugta_Nyom(const lum::sheet::SheetRecord &rec)
{
    const std::optional<lum::refdata::Institution> inst = lum::refdata::loadInstitution();
    // Text14 is used untrimmed when it has any non-blank character. An empty or all-blank Text14
    // falls back to SSPanel54.
    const QString szamla = rec.Text14.trimmed().isEmpty() ? rec.SSPanel54 : rec.Text14;
    const QList<Line> lines{
        {QStringLiteral("Vizitdíj befizetési elismervény"), 75, 7, 12, true},
        {QStringLiteral("Számlaszám: ") + szamla, 55, 20, 10, false},
        {QStringLiteral("Egészségügyi szolgáltató:"), 55, 30, 10, true},
        {inst ? inst->intNev : QString(), 55, 37, 10, false},
        {QStringLiteral("Adószám: ") + (inst ? inst->adoigSzam : QString()), 55, 44, 10, false},
        {szekhely(), 55, 51, 10, false},
        {QStringLiteral("Befizető:"), 103, 30, 10, true},
        {QStringLiteral("TAJ: ") + rec.Text15, 110, 37, 10, false},
        {QStringLiteral("Név:") + rec.Text4, 110, 44, 8, false},
        {QStringLiteral("Megfizetett összeg: ") + rec.VizDijOsszeg + QStringLiteral(" Ft"), 55, 65, 10, false},
        {QStringLiteral("SZJ: 85.12 - Járóbeteg ellátás"), 55, 71, 10, false},
        {QStringLiteral("Befizetés jogcíme: ") + rec.Text74, 55, 77, 10, false},
        {QStringLiteral("Fizetés módja: ") + rec.Text75, 55, 83, 10, false},
        {QStringLiteral("Teljesítés időpontja: ") + rec.MaskEdBox2 + QLatin1Char(' ') + rec.MaskEdBox3, 55, 89, 10, false},
        {QStringLiteral("Tárgyi adó mentes."), 58, 100, 10, false},
        {QString(26, QLatin1Char('.')), 115, 120, 10, true},
        {QStringLiteral("         aláírás"), 115, 123, 10, true},
    };
    const VenyOffsets o = venyOffsetsMm();
    lum::print::Printer &printer = lum::print::Printer::instance();
    if (printer.currentIndex() < 0)
        throw lum::print::PrintError(lum::print::ErrPrinter, QStringLiteral("Printer error"));
    for (int copy = 1; copy <= 2; ++copy) {
        std::unique_ptr<lum::print::PrintJob> job = printer.startJob(QStringLiteral("Vizitdíj"));
        try {
            for (const Line &l : lines)
                Pozicio_Nyom(job->surface(), o, l);
            job->surface().endPage();
            job->finish();
        } catch (...) {
            job->abort();
            throw;
        }
        if (copy == 1)
            lum::ui::msgBox(QStringLiteral("Tegye be a 2. papírt a nyomtatóba és nyomja meg az OK gombot!"), lum::ui::Exclamation);
    }
}

} // namespace lum::documents
