#include "data/collation.h"

// The same source builds the program's collation and the loadable extension
// for the sqlite3 tool (huextension.cpp); the extension reaches SQLite through
// the routines the tool hands over instead of linking a second copy.
#ifdef LUMAREN_SQLITE_EXTENSION
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace lum::data {
namespace {

// Base letters step by 8, leaving room for their accented forms.
constexpr unsigned kLetterBase = 1000;
// Characters without a place of their own sort after every letter, by code unit.
constexpr unsigned kOtherBase = 100000;

unsigned accentedWeight(char16_t folded)
{
    auto letter = [](char base, unsigned step) { return kLetterBase + unsigned(base - 'a') * 8 + step; };
    switch (folded) {
    case u'á': return letter('a', 1);
    case u'é': return letter('e', 1);
    case u'í': return letter('i', 1);
    case u'ó': return letter('o', 1);
    case u'ö': return letter('o', 2);
    case u'ő': return letter('o', 3);
    case u'ú': return letter('u', 1);
    case u'ü': return letter('u', 2);
    case u'ű': return letter('u', 3);
    default: return 0;
    }
}

inline char16_t fold(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    return QChar(c).toCaseFolded().unicode();
}

constexpr unsigned asciiWeight(unsigned c)
{
    if (c >= 'A' && c <= 'Z')
        c += 32;
    if (c >= 'a' && c <= 'z')
        return kLetterBase + (c - 'a') * 8;
    return c; // blanks, digits and punctuation come before letters
}

constexpr std::array<unsigned, 128> kAsciiWeights = [] {
    std::array<unsigned, 128> w{};
    for (unsigned c = 0; c < 128; ++c)
        w[c] = asciiWeight(c);
    return w;
}();

unsigned computeWeight(char16_t c)
{
    if (c < 0x80)
        return kAsciiWeights[c];
    const char16_t f = fold(c);
    if (f < 0x80)
        return kAsciiWeights[f]; // e.g. the Kelvin sign folds to k
    if (const unsigned w = accentedWeight(f))
        return w;
    return kOtherBase + f;
}

// The weights of the Latin letters of Hungarian and its neighbours, looked up
// rather than folded at every comparison. Made on first use, so that a
// comparison during another file's static initialisation finds it ready.
constexpr char16_t kTabledUnits = 0x180;
const std::array<unsigned, kTabledUnits> &latinWeights()
{
    static const std::array<unsigned, kTabledUnits> table = [] {
        std::array<unsigned, kTabledUnits> w{};
        for (char16_t c = 0; c < kTabledUnits; ++c)
            w[c] = computeWeight(c);
        return w;
    }();
    return table;
}

inline unsigned weight(char16_t c)
{
    return c < kTabledUnits ? latinWeights()[c] : computeWeight(c);
}

// Reads UTF-8 bytes as the UTF-16 code units that SQLite's own conversion
// makes of them: a lead byte takes every continuation byte after it, an
// overlong form, a surrogate or U+FFFE/U+FFFF becomes U+FFFD, a stray
// continuation byte stands for itself, and a character above U+FFFF is a
// surrogate pair.
class Utf8Units {
public:
    Utf8Units(const char *text, std::size_t length)
        : m_p(reinterpret_cast<const unsigned char *>(text)), m_end(m_p + length)
    {
    }

    bool atEnd() const { return m_pending == 0 && m_p == m_end; }
    // No unit half-read and the next byte is ASCII.
    bool atAscii() const { return m_pending == 0 && m_p != m_end && *m_p < 0x80; }
    unsigned char byte() const { return *m_p; }
    void skipByte() { ++m_p; }

    char16_t next()
    {
        if (m_pending != 0) {
            const char16_t low = m_pending;
            m_pending = 0;
            return low;
        }
        std::uint32_t c = *m_p++;
        if (c >= 0xC0) {
            c = kLeadBits[c - 0xC0];
            while (m_p != m_end && (*m_p & 0xC0) == 0x80)
                c = (c << 6) + (0x3F & *m_p++);
            if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE)
                c = 0xFFFD;
        }
        if (c <= 0xFFFF)
            return char16_t(c);
        m_pending = char16_t(0xDC00 | (c & 0x3FF));
        return char16_t(0xD800 | (((c - 0x10000) >> 10) & 0x3FF));
    }

private:
    // The value bits of a lead byte 0xC0..0xFF.
    static constexpr unsigned char kLeadBits[64] = {
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
        0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f,
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00,
    };

    const unsigned char *m_p;
    const unsigned char *m_end;
    char16_t m_pending = 0; // the low half of a surrogate pair, 0 when none
};

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The UTF-8 form of huFold over the units of a stored text, into `out`
// (its room is kept from one call to the next).
void foldUtf8Into(const char *text, std::size_t length, std::string &out)
{
    // The ASCII run at the start (all of most stored texts) folds byte for
    // byte into room made once.
    out.resize(length);
    char *to = out.data();
    std::size_t ascii = 0;
    // Eight bytes at a time: a byte of 'A'..'Z' is one that reaches 0x80
    // when 0x3F is added but not when 0x25 is (no byte under 0x80 carries
    // into the next); its 0x20 bit makes it small.
    constexpr std::uint64_t high = 0x8080808080808080u;
    for (; ascii + 8 <= length; ascii += 8) {
        std::uint64_t w;
        std::memcpy(&w, text + ascii, 8);
        if (w & high)
            break;
        const std::uint64_t upper = (w + 0x3F3F3F3F3F3F3F3Fu) & ~(w + 0x2525252525252525u) & high;
        w |= upper >> 2;
        std::memcpy(to + ascii, &w, 8);
    }
    for (; ascii < length; ++ascii) {
        const auto c = static_cast<unsigned char>(text[ascii]);
        if (c >= 0x80)
            break;
        to[ascii] = char(c | (unsigned(c - 'A') < 26u) << 5);
    }
    out.resize(ascii);
    if (ascii == length)
        return;
    Utf8Units units(text + ascii, length - ascii);
    while (!units.atEnd()) {
        if (units.atAscii()) {
            const unsigned char c = units.byte();
            out += char((c >= 'A' && c <= 'Z') ? c + 32 : c);
            units.skipByte();
            continue;
        }
        const char16_t u = units.next();
        if (QChar::isHighSurrogate(u)) {
            // Not folded, as a lone unit never is: pass the character through.
            const char16_t low = units.next();
            appendUtf8(out, QChar::surrogateToUcs4(u, low));
        } else {
            appendUtf8(out, fold(u));
        }
    }
}

std::string foldUtf8(const char *text, std::size_t length)
{
    std::string out;
    foldUtf8Into(text, length, out);
    return out;
}

int collate(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    return huCompareUtf8(static_cast<const char *>(a), std::size_t(lengthA), static_cast<const char *>(b),
                         std::size_t(lengthB));
}

void hufold(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int bytes = sqlite3_value_bytes(argv[0]);
    const std::string folded = foldUtf8(text, std::size_t(bytes));
    sqlite3_result_text(ctx, folded.data(), int(folded.size()), SQLITE_TRANSIENT);
}

// HUINSTR(x, y): INSTR(HUFOLD(x), HUFOLD(y)), the place (in characters,
// from 1) of the folded y in the folded x, 0 when it is not there, NULL when
// either is. Every searching narrowing and picker runs it on each row it
// passes, so it folds y once per statement and folds each x into a buffer
// kept with it, instead of making two texts per row.
struct FoldedPart {
    std::string part; // the folded y
    std::string text; // room for the folded x of the row at hand
};

void huinstr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto foldInto = [](sqlite3_value *value, std::string &out) {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
        foldUtf8Into(bytes, std::size_t(sqlite3_value_bytes(value)), out);
    };
    // Kept only while y is the same value on every row, so a kept one is
    // never NULL.
    auto *folded = static_cast<FoldedPart *>(sqlite3_get_auxdata(ctx, 1));
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || (!folded && sqlite3_value_type(argv[1]) == SQLITE_NULL)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!folded) {
        auto *made = new FoldedPart;
        foldInto(argv[1], made->part);
        sqlite3_set_auxdata(ctx, 1, made, [](void *p) { delete static_cast<FoldedPart *>(p); });
        // SQLite may let it go at once (a y that is not the same on every row).
        folded = static_cast<FoldedPart *>(sqlite3_get_auxdata(ctx, 1));
        if (!folded) {
            thread_local FoldedPart perRow;
            foldInto(argv[1], perRow.part);
            folded = &perRow;
        }
    }
    std::string &text = folded->text;
    foldInto(argv[0], text);
    // Most texts are a few bytes: a loop on the first byte costs less than
    // a library search set up for long ones.
    const std::string &part = folded->part;
    std::size_t at = 0;
    if (!part.empty()) {
        const char first = part.front();
        const std::size_t rest = part.size() - 1;
        at = std::string::npos;
        for (std::size_t i = 0; i + rest < text.size(); ++i)
            if (text[i] == first && std::memcmp(text.data() + i + 1, part.data() + 1, rest) == 0) {
                at = i;
                break;
            }
        if (at == std::string::npos) {
            sqlite3_result_int64(ctx, 0);
            return;
        }
    }
    // Characters before it: the bytes that start one.
    sqlite3_int64 place = 1;
    for (std::size_t i = 0; i < at; ++i)
        place += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    sqlite3_result_int64(ctx, place);
}

