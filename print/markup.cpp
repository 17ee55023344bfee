/*
 * Reads the angle-bracket mark-up of item texts and breaks a text into lines against a width.
 * parseTag recognises a tag at a "<" and fills a Tag. applyTag turns that Tag into changes of a
 * RunState (font, colour, alignment, indents) and reports whether it ends a segment, and
 * replayTags reapplies every tag of a range to rebuild the state at some index. LineBreaker::next
 * walks the text, calling parseTag and applyTag as it meets tags and measuring characters through
 * FontMetricsSource, and returns one BrokenLine per call. Its members carry the word and line
 * widths, the last break and the tallest height between calls, so calls must follow one another on
 * the same text.
 */
#include "print/markup.h"

#include "print/units.h"

#include <cmath>
#include <string_view>

namespace lum::print {

// Reads optional spaces, an optional sign, ASCII digits and at most one full stop with more
// digits; the first other character ends the number. For example " 12.5cm" gives 12.5, "-3" gives
// -3, and "abc" gives 0 with found false.
double leadingNumber(QStringView text, bool *found)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    const int begin = i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    int digits = 0;
    // The unicode test keeps digits of other scripts, which isDigit accepts, out of the number.
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    if (found)
        *found = digits > 0;
    if (digits == 0)
        return 0;
    // Whole numbers (every indent a list writes) are read here: the general
    // conversion would cost more than the rest of a line's measuring.
    if (digits <= 9 && i - begin == digits) {
        int v = 0;
        for (int k = begin; k < i; ++k)
            v = v * 10 + (text.at(k).unicode() - '0');
        return v;
    }
    return text.mid(begin, i - begin).toDouble();
}

// Returns an empty string when the body has no "="; everything after the first "=" is kept, so
// "FONT=A=B" gives "A=B".
QString TagParameter(const QString &body)
{
    const int eq = int(body.indexOf(QLatin1Char('=')));
    if (eq < 0)
        return QString();
    QString p = body.mid(eq + 1);
    // Only a leading "#" triggers the colour conversion, and the result is the decimal text of
    // ParseColour's value.
    if (p.startsWith(QLatin1Char('#')))
        p = QString::number(ParseColour(p));
    return p;
}

