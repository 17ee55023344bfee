/*
 * Holds the text items of a print list and the storage that keeps millions of them small. Each
 * qcTextItem points to an interned ItemFormat from FormatPool, counted through users, keeps its
 * text as a TextStore handle through PackedText, and lives in a 64-byte slot from ItemSlabs
 * through its own operator new and delete. GetSize breaks the text into lines with LineBreaker on
 * the printer's metrics and records each line's height, the width and the running height. Setters
 * that affect layout call changed(), which zeroes m_measuredFor so that ensureMeasured measures
 * again, and notify the owner. qcTextItemCol owns items in order and indexes them by lower-cased
 * key.
 */
#include "print/textitem.h"

#include "platform/clock.h"
#include "print/markup.h"
#include "print/printer.h"
#include "print/textstore.h"
#include "print/units.h"

#include <QLocale>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unordered_map>
#include <utility>

namespace lum::print {

// ---------------------------------------------------------------- shared formats

bool ItemFormat::sameAs(const ItemFormat &o) const
{
    // Every field but users takes part, owner included, so items of different owners never share a
    // format; the font name is compared with sameText.
    return sameText(fontName, o.fontName) && fontSize == o.fontSize && lineSpacing == o.lineSpacing
           && fontColor == o.fontColor && alignment == o.alignment && borderColor == o.borderColor
           && borderShading == o.borderShading && newPage == o.newPage && scaleMode == o.scaleMode
           && borderLine == o.borderLine && underline == o.underline && underlineAll == o.underlineAll && bold == o.bold
           && italic == o.italic && fontUnderline == o.fontUnderline && showBorder == o.showBorder && owner == o.owner;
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
    // Checks the ring of recent formats first, then the hash bucket. A match gains a user and is
    // returned; otherwise a heap copy with one user is added.
    const ItemFormat *intern(const ItemFormat &f)
    {
        // A list adds its item with the default format first, then its own.
        for (const ItemFormat *recent : m_recent)
            if (recent && recent->sameAs(f)) {
                ++recent->users;
                return recent;
            }
        // Different formats can share a hash, so each one in the bucket is compared in full.
        const size_t h = hashOf(f);
        auto range = m_formats.equal_range(h);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second->sameAs(f)) {
                ++it->second->users;
                remember(it->second);
                return it->second;
            }
        auto *copy = new ItemFormat(f);
        copy->users = 1;
        m_formats.emplace(h, copy);
        remember(copy);
        return copy;
    }
    // A format is deleted only when its last user releases it. It is removed from the map by
    // pointer, and from the ring so that a freed pointer is never matched again.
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
        for (const ItemFormat *&recent : m_recent)
            if (recent == f)
                recent = nullptr;
        delete f;
    }
    // Every new item starts with it: the pool keeps it, so that it is not made
    // again for each item of a list.
    const ItemFormat *defaultFormat()
    {
        // intern gives the pool's own reference, and each call adds one for the caller, so the
        // default never drops to zero and m_default stays valid.
        if (!m_default)
            m_default = intern(ItemFormat());
        ++m_default->users;
        return m_default;
    }

private:
    static size_t hashOf(const ItemFormat &f)
    {
        // Any two formats sameAs treats as equal must hash equal here, or intern would keep
        // duplicates. The four flags are packed into one value, and owner is hashed by address.
        size_t h = qHash(f.fontName);
        for (qint64 v : {qint64(f.fontColor), qint64(f.alignment), qint64(f.borderColor), qint64(f.borderShading),
                         qint64(f.newPage), qint64(f.scaleMode), qint64(f.borderLine), qint64(f.underline),
                         qint64(f.underlineAll),
                         qint64(f.bold | f.italic << 1 | f.fontUnderline << 2 | f.showBorder << 3)})
            h = h * 1000003u ^ size_t(v);
        h = h * 1000003u ^ qHash(f.fontSize);
        h = h * 1000003u ^ qHash(f.lineSpacing);
        h = h * 1000003u ^ std::hash<const void *>()(f.owner);
        return h;
    }
    void remember(const ItemFormat *f)
    {
        m_recent[m_nextRecent] = f;
        // The index wraps over the four slots, so the oldest entry is overwritten.
        m_nextRecent = (m_nextRecent + 1) % std::size(m_recent);
    }
    std::unordered_multimap<size_t, const ItemFormat *> m_formats;
    const ItemFormat *m_recent[4] = {};
    const ItemFormat *m_default = nullptr;
    size_t m_nextRecent = 0;
};
} // namespace

