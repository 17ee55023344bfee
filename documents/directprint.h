#pragma once

#include <QString>
#include <optional>

namespace lum::print {
class Surface;
}

// What the blanks drawn straight onto the printer share (the visit-fee
// receipt and the prescription blank): placing one text by its top-left
// corner, and the prescription offsets that shift every place so that the
// texts meet the boxes of a pre-printed blank on a given printer.
namespace lum::documents {

inline constexpr double kTwipsPerMm = 1440.0 / 25.4;

// Prints text in the surface's current font with its top-left corner at
// (x, y) twips, then moves the current position to the start of the next
// line, as the printer's own text output leaves it.
void printAt(lum::print::Surface &surface, double x, double y, const QString &text);

// The prescription offsets, twips, program-wide: 0 until the prescription
// window's first activation loads them from setup.ini.
struct PrescriptionOffsets {
    qint16 VenyFelsoMargo = 0; // TOP, added to every Y
    qint16 VenyBalMargo = 0;   // LEFT, added to every X
};
PrescriptionOffsets &prescriptionOffsets();

// One key of setup.ini section VENY ("TOP" or "LEFT") read as a 16-bit whole
// number (at most 39 characters, a decimal value rounded); no value when it
// is missing, empty, not a number or out of range.
std::optional<qint16> readVenyOffset(const QString &key);

// The prescription window's activation: each offset whose key holds a value
// takes it, the other keeps what it had.
void loadPrescriptionOffsets();

} // namespace lum::documents
