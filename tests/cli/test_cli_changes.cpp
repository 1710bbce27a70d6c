// floppex-cli update --changes on a folder and on a floppy image read again after they
// changed: the counts line and the TAB-separated change lines.
#include "support/clihome.h"
#include "support/fatfixture.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

using namespace floppex::test;

namespace {

struct Cli : CliHome {
    // Beside the scanned "disk" folder and not in it, so the box never turns up among the files it
    // lists.
    std::string box = dir.file("b.box");
};

// Every entry of the tree written at one moment, so that only sizes tell the readings apart.
void sameTimes(const std::string& root) {
    auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        std::filesystem::last_write_time(e.path(), when);
}

} // namespace

TEST(CliUpdateChanges, AFolderReadAgain) {
    Cli c;
    c.dir.write("disk/A.TXT", "a");
    c.dir.write("disk/B.TXT", "b");
    c.dir.write("disk/C.TXT", "c");
    c.dir.write("disk/SUB/D.TXT", "d");
    // The comments of B.TXT and C.TXT come from this file, which is also catalogued as a file of
    // its own.
    c.dir.write("disk/descript.ion", "B.TXT my note\nC.TXT keep this\n");
    std::string drive = shellQuote(c.dir.file("disk"));
    sameTimes(c.dir.file("disk"));
    ASSERT_EQ(c.run("scan " + drive + " --box " + shellQuote(c.box) + " --title Work").code, 0);

    std::filesystem::remove(c.dir.file("disk/C.TXT"));
    c.dir.write("disk/A.TXT", "a longer a");
    c.dir.write("disk/E.TXT", "e");
    c.dir.write("disk/SUB/F.TXT", "f");
    // B.TXT keeps its size and only its comment differs, so it gets no change line. This file
    // shrinks from 30 bytes to 16 and is therefore one of the two changed, next to A.TXT, which
    // grows from 1 byte to 10.
    c.dir.write("disk/descript.ion", "B.TXT new words\n");
    // Must follow the last write, because each write gives its file a new time.
    sameTimes(c.dir.file("disk"));
    auto r = c.run("update " + shellQuote(c.box) + " --title Work " + drive + " --changes");
    ASSERT_EQ(r.code, 0) << r.err;
    // The first line of output is skipped. Each change line holds a mark, the folder and the name:
    // + added, - removed, ~ changed. The ! line adds the comment whose file is gone, here the one
    // C.TXT had.
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1),
              "2 added, 1 removed, 2 changed; 1 comment carried over, 1 left without a file\n"
              "+\t\\\tE.txt\n"
              "+\t\\Sub\\\tF.txt\n"
              "-\t\\\tC.txt\n"
              "~\t\\\tA.txt\n"
              "~\t\\\tDescript.ion\n"
              "!\t\\\tC.txt\tkeep this\n");

    // Without --changes only the counts; nothing changed since.
    r = c.run("update " + shellQuote(c.box) + " --title Work " + drive);
    ASSERT_EQ(r.code, 0) << r.err;
    // The update before this one was stored in the box, so the folder is now compared with that
    // reading, and the comment of C.TXT is no longer counted as left over.
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1),
              "0 added, 0 removed, 0 changed; 1 comment carried over, 0 left without a file\n");
}

TEST(CliUpdateChanges, AnImageReadAgain) {
    REQUIRE_FAT_TOOLS();
    Cli c;
    std::string img = c.dir.file("disk.img");
    ASSERT_EQ(mtool(img, "mformat", "-C -f 1440 ::").code, 0);
    std::string small = c.dir.write("small.txt", "small");
    // 3000 bytes against the 5 of small.txt: DOOM.EXE differs in size between the readings,
    // whatever its times are.
    std::string big = c.dir.write("big.txt", std::string(3000, 'x'));
    ASSERT_EQ(mtool(img, "mcopy", shellQuote(small) + " ::KEEP.TXT").code, 0);
    ASSERT_EQ(mtool(img, "mcopy", shellQuote(small) + " ::GONE.TXT").code, 0);
    ASSERT_EQ(mtool(img, "mmd", "::GAMES").code, 0);
    ASSERT_EQ(mtool(img, "mcopy", shellQuote(small) + " ::GAMES/DOOM.EXE").code, 0);
    ASSERT_EQ(c.run("scan " + shellQuote(img) + " --box " + shellQuote(c.box) + " --title F").code,
              0);

    ASSERT_EQ(mtool(img, "mdel", "::GONE.TXT").code, 0);
    ASSERT_EQ(mtool(img, "mcopy", "-o " + shellQuote(big) + " ::GAMES/DOOM.EXE").code, 0);
    // The same contents as the deleted GONE.TXT, yet expected as one file added and one removed: a
    // new name is a new file, not a rename.
    ASSERT_EQ(mtool(img, "mcopy", shellQuote(small) + " ::NEW.TXT").code, 0);
    auto r = c.run("update " + shellQuote(c.box) + " --title F " + shellQuote(img) + " --changes");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1),
              "1 added, 1 removed, 1 changed; 0 comments carried over, 0 left without a file\n"
              "+\t\\\tNew.txt\n"
              "-\t\\\tGone.txt\n"
              "~\t\\Games\\\tDoom.exe\n");
}
