#include "print/textitem.h"

#include "platform/clock.h"
#include "print/markup.h"
#include "print/printer.h"
#include "print/units.h"

#include <QLocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lum::print {

// ---------------------------------------------------------------- shared formats

bool ItemFormat::sameAs(const ItemFormat &o) const
{
    return fontSize == o.fontSize && lineSpacing == o.lineSpacing && fontColor == o.fontColor
        && alignment == o.alignment && borderColor == o.borderColor && borderShading == o.borderShading
        && newPage == o.newPage && scaleMode == o.scaleMode && borderLine == o.borderLine && underline == o.underline
        && underlineAll == o.underlineAll && bold == o.bold && italic == o.italic && fontUnderline == o.fontUnderline
        && showBorder == o.showBorder && fontName == o.fontName;
}

namespace {
// Every format in use, once. Items are built and changed on the program's
// one thread, like the printer they measure on.
class FormatPool {
public:
    static FormatPool &instance()
    {
        static FormatPool *pool = new FormatPool; // outlives static items
        return *pool;
    }
    const ItemFormat *intern(const ItemFormat &f)
    {
        if (m_last && m_last->sameAs(f)) {
            ++m_last->users;
            return m_last;
        }
        const size_t h = hashOf(f);
        auto range = m_formats.equal_range(h);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second->sameAs(f)) {
                ++it->second->users;
                m_last = it->second;
                return it->second;
            }
        auto *copy = new ItemFormat(f);
        copy->users = 1;
        m_formats.emplace(h, copy);
        m_last = copy;
        return copy;
    }
    void release(const ItemFormat *f)
    {
        if (--f->users > 0)
            return;
        auto range = m_formats.equal_range(hashOf(*f));
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == f) {
                m_formats.erase(it);
                break;
            }
        if (m_last == f)
            m_last = nullptr;
        delete f;
    }
    const ItemFormat *defaultFormat() { return intern(ItemFormat()); }

private:
    static size_t hashOf(const ItemFormat &f)
    {
        size_t h = qHash(f.fontName);
        for (qint64 v : {qint64(f.fontColor), qint64(f.alignment), qint64(f.borderColor), qint64(f.borderShading),
                         qint64(f.newPage), qint64(f.scaleMode), qint64(f.borderLine), qint64(f.underline),
                         qint64(f.underlineAll),
                         qint64(f.bold | f.italic << 1 | f.fontUnderline << 2 | f.showBorder << 3)})
            h = h * 1000003u ^ size_t(v);
        h = h * 1000003u ^ qHash(f.fontSize);
        h = h * 1000003u ^ qHash(f.lineSpacing);
        return h;
    }
    std::unordered_multimap<size_t, const ItemFormat *> m_formats;
    const ItemFormat *m_last = nullptr;
};
} // namespace

// ---------------------------------------------------------------- packed text

