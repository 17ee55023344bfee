#pragma once

#include "print/surface.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace lum::print {

class qcTextItem;

// The format of a text item that many items share: equal formats are one
// object (see qcTextItem). Lengths in twips.
class ItemOwner;

struct ItemFormat {
    QString fontName;
    float fontSize = 0;
    float lineSpacing = 0;
    qint32 fontColor = 0;
    qint32 alignment = 0;
    qint32 borderColor = 0;
    qint32 borderShading = -1;
    qint32 newPage = 0;
    qint32 scaleMode = 0;
    qint16 borderLine = 0;
    qint16 underline = 0;
    qint16 underlineAll = 0;
    bool bold = false;
    bool italic = false;
    bool fontUnderline = false;
    bool showBorder = false;
    ItemOwner *owner = nullptr; // the document that holds the items
    mutable qint32 users = 0;   // items using it (the pool's count)
    bool sameAs(const ItemFormat &o) const;
};

// A text kept in the text store (textstore.h), UTF-8 (or UTF-16 when the
// text is not valid UTF-16 and would not survive the round trip). In the UTF-8
// form the engine's most frequent tags, spelt exactly as the documents write
// them, take one byte each (bytes that UTF-8 never uses), so a long list's
// lines keep little more than their data.
class PackedText {
public:
    PackedText() = default;
    ~PackedText();
    PackedText(const PackedText &) = delete;
    PackedText &operator=(const PackedText &) = delete;
    void set(const QString &text);
    QString toString() const;

private:
    void release();
    quint64 m_handle = 0; // the store's [char form][bytes]; 0 for an empty text
};

// What an item needs of the document that holds it.
class ItemOwner {
public:
    virtual ~ItemOwner() = default;
    virtual void itemChanged() = 0;                     // layout must be computed again
    virtual double horizontalMarginsTw() const = 0;     // left + right margin
};

// The state that mark-up tags change while a text is read.
struct RunState {
    FontSpec font;
    qint32 colour = 0;
    int align = 0;
    double indentLeft = 0;  // running indents, twips
    double indentRight = 0;
};

// One block of a printed document: a text with inline mark-up and its format.
// Lengths are taken and given in the item's ScaleMode and kept in twips.
class qcTextItem {
public:
    qcTextItem();
    ~qcTextItem();
    qcTextItem(const qcTextItem &) = delete;
    qcTextItem &operator=(const qcTextItem &) = delete;
    static void *operator new(size_t size);
    static void operator delete(void *p, size_t size);

    // ---- public properties
    double MaxHeight() const;
    void setMaxHeight(double v);
    double LineSpacing() const;
    void setLineSpacing(double v);
    int Underline() const { return m_format->underline; }
    void setUnderline(int px);
    int UnderlineAll() const { return m_format->underlineAll; }
    void setUnderlineAll(int px);
    double PositionStart() const;
    double PositionEnd() const;
    int StartPage() const { return m_startBefore == kNoStartPage ? 0 : m_endPage - int(m_startBefore); }
    int EndPage() const { return m_endPage; }
    int NewPage() const { return m_format->newPage; }
    void setNewPage(int v);
    bool ShowBorder() const { return m_format->showBorder; }
    void setShowBorder(bool v);
    int BorderLine() const { return m_format->borderLine; }
    void setBorderLine(int px);
    qint32 BorderShading() const { return m_format->borderShading; }
    void setBorderShading(qint32 c);
    qint32 BorderColor() const { return m_format->borderColor; }
    void setBorderColor(qint32 c);
    int AbsPage() const { return m_extra ? m_extra->absPage : 0; }
    void setAbsPage(int page) { setExtra(&ItemExtra::absPage, qint16(page)); }
    bool Absolute() const { return m_absolute; }
    void setAbsolute(bool v);
    double Left() const;
    void setLeft(double v);
    double Top() const;
    void setTop(double v);
    double Height() const;
    double Width() const;
    int ScaleMode() const { return m_format->scaleMode; }
    void setScaleMode(int code);
    void GetSize();
    int Alignment() const { return m_format->alignment; }
    void setAlignment(int a);
    double IndentLeft() const;
    void setIndentLeft(double v);
    double IndentRight() const;
    void setIndentRight(double v);
    QString FontName() const { return m_format->fontName; }
    void setFontName(const QString &name);
    double FontSize() const { return m_format->fontSize; }
    void setFontSize(double points);
    qint32 FontColor() const { return m_format->fontColor; }
    void setFontColor(qint32 c);
    bool FontBold() const { return m_format->bold; }
    void setFontBold(bool v);
    bool FontItalic() const { return m_format->italic; }
    void setFontItalic(bool v);
    bool FontUnderline() const { return m_format->fontUnderline; }
    void setFontUnderline(bool v);
    QString Text() const { return m_text.toString(); }
    void setText(const QString &text);