// ---------------------------------------------------------------- packed text

namespace {
// The tags a list writes on every line, each kept as one byte from 0xF5 on
// (bytes that never occur in UTF-8). Only these exact spellings are coded;
// any other spelling stays as it was written.
constexpr std::string_view kCodedTags[] = {"</LINDENT>", "<LINDENT=", "<b>", "</b>", "</RINDENT>", "<RINDENT="};
// A tag's code is this value plus its index in kCodedTags, and toString decodes with the same
// array, so the array's order fixes the stored bytes.
constexpr unsigned char kFirstTagCode = 0xF5;
// The first byte of every stored record says which of these forms follows.
enum : char { PlainUtf8 = 0, Utf16 = 1, CodedUtf8 = 2 };

// Appends UTF-8 bytes with the coded tags replaced by their codes; false
// when there was none.
bool appendCoded(std::string_view utf8, std::string &out)
{
    // Text between tags is copied as is. A '<' that starts none of the tags is copied alone and
    // the scan resumes after it. For example, "<b>Hi</b>" becomes the code of "<b>", then "Hi",
    // then the code of "</b>", and the function returns true. A '<' byte never occurs inside a
    // multi-byte UTF-8 sequence, so the split keeps characters whole.
    bool coded = false;
    size_t i = 0;
    while (i < utf8.size()) {
        const size_t lt = utf8.find('<', i);
        if (lt == std::string_view::npos)
            break;
        out.append(utf8.data() + i, lt - i);
        size_t t = 0;
        for (; t < std::size(kCodedTags); ++t)
            if (utf8.substr(lt, kCodedTags[t].size()) == kCodedTags[t])
                break;
        if (t < std::size(kCodedTags)) {
            out += char(kFirstTagCode + t);
            i = lt + kCodedTags[t].size();
            coded = true;
        } else {
            out += '<';
            i = lt + 1;
        }
    }
    // The tail after the last '<', or the whole text when it has none.
    if (i < utf8.size())
        out.append(utf8.data() + i, utf8.size() - i);
    return coded;
}
} // namespace

namespace {
// The text set last, as given: an item is measured right after its text is
// set, and reading it back from the store would only make the same string.
struct LastSet {
    // Zero means no text has been set.
    TextStore::Handle handle = 0;
    QString text;
};
LastSet &lastSet()
{
    static LastSet *last = new LastSet; // outlives static items
    return *last;
}
} // namespace

PackedText::~PackedText()
{
    release();
}

void PackedText::release()
{
    if (!m_handle)
        return;
    LastSet &last = lastSet();
    // The cache is cleared so it never answers for a handle that has been released.
    if (last.handle == m_handle)
        last = LastSet{};
    TextStore::instance().release(std::exchange(m_handle, 0));
}

void PackedText::set(const QString &text)
{
    release();
    // Empty text stores nothing; the handle stays 0, and toString returns an empty string.
    if (text.isEmpty())
        return;
    // Text with unpaired surrogates would not survive UTF-8, so its raw UTF-16 units are stored
    // instead.
    const bool wide = !QStringView(text).isValidUtf16();
    // One buffer per thread is reused by every call rather than built for each item.
    thread_local std::string record;
    record.clear();
    if (wide) {
        record += char(Utf16);
        record.append(reinterpret_cast<const char *>(text.constData()), size_t(text.size()) * sizeof(QChar));
    } else {
        const QByteArray utf8 = text.toUtf8();
        record += char(PlainUtf8);
        // The form byte stays PlainUtf8 unless a tag was actually coded, so most records decode
        // with a single fromUtf8.
        if (appendCoded(std::string_view(utf8.constData(), size_t(utf8.size())), record))
            record[0] = char(CodedUtf8);
    }
    // The store takes a 32-bit size; a larger record is refused as an allocation failure.
    if (record.size() > std::numeric_limits<quint32>::max())
        throw std::bad_alloc();
    m_handle = TextStore::instance().add(record.data(), quint32(record.size()));
    LastSet &last = lastSet();
    last.handle = m_handle;
    last.text = text;
}

