#pragma once

#include <QString>
#include <stdexcept>

// Units, colours and the page geometry of the print engine. Every length a
// caller gives a document or a text item is in a unit code (its ScaleMode);
// the engine keeps twips (1440 to the inch).
namespace lum::print {

enum ScaleModeCode : int {
    ScaleTwips = 1,
    ScaleInches = 5,
    ScaleMillimetres = 6,
    ScaleCentimetres = 7,
    ScalePercent = 11, // per cent of the page width (horizontal) or height (vertical)
};

// Value in the unit -> twips. Unsupported codes give 0. Code 11 reads the
// current printer's page width (Horizontal) or height.
double ToTwips(int unit, double value, bool horizontal);
// Twips -> the unit. Unsupported codes give 0.
double FromTwips(int unit, double value, bool horizontal);

// "#RRGGBB" (any letter case) -> red + green*256 + blue*65536; anything else 0.
qint32 ParseColour(const QString &text);

// A 24-bit colour of the engine (blue in the high byte) as red, green, blue.
inline int colourRed(qint32 c) { return c & 0xFF; }
inline int colourGreen(qint32 c) { return (c >> 8) & 0xFF; }
inline int colourBlue(qint32 c) { return (c >> 16) & 0xFF; }

// The page geometry of one document in twips. Each document keeps its own
// copy; a layout step recomputes what it uses.
struct PageMetrics {
    double PageWidth = 0;
    double PageHeight = 0;
    double PrintableWidth = 0;
    double PrintableHeight = 0;
    double MarginLeftTw = 0;
    double MarginRightTw = 0;
    double MarginTopTw = 0;
    double MarginBottomTw = 0;
    double HeaderHeight = 0;
    double FooterHeight = 0;
    double BodyHeight = 0;
};

// An error of the engine, its collections or the printer, with the number the
// callers test (5 invalid argument / missing key, 9 subscript out of range,
// 457 duplicate key, 482 printer error).
class PrintError : public std::runtime_error {
public:
    PrintError(int number, const QString &description, const QString &source = QString());
    int number;
    QString description;
    QString source; // the raising component, where the callers show it
};

enum ErrorNumber : int {
    ErrInvalidArgument = 5,
    ErrSubscript = 9,
    ErrDuplicateKey = 457,
    ErrPrinter = 482,
    ErrFormNotInitialised = int(0x8004752E),
    ErrFormDifferent = int(0x8004752F),
};

// User data (names, notes) goes into item texts through this: a "<" or "#"
// of the data is printed as itself and never starts a tag or a page token.
QString escapeMarkup(const QString &data);
// The same, appended to a text being put together (a list's line of many
// values, without a text made for each).
void appendEscaped(QString &out, QStringView data);

// The characters escapeMarkup puts in, and what they print as.
inline constexpr char16_t kLiteralLess = 0xE03C;
inline constexpr char16_t kLiteralHash = 0xE023;
inline QChar printedChar(QChar c)
{
    if (c.unicode() == kLiteralLess)
        return QLatin1Char('<');
    if (c.unicode() == kLiteralHash)
        return QLatin1Char('#');
    return c;
}

// Equal texts; a font name copied from one text shares its data, which is
// compared first (measuring and the format pool ask this for every item).
inline bool sameText(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

} // namespace lum::print
