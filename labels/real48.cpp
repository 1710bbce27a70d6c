// Conversion between doubles and the 6-byte real48 form.
#include "labels/real48.h"

#include <cmath>

namespace floppex {
namespace {

// Converts doubles to six bytes and back: byte 0 holds the exponent, bytes 1 to 5 a field, low
// byte first, of 39 fraction bits with the sign on top. The stream functions only move those bytes
// and leave the arithmetic to the two conversions.
constexpr int kBias = 129;
constexpr std::uint64_t kFractionOne = std::uint64_t(1) << 39;
constexpr std::uint64_t kFractionMask = kFractionOne - 1;

Real48 pack(int exponent, std::uint64_t fraction, bool negative) {
    Real48 r{};
    r[0] = static_cast<std::uint8_t>(exponent);
    std::uint64_t field = (fraction & kFractionMask) | (negative ? kFractionOne : 0);
    for (int i = 0; i < 5; ++i)
        r[1 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(field >> (8 * i));
    return r;
}

} // namespace

double real48ToDouble(const std::uint8_t* b) {
    if (b[0] == 0) return 0.0;
    std::uint64_t field = 0;
    for (int i = 4; i >= 0; --i)
        field = (field << 8) | b[1 + i];
    bool negative = field & kFractionOne;
    double mantissa = 1.0 + static_cast<double>(field & kFractionMask) / double(kFractionOne);
    double v = std::ldexp(mantissa, int(b[0]) - kBias);
    return negative ? -v : v;
}

Real48 doubleToReal48(double value) {
    if (value == 0.0 || std::isnan(value)) return Real48{};
    bool negative = std::signbit(value);
    if (std::isinf(value)) return pack(255, kFractionMask, negative);
    int e = 0;
    double m = std::frexp(std::fabs(value), &e); // |value| = m * 2^e, m in [0.5, 1)
    // frexp's mantissa lies in [0.5, 1) but the stored one in [1, 2), hence the minus one: 1.0
    // comes as 0.5 * 2^1 and gets exponent byte 129.
    int exponent = e - 1 + kBias;
    // 2m - 1 is the fraction after the implicit 1; 39 bits of it, rounded to nearest.
    auto fraction = static_cast<std::uint64_t>(std::nearbyint(std::ldexp(2.0 * m - 1.0, 39)));
    // Rounding can carry the fraction up to a full 1, which 39 bits can't hold. pack would mask it
    // to 0, so without the exponent step the value would be halved.
    if (fraction == kFractionOne) {
        fraction = 0;
        ++exponent;
    }
    if (exponent < 1) return Real48{};
    if (exponent > 255) return pack(255, kFractionMask, negative);
    return pack(exponent, fraction, negative);
}

double readReal48(InStream& in) {
    const std::uint8_t* p = in.take(6);
    return p ? real48ToDouble(p) : 0.0;
}

void writeReal48(OutStream& out, double value) {
    Real48 r = doubleToReal48(value);
    out.write(r.data(), r.size());
}

} // namespace floppex