namespace {
bool isAscii(QStringView s)
{
    for (const QChar c : s)
        if (c.unicode() >= 128)
            return false;
    return true;
}

// Whether the body begins with a tag's name (in capitals), ASCII letters
// compared without regard to case: what Qt's comparison without regard to
// case gives for an ASCII body, and the plain comparison for a body put in
// capitals, at a fraction of its cost on every tag of every line.
bool startsWithName(QStringView body, std::string_view name)
{
    // A body shorter than the name cannot start with it, and this check also keeps the loop inside
    // the body.
    if (body.size() < qsizetype(name.size()))
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char16_t c = body[qsizetype(i)].unicode();
        // Only a to z are raised to capitals; the names are written in capitals, so digits, "="
        // and "/" must match exactly.
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
        if (c != char16_t(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

Tag::Kind tagKind(QStringView body)
{
    // Bodies under three characters, or starting with "/", can only be the one-letter styles or
    // closing tags, and they must match in full: "B" is Bold but "BX" is no tag.
    if (body.size() < 3 || body.startsWith(QLatin1Char('/'))) {
        static const struct {
            std::string_view name;
            Tag::Kind kind;
        } shortTags[] = {
            {"B", Tag::Bold}, {"I", Tag::Italic}, {"U", Tag::Underline},
            {"/B", Tag::BoldOff}, {"/I", Tag::ItalicOff}, {"/U", Tag::UnderlineOff},
            {"/FONT", Tag::FontOff}, {"/SIZE", Tag::SizeOff}, {"/COLOR", Tag::ColourOff},
            {"/ALIGN", Tag::AlignOff}, {"/LINDENT", Tag::LIndentOff}, {"/RINDENT", Tag::RIndentOff},
        };
        for (const auto &s : shortTags)
            if (body.size() == qsizetype(s.name.size()) && startsWithName(body, s.name))
                return s.kind;
        return Tag::None;
    }
    static const struct {
        std::string_view prefix;
        Tag::Kind kind;
    } longTags[] = {
        {"FONT=", Tag::Font},       {"COLOR=", Tag::Colour},    {"SIZE=", Tag::Size},  {"ALIGN=", Tag::Align},
        {"LINDENT=", Tag::LIndent}, {"RINDENT=", Tag::RIndent}, {"FORCE", Tag::Force},
    };
    // Long tags match by prefix, so "SIZE=12" is found and "FORCE" followed by anything is Force;
    // without its "=", as in "FONT", a body is no tag.
    for (const auto &l : longTags)
        if (startsWithName(body, l.prefix))
            return l.kind;
    return Tag::None;
}
} // namespace

Tag parseTag(const QString &text, int pos)
{
    Tag tag;
    // With no ">" after the "<", the "<" is plain text; the returned Tag keeps kind None and end
    // -1.
    const int close = int(text.indexOf(QLatin1Char('>'), pos + 1));
    if (close < 0)
        return tag;
    const QStringView body = QStringView(text).mid(pos + 1, close - pos - 1);
    // Tags are read in capitals. An ASCII body (every tag a document writes)
    // is compared without regard to case where it stands; any other is put
    // in capitals first, as a letter outside ASCII may become one inside it.
    const bool ascii = isAscii(body);
    const QString upper = ascii ? QString() : body.toString().toUpper();
    const QStringView read = ascii ? body : QStringView(upper);
    const Tag::Kind k = tagKind(read);
    // An unknown body such as "BR" gives None, and the callers then treat its "<" as an ordinary
    // character.
    if (k == Tag::None)
        return tag;
    tag.kind = k;
    tag.end = close;
    // Only these kinds carry a value; Force and the style and closing tags return with just their
    // kind and end.
    if (k == Tag::Font || k == Tag::Colour || k == Tag::Size || k == Tag::Align || k == Tag::LIndent
        || k == Tag::RIndent) {
        const qsizetype eq = read.indexOf(QLatin1Char('='));
        const QStringView value = eq >= 0 ? read.mid(eq + 1) : QStringView();
        const bool indent = k == Tag::LIndent || k == Tag::RIndent;
        // An indent is only its number, which capitals do not change: every
        // line of a list has several, and no text is made for them.
        if (indent && !value.startsWith(QLatin1Char('#'))) {
            tag.number = leadingNumber(value);
            return tag;
        }
        if (eq >= 0) {
            // For an ASCII body the value is put in capitals here, so "align=center" compares
            // equal to "CENTER" in applyTag; a non-ASCII value was already put in capitals with
            // the whole body.
            tag.parameter = ascii ? value.toString().toUpper() : value.toString();
            if (tag.parameter.startsWith(QLatin1Char('#')))
                tag.parameter = QString::number(ParseColour(tag.parameter));
        }
        // Only an indent whose value begins with "#" reaches here, and its number is read from the
        // colour's decimal text.
        if (indent)
            tag.number = leadingNumber(tag.parameter);
    }
    return tag;
}

bool applyTag(const Tag &tag, RunState &s, const qcTextItem &item)
{
    switch (tag.kind) {
    case Tag::None: return false;
    case Tag::Bold: s.font.bold = true; break;
    case Tag::Italic: s.font.italic = true; break;
    case Tag::Underline: s.font.underline = true; break;
    case Tag::BoldOff: s.font.bold = false; break;
    case Tag::ItalicOff: s.font.italic = false; break;
    case Tag::UnderlineOff: s.font.underline = false; break;
    case Tag::Font: s.font.name = tag.parameter; break;
    case Tag::FontOff: s.font.name = item.FontName(); break;
    case Tag::Size: {
        // A size the font cannot take (none, zero, negative) leaves the size.
        const double v = leadingNumber(tag.parameter);
        if (v > 0)
            s.font.size = v;
        break;
    }
    case Tag::SizeOff: s.font.size = item.FontSize(); break;
    case Tag::Colour: {
        // A value that is no colour leaves the colour as it was.
        bool ok = false;
        // The whole trimmed parameter must be a number, so "255" sets 255 but "255X" is ignored;
        // values in the qint32 range are rounded with std::nearbyint.
        const double v = tag.parameter.trimmed().toDouble(&ok);
        if (ok && v >= -2147483648.0 && v <= 2147483647.0)
            s.colour = qint32(std::nearbyint(v));
        break;
    }
    case Tag::ColourOff: s.colour = item.FontColor(); break;
    // The parameter is compared in capitals, as parseTag left it; an unknown word keeps the
    // alignment. The values 0 to 3 stand for left, centre, right and justify.
    case Tag::Align:
        if (tag.parameter == u"LEFT")
            s.align = 0;
        else if (tag.parameter == u"CENTRE" || tag.parameter == u"CENTER")
            s.align = 1;
        else if (tag.parameter == u"RIGHT")
            s.align = 2;
        else if (tag.parameter == u"JUSTIFY")
            s.align = 3;
        break;
    case Tag::AlignOff: s.align = item.Alignment(); break;
    // Indent changes and FORCE return true, which LineBreaker::next takes as the end of a segment;
    // indent values are converted from the item's scale mode to twips.
    case Tag::LIndent: s.indentLeft = ToTwips(item.ScaleMode(), tag.number, true); return true;
    case Tag::RIndent: s.indentRight = ToTwips(item.ScaleMode(), tag.number, true); return true;
    case Tag::LIndentOff: s.indentLeft = 0; return true;
    case Tag::RIndentOff: s.indentRight = 0; return true;
    case Tag::Force: return true;
    }
    return false;
}

void replayTags(const QString &text, int from, int to, RunState &state, const qcTextItem &item)
{
    // Tags are applied in text order, so a later tag overrides an earlier one: "<B>x</B>" leaves
    // bold off. A tag that starts before `to` is applied even when its ">" lies at or past `to`.
    int i = from;
    while (i < to) {
        i = int(text.indexOf(QLatin1Char('<'), i));
        if (i < 0 || i >= to)
            break;
        const Tag t = parseTag(text, i);
        if (t.kind != Tag::None) {
            applyTag(t, state, item);
            i = t.end + 1;
        } else {
            // A "<" that opens no tag is skipped by one character.
            ++i;
        }
    }
}

LineBreaker::LineBreaker(const QString &text, const qcTextItem &item, FontMetricsSource &metrics, double baseWidth,
                         int startIndex, const RunState &s)
    : state(s), m_text(text), m_item(item), m_metrics(metrics), m_base(baseWidth), m_pos(startIndex),
      m_lineStart(startIndex), m_lineBegin(startIndex)
{
}

bool LineBreaker::next(BrokenLine &line)
{
    const int n = int(m_text.size());
    // The first read always happens (an empty text is one line); later lines
    // only while characters remain.
    if (!m_first && m_pos >= n)
        return false;
    m_first = false;

    // Names what stopped the inner read: a blank or hyphen (a place to break), a line-break
    // character, or a character that no longer fits.
    enum { None, Blank, Hyphen, LineBreak, Overflow } kind;
    // The font's height, asked again only after a tag: measuring asks for it
    // at every character.
    double height = -1;
    const auto fontHeight = [&] {
        if (height < 0)
            height = m_metrics.textHeight(state.font);
        return height;
    };
    // Likewise the font's table of ASCII widths, asked once per font.
    const double *ascii = nullptr;
    bool asciiAsked = false;
    // Characters below 128 take their width from the ASCII table when the metrics supply one; all
    // other characters, and every character when the table is null, go through charWidth.
    const auto width = [&](QChar c) {
        if (c.unicode() < 128) {
            if (!asciiAsked) {
                ascii = m_metrics.asciiWidths(state.font);
                asciiAsked = true;
            }
            if (ascii)
                return ascii[c.unicode()];
        }
        return m_metrics.charWidth(state.font, c);
    };
    for (;;) {
        kind = None;
        bool segPending = false;
        int breakChar = -1;     // index of a LF / CR that ended the line
        int afterBreak = -1;    // index after the line-break character(s)
        int overflowAt = -1;
        // Reads characters until one decides the kind, a tag ends a segment, or the text ends; a
        // blank is only noted here and is measured afterwards.
        do {
            if (m_pos >= n) { // empty text
                break;
            }
            const QChar c = m_text.at(m_pos);
            const Tag tag = c == QLatin1Char('<') ? parseTag(m_text, m_pos) : Tag{};
            if (tag.kind != Tag::None) {
                segPending = applyTag(tag, state, m_item);
                // A tag may change the font, so both cached measures are dropped.
                height = -1;
                asciiAsked = false;
                // m_pos is set to the ">" so that the ++m_pos below lands just past the tag.
                m_pos = tag.end;
            } else if (c == QLatin1Char(' ')) {
                kind = Blank;
            } else if (c == QLatin1Char('-')) {
                const double w = width(c);
                m_tallest = std::max(m_tallest, fontHeight());
                // A hyphen is a break only when it fits after the word before it; otherwise it is
                // the overflowing character. Its width is added later with the break, not to the
                // word.
                kind = (w + m_wordWidth + m_lineWidth <= availableWidth()) ? Hyphen : Overflow;
                if (kind == Overflow)
                    overflowAt = m_pos;
            } else if (c == QLatin1Char('\n')) {
                kind = LineBreak;
                breakChar = m_pos;
                afterBreak = m_pos + 1;
            } else if (c == QLatin1Char('\r')) {
                breakChar = m_pos;
                // CR LF counts as one break: runEnd stops before the CR and the next line starts
                // after the LF.
                if (m_pos + 1 < n && m_text.at(m_pos + 1) == QLatin1Char('\n'))
                    ++m_pos;
                afterBreak = m_pos + 1;
                kind = LineBreak;
            } else {
                const double w = width(c);
                m_tallest = std::max(m_tallest, fontHeight());
                if (w + m_wordWidth + m_lineWidth <= availableWidth()) {
                    m_wordWidth += w;
                } else {
                    kind = Overflow;
                    overflowAt = m_pos;
                }
            }
            ++m_pos;
        } while (m_pos < n && kind == None && !segPending);

        const bool exhausted = m_pos >= n;
        BrokenLine::End end;
        // When the text runs out with no line break or segment end, the line ends the text; this
        // also covers a blank, hyphen or overflow found at the last character.
        if (kind == LineBreak) {
            end = BrokenLine::LineEnd;
        } else if (segPending) {
            end = BrokenLine::Segment;
            kind = LineBreak;
        } else if (exhausted) {
            end = BrokenLine::TextEnd;
            kind = LineBreak;
        } else {
            end = BrokenLine::TextEnd; // not used
        }

        // A blank or hyphen closes the word: the word and that character move into the line, its
        // index becomes the last break, and reading goes on with the next word in the same call.
        if (kind == Blank || kind == Hyphen) {
            const int at = m_pos - 1;
            m_lineWidth += m_wordWidth + width(m_text.at(at));
            m_wordWidth = 0;
            m_breakSeen = true;
            m_lastBreak = at;
            continue;
        }

        line.start = m_lineStart;
        line.lineBegin = m_lineBegin;
        if (kind == LineBreak) {
            // A line with no measured character, such as an empty line, takes the current font's
            // height.
            if (m_tallest == 0)
                m_tallest = fontHeight();
            m_lineWidth += m_wordWidth;
            m_wordWidth = 0;
            line.end = end;
            if (end == BrokenLine::LineEnd) {
                // runEnd stops before the break character, so a line that is only a break gets
                // runEnd = start - 1.
                line.runEnd = breakChar - 1;
                line.nextStart = afterBreak;
            } else if (end == BrokenLine::Segment) {
                line.runEnd = m_pos - 1; // the tag's ">"
                line.nextStart = m_pos;
            } else {
                line.runEnd = n - 1;
                line.nextStart = n;
            }
        } else { // Overflow
            const double w = width(m_text.at(overflowAt));
            // With a break on the line, the line ends at that blank or hyphen, and the partial
            // word plus the overflowing character become the next line's word; reading resumes at
            // m_pos, which is past those already-measured characters.
            if (m_breakSeen) {
                line.end = BrokenLine::OverflowAfterBreak;
                line.runEnd = m_lastBreak;
                line.nextStart = m_lastBreak + 1;
                m_wordWidth += w;
            } else {
                // With no break, the word is cut before the overflowing character, which starts
                // the next word. A character wider than the whole width at a line's start first
                // gives an empty line (runEnd = start - 1), then stands alone on the next line.
                line.end = BrokenLine::OverflowNoBreak;
                m_lineWidth += m_wordWidth;
                m_wordWidth = w;
                line.runEnd = overflowAt - 1;
                line.nextStart = overflowAt;
            }
        }
        line.width = m_lineWidth;
        line.tallest = m_tallest;
        if (line.end != BrokenLine::Segment)
            m_tallest = 0; // kept across a segment end
        // Width and break restart for each segment, while lineBegin stays at the printed line's
        // first segment; resetting m_breakSeen means an overflow after a tag cannot break back
        // into the previous segment.
        m_lineWidth = 0;
        m_breakSeen = false;
        m_lastBreak = -1;
        m_lineStart = line.nextStart;
        if (line.end != BrokenLine::Segment)
            m_lineBegin = line.nextStart;
        return true;
    }
}

} // namespace lum::print
