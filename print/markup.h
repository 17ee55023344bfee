#pragma once

#include "print/textitem.h"

#include <QString>

// The inline mark-up of item texts and the wrapping of a text into lines,
// shared by measuring and rendering so that both break lines alike.
namespace lum::print {

struct Tag {
    enum Kind {
        None,
        Bold, Italic, Underline, BoldOff, ItalicOff, UnderlineOff,
        Font, FontOff, Size, SizeOff, Colour, ColourOff, Align, AlignOff,
        LIndent, RIndent, LIndentOff, RIndentOff, Force,
    };
    Kind kind = None;
    QString parameter; // TagParameter of the body (not made for an indent)
    double number = 0; // leadingNumber of the parameter, for an indent
    int end = -1;      // index of the closing ">"
};

// The tag that begins at index pos (a "<"), or kind None when none does.
Tag parseTag(const QString &text, int pos);
// The parameter of an upper-cased tag body: after the first "=", a "#" colour
// replaced by its decimal value.
QString TagParameter(const QString &body);
// The leading decimal number of a text (full stop as separator), 0 without one.
double leadingNumber(QStringView text, bool *found = nullptr);

// Applies a tag's effect to the state. Returns true for a segment end.
// A malformed COLOR= value and a SIZE= of zero or less are ignored.
bool applyTag(const Tag &tag, RunState &state, const qcTextItem &item);

// One line (or segment of a line) as the breaker found it.
struct BrokenLine {
    enum End { LineEnd, Segment, TextEnd, OverflowAfterBreak, OverflowNoBreak };
    int start = 0;     // index of its first character
    int lineBegin = 0; // index where the printed line (its first segment) began
    int runEnd = -1;   // index of the last character printed with it
    int nextStart = 0; // index where the following line begins
    double width = 0;  // line width (of this segment), twips
    double tallest = 0;
    End end = TextEnd;
    bool segment() const { return end == Segment; }
};

// Reads a text and returns its lines one by one, wrapping against the base
// width less the running indents. Tags change the state as they are read.
class LineBreaker {
public:
    LineBreaker(const QString &text, const qcTextItem &item, FontMetricsSource &metrics, double baseWidth,
                int startIndex, const RunState &state);
    bool next(BrokenLine &line);
    double availableWidth() const { return m_base - state.indentLeft - state.indentRight; }
    RunState state;

private:
    const QString &m_text;
    const qcTextItem &m_item;
    FontMetricsSource &m_metrics;
    double m_base;
    int m_pos;
    int m_lineStart;
    int m_lineBegin;
    bool m_first = true;
    double m_wordWidth = 0;
    double m_lineWidth = 0;
    double m_tallest = 0;
    bool m_breakSeen = false;
    int m_lastBreak = -1;
};

// Replays every tag in [from, to) onto the state.
void replayTags(const QString &text, int from, int to, RunState &state, const qcTextItem &item);

} // namespace lum::print
