// The acknowledgement of a missing entitlement rendered to PDF and read back.
#include "documents/acknowledgement.h"
#include "documents/output.h"

#include "pdftext.h"

#include "platform/clock.h"
#include "print/document.h"
#include "print/printer.h"
#include "tests/support/peers.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

using lum::print::qcPrinter;
namespace pdf = lum::test::pdf;

// The fixed clock pins the date that each composed document prints, so the expected "2026.12.14."
// holds whatever day the test runs.
class TestDocumentsAcknowledgement : public QObject {
    Q_OBJECT

    lum::clock::FixedClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 0))};

private slots:
    // Composes the document, checks its text items one by one, then renders it to PDF and checks
    // the read-back text and the word positions.
    void twoCopiesWithOneCuttingLine()
    {
        // Header 3 is given a page-number text before composing, so the later checks show that
        // composing empties it.
        qcPrinter doc;
        // an earlier document's page numbers leave no trace
        doc.Header(3)->setText(QStringLiteral("#pagenumber# / #pagetotal# .oldal"));
        // The blanks and the '<' in the TAJ test that the value is printed as plain text and never
        // read as mark-up.
        lum::documents::ZUDAK_Atvetnyil_Nyom(doc, QStringLiteral(" 12<3 "));
        // Items are numbered from 1. The first copy is items 1 to 20, item 21 is a line of 121
        // hyphens, and items 23 to 42 repeat 1 to 20, which makes 42 items in all.
        QCOMPARE(doc.TextItem().Count(), 42);
        const auto item = [&](int i) { return doc.TextItem().Item(i)->Text(); };
        QCOMPARE(item(1), QStringLiteral("ÁTVÉTELI NYILATKOZAT"));
        QCOMPARE(item(21), QString(121, QLatin1Char('-')));
        // Pairs the copies item by item: 23 with 1, 24 with 2, and so on up to 42 with 20.
        for (int i = 1; i <= 20; ++i)
            QCOMPARE(item(22 + i), item(i));
        QCOMPARE(item(42), QStringLiteral("<LINDENT=97>viseletére jogosult személy\r"));
        // The date comes from the fixed clock, written year.month.day with a trailing dot.
        QCOMPARE(item(13), QStringLiteral("Dátum: <LINDENT=15>2026.12.14.\r"));
        QVERIFY(doc.Header(3)->Text().isEmpty());
        QVERIFY(doc.TextItem().Item(1)->FontBold() && doc.TextItem().Item(1)->FontUnderline());

        // The temporary directory and the PDF inside it are removed when the test returns.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.pdf"));
        {
            // The braces end the override and the backend before the file is read back.
            lum::print::PdfPrinterBackend backend(file);
            lum::print::PrinterBackendOverride o(&backend);
            lum::documents::printAllPages(doc);
        }
        // Page 0 reads every page, so both copies are counted.
        const QString text = pdf::text(file);
        QCOMPARE(text.count(QStringLiteral("ÁTVÉTELI NYILATKOZAT")), 2);
        QCOMPARE(text.count(QStringLiteral("12<3")), 2); // the TAJ is never mark-up
        // No "oldal" in the output confirms that the header's page-number text set above never
        // reaches the page.
        QVERIFY(!text.contains(QStringLiteral("oldal")));
        QVERIFY(text.contains(lum::documents::ugyfelkapuCim()));
        // the patient's signature block at 105 mm, the representative's at 97 mm
        const auto words = pdf::words(file);
        // pdf::word returns the first match, or a word with empty text when there is none; the
        // check below catches a missing word.
        const pdf::Word patient = pdf::word(words, QStringLiteral("ellátást"));
        const pdf::Word representative = pdf::word(words, QStringLiteral("viseletére"));
        QVERIFY(!patient.text.isEmpty() && !representative.text.isEmpty());
        // 5 blanks stand before the patient's label
        QVERIFY2(pdf::mm(patient.xMin) > 118 && pdf::mm(patient.xMin) < 123, qPrintable(QString::number(pdf::mm(patient.xMin))));
        // mm converts points by × 25.4 / 72, so about 303.3 pt gives 107 mm.
        QVERIFY(qAbs(pdf::mm(representative.xMin) - 107) < 1);
    }

    // The document goes to the real print queue "LumarenPDF" as one job.
    void printsThroughCupsQueue()
    {
        // A null backend makes the printer list come from the system's print queues.
        lum::print::Printer::instance().setBackend(nullptr); // the system's queues
        const QList<lum::print::PrinterEntry> list = lum::print::Printer::instance().printers();
        // index stays -1 when no queue has the name. REQUIRE_PEER then reports the setup script to
        // run.
        int index = -1;
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i).deviceName == u"LumarenPDF")
                index = i;
        REQUIRE_PEER(index >= 0,
                     "No CUPS queue \"LumarenPDF\": run scripts/setup-cups-pdf.sh as root to test real printing.");
        // Returns the highest job number in lpstat lines such as "LumarenPDF-17 ...", or 0 when
        // there are none. "-W all" also lists completed jobs, so a job that finished quickly still
        // counts.
        const auto lastJob = [] {
            const QString out = pdf::run(QStringLiteral("/usr/bin/lpstat"),
                                         {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"),
                                          QStringLiteral("LumarenPDF")});
            int last = 0;
            static const QRegularExpression id(QStringLiteral("^LumarenPDF-(\\d+)\\s"), QRegularExpression::MultilineOption);
            for (auto it = id.globalMatch(out); it.hasNext();)
                last = std::max(last, it.next().captured(1).toInt());
            return last;
        };
        const int before = lastJob();
        qcPrinter doc;
        lum::documents::ZUDAK_Atvetnyil_Nyom(doc, QStringLiteral("123456788"));
        // Prints pages 1 to doc.Pages() to the queue found above; the call returns 1 here.
        QCOMPARE(doc.PrintDoc(1, doc.Pages(), 1, true, index), 1);
        lum::print::Printer::instance().setBackend(nullptr);
        // A job number above the one seen before printing shows that a new job reached the queue.
        QVERIFY(lastJob() > before);
    }

    // With an empty TAJ the indent tags are still written, with nothing between them.
    void emptyTaj()
    {
        qcPrinter doc;
        lum::documents::ZUDAK_Atvetnyil_Nyom(doc, QString());
        QCOMPARE(doc.TextItem().Item(3)->Text(), QStringLiteral("TAJ szám:     <LINDENT=20></LINDENT> \r"));
    }
};

int main(int argc, char **argv)
{
    // QApplication must exist before the printing code runs. qExec then runs every private slot in
    // turn.
    QApplication app(argc, argv);
    TestDocumentsAcknowledgement t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_documents_acknowledgement.moc"
