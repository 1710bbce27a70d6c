// Disk bytes in the OEM code pages of DOS machines, to UTF-8 and back.
#include "platform/codepage.h"

#include <gtest/gtest.h>

using namespace floppex;

TEST(CodePage, BytesOfEachCodePageReadAsTheirMachinesWroteThem) {
    struct Case {
        int codePage;
        const char* bytes;
        const char* utf8;
    } cases[] = {
        {437, "CAF\x90.TXT", "CAF\xC3\x89.TXT"},           // É
        {437, "\x81\xE1", "\xC3\xBC\xC3\x9F"},             // üß
        {850, "CAF\x90", "CAF\xC3\x89"},                   // É
        {850, "\xD5", "\xC4\xB1"},                         // ı, where 437 has a box-drawing piece
        {852, "\xA5\x9F", "\xC4\x85\xC4\x8D"},             // ąč
        {866, "\x8C\x88\x90", "\xD0\x9C\xD0\x98\xD0\xA0"}, // МИР
        {932, "\x83\x41\xB1", "\xE3\x82\xA2\xEF\xBD\xB1"}, // ア and a half-width ｱ
        {932, "AB\x83", "AB\xEF\xBF\xBD"},                 // a lead byte with no second byte
        {1252, "CAF\x90", "CAF\xEF\xBF\xBD"},              // 0x90 is none of 1252's
        {0, "caf\xE9", "caf\xC3\xA9"},                     // no code page: 1252
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.codePage) + " " + c.bytes);
        EXPECT_EQ(codePageToUtf8(c.bytes, c.codePage), c.utf8);
    }
}

TEST(CodePage, TextGoesBackToTheSameBytesAndWhatIsMissingIsMarked) {
    for (int cp : knownCodePages()) {
        SCOPED_TRACE(cp);
        // Every byte a single-byte page defines comes back as itself.
        if (cp == 932) continue;
        for (int b = 0x80; b <= 0xFF; ++b) {
            std::string byte(1, static_cast<char>(b));
            std::string text = codePageToUtf8(byte, cp);
            if (text == "\xEF\xBF\xBD") continue;
            EXPECT_EQ(utf8ToCodePage(text, cp), byte) << b;
        }
    }
    EXPECT_EQ(utf8ToCodePage("\xE3\x82\xA2X", 932), "\x83\x41X");
    EXPECT_EQ(utf8ToCodePage("\xD0\x9C\xE2\x82\xAC", 866), "\x8C_"); // no euro sign in 866
    EXPECT_EQ(cp1252ToCodePage("CAF\xC9", 850), "CAF\x90");
    EXPECT_EQ(codePageToCp1252("\x8C", 866), "_");
    EXPECT_EQ(codePageToCp1252("CAF\x90", 850), "CAF\xC9");
}

TEST(CodePage, ExactEncodingNamesTheFirstMissingCharacterAndCutsWholeCharacters) {
    std::string missing;
    EXPECT_EQ(utf8ToCodePageExactly("CAF\xC3\x89", 850, &missing), "CAF\x90");
    EXPECT_EQ(utf8ToCodePageExactly("A\xD0\x9C\xE2\x82\xAC", 850, &missing), std::nullopt);
    EXPECT_EQ(missing, "\xD0\x9C");
    EXPECT_EQ(utf8ToCodePageExactly("\x8C", 866, &missing), std::nullopt); // not UTF-8
    EXPECT_EQ(utf8ToCodePageExactly("?", 866), "?");                       // a "?" is no loss
    EXPECT_EQ(utf8Upper("caf\xC3\xA9 \xD0\xBC\xD0\xB8\xD1\x80"),
              "CAF\xC3\x89 \xD0\x9C\xD0\x98\xD0\xA0");
    EXPECT_EQ(wholeCharacterPrefix("ABCDEFGHIJKL", 11, 850), 11u);
    EXPECT_EQ(wholeCharacterPrefix("ABCDEFGHIJ\x83\x41", 11, 932), 10u);
    EXPECT_EQ(wholeCharacterPrefix("ABCDEFGHI\x83\x41", 11, 932), 11u);
}
