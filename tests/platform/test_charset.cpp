// Windows-1252 <-> UTF-8 at the edges.
#include "platform/charset.h"

#include <gtest/gtest.h>

using namespace floppex;

// Runs both conversions on fixed strings and then on a string of the bytes that 1252 defines, with
// one underscore standing for a character 1252 lacks or a sequence cut short.
TEST(Charset, RoundTripsAndReplacement) {
    EXPECT_EQ(cp1252ToUtf8("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(utf8ToCp1252("Caf\xC3\xA9 \xE2\x82\xAC"), "Caf\xE9 \x80");
    EXPECT_EQ(utf8ToCp1252("\xE6\x97\xA5"
                           "x"),
              "_x");                                  // a CJK character
    EXPECT_EQ(utf8ToCp1252("\xC3"), "_");             // cut sequence
    EXPECT_EQ(utf8ToCp1252("\xF0\x9F\x98\x80"), "_"); // emoji
    EXPECT_EQ(cp1252ToUtf8("\x81"), "\xEF\xBF\xBD");  // undefined in 1252
    std::string all;
    // The five bytes left out have no character in 1252, so they could not come back as
    // themselves.
    for (int c = 1; c < 256; ++c)
        if (c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D)
            all.push_back(static_cast<char>(c));
    EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all)), all);
}