// The length of the common beginning of two byte strings.
std::size_t commonPrefix(const unsigned char *a, const unsigned char *b, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t wa, wb;
        std::memcpy(&wa, a + i, 8);
        std::memcpy(&wb, b + i, 8);
        if (wa != wb) {
            // The first differing byte of the two words, found at once.
            if constexpr (std::endian::native == std::endian::little)
                return i + std::size_t(std::countr_zero(wa ^ wb) / 8);
            break;
        }
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

inline bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The weight of the character at p when it is an ASCII byte or a two-byte
// character below U+0180 (lead byte 0xC2 to 0xC5 and exactly one continuation
// byte, as Utf8Units reads it), and its length in bytes; false for any other.
inline bool shortWeight(const unsigned char *p, const unsigned char *end, unsigned &weightOut, std::size_t &size)
{
    const unsigned char c = *p;
    if (c < 0x80) {
        weightOut = kAsciiWeights[c];
        size = 1;
        return true;
    }
    if (c < 0xC2 || c > 0xC5 || end - p < 2 || !isContinuation(p[1]) || (end - p > 2 && isContinuation(p[2])))
        return false;
    weightOut = latinWeights()[((c & 0x1Fu) << 6) | (p[1] & 0x3Fu)];
    size = 2;
    return true;
}

} // namespace

