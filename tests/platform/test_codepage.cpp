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

TEST(CodePage, LettersFoldAsTheirCharactersDoInEveryCodePage) {
    // A disk's bytes and a text typed in UTF-8 meet when their folded forms are the same.
    struct Case {
        int codePage;
        const char* stored;
        const char* typed;
        bool same;
    } cases[] = {
        {1252, "CAF\xC9.TXT", "caf\xC3\xA9.txt", true},          // É and é
        {1252, "\xFF", "\xC5\xB8", true},                        // ÿ and Ÿ
        {1252, "\xB5", "\xC2\xB5", true},                        // µ has no case: itself
        {437, "CAF\x90.TXT", "caf\xC3\xA9.txt", true},           // É (0x90) and é
        {437, "\xE9", "\xCE\xB8", true},                         // Θ, typed as θ (437 lacks it)
        {437, "\xA0", "\xC3\x81", true},                         // á, typed as Á (437 lacks it)
        {850, "CAF\x90.TXT", "caf\xC3\xA9.txt", true},           // É and é
        {850, "\xD5", "I", false},                               // ı is not I
        {850, "\xD5", "\xC4\xB1", true},                         // ı is ı
        {852, "\xA4\x9F", "\xC4\x84\xC4\x8C", true},             // ąč and ĄČ
        {866, "\x84\x8E\x91", "\xD0\xB4\xD0\xBE\xD1\x81", true}, // ДОС and дос
        {866, "\xA4\xAE\xE1", "\xD0\x94\xD0\x9E\xD0\xA1", true}, // дос and ДОС
        {866, "\xF1", "\xD0\x81", true},                         // ё and Ё
        {866, "\x84\x8E\x91", "DOC", false},                     // Cyrillic is not Latin
        {932, "readme", "README", true},                         // ASCII letters fold
        {932, "\x82\x60\x82\x61", "\xEF\xBD\x81\xEF\xBD\x82", true}, // ＡＢ and ａｂ
        {932, "\x82\x60", "A", false},                               // full-width is not ASCII
        {932, "\x83\x61", "\xE3\x82\xA2", false}, // ヂ: its trail byte is no "a"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.codePage) + " " + c.typed);
        const CaseFold& fold = caseFold(c.codePage);
        const std::optional<std::string> typed = fold.foldUtf8(c.typed);
        ASSERT_TRUE(typed.has_value());
        EXPECT_EQ(fold.fold(c.stored) == *typed, c.same);
    }
    // A character that no case of the code page holds cannot be typed for it.
    EXPECT_FALSE(caseFold(866).foldUtf8("caf\xC3\xA9"));
    EXPECT_FALSE(caseFold(1252).foldUtf8("\xD0\x94"));
    EXPECT_FALSE(caseFold(1252).foldUtf8("\xCE\x9C")); // Greek Μ is no 1252 µ
    EXPECT_FALSE(caseFold(850).foldUtf8("\xFF"));
}

TEST(CodePage, EachCaseOfASingleByteCodePageIsAPairOfBytes) {
    // The matchers compare a byte with a pattern's byte and its one partner; that holds only
    // when every byte's case pair, worked out from the characters, has at most two members.
    for (int cp : {437, 850, 852, 866, 1252}) {
        SCOPED_TRACE(cp);
        const CaseFold& fold = caseFold(cp);
        int pairs = 0;
        for (int a = 0; a < 256; ++a) {
            const auto b = static_cast<unsigned char>(a);
            EXPECT_EQ(fold.folded(fold.partner(b)), fold.folded(b));
            EXPECT_EQ(fold.partner(fold.partner(b)), b);
            pairs += fold.partner(b) != b;
            for (int o = 0; o < 256; ++o) {
                const auto c = static_cast<unsigned char>(o);
                if (c != b && c != fold.partner(b)) {
                    ASSERT_NE(fold.folded(c), fold.folded(b)) << a << " " << o;
                }
            }
        }
        EXPECT_GT(pairs, 2 * 26); // A-Z and more
    }
}
