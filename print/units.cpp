/*
 * Converts lengths between the caller's unit codes and the engine's twips, turns "#RRGGBB" text
 * into the engine's packed colour, and escapes "<" and "#" in user data into private characters
 * that printedChar maps back when printing. Only the percent unit reaches the printer, reading the
 * current page size at each call.
 */
#include "print/units.h"

#include "print/printer.h"

namespace lum::print {

PrintError::PrintError(int number, const QString &description, const QString &source)
    : std::runtime_error(description.toStdString()), number(number), description(description), source(source)
{
}

namespace {
double pageDimension(bool horizontal)
{
    Printer &p = Printer::instance();
    return horizontal ? p.pageWidth() : p.pageHeight();
}
} // namespace

double ToTwips(int unit, double value, bool horizontal)
{
    switch (unit) {
    case ScaleTwips: return value;
    case ScaleInches: return value * 1440.0;
    // Worked numbers: 10 mm gives 567 twips, the same as 1 cm, and 2 inches give 2880.
    case ScaleMillimetres: return value * 56.7;
    case ScaleCentimetres: return value * 567.0;
    case ScalePercent: return value * (pageDimension(horizontal) / 100.0);
    default: return 0;
    }
}

double FromTwips(int unit, double value, bool horizontal)
{
    switch (unit) {
    case ScaleTwips: return value;
    case ScaleInches: return value / 1440.0;
    case ScaleMillimetres: return value / 56.7;
    case ScaleCentimetres: return value / 567.0;
    case ScalePercent: {
        const double d = pageDimension(horizontal);
        // A page dimension of 0 gives 0 here instead of dividing by zero.
        return d != 0 ? value * (100.0 / d) : 0;
    }
    default: return 0;
    }
}

qint32 ParseColour(const QString &text)
{
    const QString t = text.toUpper();
    if (t.size() != 7 || t.at(0) != QLatin1Char('#'))
        return 0;
    for (int i = 1; i < 7; ++i) {
        const QChar c = t.at(i);
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return 0;
    }
    const int r = t.mid(1, 2).toInt(nullptr, 16);
    const int g = t.mid(3, 2).toInt(nullptr, 16);
    const int b = t.mid(5, 2).toInt(nullptr, 16);
    // Red sits in the low byte, as colourRed expects: "#FF0000" gives 255 and "#0000FF" gives
    // 16711680; "#000000" and any rejected text both give 0.
    return r + g * 256 + b * 65536;
}

namespace {
void escapeInPlace(QChar *begin, QChar *end)
{
    for (QChar *c = begin; c != end; ++c) {
        if (*c == QLatin1Char('<'))
            *c = QChar(kLiteralLess);
        else if (*c == QLatin1Char('#'))
            *c = QChar(kLiteralHash);
    }
}
bool needsEscape(QStringView data)
{
    return data.contains(QLatin1Char('<')) || data.contains(QLatin1Char('#'));
}
} // namespace

QString escapeMarkup(const QString &data)
{
    // Most values have neither character: they are shared, not copied.
    if (!needsEscape(data))
        return data;
    QString out = data;
    escapeInPlace(out.begin(), out.end());
    return out;
}

void appendEscaped(QString &out, QStringView data)
{
    const qsizetype from = out.size();
    out.append(data);
    // Only the part appended from the old size onward is scanned, so markup already in out keeps
    // its "<" and "#".
    if (needsEscape(data))
        escapeInPlace(out.begin() + from, out.end());
}

} // namespace lum::print