namespace {
// The tags a list writes on every line, each kept as one byte from 0xF5 on
// (bytes that never occur in UTF-8). Only these exact spellings are coded;
// any other spelling stays as it was written.
constexpr std::string_view kCodedTags[] = {"</LINDENT>", "<LINDENT=", "<b>", "</b>", "</RINDENT>", "<RINDENT="};
constexpr unsigned char kFirstTagCode = 0xF5;
enum : char { PlainUtf8 = 0, Utf16 = 1, CodedUtf8 = 2 };

// Replaces the coded tags of UTF-8 bytes by their codes; false when there
// was none (out is then not used).
bool codeTags(std::string_view utf8, std::string &out)
{
    if (utf8.find('<') == std::string_view::npos)
        return false;
    out.clear();
    bool coded = false;
    for (size_t i = 0; i < utf8.size();) {
        const char c = utf8[i];
        if (c == '<') {
            size_t t = 0;
            for (; t < std::size(kCodedTags); ++t)
                if (utf8.substr(i, kCodedTags[t].size()) == kCodedTags[t])
                    break;
            if (t < std::size(kCodedTags)) {
                out += char(kFirstTagCode + t);
                i += kCodedTags[t].size();
                coded = true;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return coded;
}
} // namespace

PackedText::~PackedText() { std::free(m_data); }

void PackedText::set(const QString &text)
{
    std::free(m_data);
    m_data = nullptr;
    if (text.isEmpty())
        return;
    const bool wide = !QStringView(text).isValidUtf16();
    const QByteArray utf8 = wide ? QByteArray() : text.toUtf8();
    thread_local std::string coded;
    char form = wide ? Utf16 : PlainUtf8;
    if (!wide && codeTags(std::string_view(utf8.constData(), size_t(utf8.size())), coded))
        form = CodedUtf8;
    const char *bytes = wide                ? reinterpret_cast<const char *>(text.constData())
                        : form == CodedUtf8 ? coded.data()
                                            : utf8.constData();
    const quint32 size = quint32(wide                ? text.size() * qsizetype(sizeof(QChar))
                                 : form == CodedUtf8 ? qsizetype(coded.size())
                                                     : utf8.size());
    m_data = static_cast<char *>(std::malloc(sizeof(quint32) + 1 + size));
    if (!m_data)
        throw std::bad_alloc();
    std::memcpy(m_data, &size, sizeof(quint32));
    m_data[sizeof(quint32)] = form;
    std::memcpy(m_data + sizeof(quint32) + 1, bytes, size);
}

QString PackedText::toString() const
{
    if (!m_data)
        return QString();
    quint32 size;
    std::memcpy(&size, m_data, sizeof(quint32));
    const char *bytes = m_data + sizeof(quint32) + 1;
    const char form = m_data[sizeof(quint32)];
    if (form == Utf16)
        return QString(reinterpret_cast<const QChar *>(bytes), qsizetype(size / sizeof(QChar)));
    if (form == PlainUtf8)
        return QString::fromUtf8(bytes, qsizetype(size));
    thread_local std::string plain;
    plain.clear();
    for (quint32 i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= kFirstTagCode && b < kFirstTagCode + std::size(kCodedTags))
            plain += kCodedTags[b - kFirstTagCode];
        else
            plain += char(b);
    }
    return QString::fromUtf8(plain.data(), qsizetype(plain.size()));
}

// ---------------------------------------------------------------- qcTextItem

qcTextItem::qcTextItem() : m_format(FormatPool::instance().defaultFormat()) { }

qcTextItem::~qcTextItem() { FormatPool::instance().release(m_format); }

template <class Edit>
void qcTextItem::editFormat(Edit edit)
{
    ItemFormat f = *m_format;
    f.users = 0;
    edit(f);
    if (f.sameAs(*m_format))
        return;
    FormatPool &pool = FormatPool::instance();
    const ItemFormat *shared = pool.intern(f);
    pool.release(m_format);
    m_format = shared;
}

void qcTextItem::setBaseFormat(const QString &fontName, double fontSize, bool bold, bool italic, bool underline,
                               qint32 colour, int alignment, int scaleMode)
{
    editFormat([&](ItemFormat &f) {
        f.fontName = fontName;
        f.fontSize = float(fontSize);
        f.fontColor = colour;
        f.bold = bold;
        f.italic = italic;
        f.fontUnderline = underline;
        f.alignment = alignment;
        f.scaleMode = scaleMode;
    });
    changed();
}

void qcTextItem::setUnderline(int px)
{
    editFormat([px](ItemFormat &f) { f.underline = qint16(px); });
}
void qcTextItem::setUnderlineAll(int px)
{
    editFormat([px](ItemFormat &f) { f.underlineAll = qint16(px); });
}
// The border's line adds to the last line's height, so the next count
// measures the item again (neither setter makes the layout dirty by itself).
void qcTextItem::setShowBorder(bool v)
{
    editFormat([v](ItemFormat &f) { f.showBorder = v; });
    m_measureValid = false;
}
void qcTextItem::setBorderLine(int px)
{
    editFormat([px](ItemFormat &f) { f.borderLine = qint16(px); });
    m_measureValid = false;
}
void qcTextItem::setBorderShading(qint32 c)
{
    editFormat([c](ItemFormat &f) { f.borderShading = c; });
}
void qcTextItem::setBorderColor(qint32 c)
{
    editFormat([c](ItemFormat &f) { f.borderColor = c; });
}
void qcTextItem::setScaleMode(int code)
{
    editFormat([code](ItemFormat &f) { f.scaleMode = code; });
}
void qcTextItem::setAlignment(int a)
{
    editFormat([a](ItemFormat &f) { f.alignment = a; });
}
void qcTextItem::setFontColor(qint32 c)
{
    editFormat([c](ItemFormat &f) { f.fontColor = c; });
}

void qcTextItem::changed()
{
    m_measureValid = false;
    if (m_owner)
        m_owner->itemChanged();
}

double qcTextItem::MaxHeight() const
{
    return FromTwips(ScaleMode(), MaxHeightTw(), false);
}
void qcTextItem::setMaxHeight(double v)
{
    setExtra(&ItemExtra::maxHeight, float(ToTwips(ScaleMode(), v, false)));
    changed();
}
double qcTextItem::LineSpacing() const { return FromTwips(ScaleMode(), m_format->lineSpacing, false); }
void qcTextItem::setLineSpacing(double v)
{
    const float tw = float(ToTwips(ScaleMode(), v, false));
    editFormat([tw](ItemFormat &f) { f.lineSpacing = tw; });
    changed();
}
double qcTextItem::PositionStart() const { return FromTwips(ScaleMode(), m_positionStart, false); }
double qcTextItem::PositionEnd() const { return FromTwips(ScaleMode(), m_positionEnd, false); }
void qcTextItem::setNewPage(int v)
{
    editFormat([v](ItemFormat &f) { f.newPage = v; });
    changed();
}
void qcTextItem::setAbsolute(bool v)
{
    m_absolute = v;
    changed();
}
double qcTextItem::Left() const
{
    return FromTwips(ScaleMode(), m_extra ? m_extra->left : 0, true);
}
void qcTextItem::setLeft(double v)
{
    setExtra(&ItemExtra::left, float(ToTwips(ScaleMode(), v, true)));
}
double qcTextItem::Top() const
{
    return FromTwips(ScaleMode(), TopTw(), false);
}
void qcTextItem::setTop(double v)
{
    setExtra(&ItemExtra::top, float(ToTwips(ScaleMode(), v, false)));
    changed();
}
double qcTextItem::Height() const { return FromTwips(ScaleMode(), m_height, false); }
double qcTextItem::Width() const { return FromTwips(ScaleMode(), m_width, true); }
double qcTextItem::IndentLeft() const
{
    return FromTwips(ScaleMode(), IndentLeftTw(), true);
}
void qcTextItem::setIndentLeft(double v)
{
    setExtra(&ItemExtra::indentLeft, float(ToTwips(ScaleMode(), v, true)));
    changed();
}
double qcTextItem::IndentRight() const
{
    return FromTwips(ScaleMode(), IndentRightTw(), true);
}
void qcTextItem::setIndentRight(double v)
{
    setExtra(&ItemExtra::indentRight, float(ToTwips(ScaleMode(), v, true)));
    changed();
}
void qcTextItem::setFontName(const QString &name)
{
    editFormat([&name](ItemFormat &f) { f.fontName = name; });
    changed();
}
void qcTextItem::setFontSize(double points)
{
    const float size = float(points);
    editFormat([size](ItemFormat &f) { f.fontSize = size; });
    changed();
}
void qcTextItem::setFontBold(bool v)
{
    editFormat([v](ItemFormat &f) { f.bold = v; });
    changed();
}
void qcTextItem::setFontItalic(bool v)
{
    editFormat([v](ItemFormat &f) { f.italic = v; });
    changed();
}
void qcTextItem::setFontUnderline(bool v)
{
    editFormat([v](ItemFormat &f) { f.fontUnderline = v; });
    changed();
}
void qcTextItem::setText(const QString &text)
{
    m_text.set(text);
    changed();
}

double qcTextItem::LineHeight(int n) const
{
    const int count = LineCount();
    if (n < 0 || n > count)
        throw PrintError(ErrSubscript, QStringLiteral("Subscript out of range"));
    if (n == 0)
        return 0;
    double h = line(n - 1).tallest + m_format->lineSpacing;
    if (n == count)
        h += m_extra ? m_extra->lastLineExtra : 0;
    return h;
}

RunState qcTextItem::baseState() const
{
    RunState s;
    // A font size the device cannot take is drawn at 1 point.
    const ItemFormat &f = *m_format;
    s.font = FontSpec{f.fontName, f.fontSize > 0 ? double(f.fontSize) : 1.0, f.bold, f.italic, f.fontUnderline};
    s.colour = f.fontColor;
    s.align = f.alignment;
    return s;
}

double qcTextItem::baseWidthTw() const
{
    const double margins = m_owner ? m_owner->horizontalMarginsTw() : 0;
    return Printer::instance().pageWidth() - margins - IndentLeftTw() - IndentRightTw();
}

void qcTextItem::GetSize()
{
    Printer &printer = Printer::instance();
    const double base = baseWidthTw();
    m_firstLine = Line{0, 0};
    m_moreLines.reset();
    setExtra(&ItemExtra::lastLineExtra, 0.0f);
    m_measuredFor = printer.generation();
    m_measuredWidth = float(base);
    m_measureValid = true;
    if (base <= 0) {
        // No room for a single character: nothing is placed.
        m_lineCount = 0;
        m_width = 0;
        m_height = m_absolute ? 0 : float(TopTw());
        return;
    }
    double running = m_absolute ? 0 : TopTw();
    double width = 0;
    int count = 0;
    const float spacing = m_format->lineSpacing;
    const QString text = source();
    static std::vector<Line> more; // lines after the first, reused
    more.clear();
    LineBreaker breaker(text, *this, printer.metrics(), base, 0, baseState());
    BrokenLine line;
    while (breaker.next(line)) {
        if (line.segment())
            continue;
        const Line l{float(line.tallest), qint32(line.lineBegin)};
        if (count++ == 0)
            m_firstLine = l;
        else
            more.push_back(l);
        running += float(line.tallest) + spacing;
        width = std::max(width, line.width);
    }
    if (!more.empty()) {
        m_moreLines.reset(new Line[more.size()]);
        std::copy(more.begin(), more.end(), m_moreLines.get());
    }
    const double avail = breaker.availableWidth();
    m_width = float(count <= 1 ? std::min(width, avail) : avail);
    if (m_format->showBorder && m_format->borderLine >= 1 && count > 0)
        setExtra(&ItemExtra::lastLineExtra, float(m_format->borderLine * printer.twipsPerPixel()));
    m_height = float(running);
    m_lineCount = quint32(count);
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
    QString t = Text();
    t.replace(QLatin1String("#pagenumber#"), QString::number(pageNumber));
    t.replace(QLatin1String("#pagetotal#"), QString::number(pageTotal));
    t.replace(QLatin1String("#longdate#"), loc.toString(now.date(), QLocale::LongFormat));
    t.replace(QLatin1String("#shortdate#"), loc.toString(now.date(), QLocale::ShortFormat));
    t.replace(QLatin1String("#longtime#"), loc.toString(now.time(), QLocale::LongFormat));
    t.replace(QLatin1String("#shorttime#"), loc.toString(now.time(), QLocale::ShortFormat));
    t.replace(QLatin1String("#appname#"), appName);
    if (t != TokenText()) {
        setExtra(&ItemExtra::tokenText, t);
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
