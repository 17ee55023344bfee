// The settlement statement rendered to PDF and read back: its two papers,
// forint lines, multiplier and total, and the combined statement's pricing.
#include "documents/output.h"
#include "documents/statement.h"

#include "../sheet/sheetfixture.h"
#include "pdftext.h"
#include "tests/support/workfolder.h"

#include "platform/clock.h"
#include "print/document.h"
#include "print/printer.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace lum::test::sheet;
using lum::print::qcPrinter;
namespace pdf = lum::test::pdf;

namespace {

// Collects every text item of the printed document in order; the printer's item list is indexed
// from 1 up to Count inclusive, so the loop starts at 1.
QStringList itemTexts(qcPrinter &doc)
{
    QStringList out;
    for (int i = 1; i <= doc.TextItem().Count(); ++i)
        out << doc.TextItem().Item(i)->Text();
    return out;
}

void line(const QString &azonosito, const QString &kod, const QString &menny)
{
    // Adds one intervention row to the sheet named by azonosito, with the quantity passed as text;
    // a code with no BEAV row still gets its row here, which forintLines relies on.
    sql(lum::data::DbFile::Lumdata, QStringLiteral("INSERT INTO EUSZOLG (Azonosito, Beav, Menny) VALUES (?, ?, ?)"),
        {azonosito, kod, menny});
}

lum::sheet::SheetRecord lap()
{
    // Starts from the full fixture sheet and sets the fields the statement prints; the angle
    // brackets in the patient name are there to show they reach the PDF as plain text, not as a
    // tag.
    auto rec = teljesLap();
    rec.SSPanel2 = QStringLiteral("Teszt Szakrendelő");
    rec.intcim = QStringLiteral("1111 - Budapest, Fő utca 1.");
    rec.SSPanel36 = QStringLiteral("Arcüreg-gyulladás");
    rec.Text4 = QStringLiteral("Kovács <János>");
    rec.Text71 = QStringLiteral("0");
    return rec;
}

} // namespace

// Builds the settlement statement into a qcPrinter and checks its text items, and in papers also
// the word positions read back from a PDF; the fixed clock keeps the printed date predictable.
class TestDocumentsStatement : public QObject {
    Q_OBJECT

    lum::clock::FixedClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 0))};