int huCompare(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned wa = weight(a[i].unicode());
        const unsigned wb = weight(b[i].unicode());
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

int huCompareUtf8(const char *a, std::size_t lengthA, const char *b, std::size_t lengthB)
{
    // Equal bytes weigh alike: skip the common beginning, back to the start of
    // the character in which the texts part (a lead byte takes every
    // continuation byte after it, so a continuation byte where they part may
    // belong to the character before).
    const auto *ba = reinterpret_cast<const unsigned char *>(a);
    const auto *bb = reinterpret_cast<const unsigned char *>(b);
    std::size_t start = commonPrefix(ba, bb, std::min(lengthA, lengthB));
    if ((start < lengthA && isContinuation(ba[start])) || (start < lengthB && isContinuation(bb[start]))) {
        std::size_t k = start;
        while (k > 0 && isContinuation(ba[k - 1]))
            --k;
        if (k > 0 && ba[k - 1] >= 0xC0)
            start = k - 1;
    }

    // Most stored texts are codes, numbers, dates and names: ASCII bytes and
    // the two-byte letters of Latin-1 and Latin Extended-A. Those are weighed
    // straight from the bytes, a character at a time; anything else goes on
    // below, from the character where this stops.
    const unsigned char *pa = ba + start;
    const unsigned char *pb = bb + start;
    const unsigned char *const endA = ba + lengthA;
    const unsigned char *const endB = bb + lengthB;
    for (;;) {
        if (pa == endA || pb == endB)
            return (pa == endA) == (pb == endB) ? 0 : (pa == endA ? -1 : 1);
        unsigned wa, wb;
        std::size_t sizeA, sizeB;
        if (!shortWeight(pa, endA, wa, sizeA) || !shortWeight(pb, endB, wb, sizeB))
            break;
        if (wa != wb)
            return wa < wb ? -1 : 1;
        pa += sizeA;
        pb += sizeB;
    }

    Utf8Units ua(reinterpret_cast<const char *>(pa), std::size_t(endA - pa));
    Utf8Units ub(reinterpret_cast<const char *>(pb), std::size_t(endB - pb));
    for (;;) {
        // Most stored texts are codes, numbers and dates: plain ASCII bytes.
        while (ua.atAscii() && ub.atAscii()) {
            const unsigned char ca = ua.byte();
            const unsigned char cb = ub.byte();
            if (ca != cb) {
                const unsigned wa = kAsciiWeights[ca];
                const unsigned wb = kAsciiWeights[cb];
                if (wa != wb)
                    return wa < wb ? -1 : 1;
            }
            ua.skipByte();
            ub.skipByte();
        }
        const bool atEndA = ua.atEnd();
        const bool atEndB = ub.atEnd();
        if (atEndA || atEndB)
            return atEndA == atEndB ? 0 : (atEndA ? -1 : 1);
        const unsigned wa = weight(ua.next());
        const unsigned wb = weight(ub.next());
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
}

QString huFold(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(fold(text[i].unicode()));
    return out;
}

int registerHuCollation(sqlite3 *handle)
{
    const int rc = sqlite3_create_collation_v2(handle, "HU", SQLITE_UTF8, nullptr, &collate, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    const int folds =
        sqlite3_create_function_v2(handle, "HUFOLD", 1, flags, nullptr, &hufold, nullptr, nullptr, nullptr);
    if (folds != SQLITE_OK)
        return folds;
    return sqlite3_create_function_v2(handle, "HUINSTR", 2, flags, nullptr, &huinstr, nullptr, nullptr, nullptr);
}

void registerSqliteFunctions(sqlite3 *handle)
{
    // A double-quoted name is always an identifier: a misspelt column name
    // must fail rather than silently compare with a text constant.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    registerHuCollation(handle);
}

QString containsClause(const QString &column, const QString &placeholder)
{
    return QStringLiteral("HUINSTR(%1, %2) > 0").arg(column, placeholder);
}

QString prefixClause(const QString &column, const QString &placeholder)
{
    return QStringLiteral("HUINSTR(%1, %2) = 1").arg(column, placeholder);
}

} // namespace lum::data
