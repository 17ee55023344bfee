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

} // namespace lum::text
