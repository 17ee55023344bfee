#pragma once

#include <QString>
#include <cmath>
#include <optional>

namespace lum::text {

// A number as a user types it: blanks around it ignored, the Hungarian
// decimal comma or a point. No value when the text is not a finite number.
inline std::optional<double> typedNumber(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Printed numbers in the Hungarian convention, whatever the machine's locale:
// digits grouped by threes with a blank, a decimal comma.

// A whole number with its digits grouped: 1234567 -> "1 234 567".
inline QString groupedDigits(qint64 value)
{
    const QString digits = QString::number(value < 0 ? -(value + 1) + quint64(1) : quint64(value));
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char(' ');
        out += digits.at(i);
    }
    return value < 0 ? QLatin1Char('-') + out : out;
}

// The "##,##" mask of the lists: rounded to a whole number (a half away from
// zero), grouped by thousands, no decimals; a value that rounds to 0 prints
// as nothing.
inline QString wholeGrouped(double value)
{
    const double r = std::round(value);
    if (r == 0 || !std::isfinite(r))
        return QString();
    return groupedDigits(qint64(r));
}

// The general form of a number joined into a text: at most 15 significant
// digits, no trailing zeros, a decimal comma, no grouping; a whole value has
// no decimal comma (37.5 -> "37,5", 0.1 + 0.2 -> "0,3", 75 -> "75").
inline QString generalNumber(double value)
{
    QString s = QString::number(value, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    return s;
}

} // namespace lum::text
