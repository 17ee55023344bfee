#pragma once

#include <QString>
#include <charconv>
#include <cmath>
#include <cstdio>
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

namespace detail {
// Decimal digits grouped by threes from the right, with a minus sign when
// negative.
inline QString grouped(QLatin1String digits, bool negative)
{
    // Made in place: a year's list groups millions of numbers.
    const qsizetype n = digits.size();
    QString out(n + (n > 0 ? (n - 1) / 3 : 0) + (negative ? 1 : 0), Qt::Uninitialized);
    QChar *p = out.data();
    if (negative)
        *p++ = QLatin1Char('-');
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            *p++ = QLatin1Char(' ');
        *p++ = QLatin1Char(digits.at(i));
    }
    return out;
}
} // namespace detail

// A whole number with its digits grouped: 1234567 -> "1 234 567".
inline QString groupedDigits(qint64 value)
{
    const QByteArray digits = QByteArray::number(value < 0 ? -(value + 1) + quint64(1) : quint64(value));
    return detail::grouped(QLatin1String(digits), value < 0);
}

// The "##,##" mask of the lists: rounded to a whole number (a half away from
// zero), grouped by thousands, no decimals; a value that rounds to 0 prints
// as nothing, and so does one that is no number at all (NaN, an infinity):
// the lists' sums and the download's byte count have no digits to show then.
// Every finite value prints with all its digits, also beyond the 64-bit
// integers (2^63 is "9 223 372 036 854 775 808").
inline QString wholeGrouped(double value)
{
    const double r = std::round(value);
    if (r == 0 || !std::isfinite(r))
        return QString();
    // The double's exact whole value: "%.0f" never groups and has no decimal
    // point, whatever the locale; a finite double has at most 309 digits.
    char digits[320];
    // Below 2^53 every whole value is an exact integer: its digits by integer
    // arithmetic, many times quicker than the formatting of a double.
    if (std::fabs(r) < 9007199254740992.0) {
        const auto end = std::to_chars(digits, digits + sizeof digits, qint64(std::fabs(r))).ptr;
        return detail::grouped(QLatin1String(digits, end - digits), r < 0);
    }
    std::snprintf(digits, sizeof digits, "%.0f", std::fabs(r));
    return detail::grouped(QLatin1String(digits), r < 0);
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
