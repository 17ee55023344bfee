/*
 * Connects the program's single current printer to interchangeable backends and wraps Qt printing
 * into print jobs. Printer holds the chosen printer index, orientation and drawing-area size,
 * which ensure() fills lazily from whichever backend is installed, and it forwards queries and
 * startJob to that backend. QtPrinterBackend lists the system's queues through QPrinterInfo and
 * caches them along with their page sizes; PdfPrinterBackend offers one printer that writes a PDF
 * file; RecordingPrinterBackend hands out recording surfaces. Both Qt-based backends draw through
 * QPrinterJob, which holds back each page end until something more is drawn.
 */
#include "print/printer.h"

#include "print/units.h"

#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace lum::print {

namespace {
// Paper codes as the platform numbered them.
int paperCode(QPageSize::PageSizeId id)
{
    switch (id) {
    case QPageSize::Letter: return 1;
    case QPageSize::Legal: return 5;
    case QPageSize::Executive: return 7;
    case QPageSize::A3: return 8;
    case QPageSize::A4: return 9;
    case QPageSize::A5: return 11;
    case QPageSize::B5: return 13;
    default: return 256; // user-defined
    }
}

// A4 in twips (1440 per inch), the page returned when there is no printer.
constexpr double kA4WidthTw = 11906;
constexpr double kA4HeightTw = 16838;

QSizeF orient(QSizeF portrait, int orientation)
{
    // Orientation 2 swaps width and height; any other value keeps portrait.
    return orientation == 2 ? portrait.transposed() : portrait;
}

// A job on a QPrinter. A page end is passed on to the printer only when
// something follows it, so ending the document after the last page's end
// adds no empty sheet.
class QPrinterJob : public PrintJob {
public:
    QPrinterJob(std::unique_ptr<QPrinter> printer, FontMetricsSource *metrics)
        : m_printer(std::move(printer))
    {
        // Painting begins at once, so a printer that cannot be opened fails here with PrintError
        // rather than at the first drawing.
        if (!m_painter.begin(m_printer.get()))
            throw PrintError(ErrPrinter, QStringLiteral("Printer error"));
        m_surface = std::make_unique<Surface_>(metrics, &m_painter, this);
    }
    ~QPrinterJob() override
    {
        // Ends a painter that is still active, for example when neither finish nor abort ran.
        if (m_painter.isActive())
            m_painter.end();
    }
    Surface &surface() override { return *m_surface; }
    void finish() override
    {
        // All pending page ends but the last become new pages: two endPage calls after the last
        // drawing give one extra blank sheet, while one gives none.
        while (m_pending > 1) {
            newPage();
            --m_pending;
        }
        m_pending = 0;
        // QPainter::end completes the document; a failure there becomes a printer error.
        if (!m_painter.end())
            throw PrintError(ErrPrinter, QStringLiteral("Printer error"));
    }
    void abort() override
    {
        m_printer->abort();
        if (m_painter.isActive())
            m_painter.end();
    }

private:
    void newPage()
    {
        if (!m_printer->newPage())
            throw PrintError(ErrPrinter, QStringLiteral("Printer error"));
    }
    void flush()
    {
        // Called before every drawing, so a page end becomes a real new page only when something
        // is drawn after it.
        while (m_pending > 0) {
            newPage();
            --m_pending;
        }
    }
    struct Surface_ : PainterSurface {
        Surface_(FontMetricsSource *m, QPainter *p, QPrinterJob *job) : PainterSurface(m, p, true), job(job) {}
        QPrinterJob *job;
        // endPage only counts; the printer's newPage waits for the next drawing or for finish.
        void endPage() override { ++job->m_pending; }
        void drawChar(double x, double y, QChar c) override { job->flush(); PainterSurface::drawChar(x, y, c); }
        void drawLine(double a, double b, double c, double d, int w, qint32 col) override
        {
            job->flush();
            PainterSurface::drawLine(a, b, c, d, w, col);
        }
        void fillRect(double a, double b, double c, double d, qint32 col) override
        {
            job->flush();
            PainterSurface::fillRect(a, b, c, d, col);
        }
        void drawRect(double a, double b, double c, double d, int w, qint32 col) override
        {
            job->flush();
            PainterSurface::drawRect(a, b, c, d, w, col);
        }
    };
    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    std::unique_ptr<Surface_> m_surface;
    int m_pending = 0;
};
} // namespace

// ---------------------------------------------------------------- QtPrinterBackend

struct QtPrinterBackend::Cache {
    // The queue list is read from QPrinterInfo once per backend, so later changes to the system's
    // printers are not seen.
    bool listed = false;
    QList<QPrinterInfo> infos;
    // Page sizes keyed by "index/orientation", for example "0/2".
    QHash<QString, QSizeF> sizes;
    QHash<int, int> papers;
    QHash<int, int> orientations;
};

QtPrinterBackend::QtPrinterBackend() : m_cache(std::make_unique<Cache>()) {}
QtPrinterBackend::~QtPrinterBackend() = default;

