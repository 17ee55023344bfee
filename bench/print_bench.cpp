// Composes a long statistics-style list (one item per printed row, tab stops
// in millimetres, a page header with the page count), counts its pages,
// renders its last page as the preview does, and prints the figures.
//   print_bench [pages]   (default 20000)
#include "print/document.h"
#include "print/printer.h"
#include "print/surface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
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
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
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