    // ---- engine-internal members (twips, no conversion)
    double TopShift() const { return m_extra ? m_extra->topShift : 0; }
    void setTopShift(double tw) { setExtra(&ItemExtra::topShift, float(tw)); }
    double ControlHeight() const { return m_extra ? m_extra->controlHeight : 0; }
    void setControlHeight(double tw) { setExtra(&ItemExtra::controlHeight, float(tw)); }
    double MaxHeightTw() const { return m_extra ? m_extra->maxHeight : 0; }
    double LineSpacingTw() const { return m_format->lineSpacing; }
    double SegIndentLeft() const { return m_extra ? m_extra->segIndentLeft : 0; }
    void setSegIndentLeft(double tw) { setExtra(&ItemExtra::segIndentLeft, float(tw)); }
    double SegIndentRight() const { return m_extra ? m_extra->segIndentRight : 0; }
    void setSegIndentRight(double tw) { setExtra(&ItemExtra::segIndentRight, float(tw)); }
    double RunIndentLeft() const { return m_extra ? m_extra->runIndentLeft : 0; }
    void setRunIndentLeft(double tw) { setExtra(&ItemExtra::runIndentLeft, float(tw)); }
    double RunIndentRight() const { return m_extra ? m_extra->runIndentRight : 0; }
    void setRunIndentRight(double tw) { setExtra(&ItemExtra::runIndentRight, float(tw)); }
    double PositionStartTw() const { return m_positionStart; }
    void setPositionStartTw(double tw) { m_positionStart = float(tw); }
    double PositionEndTw() const { return m_positionEnd; }
    void setPositionEndTw(double tw) { m_positionEnd = float(tw); }
    int RunAlignment() const { return m_extra ? m_extra->runAlignment : 0; }
    void setRunAlignment(int a) { setExtra(&ItemExtra::runAlignment, qint32(a)); }
    bool HeaderFooter() const { return m_headerFooter; }
    void setHeaderFooter(bool v) { m_headerFooter = v; }
    void ReplacePageTokens(int pageNumber, int pageTotal, const QString &appName);
    QString TokenText() const { return m_extra ? m_extra->tokenText : QString(); }
    // The pages the item's lines begin and end on (0 to begin: no line).
    void setPages(int start, int end);
    double TopTw() const { return m_extra ? m_extra->top : 0; }
    double HeightTw() const { return m_height; }
    double WidthTw() const { return m_width; }
    double IndentLeftTw() const { return m_extra ? m_extra->indentLeft : 0; }
    double IndentRightTw() const { return m_extra ? m_extra->indentRight : 0; }
    int LineCount() const { return int(m_lineCount); }
    // Height of measured line n (1 to LineCount; 0 gives 0). PrintError 9 outside.
    double LineHeight(int n) const;