private slots:
    void init()
    {
        // A fresh work folder per test function, so rows inserted by one test never reach the
        // next; cleanup drops it again.
        folder = std::make_unique<lum::test::WorkFolder>();
        alapadatok();
        // Four priced codes: a fractional one for rounding, two long names either side of the
        // 70-character cut, one with 1234.5 points for thousands grouping and one worth under half
        // a forint.
        sql(lum::data::DbFile::Beav, QStringLiteral("INSERT INTO BEAV (BEAV_KOD, BEAV_NEV, NEMET_PONT) VALUES "
                                                     "('15000', 'Másfél', 1.5), ('20000', ?, 1), ('30000', ?, 1234.5),"
                                                     " ('40000', 'Apró', 0.2)"),
            {QString(71, QLatin1Char('N')), QString(70, QLatin1Char('M'))});
        // Units with their multipliers; a sheet's Text11 picks the unit, and a unit not listed
        // here prices with multiplier 1.
        sql(lum::data::DbFile::Lummod, QStringLiteral("INSERT INTO SZAKREND (REND_KOD, REND_NEV, SZORZO) VALUES "
                                                      "('0200', 'Sebészet', 1.2), ('0300', 'Bőr', 2)"));
    }
    void cleanup() { folder.reset(); }

    // The two papers: margins, columns, size and the lines that differ.
    void papers_data()
    {
        // meret is the paper name handed to the statement; a5 says whether the A5 layout is
        // expected.
        QTest::addColumn<QString>("meret");
        QTest::addColumn<bool>("a5");
        QTest::newRow("A5") << "A5" << true;
        QTest::newRow("A4") << "A4" << false;
        // Only the exact text "A5" selects the A5 layout; lower case, a trailing blank and an
        // empty name all fall back to A4.
        QTest::newRow("lower case") << "a5" << false;
        QTest::newRow("blank after") << "A5 " << false;
        QTest::newRow("empty") << "" << false;
    }
    void papers()
    {
        QFETCH(QString, meret);
        QFETCH(bool, a5);
        // Two identical lines check that each is printed on its own rather than merged, hence the
        // count of 2 below.
        line(kAzonosito, QStringLiteral("15000"), QStringLiteral("2"));
        line(kAzonosito, QStringLiteral("15000"), QStringLiteral("2"));
        auto rec = lap();
        rec.Text11 = QStringLiteral("0200");
        qcPrinter doc;
        lum::documents::Elsz_Nyil_Nyom(doc, rec, meret);
        const QStringList items = itemTexts(doc);
        // Column indents per paper: A5 puts code, name, quantity and value at 1, 10, 80 and 100,
        // A4 at 3, 25, 135 and 150; the PDF check below shows these are millimetres from the left
        // margin.
        const QString code = a5 ? QStringLiteral("<LINDENT=1>") : QStringLiteral("<LINDENT=3>");
        const QString value = a5 ? QStringLiteral("<LINDENT=100>") : QStringLiteral("<LINDENT=150>");
        const QString name = a5 ? QStringLiteral("<LINDENT=10>") : QStringLiteral("<LINDENT=25>");
        const QString menny = a5 ? QStringLiteral("<LINDENT=80>") : QStringLiteral("<LINDENT=135>");
        // 2 x 1.5 x 1.2 = 3.6 shows 4; two of them total 7.2, shown 7
        const QString row = code + QStringLiteral("15000</LINDENT>") + name + QStringLiteral("Másfél</LINDENT>") + menny +
                            QStringLiteral("2</LINDENT>") + value + QStringLiteral("4</LINDENT>\r");
        // The total is rounded once from the exact sum, 7.2 to 7, not added up from the rounded
        // lines, which would give 8.
        QCOMPARE(items.count(row), 2);
        QVERIFY(items.contains(code + QStringLiteral("Ft/teljesítmény: </LINDENT>") + value + QStringLiteral("1,2 Ft/pont</LINDENT>\r")));
        QVERIFY(items.contains(code + QStringLiteral("Összesen: </LINDENT>") + value + QStringLiteral("7 Ft</LINDENT>\r")));
        // On A5 the title carries an indent of 40; on A4 it stands without an indent tag.
        QCOMPARE(items.first(), a5 ? QStringLiteral("<LINDENT=40>ELSZÁMOLÁSI NYILATKOZAT</LINDENT>")
                                   : QStringLiteral("ELSZÁMOLÁSI NYILATKOZAT"));
        // The first item's font size and the document margin differ per paper: 8 and 5 on A5, 12
        // and 10 on A4.
        QCOMPARE(doc.TextItem().Item(1)->FontSize(), a5 ? 8.0 : 12.0);
        QCOMPARE(doc.MarginLeft(), a5 ? 5.0 : 10.0);
        // The separator rule is a line of dashes, 112 wide on A5 and 120 on A4.
        QVERIFY(items.contains(QString(a5 ? 112 : 120, QLatin1Char('-'))));

        // Renders the same document to a real PDF through an overridden backend; the inner block
        // ends the override and the backend before the file is read.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("s.pdf"));
        {
            lum::print::PdfPrinterBackend backend(file);
            lum::print::PrinterBackendOverride o(&backend);
            lum::documents::printAllPages(doc);
        }
        const QString text = pdf::text(file);
        QVERIFY2(text.contains(QStringLiteral("ELSZÁMOLÁSI NYILATKOZAT")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Kovács <János>")));
        QVERIFY(text.contains(QStringLiteral("Dátum: 2026.12.14.")));
        QVERIFY(text.contains(QStringLiteral("Dr. Teszt Elek")));
        // Locates the column headers by their text; the assertion fails early if either word is
        // missing from the PDF.
        const auto words = pdf::words(file);
        const pdf::Word ertek = pdf::word(words, QStringLiteral("Érték"));
        const pdf::Word fej = pdf::word(words, QStringLiteral("Menny."));
        QVERIFY(!ertek.text.isEmpty() && !fej.text.isEmpty());
        const double left = a5 ? 5 : 10;
        // The header's left edge in millimetres, less the left margin, must land within 1 mm of
        // the column indent, e.g. on A4 the value column sits at 10 + 150 = 160 mm.
        QVERIFY2(qAbs(pdf::mm(ertek.xMin) - left - (a5 ? 100 : 150)) < 1, qPrintable(QString::number(pdf::mm(ertek.xMin))));
        QVERIFY(qAbs(pdf::mm(fej.xMin) - left - (a5 ? 80 : 135)) < 1);
    }

    // Names cut at 70 characters, grouped thousands, values below a half.
    void forintLines()
    {
        // The 20000 name is 71 characters and gets cut, the 30000 name is exactly 70 and stays
        // whole, and XXXXX has no BEAV row at all.
        line(kAzonosito, QStringLiteral("20000"), QStringLiteral("1"));
        line(kAzonosito, QStringLiteral("30000"), QStringLiteral("1"));
        line(kAzonosito, QStringLiteral("40000"), QStringLiteral("1"));
        line(kAzonosito, QStringLiteral("XXXXX"), QStringLiteral("3"));
        auto rec = lap();
        rec.Text11 = QStringLiteral("NINCS"); // not in the table: multiplier 1
        qcPrinter doc;
        lum::documents::Elsz_Nyil_Nyom(doc, rec, QStringLiteral("A4"));
        const QStringList items = itemTexts(doc);
        const auto has = [&](const QString &s) { return items.contains(s); };
        QVERIFY(has(QStringLiteral("<LINDENT=3>20000</LINDENT><LINDENT=25>") + QString(70, QLatin1Char('N')) +
                    QStringLiteral("...</LINDENT><LINDENT=135>1</LINDENT><LINDENT=150>1</LINDENT>\r")));
        // 1234.5 points rounds to 1235, printed with a space as the thousands separator.
        QVERIFY(has(QStringLiteral("<LINDENT=3>30000</LINDENT><LINDENT=25>") + QString(70, QLatin1Char('M')) +
                    QStringLiteral("</LINDENT><LINDENT=135>1</LINDENT><LINDENT=150>1 235</LINDENT>\r")));
        // 0.2 forint rounds to zero, and a zero value prints as an empty column, not as 0.
        QVERIFY(has(QStringLiteral("<LINDENT=3>40000</LINDENT><LINDENT=25>Apró</LINDENT><LINDENT=135>1</LINDENT>"
                                   "<LINDENT=150></LINDENT>\r")));
        // An unknown code prints a single blank for its name and no value, while its quantity of 3
        // still shows.
        QVERIFY(has(QStringLiteral("<LINDENT=3>XXXXX</LINDENT><LINDENT=25> </LINDENT><LINDENT=135>3</LINDENT>"
                                   "<LINDENT=150></LINDENT>\r")));
        // With the unit missing from SZAKREND, the multiplier line reads 1 Ft/pont.
        QVERIFY(has(QStringLiteral("<LINDENT=3>Ft/teljesítmény: </LINDENT><LINDENT=150>1 Ft/pont</LINDENT>\r")));
        // 1 + 1234.5 + 0.2 = 1235.7
        QVERIFY(has(QStringLiteral("<LINDENT=3>Összesen: </LINDENT><LINDENT=150>1 236 Ft</LINDENT>\r")));
    }

    // With no intervention rows the two dash rules follow each other directly and the total prints
    // as " Ft" with no number; the empty paper name gives the A4 layout, hence the 120-dash rule.
    void noInterventions()
    {
        qcPrinter doc;
        lum::documents::Elsz_Nyil_Nyom(doc, lap(), QString());
        const QStringList items = itemTexts(doc);
        // indexOf finds the first rule; the item right after it must be the second rule.
        const int first = items.indexOf(QString(120, QLatin1Char('-')));
        QCOMPARE(items.at(first + 1), QString(120, QLatin1Char('-')));
        QVERIFY(items.contains(QStringLiteral("<LINDENT=3>Összesen: </LINDENT><LINDENT=150> Ft</LINDENT>\r")));
    }

    // The combined statement: the selected sheets' lines, each priced with
    // its own sheet's unit multiplier, no multiplier line, one total.
    void combinedPricesEachSheetWithItsUnit()
    {
        // Two sheets of the same patient, one in unit 0200 (×1.2) and one in 0300 (×2), each given
        // the same single line.
        const QString a = QStringLiteral("AB10000050"), b = QStringLiteral("AB10000051");
        sql(lum::data::DbFile::Lumdata, QStringLiteral("INSERT INTO BETEG (Azonosito, Szakrend, Szem_szam) VALUES (?, '0200', ?), (?, '0300', ?)"),
            {a, kTaj, b, kTaj});
        line(a, QStringLiteral("23456"), QStringLiteral("1")); // 100 x 1.2 = 120
        line(b, QStringLiteral("23456"), QStringLiteral("1")); // 100 x 2 = 200
        auto rec = lap();
        rec.Text11 = QStringLiteral("0100"); // the entry window's unit (1.5) prices nothing here
        const QStringList both{a, b};
        qcPrinter doc;
        // Passing a list of sheet identifiers makes it the combined statement, which prices the
        // listed sheets' lines.
        lum::documents::Elsz_Nyil_Nyom(doc, rec, QStringLiteral("A4"), &both);
        const QStringList items = itemTexts(doc);
        QVERIFY(items.contains(QStringLiteral("<LINDENT=3>23456</LINDENT><LINDENT=25>Kötés</LINDENT><LINDENT=135>1</LINDENT>"
                                              "<LINDENT=150>120</LINDENT>\r")));
        QVERIFY(items.contains(QStringLiteral("<LINDENT=3>23456</LINDENT><LINDENT=25>Kötés</LINDENT><LINDENT=135>1</LINDENT>"
                                              "<LINDENT=150>200</LINDENT>\r")));
        // 320 is 120 + 200, and the combined statement prints no multiplier line.
        QVERIFY(items.contains(QStringLiteral("<LINDENT=3>Összesen: </LINDENT><LINDENT=150>320 Ft</LINDENT>\r")));
        QVERIFY(items.filter(QStringLiteral("Ft/teljesítmény")).isEmpty());

        const QStringList none;
        // Reuses the same doc with an empty list: no lines, an empty total, and no "Kötés" left
        // over, which only holds if the earlier items are replaced rather than appended to.
        lum::documents::Elsz_Nyil_Nyom(doc, rec, QStringLiteral("A4"), &none);
        QVERIFY(itemTexts(doc).contains(QStringLiteral("<LINDENT=3>Összesen: </LINDENT><LINDENT=150> Ft</LINDENT>\r")));
        QVERIFY(itemTexts(doc).filter(QStringLiteral("Kötés")).isEmpty());
    }

private:
    std::unique_ptr<lum::test::WorkFolder> folder;
};

// The tests run inside a full QApplication created before qExec.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestDocumentsStatement t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_documents_statement.moc"
