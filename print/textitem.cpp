#include "print/textitem.h"

#include "platform/clock.h"
#include "print/markup.h"
#include "print/printer.h"
#include "print/units.h"

#include <QLocale>

namespace lum::print {

qcTextItem::qcTextItem() { }

void qcTextItem::changed()
{
    m_measureValid = false;
    if (m_owner)
        m_owner->itemChanged();
}

double qcTextItem::MaxHeight() const { return FromTwips(m_scaleMode, m_maxHeight, false); }
void qcTextItem::setMaxHeight(double v)
{
    m_maxHeight = float(ToTwips(m_scaleMode, v, false));
    changed();
}
double qcTextItem::LineSpacing() const { return FromTwips(m_scaleMode, m_lineSpacing, false); }
void qcTextItem::setLineSpacing(double v)
{
    m_lineSpacing = float(ToTwips(m_scaleMode, v, false));
    changed();
}
double qcTextItem::PositionStart() const { return FromTwips(m_scaleMode, m_positionStart, false); }
double qcTextItem::PositionEnd() const { return FromTwips(m_scaleMode, m_positionEnd, false); }
void qcTextItem::setNewPage(int v)
{
    m_newPage = v;
    changed();
}
void qcTextItem::setAbsolute(bool v)
{
    m_absolute = v;
    changed();
}
double qcTextItem::Left() const { return FromTwips(m_scaleMode, m_left, true); }
void qcTextItem::setLeft(double v) { m_left = float(ToTwips(m_scaleMode, v, true)); }
double qcTextItem::Top() const { return FromTwips(m_scaleMode, m_top, false); }
void qcTextItem::setTop(double v)
{
    m_top = float(ToTwips(m_scaleMode, v, false));
    changed();
}
double qcTextItem::Height() const { return FromTwips(m_scaleMode, m_height, false); }
double qcTextItem::Width() const { return FromTwips(m_scaleMode, m_width, true); }
double qcTextItem::IndentLeft() const { return FromTwips(m_scaleMode, m_indentLeft, true); }
void qcTextItem::setIndentLeft(double v)
{
    m_indentLeft = float(ToTwips(m_scaleMode, v, true));
    changed();
}
double qcTextItem::IndentRight() const { return FromTwips(m_scaleMode, m_indentRight, true); }
void qcTextItem::setIndentRight(double v)
{
    m_indentRight = float(ToTwips(m_scaleMode, v, true));
    changed();
}
void qcTextItem::setFontName(const QString &name)
{
    m_fontName = name;
    changed();
}
void qcTextItem::setFontSize(double points)
{
    m_fontSize = float(points);
    changed();
}
void qcTextItem::setFontBold(bool v)
{
    m_fontBold = v;
    changed();
}
void qcTextItem::setFontItalic(bool v)
{
    m_fontItalic = v;
    changed();
}
void qcTextItem::setFontUnderline(bool v)
{
    m_fontUnderline = v;
    changed();
}
void qcTextItem::setText(const QString &text)
{
    m_text = text;
    changed();
}

double qcTextItem::LineHeight(int n) const
{
    if (n < 0 || n > m_lineCount)
        throw PrintError(ErrSubscript, QStringLiteral("Subscript out of range"));
    if (n == 0)
        return 0;
    double h = m_lines[n - 1].tallest + m_lineSpacing;
    if (n == m_lineCount)
        h += m_lastLineExtra;
    return h;
}

RunState qcTextItem::baseState() const
{
    RunState s;
    // A font size the device cannot take is drawn at 1 point.
    s.font = FontSpec{m_fontName, m_fontSize > 0 ? double(m_fontSize) : 1.0, m_fontBold, m_fontItalic, m_fontUnderline};
    s.colour = m_fontColor;
    s.align = m_alignment;
    return s;
}

double qcTextItem::baseWidthTw() const
{
    const double margins = m_owner ? m_owner->horizontalMarginsTw() : 0;
    return Printer::instance().pageWidth() - margins - m_indentLeft - m_indentRight;
}

void qcTextItem::GetSize()
{
    Printer &printer = Printer::instance();
    const double base = baseWidthTw();
    m_lines.clear();
    m_lastLineExtra = 0;
    m_measuredFor = printer.generation();
    m_measuredWidth = float(base);
    m_measureValid = true;
    if (base <= 0) {
        // No room for a single character: nothing is placed.
        m_lineCount = 0;
        m_width = 0;
        m_height = m_absolute ? 0 : m_top;
        return;
    }
    double running = m_absolute ? 0 : m_top;
    double width = 0;
    int count = 0;
    LineBreaker breaker(source(), *this, printer.metrics(), base, 0, baseState());
    BrokenLine line;
    while (breaker.next(line)) {
        if (line.segment())
            continue;
        ++count;
        m_lines.append(Line{float(line.tallest), qint32(line.lineBegin)});
        running += float(line.tallest) + m_lineSpacing;
        width = std::max(width, line.width);
    }
    const double avail = breaker.availableWidth();
    m_width = float(count <= 1 ? std::min(width, avail) : avail);
    if (m_showBorder && m_borderLine >= 1 && count > 0)
        m_lastLineExtra = float(m_borderLine * printer.twipsPerPixel());
    m_height = float(running);
    m_lineCount = qint16(std::min(count, 32767));
}

void qcTextItem::ensureMeasured()
{
    if (m_measureValid && m_measuredFor == Printer::instance().generation() && m_measuredWidth == float(baseWidthTw()))
        return;
    GetSize();
}

void qcTextItem::ReplacePageTokens(int pageNumber, int pageTotal, const QString &appName)
{
    const QDateTime now = lum::clock::now();
    const QLocale loc = QLocale::system();
    QString t = m_text;
    t.replace(QLatin1String("#pagenumber#"), QString::number(pageNumber));
    t.replace(QLatin1String("#pagetotal#"), QString::number(pageTotal));
    t.replace(QLatin1String("#longdate#"), loc.toString(now.date(), QLocale::LongFormat));
    t.replace(QLatin1String("#shortdate#"), loc.toString(now.date(), QLocale::ShortFormat));
    t.replace(QLatin1String("#longtime#"), loc.toString(now.time(), QLocale::LongFormat));
    t.replace(QLatin1String("#shorttime#"), loc.toString(now.time(), QLocale::ShortFormat));
    t.replace(QLatin1String("#appname#"), appName);
    if (t != m_tokenText) {
        m_tokenText = t;
        m_measureValid = false;
    }
}

// ---------------------------------------------------------------- qcTextItemCol

qcTextItemCol::qcTextItemCol() = default;
qcTextItemCol::~qcTextItemCol() = default;

qcTextItem *qcTextItemCol::Item(int position) const
{
    if (position < 1 || position > Count())
        throw PrintError(ErrSubscript, QStringLiteral("Subscript out of range"));
    return m_items[size_t(position - 1)].get();
}

qcTextItem *qcTextItemCol::Item(const QString &key) const
{
    qcTextItem *item = m_byKey.value(key.toLower());
    if (!item)
        throw PrintError(ErrInvalidArgument, QStringLiteral("Invalid procedure call or argument"));
    return item;
}

void qcTextItemCol::Remove(int position)
{
    if (position < 1 || position > Count())
        throw PrintError(ErrSubscript, QStringLiteral("Subscript out of range"));
    const size_t i = size_t(position - 1);
    qcTextItem *item = m_items[i].get();
    const auto key = m_keyOf.constFind(item);
    if (key != m_keyOf.constEnd()) {
        m_byKey.remove(*key);
        m_keyOf.erase(key);
    }
    m_items.erase(m_items.begin() + long(i));
}

void qcTextItemCol::Remove(const QString &key)
{
    qcTextItem *item = Item(key);
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item) {
            Remove(int(i) + 1);
            return;
        }
}

qcTextItem *qcTextItemCol::Add(std::unique_ptr<qcTextItem> item, const QString &key)
{
    const QString k = key.toLower();
    if (!k.isEmpty() && m_byKey.contains(k))
        throw PrintError(ErrDuplicateKey, QStringLiteral("This key is already associated with an element of this collection"));
    qcTextItem *raw = item.get();
    m_items.push_back(std::move(item));
    if (!k.isEmpty()) {
        m_byKey.insert(k, raw);
        m_keyOf.insert(raw, k);
    }
    return raw;
}

} // namespace lum::print
