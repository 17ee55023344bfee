/*
 * Maps the face names documents use onto installed fonts, measures characters in twips, and draws
 * pages either into a recording or through a QPainter. QtFontMetrics builds each font at twenty
 * times its size on a 72 dpi image, so pixel widths come out in twips, and caches one Entry per
 * distinct FontSpec whose character widths are filled in lazily. RecordingSurface appends every
 * drawing call as an Op to the current page list, and runs() rejoins the characters using the
 * metrics source it was given. PainterSurface scales twips by the device's logical dpi over 1440
 * and sets the painter's font only when the surface's font changes.
 */
#include "print/surface.h"

#include "print/units.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <cmath>

namespace lum::print {

// Trims the name, drops a trailing " CE", then compares case-insensitively. Unknown names pass
// through unchanged. For example, "times new roman ce " trims to "times new roman ce", loses " CE"
// and returns "Liberation Serif".
QString mappedFamily(const QString &faceName)
{
    // The documents name the Windows faces; the metric-compatible Liberation
    // faces keep every width, so line breaks do not depend on the machine.
    QString f = faceName.trimmed();
    // The Central European editions of the Windows faces ("Times New Roman
    // CE") are the same faces with the Hungarian letters, which ours have.
    if (f.endsWith(u" CE", Qt::CaseInsensitive))
        f.chop(3);
    if (f.compare(u"Arial", Qt::CaseInsensitive) == 0 || f.compare(u"Helvetica", Qt::CaseInsensitive) == 0
        || f.compare(u"MS Sans Serif", Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    if (f.compare(u"Times New Roman", Qt::CaseInsensitive) == 0 || f.compare(u"Times", Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    if (f.compare(u"Courier New", Qt::CaseInsensitive) == 0 || f.compare(u"Courier", Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    // This test runs after the trim, so a name of only blanks also falls back to the sans face.
    if (f.isEmpty())
        return QStringLiteral("Liberation Sans");
    if (isSymbolFace(f))
        return QStringLiteral("DejaVu Sans");
    return f;
}

// Only the name Wingdings itself counts, ignoring case and surrounding blanks.
bool isSymbolFace(const QString &faceName) { return faceName.trimmed().compare(u"Wingdings", Qt::CaseInsensitive) == 0; }

QChar shownChar(const FontSpec &font, QChar c)
{
    // Every font first gets printedChar's replacement; only the symbol face then swaps the result,
    // so the cases below match printed characters, not raw input.
    const QChar p = printedChar(c);
    if (!isSymbolFace(font.name))
        return p;
    // The box glyphs of the Wingdings face, which this system has not: the
    // same boxes from Unicode.
    switch (p.unicode()) {
    case 111: return QChar(0x25A1); // empty box
    case 254: return QChar(0x2611); // ticked box
    default: return p;
    }
}

// A size of zero or less becomes 1 point. Kerning is off, so the drawn advance of each character
// matches the single-character widths that the metrics add up.
QFont qtFont(const FontSpec &spec)
{
    QFont f(mappedFamily(spec.name));
    f.setPointSizeF(spec.size > 0 ? spec.size : 1);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

// ---------------------------------------------------------------- QtFontMetrics

struct QtFontMetrics::Entry {
    QFontMetricsF fm;
    double height;
    double ascent;
    // A width of -1 means not yet measured; the constructor sets all 128 to that.
    double ascii[128];
    bool asciiComplete = false; // every entry of ascii measured
    // Widths of characters from 128 up, keyed by the shown character's code.
    QHash<char16_t, double> others;
    bool symbol; // the face whose boxes are drawn from Unicode (see shownChar)
    explicit Entry(const QFont &f, QPaintDevice *dev, bool symbolFace)
        : fm(f, dev), height(fm.height()), ascent(fm.ascent()), symbol(symbolFace)
    {
        for (double &w : ascii)
            w = -1;
    }
};

namespace {
// A 72 dpi device: one pixel is one point, so a font of 20 x size points
// measures in twips.
QPaintDevice *metricsDevice()
{
    // The image is created on first use, shared by every Entry and never deleted, so the
    // QFontMetricsF objects built on it stay valid.
    static QImage *img = [] {
        auto *i = new QImage(1, 1, QImage::Format_RGB32);
        i->setDotsPerMeterX(2835);
        i->setDotsPerMeterY(2835);
        return i;
    }();
    return img;
}
// The name is lower-cased, so names that differ only in case share an entry. For example, Arial at
// 10 points in bold gives "arial/10/b--".
QString cacheKey(const FontSpec &s)
{
    return s.name.toLower() + QLatin1Char('/') + QString::number(s.size, 'g', 8) + QLatin1Char('/')
        + QLatin1Char(s.bold ? 'b' : '-') + QLatin1Char(s.italic ? 'i' : '-') + QLatin1Char(s.underline ? 'u' : '-');
}
} // namespace

QtFontMetrics::QtFontMetrics() = default;
// m_last points into this cache, so nothing may be measured after the entries are deleted.
QtFontMetrics::~QtFontMetrics() { qDeleteAll(m_cache); }

// Any miss in the fast path falls back to the keyed cache. A new entry is built at 20 times the
// size, so a 12 point request builds a 240 point font, and a size of zero or less is treated as 1
// point, i.e. 20.
QtFontMetrics::Entry &QtFontMetrics::entry(const FontSpec &font)
{
    // Measuring asks for the same font character after character: an exact
    // comparison avoids the lookup.
    if (m_last && m_lastSpec.size == font.size && m_lastSpec.bold == font.bold && m_lastSpec.italic == font.italic
        && m_lastSpec.underline == font.underline && sameText(m_lastSpec.name, font.name))
        return *m_last;
    const QString key = cacheKey(font);
    Entry *e = m_cache.value(key);
    if (!e) {
        FontSpec big = font;
        big.size = (font.size > 0 ? font.size : 1) * 20;
        e = new Entry(qtFont(big), metricsDevice(), isSymbolFace(font.name));
        m_cache.insert(key, e);
    }
    m_last = e;
    m_lastSpec = font;
    return *e;
}

double QtFontMetrics::charWidth(const FontSpec &font, QChar c)
{
    Entry &e = entry(font);
    // For the symbol face, the width is that of the Unicode box actually drawn.
    const QChar p = e.symbol ? shownChar(font, c) : printedChar(c);
    const char16_t u = p.unicode();
    // The table is indexed by the shown character, not by c.
    if (u < 128) {
        if (e.ascii[u] < 0)
            e.ascii[u] = e.fm.horizontalAdvance(p);
        return e.ascii[u];
    }
    auto it = e.others.constFind(u);
    if (it != e.others.constEnd())
        return *it;
    const double w = e.fm.horizontalAdvance(p);
    e.others.insert(u, w);
    return w;
}

// Fills every missing ASCII width once, then returns a pointer into the Entry, which stays valid
// until the destructor deletes it.
const double *QtFontMetrics::asciiWidths(const FontSpec &font)
{
    Entry &e = entry(font);
    if (e.symbol) // some ASCII letters are drawn as other glyphs there
        return nullptr;
    if (!e.asciiComplete) {
        // An ASCII character is printed as itself (printedChar changes only
        // the escape characters), so the table is charWidth's own.
        for (char16_t u = 0; u < 128; ++u)
            if (e.ascii[u] < 0)
                e.ascii[u] = e.fm.horizontalAdvance(QChar(u));
        e.asciiComplete = true;
    }
    return e.ascii;
}

double QtFontMetrics::textHeight(const FontSpec &font) { return entry(font).height; }
double QtFontMetrics::ascent(const FontSpec &font) { return entry(font).ascent; }

double FixedMetrics::charWidth(const FontSpec &font, QChar c)
{
    // The character is ignored: 10 points gives 100 twips, or 120 in bold.
    return font.size * (font.bold ? 12 : 10);
}

// ---------------------------------------------------------------- RecordingSurface

void RecordingSurface::drawChar(double x, double y, QChar c)
{
    Op op;
    op.kind = Op::Char;
    op.x = x;
    op.y = y;
    // The printed character is stored before any symbol substitution, so recorded text keeps the
    // document's box characters.
    op.ch = printedChar(c);
    op.font = font;
    op.colour = textColour;
    // The constructor and clear() always leave at least one page list, so last() has a page to
    // append to.
    m_pages.last().append(op);
}

void RecordingSurface::drawLine(double x1, double y1, double x2, double y2, int widthPx, qint32 colour)
{
    Op op;
    op.kind = Op::Line;
    op.x = x1, op.y = y1, op.x2 = x2, op.y2 = y2;
    op.widthPx = widthPx;
    op.colour = colour;
    m_pages.last().append(op);
}

void RecordingSurface::fillRect(double left, double top, double width, double height, qint32 colour)
{
    Op op;
    op.kind = Op::Fill;
    op.x = left, op.y = top, op.x2 = width, op.y2 = height;
    op.colour = colour;
    m_pages.last().append(op);
}

void RecordingSurface::drawRect(double left, double top, double width, double height, int widthPx, qint32 colour)
{
    Op op;
    op.kind = Op::Rect;
    op.x = left, op.y = top, op.x2 = width, op.y2 = height;
    op.widthPx = widthPx;
    op.colour = colour;
    m_pages.last().append(op);
}

// Walks only Char ops, in drawing order; lines and fills in between do not split a run. An
// out-of-range page yields an empty list. For example, 'a' at x=0 and 100 wide ends at 100, 'b' at
// x=100.3 joins it, and 'c' at x=300 starts a new run.
QList<RecordingSurface::Run> RecordingSurface::runs(int pageIndex) const
{
    QList<Run> out;
    double end = 0;
    for (const Op &op : m_pages.value(pageIndex)) {
        if (op.kind != Op::Char)
            continue;
        const double w = m_metrics->charWidth(op.font, op.ch);
        // The top must agree within 0.01 twip, and the start must lie within 0.5 twip of the
        // previous character's end.
        if (!out.isEmpty() && std::abs(out.last().y - op.y) < 0.01 && std::abs(end - op.x) < 0.5) {
            out.last().text += op.ch;
        } else {
            out.append(Run{op.x, op.y, QString(op.ch), op.font, op.colour});
        }
        end = op.x + w;
    }
    return out;
}

QString RecordingSurface::text(int pageIndex) const
{
    QStringList parts;
    for (const Run &r : runs(pageIndex))
        parts << r.text;
    // For example, runs "ab" and "c" give "ab|c".
    return parts.join(QLatin1Char('|'));
}

// ---------------------------------------------------------------- PainterSurface

namespace {
// Only the red, green and blue parts are used; the colour is always opaque.
QColor toQColor(qint32 c) { return QColor(colourRed(c), colourGreen(c), colourBlue(c)); }
} // namespace

PainterSurface::PainterSurface(FontMetricsSource *metrics, QPainter *painter, bool printer)
    : Surface(metrics), m_painter(painter), m_printer(printer)
{
    QPaintDevice *dev = painter->device();
    // These are pixels per twip. At 600 dpi the factor is 600/1440, so 1440 twips (one inch) map
    // to 600 pixels.
    m_sx = dev->logicalDpiX() / 1440.0;
    m_sy = dev->logicalDpiY() / 1440.0;
    // This keeps drawText from painting a background box behind each glyph.
    m_painter->setBackgroundMode(Qt::TransparentMode);
}

double PainterSurface::px(double t) const { return t * m_sx; }
double PainterSurface::py(double t) const { return t * m_sy; }
// This is the inverse of the scale: 96 dpi gives 1440/96 = 15. A zero scale falls back to 15.
double PainterSurface::twipsPerPixel() const { return m_sx > 0 ? 1.0 / m_sx : 15; }

void PainterSurface::drawChar(double x, double y, QChar c)
{
    // FontSpec's == ignores the case of the name, so a name that differs only in case keeps the
    // current QFont.
    if (!m_fontSet || !(m_painterFont == font)) {
        m_painter->setFont(qtFont(font));
        m_painterFont = font;
        m_fontSet = true;
    }
    m_painter->setPen(toQColor(textColour));
    // Callers give the top of the cell, but drawText places the baseline, so the metrics' ascent
    // is added in twips before scaling.
    const double base = y + m_metrics->ascent(font);
    m_painter->drawText(QPointF(px(x), py(base)), QString(shownChar(font, c)));
}

void PainterSurface::drawLine(double x1, double y1, double x2, double y2, int widthPx, qint32 colour)
{
    QPen pen(toQColor(colour));
    // The width is in device pixels and is not scaled; it is at least 1. The flat cap ends the
    // line exactly at its endpoints.
    pen.setWidthF(std::max(1, widthPx));
    pen.setCapStyle(Qt::FlatCap);
    m_painter->setPen(pen);
    m_painter->drawLine(QPointF(px(x1), py(y1)), QPointF(px(x2), py(y2)));
}

void PainterSurface::fillRect(double left, double top, double width, double height, qint32 colour)
{
    m_painter->fillRect(QRectF(px(left), py(top), px(width), py(height)), toQColor(colour));
}

void PainterSurface::drawRect(double left, double top, double width, double height, int widthPx, qint32 colour)
{
    QPen pen(toQColor(colour));
    pen.setWidthF(std::max(1, widthPx));
    pen.setJoinStyle(Qt::MiterJoin);
    m_painter->setPen(pen);
    // Without NoBrush, a brush left on the painter would fill the rectangle.
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRect(QRectF(px(left), py(top), px(width), py(height)));
}

} // namespace lum::print