QList<PrinterEntry> QtPrinterBackend::printers()
{
    if (!m_cache->listed) {
        m_cache->infos = QPrinterInfo::availablePrinters();
        m_cache->listed = true;
    }
    QList<PrinterEntry> out;
    for (const QPrinterInfo &i : std::as_const(m_cache->infos))
        out.append({i.printerName(), QStringLiteral("CUPS")});
    return out;
}

int QtPrinterBackend::defaultPrinter()
{
    const QList<PrinterEntry> list = printers();
    if (list.isEmpty())
        return -1;
    const QString def = QPrinterInfo::defaultPrinterName();
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).deviceName == def)
            return i;
    // When the system's default name matches no entry, the first printer is used.
    return 0;
}

QSizeF QtPrinterBackend::pageSizeTw(int index, int orientation)
{
    // An index out of range, such as -1 with no printer, gives the A4 page.
    if (index < 0 || index >= printers().size())
        return orient(QSizeF(kA4WidthTw, kA4HeightTw), orientation);
    const QString key = QString::number(index) + QLatin1Char('/') + QString::number(orientation);
    auto it = m_cache->sizes.constFind(key);
    if (it != m_cache->sizes.constEnd())
        return *it;
    QPrinter p(m_cache->infos.at(index), QPrinter::HighResolution);
    p.setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QRectF r = p.pageRect(QPrinter::Point);
    // The printable area in points times 20 gives twips: 500 points become 10000.
    const QSizeF s(r.width() * 20.0, r.height() * 20.0);
    m_cache->sizes.insert(key, s);
    return s;
}

int QtPrinterBackend::paperSize(int index)
{
    if (index < 0 || index >= printers().size())
        return 9;
    return paperCode(m_cache->infos.at(index).defaultPageSize().id());
}

// Every printer starts in portrait.
int QtPrinterBackend::defaultOrientation(int index) { return 1; }

// 1440 twips per inch over 1200 pixels per inch gives 1.2.
double QtPrinterBackend::twipsPerPixel(int index) { return 1440.0 / 1200.0; }

std::unique_ptr<PrintJob> QtPrinterBackend::startJob(int index, int orientation, const QString &title)
{
    if (index < 0 || index >= printers().size())
        throw PrintError(ErrPrinter, QStringLiteral("Printer error"));
    auto p = std::make_unique<QPrinter>(m_cache->infos.at(index), QPrinter::HighResolution);
    p->setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    p->setDocName(title);
    // With full page off, drawing coordinates start at the printable area, the same area
    // pageSizeTw reports.
    p->setFullPage(false);
    return std::make_unique<QPrinterJob>(std::move(p), &m_metrics);
}

// ---------------------------------------------------------------- PdfPrinterBackend

PdfPrinterBackend::PdfPrinterBackend(const QString &outputPath, double w, double h)
    : m_path(outputPath), m_size(w, h)
{
}

QList<PrinterEntry> PdfPrinterBackend::printers() { return {{QStringLiteral("PDF"), QStringLiteral("FILE:")}}; }

QSizeF PdfPrinterBackend::pageSizeTw(int index, int orientation) { return orient(m_size, orientation); }

std::unique_ptr<PrintJob> PdfPrinterBackend::startJob(int index, int orientation, const QString &title)
{
    if (index != 0)
        throw PrintError(ErrPrinter, QStringLiteral("Printer error"));
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(m_path);
    // Twips divided by 20 give points; with full page on and zero margins, the whole sheet is the
    // drawing area.
    p->setPageSize(QPageSize(QSizeF(m_size.width() / 20.0, m_size.height() / 20.0), QPageSize::Point));
    p->setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    p->setFullPage(true);
    p->setPageMargins(QMarginsF(0, 0, 0, 0));
    p->setDocName(title);
    // Counts the jobs started, as jobs() reports.
    ++m_jobs;
    return std::make_unique<QPrinterJob>(std::move(p), &m_metrics);
}

// ---------------------------------------------------------------- RecordingPrinterBackend

class RecordingJob : public PrintJob {
public:
    // The job refers to its record by index in the backend's list, which stays valid as later jobs
    // are appended.
    RecordingJob(RecordingPrinterBackend *backend, int jobIndex) : m_backend(backend), m_job(jobIndex) {}
    Surface &surface() override { return *m_backend->m_jobs[m_job].surface; }
    void finish() override { m_backend->m_jobs[m_job].finished = true; }
    void abort() override { m_backend->m_jobs[m_job].aborted = true; }

private:
    RecordingPrinterBackend *m_backend;
    int m_job;
};

namespace {
class FailingRecordingSurface : public RecordingSurface {
public:
    FailingRecordingSurface(FontMetricsSource *m, int failAfter) : RecordingSurface(m, true), m_failAfter(failAfter) {}
    void endPage() override
    {
        RecordingSurface::endPage();
        // With failAfter 2, the second endPage throws after the base surface has ended the page;
        // -1 never throws.
        if (m_failAfter >= 0 && pagesEnded() >= m_failAfter)
            throw PrintError(ErrPrinter, QStringLiteral("Printer error"));
    }

private:
    int m_failAfter;
};
} // namespace

