// Lengths: label and sheet geometry is kept in millimetres; devices count pixels per inch.
#pragma once

namespace floppex {

inline constexpr double kMillimetresPerInch = 25.4;

constexpr double millimetresFromInches(double inches) {
    return inches * kMillimetresPerInch;
}
constexpr double inchesFromMillimetres(double mm) {
    return mm / kMillimetresPerInch;
}
/// Pixels per millimetre of a device with dpi pixels per inch.
constexpr double pixelsPerMillimetre(double dpi) {
    return dpi / kMillimetresPerInch;
}

} // namespace floppex
