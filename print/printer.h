#pragma once

#include "print/surface.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <memory>

// The program's printer: the system's print queues, the one current printer
// of the program with its orientation, its drawing area in twips, its font
// metrics, and print jobs on it. The list of printers and the jobs come from
// a backend that tests replace (PrinterBackendOverride).
namespace lum::print {

struct PrinterEntry {
    QString deviceName;
    QString portName;
};

// One print job: pages drawn on surface(); surface().endPage() ends a page.
class PrintJob {
public:
    virtual ~PrintJob() = default;
    virtual Surface &surface() = 0;
    virtual void finish() = 0; // ends the document (the job goes to the printer)
    virtual void abort() = 0;  // cancels the job
};

class PrinterBackend {
public:
    virtual ~PrinterBackend() = default;
    virtual QList<PrinterEntry> printers() = 0;
    // Index of the system's default printer in printers(); -1 when there is none.
    virtual int defaultPrinter() = 0;
    // Drawing area of a printer in an orientation (1 portrait, 2 landscape), twips.
    // Index -1 (no printer) gives the page the engine lays out on without one.
    virtual QSizeF pageSizeTw(int index, int orientation) = 0;
    virtual int paperSize(int index) = 0; // the platform's paper code (9 = A4)
    virtual int defaultOrientation(int index) { return 1; }
    virtual double twipsPerPixel(int index) = 0;
    virtual FontMetricsSource &metrics() = 0;
    // Throws PrintError(482) when the printer cannot be opened.
    virtual std::unique_ptr<PrintJob> startJob(int index, int orientation, const QString &title) = 0;
};

// The system's print queues through Qt (CUPS on Linux).
class QtPrinterBackend : public PrinterBackend {
public:
    QtPrinterBackend();
    ~QtPrinterBackend() override;
    QList<PrinterEntry> printers() override;
    int defaultPrinter() override;
    QSizeF pageSizeTw(int index, int orientation) override;
    int paperSize(int index) override;
    int defaultOrientation(int index) override;
    double twipsPerPixel(int index) override;
    FontMetricsSource &metrics() override { return m_metrics; }
    std::unique_ptr<PrintJob> startJob(int index, int orientation, const QString &title) override;

private:
    struct Cache;
    std::unique_ptr<Cache> m_cache;
    QtFontMetrics m_metrics;
};

// One printer "PDF" on port "FILE:" that writes each job to a PDF file
// (A4, no unprintable border). Real fonts and metrics.
class PdfPrinterBackend : public PrinterBackend {
public:
    explicit PdfPrinterBackend(const QString &outputPath, double pageWidthTw = 11906, double pageHeightTw = 16838);
    QList<PrinterEntry> printers() override;
    int defaultPrinter() override { return 0; }
    QSizeF pageSizeTw(int index, int orientation) override;
    int paperSize(int) override { return 9; }
    double twipsPerPixel(int) override { return 1440.0 / 1200.0; }
    FontMetricsSource &metrics() override { return m_metrics; }
    std::unique_ptr<PrintJob> startJob(int index, int orientation, const QString &title) override;
    int jobs() const { return m_jobs; }

private:
    QString m_path;
    QSizeF m_size;
    int m_jobs = 0;
    QtFontMetrics m_metrics;
};

// Printers that record what is printed, with fixed metrics (FixedMetrics).
// Page sizes swap in landscape unless fixedOrientation is set.
class RecordingPrinterBackend : public PrinterBackend {
public:
    explicit RecordingPrinterBackend(QList<PrinterEntry> printers = {{QStringLiteral("Test1"), QStringLiteral("LPT1:")},
                                                                     {QStringLiteral("Test2"), QStringLiteral("USB001")}},
                                     QSizeF pageTw = QSizeF(12000, 16000));
    QList<PrinterEntry> printers() override { return m_printers; }
    int defaultPrinter() override { return m_printers.isEmpty() ? -1 : m_default; }
    QSizeF pageSizeTw(int index, int orientation) override;
    int paperSize(int) override { return 9; }
    double twipsPerPixel(int) override { return 15; }
    FontMetricsSource &metrics() override { return m_metrics; }
    std::unique_ptr<PrintJob> startJob(int index, int orientation, const QString &title) override;

    void setDefault(int index) { m_default = index; }
    void setFixedOrientation(bool fixed) { m_fixedOrientation = fixed; }
    // The next job fails with a printer error after this many ended pages (-1 never).
    void failAfterPages(int pages) { m_failAfter = pages; }

    struct Job {
        int printerIndex = -1;
        int orientation = 1;
        bool finished = false;
        bool aborted = false;
        std::shared_ptr<RecordingSurface> surface;
    };
    const QList<Job> &jobs() const { return m_jobs; }
    QList<Job> &jobs() { return m_jobs; }

private:
    QList<PrinterEntry> m_printers;
    QSizeF m_page;
    int m_default = 0;
    bool m_fixedOrientation = false;
    int m_failAfter = -1;
    FixedMetrics m_metrics;
    QList<Job> m_jobs;
    friend class RecordingJob;
};

// The program's one current printer.
class Printer {
public:
    static Printer &instance();

    PrinterBackend &backend();
    QList<PrinterEntry> printers();
    int currentIndex();          // -1 when the system has no printer
    PrinterEntry current();      // empty names when there is none
    // Makes entry index of the list the current printer; PrintError 482 when
    // there is no such printer.
    void select(int index);
    int orientation();
    void setOrientation(int orientation);
    double pageWidth();  // drawing area, twips
    double pageHeight();
    int paperSize();
    double twipsPerPixel();
    FontMetricsSource &metrics();
    // A key of the printer's state (backend, printer, orientation): it differs
    // whenever measurements made before may be stale.
    quint64 generation();
    std::unique_ptr<PrintJob> startJob(const QString &title);

    void setBackend(PrinterBackend *backend); // nullptr: the system's queues
    PrinterBackend *installedBackend() const { return m_backend; }
    void reset();                              // back to the default printer

private:
    Printer();
    void ensure();
    std::unique_ptr<PrinterBackend> m_own;
    PrinterBackend *m_backend = nullptr;
    bool m_ready = false;
    int m_index = -1;
    int m_orientation = 1;
    QSizeF m_size;
    quint64 m_generation = 1;
};

// Installs a backend for the lifetime of the object (tests), with the
// current printer reset to its default.
class PrinterBackendOverride {
public:
    explicit PrinterBackendOverride(PrinterBackend *backend);
    ~PrinterBackendOverride();
    PrinterBackendOverride(const PrinterBackendOverride &) = delete;
    PrinterBackendOverride &operator=(const PrinterBackendOverride &) = delete;

private:
    PrinterBackend *m_previous;
};

} // namespace lum::print