RecordingPrinterBackend::RecordingPrinterBackend(QList<PrinterEntry> printers, QSizeF pageTw)
    : m_printers(std::move(printers)), m_page(pageTw)
{
}

QSizeF RecordingPrinterBackend::pageSizeTw(int index, int orientation)
{
    return m_fixedOrientation ? m_page : orient(m_page, orientation);
}

std::unique_ptr<PrintJob> RecordingPrinterBackend::startJob(int index, int orientation, const QString &title)
{
    if (index < 0 || index >= m_printers.size())
        throw PrintError(ErrPrinter, QStringLiteral("Printer error"));
    Job j;
    j.printerIndex = index;
    j.orientation = orientation;
    j.surface = std::make_shared<FailingRecordingSurface>(&m_metrics, m_failAfter);
    // The failure setting applies to this job only and is then cleared.
    m_failAfter = -1;
    m_jobs.append(j);
    return std::make_unique<RecordingJob>(this, int(m_jobs.size()) - 1);
}

// ---------------------------------------------------------------- Printer

Printer::Printer() = default;

Printer &Printer::instance()
{
    static Printer p;
    return p;
}

PrinterBackend &Printer::backend()
{
    // Without an installed backend, a system backend is created once and reused, including after
    // setBackend(nullptr).
    if (!m_backend) {
        if (!m_own)
            m_own = std::make_unique<QtPrinterBackend>();
        m_backend = m_own.get();
    }
    return *m_backend;
}

void Printer::setBackend(PrinterBackend *backend)
{
    m_backend = backend;
    // Any change of backend resets the current printer, so it is read again from the new backend
    // on next use.
    reset();
}

void Printer::reset()
{
    m_ready = false;
    // Raising the count makes generation() differ even when the new backend reports the same index
    // and orientation.
    ++m_generation;
}

void Printer::ensure()
{
    if (m_ready)
        return;
    PrinterBackend &b = backend();
    // Orientation and page size depend on the index, so it is read first; an index of -1 still
    // yields a page size.
    m_index = b.defaultPrinter();
    m_orientation = b.defaultOrientation(m_index);
    m_size = b.pageSizeTw(m_index, m_orientation);
    m_ready = true;
}

QList<PrinterEntry> Printer::printers() { return backend().printers(); }

int Printer::currentIndex()
{
    ensure();
    return m_index;
}

PrinterEntry Printer::current()
{
    ensure();
    const QList<PrinterEntry> list = printers();
    return (m_index >= 0 && m_index < list.size()) ? list.at(m_index) : PrinterEntry{};
}

void Printer::select(int index)
{
    ensure();
    if (index < 0 || index >= printers().size())
        throw PrintError(ErrPrinter, QStringLiteral("Printer error"));
    // Selecting the current printer again keeps its size.
    if (index == m_index)
        return;
    m_index = index;
    m_size = backend().pageSizeTw(m_index, m_orientation);
}

quint64 Printer::generation()
{
    ensure();
    // Packs the reset count from bit 24 up, index + 1 in bits 2 to 23, and the orientation in the
    // low two bits: count 1, index 0, landscape gives (1<<24)|(1<<2)|2 = 16777222. No printer (-1)
    // packs as 0.
    return (m_generation << 24) | (quint64(m_index + 1) << 2) | quint64(m_orientation & 3);
}

int Printer::orientation()
{
    ensure();
    return m_orientation;
}

void Printer::setOrientation(int orientation)
{
    ensure();
    // Values other than 1 and 2 are ignored; an actual change reads the page size again from the
    // backend.
    if (orientation != 1 && orientation != 2)
        return;
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    m_size = backend().pageSizeTw(m_index, m_orientation);
}

double Printer::pageWidth()
{
    ensure();
    return m_size.width();
}

double Printer::pageHeight()
{
    ensure();
    return m_size.height();
}

int Printer::paperSize()
{
    ensure();
    // Paper size and twips per pixel are asked of the backend on every call; only the page size is
    // held here.
    return backend().paperSize(m_index);
}

double Printer::twipsPerPixel()
{
    ensure();
    return backend().twipsPerPixel(m_index);
}

FontMetricsSource &Printer::metrics() { return backend().metrics(); }

std::unique_ptr<PrintJob> Printer::startJob(const QString &title)
{
    ensure();
    // With no printer (index -1), no job is started.
    if (m_index < 0)
        throw PrintError(ErrPrinter, QStringLiteral("Printer error"));
    return backend().startJob(m_index, m_orientation, title);
}

PrinterBackendOverride::PrinterBackendOverride(PrinterBackend *backend)
    : m_previous(Printer::instance().installedBackend())
{
    Printer::instance().setBackend(backend);
}

PrinterBackendOverride::~PrinterBackendOverride() { Printer::instance().setBackend(m_previous); }

} // namespace lum::print
