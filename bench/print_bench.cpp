// Composes a long statistics-style list (one item per printed row, tab stops
// in millimetres, a page header with the page count), counts its pages,
// renders its last page as the preview does, and prints the figures.
//   print_bench [pages]   (default 20000)
// With --queue it prints one page through a real CUPS queue and measures how
// long the queue takes to deliver the PDF (cups-pdf, scripts/setup-cups-pdf.sh):
//   print_bench --queue [queue]   (default LumarenPDF; output folder from
//                                 LUMAREN_CUPS_PDF_DIR, default /var/spool/cups-pdf/lumaren)
#include "print/document.h"
#include "print/printer.h"
#include "print/surface.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <sys/resource.h>

using namespace lum::print;

namespace {
long peakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}
QString pdfInfo(const QString &pdf, const QString &key)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/pdfinfo"), {pdf});
    if (!p.waitForFinished(30000))
        return QString();
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).trimmed();
    return QString();
}

// One page through a CUPS queue: the time from the start of the job until
// the queue's PDF is complete, with its page count and sheet.
int queueToPdf(const QString &queue)
{
    const QString outDir = qEnvironmentVariable("LUMAREN_CUPS_PDF_DIR", QStringLiteral("/var/spool/cups-pdf/lumaren"));
    Printer::instance().setBackend(nullptr);
    const QList<PrinterEntry> list = Printer::instance().printers();
    int index = -1;
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).deviceName == queue)
            index = i;
    if (index < 0) {
        std::fprintf(stderr, "no print queue %s\n", qPrintable(queue));
        return 2;
    }
    const QString title = QStringLiteral("lumbench%1").arg(QDateTime::currentMSecsSinceEpoch());
    QElapsedTimer t;
    t.start();
    {
        qcPrinter doc;
        doc.ResetItems();
        doc.setScaleMode(6);
        doc.setAppName(title); // the job's title names the PDF
        for (int i = 1; i <= 10; ++i)
            doc.AddText(QStringLiteral("Sor%1 Kovács Éva<LINDENT=90>%2</LINDENT>\r").arg(i).arg(i * 10),
                        QStringLiteral("Times New Roman"), 12);
        doc.PrintDoc(1, 1, 1, true, index);
    }
    const double submitMs = t.nsecsElapsed() / 1e6;
    QString found;
    while (found.isEmpty() && t.elapsed() < 120000) {
        const QStringList files = QDir(outDir).entryList({title + QStringLiteral("*.pdf")}, QDir::Files);
        if (!files.isEmpty() && !pdfInfo(QDir(outDir).filePath(files.first()), QStringLiteral("Pages")).isEmpty())
            found = QDir(outDir).filePath(files.first());
        else
            QThread::msleep(50);
    }
    const double deliveredMs = t.nsecsElapsed() / 1e6;
    std::printf("queue                   %s\n", qPrintable(queue));
    std::printf("job handed to the queue %.1f ms\n", submitMs);
    if (found.isEmpty()) {
        std::printf("PDF                     none after %.0f ms (output folder %s)\n", deliveredMs, qPrintable(outDir));
        return 1;
    }
    std::printf("PDF complete            %.1f ms\n", deliveredMs);
    std::printf("pages                   %s\n", qPrintable(pdfInfo(found, QStringLiteral("Pages"))));
    std::printf("page size               %s\n", qPrintable(pdfInfo(found, QStringLiteral("Page size"))));
    QFile::remove(found);
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--queue")
        return queueToPdf(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("LumarenPDF"));
    const int wantedPages = argc > 1 ? std::max(1, atoi(argv[1])) : 20000;
    // The engine lays out on an A4 page without a printer: the benchmark does
    // not depend on the machine's print queues.
    PdfPrinterBackend backend(QStringLiteral("/dev/null"));
    PrinterBackendOverride use(&backend);

    qcPrinter doc;
    doc.ResetItems();
    doc.setAppName(QString());
    doc.setScaleMode(6);
    doc.setMarginBottom(20);
    doc.setMarginTop(10);
    doc.setMarginLeft(10);
    doc.setMarginRight(10);
    doc.Header(3)->setText(QStringLiteral("#pagenumber# / #pagetotal# .oldal"));
    doc.Header(3)->setFontName(QStringLiteral("Arial"));
    doc.Header(3)->setFontSize(10);
    doc.Header(3)->setAlignment(2);
    doc.Header(3)->setFontBold(true);
    doc.HeaderCopy(3, 2);
    doc.HeaderCopy(3, 0);
    doc.SetHeader(3, true);
    doc.SetHeader(2, true);

    // Rows per page of 12-point Times on A4 with these margins: measured.
    QElapsedTimer t;
    t.start();
    const QString font = QStringLiteral("Times New Roman");
    int rows = 0;
    auto addRow = [&](int i) {
        doc.AddText(QStringLiteral("%1. Kovács Éva Mária<LINDENT=90>%2</LINDENT><LINDENT=120>%3</LINDENT>"
                                   "<LINDENT=150>%4 Ft</LINDENT>\r")
                        .arg(i)
                        .arg(i % 13)
                        .arg(i * 7 % 1000)
                        .arg(i * 31 % 100000),
                    font, 12);
        ++rows;
    };
    for (int i = 0; i < 200; ++i)
        addRow(i + 1);
    doc.Pages();
    int perPage = 0;
    for (int i = 1; i <= doc.ItemCount(); ++i)
        if (doc.TextItem().Item(i)->StartPage() == 1)
            ++perPage;
    const long target = long(perPage) * wantedPages;
    while (rows < target)
        addRow(rows + 1);
    const double composeMs = t.nsecsElapsed() / 1e6;

    t.restart();
    const int pages = doc.Pages();
    const double countMs = t.nsecsElapsed() / 1e6;

    t.restart();
    const int again = doc.Pages();
    const double recountMs = t.nsecsElapsed() / 1e6;

    // The preview's rendering: the last page at full size on a picture.
    t.restart();
    const Printer &p = Printer::instance();
    QImage image(int(Printer::instance().pageWidth() / 1440.0 * 96), int(Printer::instance().pageHeight() / 1440.0 * 96),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PainterSurface surface(&Printer::instance().metrics(), &painter, false);
        doc.RenderPreviewPage(surface, pages);
    }
    const double lastPageMs = t.nsecsElapsed() / 1e6;
    (void)p;

    t.restart();
    doc.AddText(QStringLiteral("Összesen"), font, 12, true);
    const double addMs = t.nsecsElapsed() / 1e6;
    t.restart();
    const int afterAdd = doc.Pages();
    const double countAfterAddMs = t.nsecsElapsed() / 1e6;

    std::printf("rows (items)            %d\n", rows);
    std::printf("rows per page           %d\n", perPage);
    std::printf("pages                   %d (again %d, after one more row %d)\n", pages, again, afterAdd);
    std::printf("compose (AddText x rows) %.1f ms\n", composeMs);
    std::printf("count pages             %.1f ms\n", countMs);
    std::printf("count again (cached)    %.3f ms\n", recountMs);
    std::printf("render last page        %.1f ms\n", lastPageMs);
    std::printf("add one row             %.3f ms\n", addMs);
    std::printf("count after adding      %.1f ms\n", countAfterAddMs);
    std::printf("peak memory             %.1f MiB\n", peakKiB() / 1024.0);
    return 0;
}
