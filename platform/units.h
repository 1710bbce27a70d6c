// Lengths: label and sheet geometry is kept in millimetres; devices count pixels per inch.
#pragma once

#include <algorithm>
#include <cmath>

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

/// The drawing rules give a few lengths in pixels (the gaps between listed columns, pen
/// widths); they are pixels of a 300-dpi printer, so that a label or a report prints the
/// same at every resolution.
inline constexpr double kReferencePixelsPerMm = 300.0 / kMillimetresPerInch;

/// A length of pixels of the 300-dpi reference on a device of pixelsPerMm; a length that is
/// not zero stays at least one pixel.
inline int referencePixels(int pixels, double pixelsPerMm) {
    if (pixels <= 0 || !(pixelsPerMm > 0)) return pixels;
    return std::max(1, static_cast<int>(std::lround(pixels * pixelsPerMm / kReferencePixelsPerMm)));
}

/// A pen of `pixels` width on a device of pixelsPerMm: its printed width on devices finer
/// than the reference, never thinner than its pixels on coarser ones (a screen).
inline int penPixels(int pixels, double pixelsPerMm) {
    return std::max(pixels, referencePixels(pixels, pixelsPerMm));
}

} // namespace floppex
