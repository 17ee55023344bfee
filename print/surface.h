#pragma once

#include <QChar>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QPaintDevice;
class QFont;

// Drawing targets of the print engine and the font metrics that wrapping uses.
// All co-ordinates and lengths are twips.
namespace lum::print {

struct FontSpec {
    QString name;
    double size = 0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec &o) const
    {
        return size == o.size && bold == o.bold && italic == o.italic && underline == o.underline
            && name.compare(o.name, Qt::CaseInsensitive) == 0;
    }
};

// The font metrics the printer gives: widths and heights of single characters.
class FontMetricsSource {
public:
    virtual ~FontMetricsSource() = default;
    virtual double charWidth(const FontSpec &font, QChar c) = 0; // twips
    virtual double textHeight(const FontSpec &font) = 0;         // line height, twips
    virtual double ascent(const FontSpec &font) = 0;             // twips
    // The size the device really uses for a requested size.
    virtual double effectiveSize(const FontSpec &font) { return font.size; }
    // The widths charWidth gives the 128 ASCII characters in the font, for
    // measuring a run of text without a call per character; null when the
    // source has no such table. Valid while the source lives.
    virtual const double *asciiWidths(const FontSpec &) { return nullptr; }
};

// The face names the documents use, on the metric-compatible free fonts.
QString mappedFamily(const QString &faceName);
QFont qtFont(const FontSpec &font); // point size, mapped family, no hinting
// The Wingdings face (check boxes): drawn with the same glyphs from Unicode.
bool isSymbolFace(const QString &faceName);
// The character drawn for c in the font (escaped mark-up, symbol glyphs).
QChar shownChar(const FontSpec &font, QChar c);

// Metrics of the real fonts, device independent (design metrics at twip
// resolution), cached per font.
class QtFontMetrics : public FontMetricsSource {
public:
    QtFontMetrics();
    ~QtFontMetrics() override;
    double charWidth(const FontSpec &font, QChar c) override;
    double textHeight(const FontSpec &font) override;
    double ascent(const FontSpec &font) override;
    const double *asciiWidths(const FontSpec &font) override;

private:
    struct Entry;
    Entry &entry(const FontSpec &font);
    QHash<QString, Entry *> m_cache;
    Entry *m_last = nullptr;
    FontSpec m_lastSpec;
};

// Fixed metrics for exact tests: a character is size*10 twips wide (size*12
// in bold), every line size*20 twips high, ascent size*16.
class FixedMetrics : public FontMetricsSource {
public:
    double charWidth(const FontSpec &font, QChar c) override;
    double textHeight(const FontSpec &font) override { return font.size * 20; }
    double ascent(const FontSpec &font) override { return font.size * 16; }
};

// A drawing target: the printer, the preview's picture, or a recording.
class Surface {
public:
    explicit Surface(FontMetricsSource *metrics) : m_metrics(metrics) {}
    virtual ~Surface() = default;
    virtual bool isPrinter() const { return false; }

    FontSpec font;
    qint32 textColour = 0;
    double currentX = 0;
    double currentY = 0;

    FontMetricsSource &metrics() const { return *m_metrics; }
    double charWidth(QChar c) const { return m_metrics->charWidth(font, c); }

    // One character with the top of its cell at (x, y), in font and textColour.
    virtual void drawChar(double x, double y, QChar c) = 0;
    virtual void drawLine(double x1, double y1, double x2, double y2, int widthPx, qint32 colour) = 0;
    virtual void fillRect(double left, double top, double width, double height, qint32 colour) = 0;
    virtual void drawRect(double left, double top, double width, double height, int widthPx, qint32 colour) = 0;
    // Ends a printed page (the printer only).
    virtual void endPage() {}
    virtual double twipsPerPixel() const { return 15; }

protected:
    FontMetricsSource *m_metrics;
};

// Records every drawing call; pages are split by endPage.
class RecordingSurface : public Surface {
public:
    struct Op {
        enum Kind { Char, Line, Fill, Rect } kind = Char;
        double x = 0, y = 0, x2 = 0, y2 = 0; // Fill/Rect: x2,y2 = width, height
        QChar ch;
        FontSpec font;
        qint32 colour = 0;
        int widthPx = 0;
    };
    // A run of characters printed next to each other on one line.
    struct Run {
        double x = 0, y = 0;
        QString text;
        FontSpec font;
        qint32 colour = 0;
    };

    explicit RecordingSurface(FontMetricsSource *metrics, bool printer = false)
        : Surface(metrics), m_printer(printer) { m_pages.append(QList<Op>()); }
    bool isPrinter() const override { return m_printer; }
    void drawChar(double x, double y, QChar c) override;
    void drawLine(double x1, double y1, double x2, double y2, int widthPx, qint32 colour) override;
    void fillRect(double left, double top, double width, double height, qint32 colour) override;
    void drawRect(double left, double top, double width, double height, int widthPx, qint32 colour) override;
    void endPage() override { m_pages.append(QList<Op>()); }
    double twipsPerPixel() const override { return m_twipsPerPixel; }

    // Pages ended so far (a page still open is not counted).
    int pagesEnded() const { return int(m_pages.size()) - 1; }
    const QList<Op> &ops(int pageIndex = 0) const { return m_pages.at(pageIndex); }
    // Characters of one page joined into runs: a character continues a run
    // when it has the same top and starts where the run ended (within 0.5 twip)
    // or a blank-width gap later.
    QList<Run> runs(int pageIndex = 0) const;
    // The page's text: runs in drawing order, separated by "|".
    QString text(int pageIndex = 0) const;
    void clear() { m_pages = {QList<Op>()}; }

private:
    bool m_printer;
    double m_twipsPerPixel = 15;
    QList<QList<Op>> m_pages;
};

// Draws through a QPainter on any paint device (printer, PDF, image),
// converting twips to the device's pixels.
class PainterSurface : public Surface {
public:
    PainterSurface(FontMetricsSource *metrics, QPainter *painter, bool printer);
    bool isPrinter() const override { return m_printer; }
    void drawChar(double x, double y, QChar c) override;
    void drawLine(double x1, double y1, double x2, double y2, int widthPx, qint32 colour) override;
    void fillRect(double left, double top, double width, double height, qint32 colour) override;
    void drawRect(double left, double top, double width, double height, int widthPx, qint32 colour) override;
    double twipsPerPixel() const override;
    QPainter *painter() const { return m_painter; }
    void setEndPageHandler(std::function<void()> handler) { m_endPage = std::move(handler); }
    void endPage() override { if (m_endPage) m_endPage(); }

private:
    double px(double twipsX) const;
    double py(double twipsY) const;
    QPainter *m_painter;
    bool m_printer;
    double m_sx, m_sy;
    std::function<void()> m_endPage;
    FontSpec m_painterFont;
    bool m_fontSet = false;
};

} // namespace lum::print
