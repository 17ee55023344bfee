// Real documents printed to PDF (the real fonts and metrics) and read back
// with poppler's tools; one test prints through the CUPS queue "LumarenPDF"
// (scripts/setup-cups-pdf.sh).
#include "print/document.h"
#include "print/markup.h"
#include "print/printer.h"
#include "tests/support/peers.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using namespace lum::print;

namespace {
// Runs a tool and returns its standard output decoded as UTF-8, with standard error dropped. Each
// caller searches this output, so an empty result makes its check fail instead of stalling the
// test.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // waitForFinished returns false after 30000 ms or when the program never started. Both cases
    // give an empty string.
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// -f and -l are both set to the same page, so only that page is extracted, and "-" sends the text
// to standard output. -layout keeps each printed line on one output line, which lets the callers
// look for strings such as "1 / 2 .oldal".
QString pageText(const QString &pdf, int page)
{
    return run(QStringLiteral("/usr/bin/pdftotext"),
               {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                QString::number(page), pdf, QStringLiteral("-")});
}

// Holds one word from pdftotext -bbox: its text and its top-left corner in points. xMax and yMax
// are matched but not kept.
struct Word {
    QString text;
    double xMin, yMin;
};
// Words of one page with their positions in points.
QList<Word> pageWords(const QString &pdf, int page)
{
    // With -bbox, pdftotext writes HTML that has one <word> element per word, each carrying its
    // box.
    const QString html = run(QStringLiteral("/usr/bin/pdftotext"),
                             {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                              QString::number(page), pdf, QStringLiteral("-")});
    // Compiled once because it is static. Captures 1 and 2 are xMin and yMin, and capture 3 is the
    // word's text.
    static const QRegularExpression re(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    QList<Word> out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.append({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return out;
}

// Returns the value of one pdfinfo field, or an empty string when no line starts with the key and
// a colon. For example, the line "Pages:          2" with key "Pages" gives mid(6).trimmed(),
// which is "2".
QString info(const QString &pdf, const QString &key)
{
    const QString out = run(QStringLiteral("/usr/bin/pdfinfo"), {pdf});
    for (const QString &line : out.split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).trimmed();
    return QString();
}

// A document composed in the order every caller uses.
void compose(qcPrinter &doc, int rows)
{
    // Starts from an empty item list, so earlier content cannot leak into the page count. Scale
    // mode 6 reads the LINDENT values in millimetres, as the tab-stop check in documentToPdf
    // shows: 90 plus the 10 mm left margin lands at 100 mm.
    doc.ResetItems();
    doc.setAppName(QString());
    doc.setScaleMode(6);
    doc.setMarginBottom(20);
    doc.setMarginTop(10);
    doc.setMarginLeft(10);
    doc.setMarginRight(10);
    // The #pagenumber# and #pagetotal# placeholders print as "1 / 2" and "2 / 2", which is what
    // documentToPdf looks for.
    doc.Header(3)->setText(QStringLiteral("#pagenumber# / #pagetotal# .oldal"));
    doc.Header(3)->setFontName(QStringLiteral("Arial"));
    doc.Header(3)->setFontSize(10);
    doc.Header(3)->setAlignment(2);
    doc.Header(3)->setFontBold(true);
    // Header 3 gets its text, font, size, alignment and bold first, and only then is it copied to
    // headers 2 and 0. Headers 3 and 2 are then switched on.
    doc.HeaderCopy(3, 2);
    doc.HeaderCopy(3, 0);
    doc.SetHeader(3, true);
    doc.SetHeader(2, true);
    doc.AddText(QStringLiteral("<b>Elvégzett beavatkozások:</b><LINDENT=90>Mennyiség</LINDENT><LINDENT=120>Pontszám"
                               "</LINDENT><LINDENT=150>Összeg</LINDENT>\r"),
                QStringLiteral("Times New Roman"), 12);
    // Each row escapes the patient name with escapeMarkup, so "<b>" prints as literal text. The
    // other columns are i % 7 and i * 10. For example, row 8 reads "Sor8 Kovács <b>Éva</b>", then
    // 1 at the 90 mm stop and 80 at the 120 mm stop.
    for (int i = 1; i <= rows; ++i)
        doc.AddText(QStringLiteral("Sor%1 %2<LINDENT=90>%3</LINDENT><LINDENT=120>%4</LINDENT>\r")
                        .arg(i)
                        .arg(escapeMarkup(QStringLiteral("Kovács <b>Éva</b>")))
                        .arg(i % 7)
                        .arg(i * 10),
                    QStringLiteral("Times New Roman"), 12);
}
} // namespace

class TestPrintPdf : public QObject {
    Q_OBJECT

private slots:
    void fontsAreTheMetricCompatibleFaces()
    {
        // qtFont must resolve the family name to the metric-compatible Liberation face whatever
        // its letter case, so "TIMES NEW ROMAN" gives the same face as "Times New Roman".
        QCOMPARE(QFontInfo(qtFont({QStringLiteral("Arial"), 12})).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(QFontInfo(qtFont({QStringLiteral("Times New Roman"), 12})).family(), QStringLiteral("Liberation Serif"));
        QCOMPARE(QFontInfo(qtFont({QStringLiteral("TIMES NEW ROMAN"), 12})).family(), QStringLiteral("Liberation Serif"));
        // Widths come from the font design, the same on every machine: an
        // Arial-compatible "H" is 0.722 em.
        QtFontMetrics m;
        // The check works in twips at 20 per point: 0.722 em × 10 pt = 7.22 pt, and 7.22 × 20 =
        // 144.4.
        QVERIFY(std::abs(m.charWidth({QStringLiteral("Arial"), 10}, QLatin1Char('H')) - 144.4) < 0.2);
    }

    // Measuring reads an ASCII character's width from the font's table: the
    // table is charWidth's own, and a tagged text with accented letters breaks
    // into the same lines, of the same widths, as when every character is
    // asked for on its own.
    void asciiWidthTableMeasuresAsCharWidth()
    {
        QtFontMetrics real;
        const QList<FontSpec> fonts = {{QStringLiteral("Arial"), 10},
                                       {QStringLiteral("Arial"), 9, true},
                                       {QStringLiteral("Times New Roman"), 11, false, true}};
        for (const FontSpec &f : fonts) {
            // The table is indexed by character code 0 to 127. Each entry must equal charWidth for
            // that character.
            const double *table = real.asciiWidths(f);
            QVERIFY(table);
            for (char16_t u = 0; u < 128; ++u)
                QCOMPARE(table[u], real.charWidth(f, QChar(u)));
        }
        // For this font asciiWidths returns null, and measuring then cannot take widths from a
        // table.
        QVERIFY(!real.asciiWidths({QStringLiteral("Wingdings"), 10})); // 'o' is drawn as a box there

        // Forwards only charWidth, textHeight and ascent to the real metrics. Widths therefore
        // reach the breaker one character at a time, which is the reference that the table path is
        // compared against.
        struct OneByOne : FontMetricsSource {
            QtFontMetrics &m;
            explicit OneByOne(QtFontMetrics &real) : m(real) {}
            double charWidth(const FontSpec &f, QChar c) override { return m.charWidth(f, c); }
            double textHeight(const FontSpec &f) override { return m.textHeight(f); }
            double ascent(const FontSpec &f) override { return m.ascent(f); }
        } oneByOne(real);
        qcTextItem item;
        item.setBaseFormat(QStringLiteral("Arial"), 9, false, false, false, 0, 0, ScaleTwips, nullptr);
        const QString text =
            QStringLiteral("Tov.: 12<LINDENT=15>Bale.: AB</LINDENT><LINDENT=35>Orvos: Kovács Éva</LINDENT>\r"
                           "<b>Árvíztűrő tükörfúrógép</b> Beavatkozások: 11041 (1), 13060 (2), 21001-es (1), "
                           "<i>ŐSZI ŰRLAP</i> hosszú-hosszú szöveg, ami több sorba tördelődik a keskeny oszlopban.");
        // Widths from 900 to 11000 twips. Even at the widest, the long text must wrap into more
        // than three lines, so that both narrow and wide breaking are compared.
        for (const double base : {900.0, 2500.0, 6000.0, 11000.0}) {
            // Both breakers get the same text, item, width and starting state. Only the metrics
            // source differs between them.
            LineBreaker table(text, item, real, base, 0, item.baseState());
            LineBreaker each(text, item, oneByOne, base, 0, item.baseState());
            BrokenLine a, b;
            int lines = 0;
            for (;;) {
                // Both breakers must run out of lines together. Each line's start, run end, next
                // start, width, tallest height and end kind must then match exactly.
                const bool more = table.next(a);
                QCOMPARE(more, each.next(b));
                if (!more)
                    break;
                ++lines;
                QCOMPARE(a.start, b.start);
                QCOMPARE(a.runEnd, b.runEnd);
                QCOMPARE(a.nextStart, b.nextStart);
                QCOMPARE(a.width, b.width);
                QCOMPARE(a.tallest, b.tallest);
                QCOMPARE(int(a.end), int(b.end));
            }
            QVERIFY(lines > 3);
        }
    }

    void documentToPdf()
    {
        QTemporaryDir dir;
        // With KEEP_PDF set, the output goes to /tmp/doc.pdf and stays there for inspection.
        // Otherwise it lives in the temporary directory, which is deleted when the test ends.
        const QString pdf = qEnvironmentVariableIsSet("KEEP_PDF") ? QStringLiteral("/tmp/doc.pdf") : dir.filePath(QStringLiteral("doc.pdf"));
        PdfPrinterBackend backend(pdf);
        PrinterBackendOverride o(&backend);
        qcPrinter doc;
        compose(doc, 80);
        const int pages = doc.Pages();
        // 80 rows plus the title row, under these margins and fonts, fill exactly two A4 pages. A
        // change in metrics or margins shows up here first.
        QCOMPARE(pages, 2);
        doc.PrintDoc(1, pages);

        QCOMPARE(info(pdf, QStringLiteral("Pages")), QString::number(pages));
        QVERIFY2(info(pdf, QStringLiteral("Page size")).contains(QStringLiteral("(A4)")),
                 qPrintable(info(pdf, QStringLiteral("Page size"))));

        const QString p1 = pageText(pdf, 1);
        const QString p2 = pageText(pdf, 2);
        // On failure the message shows the whole page text.
        QVERIFY2(p1.contains(QStringLiteral("1 / 2 .oldal")), qPrintable(p1));
        QVERIFY(p2.contains(QStringLiteral("2 / 2 .oldal")));
        QVERIFY(p1.contains(QStringLiteral("Elvégzett beavatkozások:")));
        QVERIFY(p1.contains(QStringLiteral("Kovács <b>Éva</b>"))); // user data is never mark-up
        QVERIFY(p1.contains(QStringLiteral("Sor1 ")));
        QVERIFY(!p1.contains(QStringLiteral("Sor80 ")));
        QVERIFY(p2.contains(QStringLiteral("Sor80 ")));
        // every row on exactly one page
        for (int i = 1; i <= 80; ++i) {
            const QString row = QStringLiteral("Sor%1 ").arg(i);
            // != between the two bools is an exclusive or: a row on neither page or on both pages
            // fails.
            QVERIFY2(p1.contains(row) != p2.contains(row), qPrintable(row));
        }

        // Tab stops: 90, 120 and 150 mm from the left margin of 10 mm.
        const auto words = pageWords(pdf, 1);
        // Returns the xMin of the first word with this exact text, or -1 when there is none, which
        // then fails the distance check.
        auto x = [&](const QString &w) {
            for (const Word &word : words)
                if (word.text == w)
                    return word.xMin;
            return -1.0;
        };
        // Points per millimetre, about 2.835. The 90 mm stop plus the 10 mm margin gives 100 mm,
        // about 283.5 pt, checked within half a point.
        const double mm = 72 / 25.4;
        QVERIFY(std::abs(x(QStringLiteral("Mennyiség")) - 100 * mm) < 0.5);
        QVERIFY(std::abs(x(QStringLiteral("Pontszám")) - 130 * mm) < 0.5);
        QVERIFY(std::abs(x(QStringLiteral("Összeg")) - 160 * mm) < 0.5);
        QVERIFY(std::abs(x(QStringLiteral("Elvégzett")) - 10 * mm) < 0.5);
        // The header is right-aligned at the right margin.
        double headerRight = 0;
        for (const Word &w : words)
            if (w.text == u".oldal")
                headerRight = w.xMin;
        // An A4 page is 595 pt wide and the right margin is about 28.3 pt, so ".oldal" must start
        // between 500 pt and about 566.7 pt.
        QVERIFY(headerRight > 500 && headerRight < 595 - 10 * mm);
    }

    void directPrintOfPageOne()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("one.pdf"));
        PdfPrinterBackend backend(pdf);
        PrinterBackendOverride o(&backend);
        qcPrinter doc;
        compose(doc, 80);
        // Page 1 is printed without calling Pages() first, and the header still reads "1 / 2". So
        // the total has to be found while printing.
        doc.PrintDoc(1, 1, 1, true, 0); // without a count first
        QCOMPARE(info(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
        QVERIFY(pageText(pdf, 1).contains(QStringLiteral("1 / 2 .oldal")));
    }

    void uncollatedCopiesToPdf()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("copies.pdf"));
        PdfPrinterBackend backend(pdf);
        PrinterBackendOverride o(&backend);
        qcPrinter doc;
        compose(doc, 80);
        // Two uncollated copies of pages 1 and 2 print as 1, 1, 2, 2. PDF page 2 is the second
        // copy of page 1, and PDF page 3 is the first copy of page 2.
        doc.PrintDoc(1, 2, 2, false, 0);
        QCOMPARE(info(pdf, QStringLiteral("Pages")), QStringLiteral("4"));
        QVERIFY(pageText(pdf, 2).contains(QStringLiteral("1 / 2 .oldal")));
        QVERIFY(pageText(pdf, 3).contains(QStringLiteral("2 / 2 .oldal")));
    }

    // A real print queue takes the job: the document is handed to CUPS as one
    // job on an A4 sheet. How long the queue takes to turn it into a PDF is
    // measured by "print_bench --queue".
    void printThroughCupsQueue()
    {
        // A null backend selects the system's queues in place of a test backend.
        Printer::instance().setBackend(nullptr); // the system's queues
        const QList<PrinterEntry> list = Printer::instance().printers();
        int index = -1;
        // Keeps the index of the queue named LumarenPDF. That index is what PrintDoc takes as its
        // printer number below.
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i).deviceName == u"LumarenPDF")
                index = i;
        REQUIRE_PEER(index >= 0,
                     "No CUPS queue \"LumarenPDF\": run scripts/setup-cups-pdf.sh as root to test real printing.");

        // The newest job number of the queue (kept jobs may be purged, the
        // numbers only grow).
        auto lastJob = [] {
            // -W all also lists completed jobs. Each job line starts with "LumarenPDF-" followed
            // by the job number.
            const QString out = run(QStringLiteral("/usr/bin/lpstat"),
                                    {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"),
                                     QStringLiteral("LumarenPDF")});
            int last = 0;
            static const QRegularExpression id(QStringLiteral("^LumarenPDF-(\\d+)\\s"),
                                               QRegularExpression::MultilineOption);
            for (auto it = id.globalMatch(out); it.hasNext();)
                last = std::max(last, it.next().captured(1).toInt());
            return last;
        };
        // The queue's PDFs of earlier runs go (this run's appears later).
        const QDir outDir(qEnvironmentVariable("LUMAREN_CUPS_PDF_DIR", QStringLiteral("/var/spool/cups-pdf/lumaren")));
        for (const QString &old : outDir.entryList({QStringLiteral("lumtest*.pdf")}, QDir::Files))
            QFile::remove(outDir.filePath(old));
        // Read before printing: a job counts as this run's only if its number is higher.
        const int before = lastJob();
        {
            // The document lives in its own block, so it is destroyed before the queue is asked
            // about the job.
            qcPrinter doc;
            compose(doc, 10);
            // compose sets an empty application name, so "lumtest" has to be set afterwards. It
            // matches the lumtest*.pdf pattern cleared above.
            doc.setAppName(QStringLiteral("lumtest"));
            QCOMPARE(doc.PrintDoc(1, 1, 1, true, index), 1);
            QCOMPARE(Printer::instance().current().deviceName, QStringLiteral("LumarenPDF"));
            QCOMPARE(Printer::instance().paperSize(), 9); // A4
        }
        Printer::instance().setBackend(nullptr);
        // A new, higher job number shows that CUPS took the job. The test does not wait for the
        // PDF to appear.
        QVERIFY(lastJob() > before);
    }
};

int main(int argc, char **argv)
{
    // The QApplication must exist before any test runs, because fonts and metrics are used
    // throughout.
    QApplication app(argc, argv);
    TestPrintPdf t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_printpdf.moc"
