/*
 * Lays out a collection of text items on printer pages and draws them, with up to five header and
 * five footer slots chosen per page. Setters store values and set the dirty flag. Pages() then
 * walks the items once, placing lines with the same fit rule the drawing uses, and records in
 * m_pageStarts the item and line where each page begins. layoutPage draws a single page from those
 * starts through RenderItem, which breaks an item into lines and applies its inline tags. Pages
 * must be current before any page is drawn, and SelectHeaderFooter rewrites the shared m_metrics
 * body height for the page at hand.
 */
#include "print/document.h"

#include "print/markup.h"
#include "print/printer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScopeGuard>
#include <cmath>

namespace lum::print {

namespace {
// Items counted between two calls of a pause of CountPages: a few
// milliseconds of counting.
constexpr int kItemsBetweenPauses = 8192;

// Builds a header/footer slot key from a prefix and an index, e.g. "Foot" and 3 give "Foot3".
QString hfKey(const char *prefix, int index) { return QLatin1String(prefix) + QString::number(index); }

// Slots run 0 to 4, matching the five items per prefix that createHeaderFooterItems makes.
void checkIndex(int index)
{
    if (index < 0 || index > 4)
        throw PrintError(ErrSubscript, QStringLiteral("Subscript out of range"));
}

} // namespace

// The override cursor is set only when a GUI application exists; m_on remembers this so the
// destructor restores only a cursor it set.
BusyCursor::BusyCursor()
{
    m_on = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    if (m_on)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    if (m_on)
        QGuiApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- creation

qcPrinter::qcPrinter()
    : m_items(std::make_unique<qcTextItemCol>()), m_headerFooter(std::make_unique<qcTextItemCol>())
{
    // Paper size and orientation start as the shared printer's current values.
    Printer &p = Printer::instance();
    m_pageSize = p.paperSize();
    m_orientation = p.orientation();
    m_orientationChangeable = probeOrientation();
    // probeOrientation may have set the dirty flag, but a new document has nothing to count yet,
    // so the flag is cleared after it.
    m_dirty = false;
    m_countedFor = p.generation();
    m_pageStarts.push_back({0, 0, true});
    ComputePageMetrics();
    createHeaderFooterItems();
}

qcPrinter::~qcPrinter() = default;

// Replaces every header and footer item, dropping their earlier text and format.
void qcPrinter::createHeaderFooterItems()
{
    m_headerFooter = std::make_unique<qcTextItemCol>();
    for (const char *prefix : {"Foot", "Head"})
        for (int i = 0; i < 5; ++i) {
            auto item = std::make_unique<qcTextItem>();
            item->setFontName(QStringLiteral("Arial"));
            item->setFontSize(QStringLiteral("10").toDouble());
            item->setHeaderFooter(true);
            item->setScaleMode(m_scaleMode);
            // adopt gets the raw pointer before the move, because item is null once Add has taken
            // ownership.
            adopt(item.get());
            m_headerFooter->Add(std::move(item), hfKey(prefix, i));
        }
}

// ---------------------------------------------------------------- properties

void qcPrinter::setTextItem(std::unique_ptr<qcTextItemCol> items)
{
    // A null collection becomes an empty one, so m_items is never null.
    m_items = items ? std::move(items) : std::make_unique<qcTextItemCol>();
    for (int i = 0; i < m_items->Count(); ++i)
        adopt(m_items->at(i));
    m_dirty = true;
}

void qcPrinter::setMarginBottom(double v)
{
    // An unchanged value returns without dirtying the layout.
    if (v == m_marginBottom)
        return;
    m_dirty = true;
    m_marginBottom = v;
    // The margin is kept both in the current scale unit and in twips; the last argument is true
    // for left and right margins and false for top and bottom.
    m_metrics.MarginBottomTw = ToTwips(m_scaleMode, v, false);
}

void qcPrinter::setMarginTop(double v)
{
    if (v == m_marginTop)
        return;
    m_dirty = true;
    m_marginTop = v;
    m_metrics.MarginTopTw = ToTwips(m_scaleMode, v, false);
}

void qcPrinter::setMarginRight(double v)
{
    if (v == m_marginRight)
        return;
    m_dirty = true;
    m_marginRight = v;
    m_metrics.MarginRightTw = ToTwips(m_scaleMode, v, true);
}

void qcPrinter::setMarginLeft(double v)
{
    if (v == m_marginLeft)
        return;
    m_dirty = true;
    m_marginLeft = v;
    m_metrics.MarginLeftTw = ToTwips(m_scaleMode, v, true);
}

// The margins are converted from their twips into the new unit, so their size on paper stays the
// same and the layout is not dirtied.
void qcPrinter::setScaleMode(int code)
{
    if (code == m_scaleMode)
        return;
    m_marginBottom = FromTwips(code, m_metrics.MarginBottomTw, false);
    m_marginTop = FromTwips(code, m_metrics.MarginTopTw, false);
    m_marginLeft = FromTwips(code, m_metrics.MarginLeftTw, true);
    m_marginRight = FromTwips(code, m_metrics.MarginRightTw, true);
    m_scaleMode = code;
    for (int i = 0; i < m_items->Count(); ++i)
        m_items->at(i)->setScaleMode(code);
    // The header and footer items follow the new unit too, since they are measured with it.
    for (int i = 0; i < 5; ++i) {
        Header(i)->setScaleMode(code);
        Footer(i)->setScaleMode(code);
    }
}

void qcPrinter::setPageSize(int code)
{
    if (code == m_pageSize)
        return;
    m_pageSize = code;
    m_dirty = true;
}

// Adds one body item and measures it at once with GetSize; the key is handed to the collection.
qcTextItem *qcPrinter::AddText(const QString &text, const QString &fontName, double fontSize, bool fontBold,
                               bool fontItalic, bool fontUnderline, qint32 fontColor, int alignment,
                               double indentLeft, double indentRight, const QString &key)
{
    auto item = std::make_unique<qcTextItem>();
    item->setText(text);
    // One step: long lists add the same format thousands of times, and the
    // items share it.
    item->setBaseFormat(fontName, fontSize, fontBold, fontItalic, fontUnderline, fontColor, alignment, m_scaleMode,
                        this);
    item->setIndentLeft(indentLeft);
    item->setIndentRight(indentRight);
    qcTextItem *raw = m_items->Add(std::move(item), key);
    // The item is adopted after Add, through the pointer the collection returns.
    adopt(raw);
    raw->GetSize();
    m_dirty = true;
    return raw;
}

void qcPrinter::ResetItems()
{
    // Only the items are recreated; the header and footer used flags keep their earlier values.
    m_items = std::make_unique<qcTextItemCol>();
    createHeaderFooterItems();
    m_dirty = true;
}

bool qcPrinter::RemoveItem(int position)
{
    // A PrintError from the collection becomes false, and the layout stays clean.
    try {
        m_items->Remove(position);
    } catch (const PrintError &) {
        return false;
    }
    m_dirty = true;
    return true;
}

bool qcPrinter::RemoveItem(const QString &key)
{
    try {
        m_items->Remove(key);
    } catch (const PrintError &) {
        return false;
    }
    m_dirty = true;
    return true;
}

qcTextItem *qcPrinter::Header(int index) const { return m_headerFooter->Item(hfKey("Head", index)); }
qcTextItem *qcPrinter::Footer(int index) const { return m_headerFooter->Item(hfKey("Foot", index)); }

void qcPrinter::HeaderCopy(int fromIndex, int toIndex) { copyItemFormat(hfKey("Head", fromIndex), hfKey("Head", toIndex)); }
void qcPrinter::FooterCopy(int fromIndex, int toIndex) { copyItemFormat(hfKey("Foot", fromIndex), hfKey("Foot", toIndex)); }

// Copies the text and all formatting from one slot item to another within the same collection.
void qcPrinter::copyItemFormat(const QString &fromKey, const QString &toKey)
{
    const qcTextItem *from = m_headerFooter->Item(fromKey);
    qcTextItem *to = m_headerFooter->Item(toKey);
    to->setText(from->Text());
    to->setFontUnderline(from->FontUnderline());
    to->setFontItalic(from->FontItalic());
    to->setFontBold(from->FontBold());
    to->setFontColor(from->FontColor());
    to->setFontSize(from->FontSize());
    to->setFontName(from->FontName());
    to->setScaleMode(from->ScaleMode());
    to->setIndentRight(from->IndentRight());
    to->setIndentLeft(from->IndentLeft());
    to->setAlignment(from->Alignment());
    to->setBorderColor(from->BorderColor());
    to->setBorderShading(from->BorderShading());
    to->setBorderLine(from->BorderLine());
    to->setShowBorder(from->ShowBorder());
    m_dirty = true;
}

// The one-argument overload only reads whether the slot is used.
bool qcPrinter::SetFooter(int index) const
{
    checkIndex(index);
    return m_footerUsed[index];
}

void qcPrinter::SetFooter(int index, bool used)
{
    checkIndex(index);
    m_footerUsed[index] = used;
    // An enabled slot is measured now, so the first count finds its height ready.
    if (used)
        Footer(index)->GetSize();
}

bool qcPrinter::SetHeader(int index) const
{
    checkIndex(index);
    return m_headerUsed[index];
}

void qcPrinter::SetHeader(int index, bool used)
{
    checkIndex(index);
    m_headerUsed[index] = used;
    if (used)
        Header(index)->GetSize();
}

// ---------------------------------------------------------------- orientation

void qcPrinter::setOrientation(int orientation)
{
    // A printer that cannot swap width and height ignores the change.
    if (orientation != m_orientation && m_orientationChangeable) {
        m_orientation = orientation;
        Printer::instance().setOrientation(orientation);
        m_dirty = true;
    }
}

// Flips the printer's orientation (o % 2 + 1 maps 1 to 2 and 2 to 1), reads the page size, then
// restores it. Orientation can change only when the sizes swap exactly after rounding, e.g. 11906
// x 16838 becoming 16838 x 11906.
bool qcPrinter::probeOrientation()
{
    Printer &p = Printer::instance();
    const int o = p.orientation();
    const long w = std::lround(p.pageWidth());
    const long h = std::lround(p.pageHeight());
    p.setOrientation(o % 2 + 1);
    const long w2 = std::lround(p.pageWidth());
    const long h2 = std::lround(p.pageHeight());
    bool result = (w2 == h && h2 == w);
    // When it cannot change, the document takes the printer's orientation so the two agree.
    if (!result && m_orientation != o) {
        m_orientation = o;
        m_dirty = true;
    }
    p.setOrientation(o);
    return result;
}

// ---------------------------------------------------------------- layout

bool qcPrinter::LayoutDirty() const { return m_dirty || m_countedFor != Printer::instance().generation(); }

// The printable area is the page less its margins, e.g. a width of 12000 with margins of 600 each
// leaves 10800.
void qcPrinter::ComputePageMetrics()
{
    Printer &p = Printer::instance();
    m_metrics.PageWidth = p.pageWidth();
    m_metrics.PageHeight = p.pageHeight();
    m_metrics.MarginLeftTw = ToTwips(m_scaleMode, m_marginLeft, true);
    m_metrics.MarginRightTw = ToTwips(m_scaleMode, m_marginRight, true);
    m_metrics.MarginTopTw = ToTwips(m_scaleMode, m_marginTop, false);
    m_metrics.MarginBottomTw = ToTwips(m_scaleMode, m_marginBottom, false);
    m_metrics.PrintableWidth = m_metrics.PageWidth - m_metrics.MarginLeftTw - m_metrics.MarginRightTw;
    m_metrics.PrintableHeight = m_metrics.PageHeight - m_metrics.MarginTopTw - m_metrics.MarginBottomTw;
}

// Later checks override earlier ones: slot 4 serves every page, slot 2 odd pages and slot 3 even
// ones, slot 0 the first page and slot 1 the last. On page 1, which is also the last, with slots 0
// and 1 both used, slot 1 wins.
void qcPrinter::SelectHeaderFooter(int page, bool isLast)
{
    m_metrics.HeaderHeight = 0;
    m_metrics.FooterHeight = 0;
    int h = -1, f = -1;
    if (m_headerUsed[4])
        h = 4;
    if (m_footerUsed[4])
        f = 4;
    if (page % 2 == 1) {
        if (m_headerUsed[2])
            h = 2;
        if (m_footerUsed[2])
            f = 2;
    } else {
        if (m_headerUsed[3])
            h = 3;
        if (m_footerUsed[3])
            f = 3;
    }
    if (page == 1) {
        if (m_headerUsed[0])
            h = 0;
        if (m_footerUsed[0])
            f = 0;
    }
    if (isLast) {
        if (m_headerUsed[1])
            h = 1;
        if (m_footerUsed[1])
            f = 1;
    }
    if (h >= 0) {
        qcTextItem *item = Header(h);
        // Tokens are replaced before measuring because the substituted page numbers can change the
        // item's height. During a count, m_pageTotal still holds the previous total.
        item->ReplacePageTokens(page, m_pageTotal, m_appName);
        item->ensureMeasured();
        m_metrics.HeaderHeight = item->HeightTw();
    }
    if (f >= 0) {
        qcTextItem *item = Footer(f);
        item->ReplacePageTokens(page, m_pageTotal, m_appName);
        item->ensureMeasured();
        m_metrics.FooterHeight = item->HeightTw();
    }
    m_headerIndex = h;
    m_footerIndex = f;
    // The body is whatever the printable height leaves after the chosen header and footer.
    m_metrics.BodyHeight = m_metrics.PrintableHeight - m_metrics.HeaderHeight - m_metrics.FooterHeight;
}

double qcPrinter::RemainingItemHeight(int itemIndex, int linesDone) const
{
    const qcTextItem *item = m_items->Item(itemIndex);
    double sum = 0;
    for (int n = linesDone + 1; n <= item->LineCount(); ++n)
        sum += item->LineHeight(n);
    return sum;
}

int qcPrinter::Pages()
{
    // A clean layout for the same printer generation returns the cached total.
    if (!LayoutDirty())
        return m_pageTotal;
    Printer &printer = Printer::instance();
    ComputePageMetrics();
    const int n = m_items->Count();
    // From the end: a list of millions of items has its last flowing item
    // there, and a walk over every item takes a noticeable part of a second.
    int lastFlow = n - 1;
    while (lastFlow >= 0 && m_items->at(lastFlow)->Absolute())
        --lastFlow;

    // The count decides where every page begins, with the same fit rule the
    // drawing uses (a line fits while its tallest character ends within the
    // body); the page walk then draws exactly what the count put on a page.
    int page = 1;
    double y = 0;
    int maxAbs = 0;
    bool pageHasLines = false;
    m_pageStarts.clear();
    m_pageStarts.push_back({0, 0, true});
    SelectHeaderFooter(1, false);
    for (int i = 0; i < n; ++i) {
        // The pause is called at items 0, 8192, 16384 and so on, and gets the position and the
        // count.
        if (m_countPause && i % kItemsBetweenPauses == 0)
            (*m_countPause)(i, n);
        qcTextItem *item = m_items->at(i);
        item->ensureMeasured();
        // Absolute items take no room in the flow; only their page can raise the total.
        if (item->Absolute()) {
            maxAbs = std::max(maxAbs, item->AbsPage());
            continue;
        }
        // Bit 1 of NewPage breaks before the item; bit 2 breaks after it.
        if (item->NewPage() & 1) {
            ++page;
            m_pageStarts.push_back({i, 0, true});
            SelectHeaderFooter(page, false);
            y = 0;
            pageHasLines = false;
        }
        // The last flowing item tries the last-page header and footer first. If it cannot fit the
        // body they leave, it will spill onto another page, so this page is not the last and takes
        // the ordinary ones.
        if (i == lastFlow) {
            SelectHeaderFooter(page, true);
            if (m_metrics.BodyHeight < item->HeightTw())
                SelectHeaderFooter(page, false);
        }
        int startPage = 0;
        double start = y;
        y += item->TopTw();
        const double spacing = item->LineSpacingTw();
        const int lines = item->LineCount();
        for (int l = 0; l < lines; ++l) {
            const double t = item->lineTallest(l);
            const double lh = t + spacing;
            // A line that does not fit opens a new page, unless the page is
            // still empty: a line taller than the whole body is placed (and
            // clipped) rather than pushed on for ever.
            if (y + t > m_metrics.BodyHeight && (pageHasLines || y > 0)) {
                ++page;
                m_pageStarts.push_back({i, l, false});
                // The line is placed at the top of the new page, so y becomes its full height.
                y = lh;
                // When the first line breaks, the whole item starts on the new page at the body's
                // top.
                if (l == 0) {
                    startPage = page;
                    start = 0;
                }
                // When the last item breaks onto a new page, the last-page slots are kept only if
                // the lines from this one on fit in their body.
                if (i == lastFlow) {
                    SelectHeaderFooter(page, true);
                    if (RemainingItemHeight(i + 1, l) > m_metrics.BodyHeight)
                        SelectHeaderFooter(page, false);
                }
            } else {
                y += lh;
                if (startPage == 0)
                    startPage = page;
            }
            pageHasLines = true;
        }
        item->setPages(startPage, page);
        item->setPositionStartTw(start);
        item->setPositionEndTw(y);
        if (item->NewPage() & 2) {
            ++page;
            m_pageStarts.push_back({i + 1, 0, true});
            SelectHeaderFooter(page, false);
            y = 0;
            pageHasLines = false;
        }
    }
    // The total is the higher of the flowing pages and the highest absolute page.
    m_pageTotal = std::max(page, maxAbs);
    m_dirty = false;
    m_countedFor = printer.generation();
    return m_pageTotal;
}

// The pause pointer lives only for this call; the scope guard clears it even when Pages throws.
int qcPrinter::CountPages(const CountPause &pause)
{
    m_countPause = &pause;
    const auto reset = qScopeGuard([this] { m_countPause = nullptr; });
    return Pages();
}

void qcPrinter::LayoutPages(Surface &target, int pageFrom, int pageTo)
{
    // The walk draws what the count put on each page, so the count (and with
    // it #pagetotal#) must be current.
    Pages();
    // pageFrom is raised to 1, while pageTo is used as given.
    for (int page = std::max(1, pageFrom); page <= pageTo; ++page)
        layoutPage(target, page);
}

void qcPrinter::RenderPreviewPage(Surface &target, int page)
{
    BusyCursor busy;
    Pages();
    // Pages returns early without touching the metrics when the layout is clean, so they are
    // recomputed before drawing.
    ComputePageMetrics();
    layoutPage(target, page);
}

void qcPrinter::drawHeaderFooter(Surface &target, int page, bool header)
{
    // Uses the slot that SelectHeaderFooter chose for this page; -1 means none.
    const int index = header ? m_headerIndex : m_footerIndex;
    if (index < 0)
        return;
    qcTextItem *item = header ? Header(index) : Footer(index);
    item->ReplacePageTokens(page, m_pageTotal, m_appName);
    item->ensureMeasured();
    const double left = m_metrics.MarginLeftTw + item->IndentLeftTw();
    const double right = m_metrics.PageWidth - m_metrics.MarginRightTw - item->IndentRightTw();
    double top, bottom;
    // A header starts at the top margin, and a footer ends at the bottom margin.
    if (header) {
        top = m_metrics.MarginTopTw;
        bottom = top + item->HeightTw();
    } else {
        bottom = m_metrics.PageHeight - m_metrics.MarginBottomTw;
        top = bottom - item->HeightTw();
    }
    int lines = 0;
    // Kind 2 or 3 makes RenderItem draw the token-replaced text.
    RenderItem(*item, target, 0, lines, left, right, top, bottom, true, header ? 2 : 3);
}

void qcPrinter::layoutPage(Surface &target, int page)
{
    const int n = m_items->Count();
    // The page equal to the counted total gets the last-page slots, as it did in the count.
    SelectHeaderFooter(page, page == m_pageTotal);
    // Absolute items of this page (and of every page).
    for (int i = 0; i < n; ++i) {
        qcTextItem *item = m_items->at(i);
        // AbsPage -1 puts the item on every page.
        if (!item->Absolute() || (item->AbsPage() != page && item->AbsPage() != -1))
            continue;
        const double left = m_metrics.MarginLeftTw + item->IndentLeftTw();
        const double right = m_metrics.PageWidth - m_metrics.MarginRightTw - item->IndentRightTw();
        const double top = m_metrics.MarginTopTw + item->TopTw() + item->TopShift();
        const double h = item->MaxHeightTw() > 0 ? item->MaxHeightTw() : item->HeightTw();
        // The box ends at the item's height when that fits below its top; otherwise it is clipped
        // at the bottom margin.
        const double bottom = (m_metrics.PageHeight - top >= h) ? top + h : m_metrics.PageHeight - m_metrics.MarginBottomTw;
        int lines = 0;
        RenderItem(*item, target, 0, lines, left, right, top, bottom, true, 0);
    }
    drawHeaderFooter(target, page, true);

    const double bodyTop = m_metrics.MarginTopTw + m_metrics.HeaderHeight;
    const double bodyBottom = m_metrics.PageHeight - m_metrics.MarginBottomTw - m_metrics.FooterHeight;
    double y = bodyTop;
    // Pages past the recorded starts, made only by absolute items, get no flowing text.
    if (page <= int(m_pageStarts.size())) {
        const PageStart from = m_pageStarts[size_t(page - 1)];
        // The last recorded page runs to the end of the items.
        const PageStart to = page < int(m_pageStarts.size()) ? m_pageStarts[size_t(page)] : PageStart{n, 0, true};
        for (int i = from.item; i < n && i <= to.item; ++i) {
            qcTextItem *item = m_items->at(i);
            if (item->Absolute())
                continue;
            const int firstLine = (i == from.item) ? from.line : 0;
            const int endLine = (i == to.item) ? to.line : item->LineCount();
            if (i == to.item && endLine <= firstLine)
                break;
            const bool continued = (i == from.item) && (from.line > 0 || !from.firstPart);
            // A continued part resumes at its first line's position, which is one-based because
            // RenderItem subtracts 1.
            const int startPos = continued ? item->lineStart(firstLine) + 1 : 0;
            const double left = m_metrics.MarginLeftTw + item->IndentLeftTw();
            const double right = m_metrics.PageWidth - m_metrics.MarginRightTw - item->IndentRightTw();
            // The item's box ends where the item ends (its border and its
            // underline are drawn there), never below the body.
            const double height = continued ? RemainingItemHeight(i + 1, firstLine) : item->HeightTw();
            const double bottom = std::min(y + height, bodyBottom);
            int linesDone = firstLine;
            RenderItem(*item, target, startPos, linesDone, left, right, y, bottom, true, 0, endLine - firstLine,
                       firstLine);
            // The next item starts where RenderItem left the pen.
            y = target.currentY;
        }
    }
    drawHeaderFooter(target, page, false);
    // Only a printer surface is told that the page ends.
    if (target.isPrinter())
        target.endPage();
}

// ---------------------------------------------------------------- rendering

namespace {
// The box starts 90 to the left of the text; shading -1 means no fill, and a line width of 0 means
// no frame.
void drawItemBox(Surface &target, double top, double left, double width, double height, int lineWidth,
                 qint32 borderColour, qint32 shading)
{
    if (shading != -1)
        target.fillRect(left - 90, top, width + 90, height, shading);
    if (lineWidth > 0)
        target.drawRect(left - 90, top, width + 90, height, lineWidth, borderColour);
}

// Prints the characters from..to (indices) at x, y; tags met are applied.
void printTextRun(Surface &target, const qcTextItem &item, const QString &text, int from, int to, double x, double y,
                  double perBlank, double perChar, RunState &state)
{
    // Tags are applied to the run state and the surface, not drawn. Each character moves x by its
    // width plus the justification share for a blank or for any other character.
    for (int i = from; i <= to && i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('<')) {
            const Tag t = parseTag(text, i);
            if (t.kind != Tag::None) {
                applyTag(t, state, item);
                target.font = state.font;
                target.textColour = state.colour;
                i = t.end;
                continue;
            }
        }
        target.drawChar(x, y, c);
        x += target.charWidth(c) + (c == QLatin1Char(' ') ? perBlank : perChar);
    }
}
} // namespace

// Returns 0 when the item ends within the area, otherwise the one-based position where the next
// part starts. linesDone counts the full lines placed. A lineLimit of 0 or more stops after that
// many lines, as the page walk does; a negative one stops at the area's height.
int qcPrinter::RenderItem(qcTextItem &item, Surface &target, int startPos, int &linesDone, double left, double right,
                          double top, double bottom, bool output, int kind, int lineLimit, int firstLine)
{
    FontMetricsSource &pm = Printer::instance().metrics();
    const double fullWidth = right - left;
    const double areaHeight = bottom - top;
    const bool first = startPos <= 0;
    target.currentY = top;
    double used = 0;
    if (first && !item.Absolute()) {
        target.currentY += item.TopTw();
        used = item.TopTw();
    }
    const QString &text = (kind == 2 || kind == 3) ? item.TokenText() : item.Text();
    RunState state = item.baseState();
    // A resumed part starts at startPos - 1, clamped to the text's length.
    const int startIndex = first ? 0 : std::min(int(text.size()), startPos - 1);
    if (first) {
        item.setRunAlignment(item.Alignment());
        item.setRunIndentLeft(0);
        item.setRunIndentRight(0);
        item.setSegIndentLeft(0);
        item.setSegIndentRight(0);
    } else {
        // Tags before the start are replayed so the font, alignment and indents are as they were
        // at the break.
        replayTags(text, 0, startIndex, state, item);
        item.setRunAlignment(state.align);
        item.setRunIndentLeft(state.indentLeft);
        item.setRunIndentRight(state.indentRight);
        item.setSegIndentLeft(state.indentLeft);
        item.setSegIndentRight(state.indentRight);
    }
    target.font = state.font;
    target.textColour = state.colour;
    // The breaker's state reads ahead through each line, while drawState follows only what has
    // been drawn, so each line is drawn with the state it began with.
    RunState drawState = state;

    const double avail = fullWidth - item.SegIndentLeft() - item.SegIndentRight();
    if (item.ShowBorder() && output) {
        const double offset = (first && !item.Absolute()) ? item.TopTw() : 0;
        drawItemBox(target, top + offset, left, avail, areaHeight - offset, item.BorderLine(), item.BorderColor(),
                    item.BorderShading());
    }
    // Callers take this 0 as the whole item being placed.
    if (avail <= 0)
        return 0; // no room for a character: nothing is placed

    LineBreaker breaker(text, item, pm, fullWidth, startIndex, state);
    BrokenLine line;
    int placed = 0;
    bool atLineStart = true;
    const double spacing = item.LineSpacingTw();
    for (;;) {
        // The limit is checked only at a line's start, and only while the item has lines left by
        // its count.
        if (lineLimit >= 0 && atLineStart && placed >= lineLimit && firstLine + placed < item.LineCount()) {
            // The rest belongs to the next page; the breaker has not read it.
            BrokenLine peek;
            if (breaker.next(peek))
                return peek.start + 1;
            break;
        }
        if (!breaker.next(line))
            break;
        // In height mode a line that would pass the area's bottom ends the part, and its start is
        // returned.
        if (lineLimit < 0 && used + line.tallest > areaHeight)
            return line.start + 1;

        const double segLeft = item.SegIndentLeft();
        const double segRight = item.SegIndentRight();
        const double availNow = fullWidth - segLeft - segRight;
        item.setRunAlignment(breaker.state.align);
        if (output) {
            target.font = drawState.font;
            target.textColour = drawState.colour;
            const int align = item.RunAlignment();
            double x = left + segLeft;
            double perBlank = 0, perChar = 0;
            // 1 centres, 2 aligns right, and 3 justifies only lines ended by overflow, so the last
            // line of a paragraph stays left.
            if (align == 1) {
                x = left + (availNow - line.width) / 2;
            } else if (align == 2) {
                x = right - line.width;
            } else if (align == 3
                       && (line.end == BrokenLine::OverflowAfterBreak || line.end == BrokenLine::OverflowNoBreak)) {
                // The line's text without its tags and without leading or trailing blanks, used to
                // count the gaps to widen.
                QString plain;
                for (int i = line.start; i <= line.runEnd; ++i) {
                    const QChar c = text.at(i);
                    if (c == QLatin1Char('<')) {
                        const Tag t = parseTag(text, i);
                        if (t.kind != Tag::None && t.end <= line.runEnd) {
                            i = t.end;
                            continue;
                        }
                    }
                    plain += c;
                }
                while (plain.startsWith(QLatin1Char(' ')))
                    plain.remove(0, 1);
                while (plain.endsWith(QLatin1Char(' ')))
                    plain.chop(1);
                const int blanks = int(plain.count(QLatin1Char(' ')));
                const double extra = availNow - line.width;
                const double blankWidth = target.charWidth(QLatin1Char(' '));
                // With extra 600, 2 blanks and a blank 60 wide, 300 per blank exceeds 180. Ten
                // characters then give a divisor of 9 + 4 = 13, about 46 per character and 138 per
                // blank.
                if (blanks == 0 || (static_cast<long long>(std::nearbyint(extra)) / blanks) > 3 * blankWidth) {
                    // Too much for the blanks alone: spread over the characters,
                    // a blank taking three times a character's share. A line of
                    // one character has nothing to spread between.
                    const int divisor = int(plain.size()) - 1 + 2 * blanks;
                    if (divisor > 0) {
                        perChar = extra / divisor;
                        perBlank = 3 * perChar;
                    }
                } else {
                    perBlank = extra / blanks;
                }
            }
            // Any other alignment draws nothing, but the tags are still replayed so the state
            // stays in step.
            if (align >= 0 && align <= 3)
                printTextRun(target, item, text, line.start, line.runEnd, x, target.currentY, perBlank, perChar,
                             drawState);
            else
                replayTags(text, line.start, line.runEnd + 1, drawState, item);
            if (item.UnderlineAll() > 0) {
                // The line is drawn at the height of the line's tallest character below its top.
                const double ly = target.currentY + line.tallest;
                target.drawLine(left + segLeft, ly, left + segLeft + availNow, ly, item.UnderlineAll(),
                                item.BorderColor());
            }
        } else {
            replayTags(text, line.start, line.runEnd + 1, drawState, item);
        }
        item.setRunIndentLeft(breaker.state.indentLeft);
        item.setRunIndentRight(breaker.state.indentRight);
        // A segment leaves y unchanged: the next piece continues on the same line with the new
        // indents.
        if (line.segment()) {
            item.setSegIndentLeft(item.RunIndentLeft());
            item.setSegIndentRight(item.RunIndentRight());
            atLineStart = false;
        } else {
            used += line.tallest + spacing;
            target.currentY += line.tallest + spacing;
            ++linesDone;
            ++placed;
            atLineStart = true;
        }
        target.font = drawState.font;
        target.textColour = drawState.colour;
    }
    // The item's underline goes at the box's bottom.
    if (item.Underline() > 0 && output)
        target.drawLine(left, bottom, right, bottom, item.Underline(), item.BorderColor());
    return 0;
}

// ---------------------------------------------------------------- printing

int qcPrinter::PrintDoc(int pageFrom, int pageTo, int copies, bool collate, int printerNumber)
{
    Printer &printer = Printer::instance();
    // Another printer may differ in orientation and page size, so the orientation is probed again
    // and the layout dirtied.
    if (printerNumber != m_printerIndex) {
        printer.select(printerNumber);
        m_orientationChangeable = probeOrientation();
        m_printerIndex = printerNumber;
        m_dirty = true;
    }
    if (copies < 1)
        copies = 1;
    BusyCursor busy;
    Pages();
    std::unique_ptr<PrintJob> job = printer.startJob(m_appName.isEmpty() ? QStringLiteral("lumaren") : m_appName);
    try {
        Surface &surface = job->surface();
        // Collated copies repeat the whole range (1, 2, 3, 1, 2, 3); uncollated ones repeat each
        // page (1, 1, 2, 2, 3, 3).
        if (copies == 1 || collate) {
            for (int c = 0; c < copies; ++c)
                LayoutPages(surface, pageFrom, pageTo);
        } else {
            for (int p = pageFrom; p <= pageTo; ++p)
                for (int c = 0; c < copies; ++c)
                    LayoutPages(surface, p, p);
        }
        job->finish();
    } catch (...) {
        job->abort();
        throw;
    }
    return copies;
}

void setUpPages(qcPrinter &doc, const QString &fontName, const QString &headerText)
{
    doc.ResetItems();
    doc.setAppName(QString());
    // The scale mode is set first, so the margins that follow are read as millimetres.
    doc.setScaleMode(ScaleMillimetres);
    doc.setMarginBottom(20);
    doc.setMarginTop(10);
    doc.setMarginLeft(10);
    doc.setMarginRight(10);
    qcTextItem *head = doc.Header(3);
    // An empty headerText leaves the newly made item's text as it is.
    if (!headerText.isEmpty())
        head->setText(headerText);
    head->setFontName(fontName);
    head->setFontSize(10);
    head->setAlignment(2);
    head->setFontBold(true);
    // Slot 3 serves even pages and slot 2 odd ones; slot 0 gets a copy of the format but is not
    // switched on here.
    doc.HeaderCopy(3, 2);
    doc.HeaderCopy(3, 0);
    doc.SetHeader(3, true);
    doc.SetHeader(2, true);
}

void setUpNumberedPages(qcPrinter &doc, const QString &fontName)
{
    // ReplacePageTokens fills in #pagenumber# and #pagetotal# for each page as it is counted and
    // drawn.
    setUpPages(doc, fontName, QStringLiteral("#pagenumber# / #pagetotal# .oldal"));
}

} // namespace lum::print