    // ---- engine use
    // The text that is measured and drawn.
    QString source() const { return m_headerFooter ? TokenText() : Text(); }
    RunState baseState() const;
    // Tallest character of measured line n (0-based) and the index of its first
    // character in source().
    double lineTallest(int n) const { return line(n).tallest; }
    int lineStart(int n) const { return line(n).start; }
    // Sets the font, colour, alignment, unit and document at once (a new
    // item's format).
    void setBaseFormat(const QString &fontName, double fontSize, bool bold, bool italic, bool underline, qint32 colour,
                       int alignment, int scaleMode, ItemOwner *owner);
    // Measures again only when the text, format, page width or printer changed
    // since the last measurement.
    void ensureMeasured();
    void setOwner(ItemOwner *owner);
    ItemOwner *owner() const { return m_format->owner; }
    double baseWidthTw() const; // page width - margins - indents

private:
    // What few items have (headers and footers, form printing, borders) and
    // the running state of an item being drawn: held apart, made when a value
    // other than the default is set, so that the items of a long list stay
    // small.
    struct ItemExtra {
        QString tokenText;
        float indentLeft = 0;
        float indentRight = 0;
        float top = 0;
        float left = 0;
        float maxHeight = 0;
        float controlHeight = 0;
        float topShift = 0;
        float lastLineExtra = 0; // border line added to the last line's height
        float runIndentLeft = 0;
        float runIndentRight = 0;
        float segIndentLeft = 0;
        float segIndentRight = 0;
        qint32 runAlignment = 0;
        qint16 absPage = 0;
    };
    template <class T>
    void setExtra(T ItemExtra::*member, T value)
    {
        if (!m_extra) {
            if (value == T())
                return;
            m_extra = std::make_unique<ItemExtra>();
        }
        m_extra.get()->*member = value;
    }
    void changed();
    struct Line {
        float tallest;
        qint32 start;
    };
    const Line &line(int n) const { return m_lineCount <= 1 ? m_lines.one : m_lines.many[size_t(n)]; }
    void dropLines();
    template <class Edit>
    void editFormat(Edit edit);
    // The printer generation's low bits as m_measuredFor keeps them (0 is "to measure").
    static quint32 measureKey(quint64 generation) { return quint32(generation) ? quint32(generation) : 1; }

    // Long documents hold millions of items: the format (with the document
    // that holds the item) is shared between the items that have the same
    // one, the text is kept packed in the text store, a line costs 8 bytes
    // (a single line is kept in place), what a list's lines never set lives
    // apart, and items are allocated in slabs (textitem.cpp).
    const ItemFormat *m_format;
    PackedText m_text;
    union {
        Line one;   // up to one line
        Line *many; // more lines: an array of m_lineCount
    } m_lines{Line{0, 0}};
    std::unique_ptr<ItemExtra> m_extra;
    quint32 m_measuredFor = 0; // printer generation of the last measurement (its low bits, never 0); 0: to measure
    float m_measuredWidth = -1;
    float m_width = 0;
    float m_height = 0;
    float m_positionStart = 0;
    float m_positionEnd = 0;
    qint32 m_endPage = 0; // pages may pass 32767 in long lists
    // The start page as a distance back from the end page: an item's lines
    // span at most kMaxLines pages; kNoStartPage when it has none.
    static constexpr quint32 kNoStartPage = 0x7FFF;
    static constexpr quint32 kMaxLines = 32767; // lines laid out of one item (an Integer of the original)
    quint32 m_startBefore : 15 = kNoStartPage;
    quint32 m_lineCount : 15 = 0; // lines measured, up to kMaxLines
    quint32 m_absolute : 1 = false;
    quint32 m_headerFooter : 1 = false;
};

// A keyed, ordered collection of items. Positions count from 1; keys are
// compared without regard to case. The collection owns its items.
class qcTextItemCol {
public:
    qcTextItemCol();
    ~qcTextItemCol();
    qcTextItemCol(const qcTextItemCol &) = delete;
    qcTextItemCol &operator=(const qcTextItemCol &) = delete;

    qcTextItem *Item(int position) const;        // PrintError 9 outside 1..Count
    qcTextItem *Item(const QString &key) const;  // PrintError 5 for a missing key
    int Count() const { return int(m_items.size()); }
    void Remove(int position);
    void Remove(const QString &key);
    // Appends; under the key when it is not empty. PrintError 457 for a key
    // already in use (nothing is added).
    qcTextItem *Add(std::unique_ptr<qcTextItem> item, const QString &key = QString());

    // Iteration in order (the collection's enumerator).
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    qcTextItem *at(int index0) const { return m_items[size_t(index0)].get(); }

private:
    // In blocks, never moved as a whole: a year's list holds millions of
    // items, and a vector doubling its array stopped the window while the
    // new tens of megabytes were first touched (and held both arrays).
    std::deque<std::unique_ptr<qcTextItem>> m_items;
    QHash<QString, qcTextItem *> m_byKey;   // lower-cased key -> item
    QHash<qcTextItem *, QString> m_keyOf;   // only items that have a key
};

} // namespace lum::print
