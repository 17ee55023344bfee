/*
 * Composes the settlement statement into a qcPrinter document, one AddText call per line in Times
 * New Roman, with LINDENT tags placing the columns. layoutFor chooses the A5 or A4 sizes and
 * indents from meret. The header blocks take the institution, doctor, patient, care time and
 * diagnosis from the record. The intervention table prices each line and keeps a running total. A
 * single sheet is priced with the record's unit multiplier; a list of stored sheets uses each
 * sheet's own unit, read from BETEG. The payment, disclaimer, signature and date lines follow.
 */
#include "documents/statement.h"

#include "data/database.h"
#include "documents/output.h"
#include "platform/numbers.h"
#include "print/document.h"
#include "print/units.h"
#include "sheet/interventions.h"
#include "sheet/lookups.h"

#include <QCoreApplication>
#include <QSqlQuery>

namespace lum::documents {

using lum::print::escapeMarkup;
using lum::print::qcPrinter;

namespace {

const QString kTimes = QStringLiteral("Times New Roman");
// Carriage-return character appended after headings and table rows.
const QChar kCr(13);
// Thirteen horizontal ellipsis characters, used as each signature line.
const QString kEllipsis13(13, QChar(0x2026));

// Per-size settings: the a5 flag, the base font size fs, the LINDENT column prefixes, and the dash
// rule with its alignment.
struct Layout {
    bool a5;
    double fs;
    QString col2;                      // institution block's second column
    QString code, name, menny, value;  // intervention column tags
    QString dashes;
    int dashAlign;
};

// Only the exact text "A5" selects the small layout; "a5" or "A5 " fall through to A4.
Layout layoutFor(const QString &meret)
{
    // A5: size 8 font, 112 dashes aligned 0, with narrower column indents.
    if (meret == QStringLiteral("A5"))
        return {true, 8, QStringLiteral("<LINDENT=60>"), QStringLiteral("<LINDENT=1>"), QStringLiteral("<LINDENT=10>"),
                QStringLiteral("<LINDENT=80>"), QStringLiteral("<LINDENT=100>"), QString(112, QLatin1Char('-')), 0};
    // A4: size 12 font, 120 dashes aligned 1.
    return {false, 12, QStringLiteral("<LINDENT=100>"), QStringLiteral("<LINDENT=3>"), QStringLiteral("<LINDENT=25>"),
            QStringLiteral("<LINDENT=135>"), QStringLiteral("<LINDENT=150>"), QString(120, QLatin1Char('-')), 1};
}

// Every text goes out in Times New Roman; the remaining AddText arguments stay fixed at 0 and only
// the alignment varies.
void add(qcPrinter &doc, const QString &text, double size, bool bold = false, bool italic = false,
         bool underline = false, int alignment = 0)
{
    doc.AddText(text, kTimes, size, bold, italic, underline, 0, alignment, 0, 0);
}

// The unit of a stored sheet (empty when the sheet is not stored).
QString storedUnit(const QString &azonosito)
{
    // q is a reference returned by the data layer, so its result is finished before returning; a
    // sheet with no BETEG row yields an empty unit.
    QSqlQuery &q = lum::data::prepared(lum::data::DbFile::Lumdata,
                                       QStringLiteral("SELECT Szakrend FROM BETEG WHERE Azonosito = ?"));
    q.addBindValue(azonosito);
    lum::data::exec(q);
    const QString unit = q.next() ? q.value(0).toString() : QString();
    q.finish();
    return unit;
}

double multiplierOf(const QString &unit)
{
    // RendSzorzo is set to 1 before each lookup, so no earlier unit's value is left there when
    // Visszaad_szakrend_szorzo runs.
    lum::sheet::lookupValues().RendSzorzo = 1;
    return lum::sheet::Visszaad_szakrend_szorzo(unit);
}

} // namespace

// The add calls run in page order, so moving one moves that line on the printed page.
void Elsz_Nyil_Nyom(qcPrinter &doc, const lum::sheet::SheetRecord &rec, const QString &meret, const QStringList *sheets)
{
    using namespace lum::sheet;
    const Layout l = layoutFor(meret);
    const double fs = l.fs;
    const auto e = [](const QString &s) { return escapeMarkup(s); };

    lum::print::setUpPages(doc, kTimes);
    // The A5 margins are set after setUpPages, so these 5s replace whatever it set.
    if (l.a5) {
        doc.setMarginLeft(5);
        doc.setMarginTop(5);
    }
    // The record's own unit (Text11) prices the single-sheet lines and is printed on the Ft/pont
    // line.
    const double szorzo = multiplierOf(rec.Text11);

    if (l.a5)
        add(doc, QStringLiteral("<LINDENT=40>ELSZÁMOLÁSI NYILATKOZAT</LINDENT>"), fs, true, false, true, 0);
    else
        add(doc, QStringLiteral("ELSZÁMOLÁSI NYILATKOZAT"), fs, true, false, true, 1);
    add(doc, QStringLiteral(" "), fs);
    add(doc, QStringLiteral(" "), fs);
    // col2 opens the second column, and the LINDENT it opens closes after the doctor label, so
    // both blocks share one line.
    add(doc, QStringLiteral("Intézmény adatai:     ") + l.col2 + QStringLiteral("Ellátó orvos kód, név:</LINDENT> ") + kCr,
        fs, true);
    add(doc, e(rec.SSPanel2) + l.col2 + e(rec.Text13) + QStringLiteral(" ") + e(Visszaad_orvos(rec.Text13)) +
                 QStringLiteral("</LINDENT>"),
        fs);
    add(doc, QString(kCr), fs, true, true);
    add(doc, e(rec.intcim), fs);
    add(doc, QString(kCr), fs, true, true);
    add(doc, QStringLiteral("Beteg adatai:") + kCr, fs, true);
    add(doc, e(rec.Text4), fs);
    add(doc, e(rec.Text5) + QStringLiteral(" - ") + e(rec.Text6) + QStringLiteral(", ") + e(rec.Text7), fs);
    add(doc, QStringLiteral("TAJ szám: ") + e(rec.Text15), fs);
    add(doc, QStringLiteral(" "), fs);
    add(doc, QStringLiteral("Tisztelt Betegünk!") + kCr, fs, true, true);
    add(doc, QStringLiteral(" "), fs);
    if (l.a5)
        add(doc,
            QStringLiteral("Tájékoztatjuk arról, hogy az ön jelen kezelése után a hatályos jogszabályoknak megfelelően ") +
                kCr + QStringLiteral("az Kovária Fedezeti Intézet a következő térítést fizeti az rendelő intézetnek.") + kCr,
            fs);
    else
        add(doc,
            QStringLiteral("Tájékoztatjuk arról, hogy az ön jelen kezelése után a hatályos jogszabályoknak megfelelően "
                           "az Kovária Fedezeti Intézet a következő térítést fizeti az rendelő intézetnek.") +
                kCr,
            fs);
    add(doc, QStringLiteral(" "), fs);
    add(doc, QStringLiteral("A kezelés adatai:") + kCr, fs, true);
    add(doc, QStringLiteral("Ellátás ideje:  <LINDENT=25>") + e(rec.MaskEdBox2) + QStringLiteral(" ") + e(rec.MaskEdBox3) + kCr,
        fs);
    add(doc, QStringLiteral(" "), fs);
    add(doc, QStringLiteral("Ellátás:") + kCr, fs, true);
    add(doc, QStringLiteral("Diagnózis kódja: ") + e(rec.Text31), fs);
    add(doc, QStringLiteral("Diagnózis megnevezése: ") + e(rec.SSPanel36), fs);
    add(doc, QStringLiteral(" "), fs);
    add(doc, QStringLiteral("Beavatkozások:") + kCr, fs, true);
    add(doc, QStringLiteral(" "), fs);
    // Table header at two points below the base size: 10 on A4, 6 on A5.
    add(doc,
        l.code + QStringLiteral("Kód</LINDENT>") + l.name + QStringLiteral("Megnevezés</LINDENT>") + l.menny +
            QStringLiteral("Menny.</LINDENT>") + l.value + QStringLiteral("Érték (Ft)</LINDENT>") + kCr,
        fs - 2, true);
    add(doc, l.dashes, fs, false, false, false, l.dashAlign);

    // The total adds the unrounded line values and is rounded once.
    double osszes = 0;
    // Value = quantity × BeavPont × multiplier; BeavPont is read after the Visszaad_beav lookup
    // for this code. A quantity "1,5" becomes 1.5, and text that does not parse gives 0. Example:
    // 2 × 150 points × 1.2 = 360.
    const auto line = [&](const BeavSor &sor, double unitMultiplier) {
        const QString nev = Visszaad_beav(sor.Beav);
        const double pont = lookupValues().BeavPont;
        // Names longer than 70 characters are cut to 70 and followed by "...".
        const QString suffix = nev.size() > 70 ? QStringLiteral("...") : QString();
        const double menny = QString(sor.Menny).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        const double ertek = menny * pont * unitMultiplier;
        add(doc,
            l.code + e(sor.Beav) + QStringLiteral("</LINDENT>") + l.name + e(nev.left(70)) + suffix +
                QStringLiteral("</LINDENT>") + l.menny + e(sor.Menny) + QStringLiteral("</LINDENT>") + l.value +
                lum::text::wholeGrouped(ertek) + QStringLiteral("</LINDENT>") + kCr,
            fs - 2);
        osszes += ertek;
    };
    if (!sheets) {
        for (const BeavSor &sor : beavatkozasok(rec.SSPanel54)) {
            line(sor, szorzo);
            // Lets the window repaint between lines while user input stays blocked; this happens
            // only in the single-sheet loop.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    } else {
        // Combined statement: each sheet's multiplier is looked up once, before its lines; a sheet
        // missing from BETEG is looked up with an empty unit.
        for (const QString &azonosito : *sheets) {
            const double own = multiplierOf(storedUnit(azonosito));
            for (const BeavSor &sor : beavatkozasok(azonosito))
                line(sor, own);
        }
    }
    add(doc, l.dashes, fs, false, false, false, l.dashAlign);
    // The multiplier line appears only for a single sheet, since combined lines may each use a
    // different multiplier.
    if (!sheets)
        add(doc,
            l.code + QStringLiteral("Ft/teljesítmény: </LINDENT>") + l.value + lum::text::generalNumber(szorzo) +
                QStringLiteral(" Ft/pont</LINDENT>") + kCr,
            fs - 2, true);
    // Total at full size, bold and underlined, covering every line printed above.
    add(doc,
        l.code + QStringLiteral("Összesen: </LINDENT>") + l.value + lum::text::wholeGrouped(osszes) +
            QStringLiteral(" Ft</LINDENT>") + kCr,
        fs, true, false, true);
    add(doc, QStringLiteral(" "), fs);
    add(doc, QStringLiteral("Részleges térítési díj (Ft): ") + e(rec.Text71), fs);
    add(doc, QStringLiteral("Fizetési mód: Egészségbiztosítási Alapból"), fs);
    add(doc, QStringLiteral(" "), fs);
    if (l.a5)
        add(doc,
            QStringLiteral("FIGYELEM! A Finanszírozási előkalkuláció kizárólag tájékoztatási célokat szolgál, ") + kCr +
                QStringLiteral("ezért jogot vagy követelést ezzel érvényesíteni nem lehet. Az elszámolási korrekciók ") + kCr +
                QStringLiteral("miatt a ténylegesen kifizetett összeg a jelen kalkulációtól eltérhet."),
            fs);
    else
        add(doc,
            QStringLiteral("FIGYELEM! A Finanszírozási előkalkuláció kizárólag tájékoztatási célokat szolgál, ezért jogot "
                           "vagy követelést ezzel érvényesíteni nem lehet. Az elszámolási korrekciók miatt a ténylegesen "
                           "kifizetett összeg a jelen kalkulációtól eltérhet."),
            fs);
    add(doc, QStringLiteral(" "), fs);
    add(doc, QStringLiteral("Mielőbbi gyógyulást kívánunk! "), fs);
    add(doc, QStringLiteral(" "), fs);
    add(doc, QStringLiteral(" "), fs);
    // The signature blocks sit at different indents per layout so that both fit the page width.
    if (l.a5) {
        add(doc, QStringLiteral("<LINDENT=10>") + kEllipsis13 + QStringLiteral("</LINDENT><LINDENT=65>") + kEllipsis13 + kCr, fs);
        add(doc, QStringLiteral("<LINDENT=10>               kiállító</LINDENT><LINDENT=55>            ellátást igénybe vevő személy") + kCr,
            fs);
    } else {
        add(doc, QStringLiteral("<LINDENT=20>") + kEllipsis13 + QStringLiteral("</LINDENT><LINDENT=105>") + kEllipsis13 + kCr, fs);
        add(doc, QStringLiteral("<LINDENT=20>                      kiállító</LINDENT><LINDENT=105>     ellátást igénybe vevő személy") +
                     kCr,
            fs);
    }
    add(doc, QStringLiteral(" "), fs);
    // The date printed is the day of printing, not the time of care shown above.
    add(doc, QStringLiteral("Dátum: ") + shortDateToday(), fs);
}

} // namespace lum::documents
