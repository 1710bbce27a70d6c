// real48 both ways on the values the label files use, rounding, zero and range ends.
#include "labels/real48.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace floppex;

TEST(Real48, KnownValuesBothWays) {
    struct Case {
        double value;
        Real48 bytes;
    } cases[] = {
        {25.4, {0x85, 0x33, 0x33, 0x33, 0x33, 0x4B}},  {12.7, {0x84, 0x33, 0x33, 0x33, 0x33, 0x4B}},
        {215.0, {0x88, 0x00, 0x00, 0x00, 0x00, 0x57}}, {6.0, {0x83, 0x00, 0x00, 0x00, 0x00, 0x40}},
        {0.5, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00}},   {-2.5, {0x82, 0x00, 0x00, 0x00, 0x00, 0xA0}},
        {10.0, {0x84, 0x00, 0x00, 0x00, 0x00, 0x20}},  {5.0, {0x83, 0x00, 0x00, 0x00, 0x00, 0x20}},
        {30.0, {0x85, 0x00, 0x00, 0x00, 0x00, 0x70}},  {1.0, {0x81, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {0.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(doubleToReal48(c.value), c.bytes);
    }
    // Stored values decode to the nearest double of the 40-bit mantissa.
    EXPECT_NEAR(real48ToDouble(cases[0].bytes), 25.4, 1e-10);
    EXPECT_NEAR(real48ToDouble(cases[1].bytes), 12.7, 1e-10);
    EXPECT_EQ(real48ToDouble(cases[2].bytes), 215.0);
    EXPECT_EQ(real48ToDouble(cases[5].bytes), -2.5);
    EXPECT_EQ(real48ToDouble(cases[4].bytes), 0.5);
}

TEST(Real48, ExponentZeroIsZeroWhateverFollows) {
    EXPECT_EQ(real48ToDouble(Real48{0x00, 0xFF, 0x12, 0x34, 0x56, 0xFF}), 0.0);
}

TEST(Real48, RoundsToNearest) {
    // One half of the last place goes to the even neighbour; anything above it goes up.
    double ulp = std::ldexp(1.0, -39);
    EXPECT_EQ(doubleToReal48(1.0 + ulp / 2), doubleToReal48(1.0));
    EXPECT_EQ(real48ToDouble(doubleToReal48(1.0 + ulp * 0.51)), 1.0 + ulp);
    EXPECT_EQ(real48ToDouble(doubleToReal48(1.0 + ulp * 0.49)), 1.0);
    // A mantissa rounding up to 2 carries into the exponent.
    EXPECT_EQ(doubleToReal48(2.0 - ulp / 4), doubleToReal48(2.0));
    // Every stored value comes back exactly, so files round-trip byte for byte.
    Real48 odd{0x90, 0x01, 0x23, 0x45, 0x67, 0x89};
    EXPECT_EQ(doubleToReal48(real48ToDouble(odd)), odd);
}

TEST(Real48, RangeEnds) {
    EXPECT_EQ(doubleToReal48(1e-300), Real48{});
    EXPECT_EQ(doubleToReal48(std::nan("")), Real48{});
    EXPECT_EQ(doubleToReal48(1e300), (Real48{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
    EXPECT_EQ(doubleToReal48(-INFINITY), (Real48{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_GT(real48ToDouble(Real48{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), 1.7e38);
}
