/*
 * Places text on a printer surface by its top-left corner, and keeps the program-wide prescription
 * offsets in one static record filled from setup.ini section VENY.
 */
#include "documents/directprint.h"

#include "platform/setupini.h"
#include "print/surface.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace lum::documents {

void printAt(lum::print::Surface &surface, double x, double y, const QString &text)
{
    surface.currentX = x;
    surface.currentY = y;
    double at = x;
    for (const QChar c : text) {
        surface.drawChar(at, y, c);
        // Each character is drawn at its own position, and the pen then moves on by that
        // character's width.
        at += surface.charWidth(c);
    }
    // Afterwards X returns to 0 and Y moves down by one line height of the current font.
    surface.currentX = 0;
    surface.currentY = y + surface.metrics().textHeight(surface.font);
}

PrescriptionOffsets &prescriptionOffsets()
{
    static PrescriptionOffsets offsets;
    return offsets;
}

std::optional<qint16> readVenyOffset(const QString &key)
{
    // The value was read into a 40-character buffer: 39 characters at most.
    const QString text = lum::settings::readValue(QStringLiteral("VENY"), key).left(39).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    // Dot decimals come first. Rejecting group separators makes "12,5" fail here and fall through
    // to the system locale, where a decimal comma reads 12.5, which rounds to 12.
    double value = c.toDouble(text, &ok);
    if (!ok) {
        QLocale system = QLocale::system(); // a decimal comma
        system.setNumberOptions(QLocale::RejectGroupSeparator);
        value = system.toDouble(text, &ok);
    }
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // rounded as the system's conversion rounds: halves to the even neighbour
    const double rounded = std::nearbyint(value);
    // Example: "40000" parses but lies beyond 32767, so it gives no value.
    if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(rounded);
}

void loadPrescriptionOffsets()
{
    PrescriptionOffsets &o = prescriptionOffsets();
    if (const std::optional<qint16> top = readVenyOffset(QStringLiteral("TOP")))
        o.VenyFelsoMargo = *top;
    if (const std::optional<qint16> left = readVenyOffset(QStringLiteral("LEFT")))
        o.VenyBalMargo = *left;
}

} // namespace lum::documents
