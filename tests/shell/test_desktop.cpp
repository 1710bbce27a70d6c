// DeskTop.cfg: the 92-byte entries, round trip, case-blind finding, damaged files.
#include "shell/desktop.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

using namespace floppex;
using floppex::test::TempDir;

// Pins the byte layout of the desktop list and the rules of its reader and writer. Entries are
// encoded to bytes and decoded back, in memory or through a file in a temporary folder, and
// compared with the originals. A path that does not fit is left out and reported, while a damaged
// buffer gives no list at all.
TEST(Desktop, EntryLayoutAndRoundTrip) {
    std::vector<DesktopEntry> entries = {{"/home/me/boxes/main.box", 0, 0, 0, 500, 300},
                                         {"/home/me/boxes/games.box", 1, 30, 40, 320, 200}};
    auto b = encodeDesktop(entries);
    ASSERT_EQ(b.size(), 8u + 2 * 92);
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin(), b.begin() + 8),
              (std::vector<std::uint8_t>{0x32, 0, 2, 0, 10, 0, 5, 0}));
    EXPECT_EQ(b[8], 0xED);
    EXPECT_EQ(b[9], 0x03);
    // The 8-byte header and one 92-byte entry come first, so this entry starts at byte 100.
    const std::size_t second = 8 + 92;
    EXPECT_EQ(b[second + 82], 1);    // minimised
    EXPECT_EQ(b[second + 84], 30);   // X
    EXPECT_EQ(b[second + 86], 40);   // Y
    // 320 is 0x0140, stored low byte first.
    EXPECT_EQ(b[second + 88], 0x40); // W = 320
    EXPECT_EQ(b[second + 89], 0x01);
    EXPECT_EQ(b[second + 90], 200); // H
    auto back = decodeDesktop(b);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, entries);
}

TEST(Desktop, EmptyListAndFileNameFoundCaseBlind) {
    TempDir dir;
    EXPECT_FALSE(findDesktopFile(dir.path()));
    dir.write("desktop.CFG", encodeDesktop({}));
    auto found = findDesktopFile(dir.path());
    ASSERT_TRUE(found);
    auto entries = readDesktopFile(*found);
    ASSERT_TRUE(entries);
    EXPECT_TRUE(entries->empty());
    EXPECT_EQ(desktopFilePath(dir.path()), dir.path() + "/DeskTop.cfg");
}

TEST(Desktop, PathsThatDoNotFitAreReportedNotCut) {
    TempDir dir;
    // With the slash this is 80 characters, already too long; the short path beside it must still
    // be written.
    std::string longPath = "/" + std::string(79, 'x');
    auto r = writeDesktopFile(dir.file("DeskTop.cfg"),
                              {{"/ok.box", 0, 1, 2, 3, 4}, {longPath, 0, 0, 0, 1, 1}});
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.pathsTooLong.size(), 1u);
    EXPECT_EQ(r.pathsTooLong[0], longPath);
    auto back = readDesktopFile(dir.file("DeskTop.cfg"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 1u);
    EXPECT_EQ((*back)[0].path, "/ok.box");
}

TEST(Desktop, DamagedFilesAreIgnored) {
    auto good = encodeDesktop({{"/a.box", 0, 1, 2, 3, 4}});
    std::vector<std::vector<std::uint8_t>> bad = {
        {},
        std::vector<std::uint8_t>(good.begin(), good.end() - 1),
        {0xE9, 0x03, 0, 0},                 // a disk record, not a list
        {0x32, 0, 0xFF, 0x7F, 10, 0, 5, 0}, // count beyond the bytes
        [&] {
            // Only the first entry's tag changes, from 0x03ED to 0x03E9; size and count stay
            // right, so the decoder has to check the tag itself.
            auto b = good;
            b[8] = 0xE9;
            return b;
        }(),
    };
    for (std::size_t i = 0; i < bad.size(); ++i)
        EXPECT_FALSE(decodeDesktop(bad[i])) << i;
}
