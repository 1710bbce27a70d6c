// The 6-byte floating-point form of the millimetre values in label.typ and label.des:
// exponent byte biased by 129 (0 means zero), then 39 fraction bits and the sign bit.
#pragma once

#include "catalogue/stream.h"

#include <array>
#include <cstdint>

namespace floppex {

using Real48 = std::array<std::uint8_t, 6>;

/// The value of six stored bytes; an exponent byte of 0 is zero whatever the rest holds.
double real48ToDouble(const std::uint8_t* bytes);
inline double real48ToDouble(const Real48& r) {
    return real48ToDouble(r.data());
}

/// The nearest representable value (ties to even). Values too small for the format become
/// zero, values too large (and infinities) the largest magnitude of their sign, NaN zero.
Real48 doubleToReal48(double value);

/// Reads six bytes as a real48 (0 when they are not there; the stream status says so).
double readReal48(InStream& in);
void writeReal48(OutStream& out, double value);

} // namespace floppex