QString PackedText::toString() const
{
    if (!m_handle)
        return QString();
    const LastSet &last = lastSet();
    if (last.handle == m_handle)
        return last.text;
    // The record is the form byte followed by the payload. For example, "<b>x" is stored as
    // CodedUtf8, the code of "<b>" and 'x', and decodes back to "<b>x".
    const std::string_view stored = TextStore::instance().read(m_handle);
    const char form = stored.front();
    const char *bytes = stored.data() + 1;
    const auto size = quint32(stored.size() - 1);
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

namespace {
// Items are allocated in slabs of 256 KiB, aligned to their size so that an
// item finds its slab from its address: malloc would add 8 bytes to each of
// millions of items and round them up. A freed item's place is used again,
// and a slab whose items have all gone is given back to the system.
class ItemSlabs {
public:
    static ItemSlabs &instance()
    {
        static ItemSlabs *slabs = new ItemSlabs; // outlives static items
        return *slabs;
    }

    // The current slab is replaced only when it has neither a freed place nor an unbumped one. A
    // slab from the with-room list is then taken off the list; otherwise a new slab is mapped.
    void *allocate()
    {
        Slab *s = m_current;
        if (!s || (!s->free && s->bumped == kPlaces)) {
            if (m_withRoom) {
                s = m_withRoom;
                unlink(s);
            } else {
                s = newSlab();
            }
            m_current = s;
        }
        void *p;
        if (s->free) {
            p = s->free;
            // The next freed place is read from the first bytes of the one being handed out.
            std::memcpy(&s->free, p, sizeof(void *));
        } else {
            p = reinterpret_cast<char *>(s) + kFirst + size_t(s->bumped++) * kSlot;
        }
        ++s->live;
        return p;
    }

    void release(void *p)
    {
        // Clearing the low address bits finds the slab header; this works only because newSlab
        // aligns every slab to kSlabBytes.
        auto *s = reinterpret_cast<Slab *>(reinterpret_cast<quintptr>(p) & ~quintptr(kSlabBytes - 1));
        std::memcpy(p, &s->free, sizeof(void *));
        s->free = p;
        --s->live;
        // The current slab is never unmapped or listed here, so freeing and allocating again on it
        // does not map and unmap a slab.
        if (s == m_current)
            return;
        // An emptied slab is unmapped; a partly used one joins the with-room list once.
        if (s->live == 0) {
            if (s->listed)
                unlink(s);
            munmap(s, kSlabBytes);
        } else if (!s->listed) {
            link(s);
        }
    }

private:
    static constexpr size_t kSlabBytes = 256 * 1024;
    struct Slab {
        Slab *prev = nullptr, *next = nullptr; // the slabs with room, but the current one
        void *free = nullptr;                  // freed places, linked through their first bytes
        quint32 bumped = 0;                    // places used from the start
        quint32 live = 0;
        bool listed = false;
    };
    static constexpr size_t kSlot = sizeof(qcTextItem);
    // The header is rounded up to the item's alignment, so the first place is aligned.
    static constexpr size_t kFirst =
        (sizeof(Slab) + alignof(qcTextItem) - 1) / alignof(qcTextItem) * alignof(qcTextItem);
    // With a 64-byte item and a 64-byte header, this gives (262144 - 64) / 64 = 4095 places.
    static constexpr quint32 kPlaces = quint32((kSlabBytes - kFirst) / kSlot);
    // Each place must hold the free-list pointer written into it when freed.
    static_assert(kSlot % alignof(qcTextItem) == 0 && kSlot >= sizeof(void *));

    static Slab *newSlab()
    {
        // Twice the size, then the parts before and after the aligned slab are given back.
        void *raw = mmap(nullptr, 2 * kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        const quintptr start = reinterpret_cast<quintptr>(raw);
        // For example, if the mapping starts 64 KiB past a 256 KiB boundary, aligned is 192 KiB
        // later: those 192 KiB are unmapped in front, and the last 64 KiB after the slab are
        // unmapped too.
        const quintptr aligned = (start + kSlabBytes - 1) & ~quintptr(kSlabBytes - 1);
        if (aligned > start)
            munmap(raw, aligned - start);
        if (const quintptr end = start + 2 * kSlabBytes; end > aligned + kSlabBytes)
            munmap(reinterpret_cast<void *>(aligned + kSlabBytes), end - aligned - kSlabBytes);
        // Its pages made at once: one call instead of a fault for each page as
        // the items fill it (a list of millions of items fills every page).
        madvise(reinterpret_cast<void *>(aligned), kSlabBytes, MADV_POPULATE_WRITE);
        // The header is constructed at the start of the aligned block, and items follow from
        // kFirst.
        return new (reinterpret_cast<void *>(aligned)) Slab;
    }
    // Pushes the slab onto the front of the with-room list.
    void link(Slab *s)
    {
        s->prev = nullptr;
        s->next = m_withRoom;
        if (m_withRoom)
            m_withRoom->prev = s;
        m_withRoom = s;
        s->listed = true;
    }
    // When the slab is the head of the list, m_withRoom itself is moved on.
    void unlink(Slab *s)
    {
        (s->prev ? s->prev->next : m_withRoom) = s->next;
        if (s->next)
            s->next->prev = s->prev;
        s->prev = s->next = nullptr;
        s->listed = false;
    }

    Slab *m_current = nullptr;
    Slab *m_withRoom = nullptr;
};
} // namespace

void *qcTextItem::operator new(size_t size)
{
    // A derived class of another size uses the global allocator, since slots are exactly
    // sizeof(qcTextItem).
    if (size != sizeof(qcTextItem))
        return ::operator new(size);
    return ItemSlabs::instance().allocate();
}

void qcTextItem::operator delete(void *p, size_t size)
{
    if (!p)
        return;
    // The size must match the one operator new saw, so each block goes back where it came from.
    if (size != sizeof(qcTextItem)) {
        ::operator delete(p);
        return;
    }
    ItemSlabs::instance().release(p);
}

// A list of millions of lines holds millions of items.
static_assert(sizeof(qcTextItem) == 64, "a text item takes one cache line");

// Each item starts on the pool's shared default format and holds a reference to it.
qcTextItem::qcTextItem() : m_format(FormatPool::instance().defaultFormat()) { }

void qcTextItem::setPages(int start, int end)
{
    m_endPage = end;
    // The start is kept as a distance before the end, clamped below the sentinel; a start of 0
    // stores the sentinel. For example, start 5 and end 7 store 2, while start 9 and end 7 clamp
    // to 0.
    m_startBefore = start == 0 ? kNoStartPage : quint32(std::clamp(end - start, 0, int(kNoStartPage) - 1));
}

qcTextItem::~qcTextItem()
{
    dropLines();
    // The item's reference to its format is dropped last, after its lines.
    FormatPool::instance().release(m_format);
}

// Zero or one line lives inline in m_lines.one; only more than one uses the heap array.
void qcTextItem::dropLines()
{
    if (m_lineCount > 1)
        delete[] m_lines.many;
    m_lines.one = Line{0, 0};
    m_lineCount = 0;
}

void qcTextItem::setOwner(ItemOwner *owner)
{
    editFormat([owner](ItemFormat &f) { f.owner = owner; });
}

template <class Edit>
void qcTextItem::editFormat(Edit edit)
{
    // The pooled format is never changed in place: a copy is edited and interned. Since f is a
    // copy, releasing m_format afterwards, even if that deletes it, leaves f intact.
    ItemFormat f = *m_format;
    f.users = 0;
    edit(f);
    // An edit that changes nothing leaves the item's format and the pool as they are.
    if (f.sameAs(*m_format))
        return;
    FormatPool &pool = FormatPool::instance();
    const ItemFormat *shared = pool.intern(f);
    pool.release(m_format);
    m_format = shared;
}

void qcTextItem::setBaseFormat(const QString &fontName, double fontSize, bool bold, bool italic, bool underline,
                               qint32 colour, int alignment, int scaleMode, ItemOwner *owner)
{
    // All fields change in one edit, so only the final format is interned.
    editFormat([&](ItemFormat &f) {
        f.owner = owner;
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
    m_measuredFor = 0;
}
void qcTextItem::setBorderLine(int px)
{
    editFormat([px](ItemFormat &f) { f.borderLine = qint16(px); });
    m_measuredFor = 0;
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
    // A zero key makes the next ensureMeasured run GetSize again.
    m_measuredFor = 0;
    if (ItemOwner *o = owner())
        o->itemChanged();
}

double qcTextItem::MaxHeight() const
{
    // The flag passed to the conversion is true for horizontal lengths (left, width, indents) and
    // false for vertical ones.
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
    // Unlike setTop, this leaves the measurement and the owner untouched.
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

// Lines are numbered from 1, and 0 is allowed and returns 0. Each line's height is its tallest
// part plus the line spacing; the last line also gets the border's extra. For example, a tallest
// of 240, spacing 0 and an extra of 30 give 270 for the last line.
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
    // The size passed to the font is at least 1 point, so a format with size 0 still measures.
    s.font = FontSpec{f.fontName, f.fontSize > 0 ? double(f.fontSize) : 1.0, f.bold, f.italic, f.fontUnderline};
    s.colour = f.fontColor;
    s.align = f.alignment;
    return s;
}

double qcTextItem::baseWidthTw() const
{
    const ItemOwner *o = owner();
    const double margins = o ? o->horizontalMarginsTw() : 0;
    // For example, a page 12000 twips wide with 1440 of margins and a 360 left indent gives 10200.
    return Printer::instance().pageWidth() - margins - IndentLeftTw() - IndentRightTw();
}

void qcTextItem::GetSize()
{
    Printer &printer = Printer::instance();
    const double base = baseWidthTw();
    // Old lines and the border extra are cleared first, so an early return leaves no stale lines.
    dropLines();
    setExtra(&ItemExtra::lastLineExtra, 0.0f);
    m_measuredFor = measureKey(printer.generation());
    m_measuredWidth = float(base);
    if (base <= 0) {
        // No room for a single character: nothing is placed.
        m_lineCount = 0;
        m_width = 0;
        // For a non-absolute item, the height still counts its top offset.
        m_height = m_absolute ? 0 : float(TopTw());
        return;
    }
    double running = m_absolute ? 0 : TopTw();
    double width = 0;
    int count = 0;
    const float spacing = m_format->lineSpacing;
    const QString text = source();
    // One vector is shared between calls, so a long list does not allocate one for each item.
    static std::vector<Line> lines; // reused
    lines.clear();
    LineBreaker breaker(text, *this, printer.metrics(), base, 0, baseState());
    BrokenLine line;
    while (breaker.next(line)) {
        // Pieces the breaker reports as segments are not counted as lines.
        if (line.segment())
            continue;
        lines.push_back(Line{float(line.tallest), qint32(line.lineBegin)});
        ++count;
        running += float(line.tallest) + spacing;
        width = std::max(width, line.width);
    }
    if (count == 1) {
        m_lines.one = lines.front();
    } else if (count > 1) {
        m_lines.many = new Line[lines.size()];
        std::copy(lines.begin(), lines.end(), m_lines.many);
    }
    // Lines past kMaxLines are kept but never laid out, as the original's
    // Integer count stopped there.
    m_lineCount = quint32(std::min(count, int(kMaxLines)));
    const double avail = breaker.availableWidth();
    // A single line keeps its own width, capped by the room; any more lines take the full
    // available width.
    m_width = float(count <= 1 ? std::min(width, avail) : avail);
    if (m_format->showBorder && m_format->borderLine >= 1 && count > 0)
        setExtra(&ItemExtra::lastLineExtra, float(m_format->borderLine * printer.twipsPerPixel()));
    m_height = float(running);
}

void qcTextItem::ensureMeasured()
{
    // The item is measured again if it was never measured, if the printer's generation has
    // changed, or if the available width now differs.
    if (m_measuredFor != 0 && m_measuredFor == measureKey(Printer::instance().generation())
        && m_measuredWidth == float(baseWidthTw()))
        return;
    GetSize();
}

void qcTextItem::ReplacePageTokens(int pageNumber, int pageTotal, const QString &appName)
{
    const QDateTime now = lum::clock::now();
    const QLocale loc = QLocale::system();
    // Tokens are replaced in the text Text() returns. The result is kept apart in tokenText, and
    // the measurement is dropped only when that result has changed.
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
        m_measuredFor = 0;
    }
}

// ---------------------------------------------------------------- qcTextItemCol

qcTextItemCol::qcTextItemCol() = default;
qcTextItemCol::~qcTextItemCol() = default;

qcTextItem *qcTextItemCol::Item(int position) const
{
    // Positions run from 1 to Count().
    if (position < 1 || position > Count())
        throw PrintError(ErrSubscript, QStringLiteral("Subscript out of range"));
    return m_items[size_t(position - 1)].get();
}

qcTextItem *qcTextItemCol::Item(const QString &key) const
{
    // Keys are lower-cased on both insert and lookup, so lookups ignore case; an unknown key
    // throws.
    qcTextItem *item = m_byKey.value(key.toLower());
    if (!item)
        throw PrintError(ErrInvalidArgument, QStringLiteral("Invalid procedure call or argument"));
    return item;
}

// The key indexes are cleared before the erase, so they never hold the pointer of an item that has
// been removed.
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
    // A missing key throws from Item; a found item is located by a linear search and removed by
    // its position.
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
    // The duplicate check runs before anything is stored, so a failed Add leaves the collection
    // unchanged. Empty keys are never indexed, so any number of items may have one.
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
