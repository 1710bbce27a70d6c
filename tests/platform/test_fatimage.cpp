// The FAT image volume against images made by mtools and mkfs.fat: listing order and
// fields, file bytes, free space, labels read and written, damaged images.
#include "platform/fatformat.h"
#include "platform/fatimage.h"
#include "support/fatfixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace floppex;
using namespace floppex::test;

namespace {

// One row of an expected listing. Rows are compared with DirEntry values by position, so their
// order in a table is part of what is tested.
struct Expected {
    std::string name;
    std::uint8_t attribute;
    // 0 means the exact time is not fixed; the listing test then checks only that the year is
    // plausible.
    PackedDateTime dateTime;
    std::int32_t size;
};

// Opens an image that is meant to be good and reports the reason if it is not. ASSERT macros need
// a void function, so a failure is recorded with EXPECT and nullptr comes back; callers have to
// check for it before using the volume.
std::unique_ptr<FatImageVolume> openOk(const std::string& path) {
    auto v = FatImageVolume::open(path);
    EXPECT_TRUE(v) << v.status.reason;
    return v ? std::move(*v) : nullptr;
}

// Sizes the buffer from size() and then cuts it to the count readAt() returned, so a short read
// shows up as a length mismatch and not as trailing zero bytes.
std::string readAll(VolumeFile& f) {
    std::string s(static_cast<std::size_t>(f.size()), '\0');
    std::size_t got = f.readAt(0, s.data(), s.size());
    s.resize(got);
    return s;
}

/// A floppy with files in a known order, a subdirectory tree, the attribute bits and
/// dates mtools stores.
class FloppyImage : public ::testing::Test {
protected:
    // The order of these steps fixes the root slots that the listing test expects: the label from
    // mformat, then ZETA.TXT, ALPHA.TXT, GAMES, BIG.BIN, HIDDEN.SYS and README.TXT. Moving a copy
    // changes the expected table.
    void SetUp() override {
        REQUIRE_FAT_TOOLS();
        image = dir.file("disk.img");
        ASSERT_EQ(shell("mformat -C -f 1440 -v BACKUP -i " + shellQuote(image) + " ::").code, 0);
        dir.write("zeta.txt", "last letter first");
        dir.write("alpha.txt", "first letter second");
        dir.write("big.bin", patternBytes(5000, 1));
        dir.write("hidden.sys", "h");
        dir.write("readme.txt", "lower case on the host");
        dir.write("deep.dat", patternBytes(1300, 2));
        // The dates must be set before the files are copied. Both times have even seconds because
        // FAT stores time in steps of two seconds; an odd value would not survive the round trip.
        ASSERT_EQ(shell("touch -d '1994-12-21 14:05:06' " + shellQuote(dir.file("zeta.txt")) +
                        " && touch -d '2001-02-03 04:05:58' " + shellQuote(dir.file("alpha.txt")))
                      .code,
                  0);
        // The -m option makes mcopy keep the host file's modification time, which is how the dates
        // set by touch reach the directory entries.
        auto cp = [&](const std::string& host, const std::string& dos) {
            ASSERT_EQ(mtool(image, "mcopy", "-m " + shellQuote(dir.file(host)) + " ::" + dos).code,
                      0);
        };
        cp("zeta.txt", "ZETA.TXT");
        cp("alpha.txt", "ALPHA.TXT");
        // GAMES comes first because SUB needs its parent. Making it between two copies also puts a
        // directory in the middle of the root, so the listing cannot pass by grouping files and
        // directories.
        ASSERT_EQ(mtool(image, "mmd", "::GAMES ::GAMES/SUB").code, 0);
        cp("big.bin", "BIG.BIN");
        cp("hidden.sys", "HIDDEN.SYS");
        cp("readme.txt", "readme.txt");
        cp("deep.dat", "GAMES/SUB/DEEP.DAT");
        // Hidden (0x02) and system (0x04) join the archive bit (0x20) that the copied file already
        // has, which gives the 0x26 expected in the listing.
        ASSERT_EQ(mtool(image, "mattrib", "+h +s ::HIDDEN.SYS").code, 0);
        ASSERT_EQ(mtool(image, "mattrib", "+r ::ALPHA.TXT").code, 0);
    }

    TempDir dir;
    std::string image;
};

// ZETA.TXT is stored before ALPHA.TXT, so a listing sorted by name would fail here. The label
// counts as an entry too, and it comes first.
TEST_F(FloppyImage, RootListsInDiskOrderWithStoredFields) {
    auto v = openOk(image);
    ASSERT_NE(v, nullptr);
    std::vector<DirEntry> root;
    ASSERT_TRUE(v->list("\\", root));
    // The sizes are the lengths of the strings written in SetUp: "last letter first" is 17 bytes
    // and "lower case on the host" is 22. README.TXT was copied under a lower-case name and is
    // expected in its upper-case short form.
    const Expected expected[] = {
        {"BACKUP", 0x08, 0, 0}, // dates of the label entry are checked apart
        {"ZETA.TXT", 0x20, packDateTime(1994, 12, 21, 14, 5, 6), 17},
        {"ALPHA.TXT", 0x21, packDateTime(2001, 2, 3, 4, 5, 58), 19},
        {"GAMES", 0x10, 0, 0},
        {"BIG.BIN", 0x20, 0, 5000},
        {"HIDDEN.SYS", 0x26, 0, 1},
        {"README.TXT", 0x20, 0, 22},
    };
    // This has to be fatal, because the loop below uses the index of root to read expected.
    ASSERT_EQ(root.size(), std::size(expected));
    for (std::size_t i = 0; i < root.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(root[i].name, expected[i].name);
        EXPECT_EQ(root[i].attribute, expected[i].attribute);
        EXPECT_EQ(root[i].size, expected[i].size);
        // Entries without a fixed date were made while the test ran, so they carry the current
        // clock; a year of 2020 or later is enough to show that the field was decoded.
        if (expected[i].dateTime != 0)
            EXPECT_EQ(root[i].dateTime, expected[i].dateTime);
        else
            EXPECT_GE(unpackDateTime(root[i].dateTime).year, 2020);
    }
}

// On disk a subdirectory starts with "." and "..", so a count of exactly one entry shows that
// list() drops both. The two calls also cover a path with a trailing backslash and one without.
TEST_F(FloppyImage, SubdirectoriesByPathWithoutDotEntries) {
    auto v = openOk(image);
    ASSERT_NE(v, nullptr);
    std::vector<DirEntry> games, sub;
    ASSERT_TRUE(v->list("\\GAMES\\", games));
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].name, "SUB");
    EXPECT_EQ(games[0].attribute, 0x10);
    ASSERT_TRUE(v->list("\\games\\sub", sub)); // paths match without regard to case
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_EQ(sub[0].name, "DEEP.DAT");
    EXPECT_EQ(sub[0].size, 1300);

    // A path that does not lead to a directory makes list() return false, which is different from
    // an empty directory.
    std::vector<DirEntry> none;
    EXPECT_FALSE(v->list("\\NOPE\\", none));
    EXPECT_FALSE(v->list("\\ZETA.TXT\\", none)); // a file is no directory
}

TEST_F(FloppyImage, FilesReadByteExactAlsoWhenFragmented) {
    // Free a gap before BIG.BIN, then write a file larger than the gap: it is split.
    ASSERT_EQ(mtool(image, "mdel", "::ZETA.TXT").code, 0);
    // With 512-byte clusters these 3000 bytes need six, while the 17 bytes of ZETA.TXT gave back
    // just one, so the new file cannot fit into the gap.
    dir.write("frag.bin", patternBytes(3000, 3));
    ASSERT_EQ(mtool(image, "mcopy", shellQuote(dir.file("frag.bin")) + " ::FRAG.BIN").code, 0);

    auto v = openOk(image);
    ASSERT_NE(v, nullptr);
    // The stored name is FRAG.BIN; opening it in lower case checks that file names, like paths,
    // match without regard to case.
    auto frag = v->open("\\", "frag.bin");
    ASSERT_NE(frag, nullptr);
    auto want = patternBytes(3000, 3);
    EXPECT_EQ(readAll(*frag), std::string(want.begin(), want.end()));
    // A read across a cluster boundary from an odd offset.
    char buf[700];
    // Bytes 300 to 999 take 212 bytes from the file's first cluster and 488 from the second, so
    // the read has to follow the chain in mid-call.
    ASSERT_EQ(frag->readAt(300, buf, sizeof buf), sizeof buf);
    EXPECT_EQ(std::string(buf, sizeof buf), std::string(want.begin() + 300, want.begin() + 1000));
    // Reading at the end gives 0 bytes, and a read that runs past it is cut to what is left: 3000
    // - 2990 = 10 of the 700 asked for.
    EXPECT_EQ(frag->readAt(3000, buf, 1), 0u);
    EXPECT_EQ(frag->readAt(2990, buf, sizeof buf), 10u);

    auto deep = v->open("\\GAMES\\SUB\\", "DEEP.DAT");
    ASSERT_NE(deep, nullptr);
    auto deepWant = patternBytes(1300, 2);
    EXPECT_EQ(readAll(*deep), std::string(deepWant.begin(), deepWant.end()));

    // open() is for files alone: a directory, the volume label and a deleted entry all give
    // nullptr, although each has or had a slot in the root.
    EXPECT_EQ(v->open("\\", "GAMES"), nullptr);
    EXPECT_EQ(v->open("\\", "BACKUP"), nullptr);
    EXPECT_EQ(v->open("\\", "ZETA.TXT"), nullptr); // deleted
}

TEST_F(FloppyImage, FreeSpaceAgreesWithMdir) {
    auto v = openOk(image);
    ASSERT_NE(v, nullptr);
    long long mdir = mdirFreeBytes(image);
    // Rules out that the two sides agree merely because both came out as zero.
    ASSERT_GT(mdir, 0);
    EXPECT_EQ(v->freeBytes(), mdir);
    EXPECT_TRUE(v->ready());
}

// On POSIX a file that is already open stays usable after a rename, so ready() has to go by the
// path and not by an open handle.
TEST_F(FloppyImage, ReadyOnlyWhileTheImageIsThere) {
    auto v = openOk(image);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(std::rename(image.c_str(), (image + ".gone").c_str()), 0);
    EXPECT_FALSE(v->ready());
}

// Runs the same checks on several layouts: the detected FAT type, free space against mdir, a
// 10000-byte file that spans clusters, and the label.
TEST(FatImageGeometry, FloppySizesAndAFat16Partition) {
    REQUIRE_FAT_TOOLS();
    struct Case {
        std::string make; // %s is the image path
        FatType type;
    } cases[] = {
        {"mformat -C -f 160 -i %s ::", FatType::Fat12},
        {"mformat -C -f 360 -i %s ::", FatType::Fat12},
        {"mformat -C -f 2880 -i %s ::", FatType::Fat12},
        {"truncate -s 20M %s && mkfs.fat -F 16 -n PART16 %s", FatType::Fat16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.make);
        TempDir dir;
        std::string image = dir.file("x.img");
        std::string cmd = c.make;
        // The mkfs.fat recipe names the image twice, so every %s is replaced. Each search starts
        // again at the front, which means the quoted path must not contain %s itself.
        for (auto at = cmd.find("%s"); at != std::string::npos; at = cmd.find("%s"))
            cmd.replace(at, 2, shellQuote(image));
        ASSERT_EQ(shell(cmd).code, 0);
        dir.write("f.txt", patternBytes(10000, 4));
        ASSERT_EQ(mtool(image, "mcopy", shellQuote(dir.file("f.txt")) + " ::F.TXT").code, 0);
        auto v = openOk(image);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->geometry().type, c.type);
        EXPECT_EQ(v->freeBytes(), mdirFreeBytes(image));
        auto f = v->open("\\", "F.TXT");
        ASSERT_NE(f, nullptr);
        auto want = patternBytes(10000, 4);
        EXPECT_EQ(readAll(*f), std::string(want.begin(), want.end()));
        // Only the mkfs.fat recipe sets a label. It reads back padded with spaces to the 11 bytes
        // of the on-disk field, hence the five blanks after PART16.
        EXPECT_EQ(v->readLabel().value_or("none"),
                  c.type == FatType::Fat16 ? "PART16     " : "none");
    }
}

TEST(FatImageGeometry, Dos1FloppiesWithoutAParameterBlock) {
    REQUIRE_FAT_TOOLS();
    // mformat lays out 160 KB and 320 KB disks as DOS 1.x did; wiping the parameter
    // block leaves what a DOS 1.x FORMAT wrote: only the media byte in the FAT.
    for (const char* size : {"160", "320"}) {
        SCOPED_TRACE(size);
        TempDir dir;
        std::string image = dir.file("old.img");
        ASSERT_EQ(
            shell(std::string("mformat -C -f ") + size + " -i " + shellQuote(image) + " ::").code,
            0);
        dir.write("f.txt", patternBytes(1500, 6));
        ASSERT_EQ(mtool(image, "mcopy", shellQuote(dir.file("f.txt")) + " ::OLD.TXT").code, 0);
        // Taken while the parameter block is still in place, to serve as the reference for the
        // volume that has to work without one.
        long long mdirFree = mdirFreeBytes(image);
        auto bytes = TempDir::read(image);
        // Clears bytes 3 to 61: everything from the OEM name through the extended boot record. The
        // three-byte jump before it, the boot code after it and the FATs stay as they were.
        std::fill(bytes.begin() + 3, bytes.begin() + 62, 0);
        dir.write("old.img", bytes);

        auto v = openOk(image);
        ASSERT_NE(v, nullptr);
        std::vector<DirEntry> root;
        ASSERT_TRUE(v->list("\\", root));
        // No label was given to mformat, so the copied file is the only entry. A wrong guess at
        // the root's position or length would show here.
        ASSERT_EQ(root.size(), 1u);
        EXPECT_EQ(root[0].name, "OLD.TXT");
        auto f = v->open("\\", "OLD.TXT");
        ASSERT_NE(f, nullptr);
        auto want = patternBytes(1500, 6);
        EXPECT_EQ(readAll(*f), std::string(want.begin(), want.end()));
        EXPECT_EQ(v->freeBytes(), mdirFree);
        // The fields of the extended boot record were wiped with the rest, so the geometry must
        // not claim that they exist.
        EXPECT_FALSE(v->geometry().extendedBootRecord);
    }
    // Other sizes, or a FAT that does not start with the media byte, stay rejected.
    const std::uint8_t fat160[] = {0xFE, 0xFF, 0xFF};
    // The first byte is a valid media byte, but the second is 0x00 where a FAT12 table continues
    // with 0xFF.
    const std::uint8_t notFat[] = {0xFE, 0x00, 0xFF};
    // 163840 bytes are 320 sectors of 512, a 160 KB disk. Size and FAT start have to fit together:
    // one sector more, or a 360 KB size with the 0xFE byte, gives no geometry.
    EXPECT_TRUE(dos1FloppyGeometry(163840, fat160).has_value());
    EXPECT_FALSE(dos1FloppyGeometry(163840 + 512, fat160).has_value());
    EXPECT_FALSE(dos1FloppyGeometry(163840, notFat).has_value());
    EXPECT_FALSE(dos1FloppyGeometry(368640, fat160).has_value()); // 360 KB uses 0xFD
}

// Labels ---------------------------------------------------------------------------

TEST(FatImageLabel, ReadAsMlabelShowsIt) {
    REQUIRE_FAT_TOOLS();
    // Each pair holds the label given to mformat and the text readLabel() should return, which is
    // padded to 11 characters.
    const std::pair<std::string, std::string> cases[] = {
        {"MYDISK12345", "MYDISK12345"},
        {"BACKUP", "BACKUP     "},
        {"A B", "A B        "},
    };
    for (const auto& [label, read] : cases) {
        SCOPED_TRACE(label);
        TempDir dir;
        std::string image = dir.file("l.img");
        ASSERT_EQ(
            shell("mformat -C -f 1440 -v " + shellQuote(label) + " -i " + shellQuote(image) + " ::")
                .code,
            0);
        auto v = openOk(image);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->readLabel().value_or("none"), read);
        std::string shown = mlabelShows(image);
        // The helper's text can be shorter than the field, so it is padded before comparing. The
        // subtraction counts on at most 11 characters.
        EXPECT_EQ(shown + std::string(11 - shown.size(), ' '), read);
        // DOS lists the label entry in 8.3 form.
        std::vector<DirEntry> root;
        ASSERT_TRUE(v->list("\\", root));
        ASSERT_FALSE(root.empty());
        // The 11 bytes are split after the eighth, so MYDISK12345 lists as MYDISK12.345. Shorter
        // labels get no dot, and the blank inside "A B" stays.
        EXPECT_EQ(root[0].name, label == "MYDISK12345" ? "MYDISK12.345" : label);
    }
}

// Gives each test a floppy with OLDLABEL in root slot 0 and A.TXT in slot 1, so that label changes
// happen next to a file that must not be touched.
class LabelWrites : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_FAT_TOOLS();
        image = dir.file("w.img");
        ASSERT_EQ(shell("mformat -C -f 1440 -v OLDLABEL -i " + shellQuote(image) + " ::").code, 0);
        dir.write("a.txt", "a");
        ASSERT_EQ(mtool(image, "mcopy", shellQuote(dir.file("a.txt")) + " ::A.TXT").code, 0);
    }
    TempDir dir;
    std::string image;
};

// Every step is checked twice: through the volume itself and through the external tools, which
// read the image file and so see what was really written.
TEST_F(LabelWrites, DeleteThenWriteAgreeWithMtoolsAndFsck) {
    auto v = openOk(image);
    ASSERT_NE(v, nullptr);
    // A label already exists, so the write is refused; it does not replace the old one. Callers
    // have to delete first.
    EXPECT_EQ(v->writeLabel("OTHER"), LabelResult::Failed); // DOS: one label at a time
    EXPECT_EQ(v->deleteLabel(), LabelResult::Ok);
    EXPECT_EQ(v->readLabel(), std::nullopt);
    EXPECT_EQ(mlabelShows(image), "");
    EXPECT_EQ(fsckCheck(image).code, 0) << fsckCheck(image).out;
    EXPECT_EQ(v->deleteLabel(), LabelResult::Failed); // nothing left to delete

    EXPECT_EQ(v->writeLabel("PICS@1994"), LabelResult::Ok);
    EXPECT_EQ(v->readLabel().value_or(""), "PICS@1994  ");
    EXPECT_EQ(mlabelShows(image), "PICS@1994  ");
    auto fsck = fsckCheck(image);
    EXPECT_EQ(fsck.code, 0) << fsck.out;
    auto info = mtool(image, "minfo", "::");
    // The disk label that minfo prints comes from the boot sector, so this shows that writeLabel()
    // updates that copy as well as the root entry.
    EXPECT_NE(info.out.find("disk label=\"PICS@1994  \""), std::string::npos) << info.out;
}

TEST_F(LabelWrites, OnlyTheLabelBytesChange) {
    // Read before the volume is opened, so that a change made by merely opening it would also be
    // caught.
    auto before = TempDir::read(image);
    auto v = openOk(image);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->deleteLabel(), LabelResult::Ok);
    // The old label is already gone at this point, so the failure can only be due to the
    // character.
    ASSERT_EQ(v->writeLabel("FIFTEEN.CHARS"), LabelResult::Failed); // "." is refused
    // Longer text is cut without an error: of the 15 characters the first 11 remain, "FIFTEEN
    // CHA".
    ASSERT_EQ(v->writeLabel("FIFTEEN CHARSXX"), LabelResult::Ok);
    EXPECT_EQ(v->readLabel().value_or(""), "FIFTEEN CHA");
    auto after = TempDir::read(image);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        // Two places may differ: the 11 label bytes in the boot sector and the 32 bytes of root
        // slot 0. A change in a FAT, in the entry of A.TXT or in file data fails the test.
        bool bootLabel = i >= fat::kBootLabelOffset && i < fat::kBootLabelOffset + 11;
        // The first root entry held OLDLABEL and now holds the new label, date and time.
        bool labelEntry = i >= kFloppyRootOffset && i < kFloppyRootOffset + 32;
        EXPECT_TRUE(bootLabel || labelEntry) << "byte " << i << " changed";
    }
    EXPECT_EQ(fsckCheck(image).code, 0);
}

TEST_F(LabelWrites, RefusedCharactersAndBlankLabels) {
    auto v = openOk(image);
    ASSERT_NE(v, nullptr);
    // Without this each write below would fail because a label exists, and the character checks
    // would prove nothing.
    ASSERT_EQ(v->deleteLabel(), LabelResult::Ok);
    // Besides punctuation the list has a control character (tab) and a label of nothing but
    // blanks, which would look like no label at all.
    for (const std::string& bad :
         std::vector<std::string>{"A.B", "A*B", "A+B", "A?", "A/B", "A\\B", "A:B",
                                  std::string(11, ' '), std::string("A\tB")}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(v->writeLabel(bad), LabelResult::Failed);
    }
    // Shows that none of the refused writes left a partial entry behind.
    EXPECT_EQ(v->readLabel(), std::nullopt);
    EXPECT_EQ(v->writeLabel("Mixed case"), LabelResult::Ok); // kept as given; fsck accepts it
    EXPECT_EQ(mlabelShows(image), "Mixed case ");
    EXPECT_EQ(fsckCheck(image).code, 0) << fsckCheck(image).out;
}

TEST_F(LabelWrites, DeletingAMixedCaseMlabelLabelTakesItsLongNameParts) {
    // mlabel keeps a mixed-case label in long-name entries before the short one.
    ASSERT_EQ(mtool(image, "mlabel", "::'lower Case'").code, 0);
    auto v = openOk(image);
    ASSERT_NE(v, nullptr);
    // The volume reports the short entry, in upper case and padded, and not the mixed-case text
    // held in the long-name slots.
    EXPECT_EQ(v->readLabel().value_or(""), "LOWER CASE ");
    // The long-name slots have to go together with the short entry; left alone they would be
    // orphans, which the fsck run below is there to catch.
    ASSERT_EQ(v->deleteLabel(), LabelResult::Ok);
    auto fsck = fsckCheck(image);
    EXPECT_EQ(fsck.code, 0) << fsck.out;
    EXPECT_EQ(mlabelShows(image), "");
}

// With A.TXT and B.TXT behind the freed slot, a label appended at the end would list third.
// Finding it first shows that the slot of the old label was taken again.
TEST_F(LabelWrites, DeletedSlotIsReusedFirst) {
    dir.write("b.txt", "b");
    ASSERT_EQ(mtool(image, "mcopy", shellQuote(dir.file("b.txt")) + " ::B.TXT").code, 0);
    auto v = openOk(image);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->deleteLabel(), LabelResult::Ok); // frees entry 0
    ASSERT_EQ(v->writeLabel("NEW"), LabelResult::Ok);
    std::vector<DirEntry> root;
    ASSERT_TRUE(v->list("\\", root));
    ASSERT_EQ(root.size(), 3u);
    EXPECT_EQ(root[0].name, "NEW");
    EXPECT_EQ(root[1].name, "A.TXT");
    EXPECT_EQ(root[2].name, "B.TXT");
}

TEST(FatImageLabelRoom, FullRootDirectoryGivesNoRoom) {
    REQUIRE_FAT_TOOLS();
    TempDir dir;
    std::string image = dir.file("full.img");
    // One root sector: 16 entries, all taken by files.
    ASSERT_EQ(shell("mformat -C -f 1440 -r 1 -i " + shellQuote(image) + " ::").code, 0);
    dir.write("x", "x");
    // Sixteen files leave neither a deleted slot nor an end mark, so there is no slot that a label
    // could take.
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(
            mtool(image, "mcopy", shellQuote(dir.file("x")) + " ::F" + std::to_string(i)).code, 0);
    auto v = openOk(image);
    ASSERT_NE(v, nullptr);
    std::vector<DirEntry> root;
    ASSERT_TRUE(v->list("\\", root));
    // Confirms the starting point: all 16 slots are in use and the listing stops at the end of the
    // root without needing an end mark.
    EXPECT_EQ(root.size(), 16u);
    EXPECT_EQ(v->writeLabel("FULL"), LabelResult::NoRoom);
    EXPECT_EQ(fsckCheck(image).code, 0);
}

TEST(FatImageLabelRoom, ReadOnlyImageIsWriteProtected) {
    REQUIRE_FAT_TOOLS();
    TempDir dir;
    std::string image = dir.file("ro.img");
    ASSERT_EQ(shell("mformat -C -f 1440 -i " + shellQuote(image) + " ::").code, 0);
    ASSERT_EQ(::chmod(image.c_str(), 0444), 0);
    bool immutable = false;
    // Permission bits do not bind root, so access() still reports the file as writable there and a
    // stronger block is needed.
    if (::access(image.c_str(), W_OK) == 0) {
        // Root writes anyway; an immutable file stands in for the write-protect tab.
        immutable = shell("chattr +i " + shellQuote(image)).code == 0;
        if (!immutable) GTEST_SKIP() << "cannot make the image read-only for this user";
    }
    auto before = TempDir::read(image);
    auto v = openOk(image);
    ASSERT_NE(v, nullptr);
    // Opening the protected image works; only the attempt to write reports the protection, and
    // with a result of its own instead of Failed.
    EXPECT_EQ(v->writeLabel("PROTECTED"), LabelResult::WriteProtected);
    EXPECT_EQ(TempDir::read(image), before);
    // An immutable file cannot be unlinked, so the flag has to be cleared before the image can be
    // removed.
    if (immutable) shell("chattr -i " + shellQuote(image));
}

// Builds by hand two faults that the tools do not produce: two root entries sharing one cluster,
// and a subdirectory whose entry points back at its parent.
TEST(FatImageDamage, CrossLinkedAndLoopingDirectoriesAreListedOnce) {
    REQUIRE_FAT_TOOLS();
    TempDir dir;
    std::string image = dir.file("x.img");
    ASSERT_EQ(shell("mformat -C -f 1440 -i " + shellQuote(image) + " ::").code, 0);
    ASSERT_EQ(mtool(image, "mmd", "::A ::B ::A/C").code, 0);
    auto bytes = TempDir::read(image);
    std::uint16_t a = rootEntryCluster(bytes, kFloppyRootOffset, kFloppyRootEntries, "A          ");
    // Data clusters are numbered from 2, so a smaller value means that the entry was not found or
    // has no data.
    ASSERT_GE(a, 2);
    // B shares A's cluster; C (inside A, after "." and "..") points back at A.
    for (std::size_t i = 0; i < kFloppyRootEntries; ++i) {
        std::size_t at = kFloppyRootOffset + i * 32;
        if (std::string(reinterpret_cast<const char*>(&bytes[at]), 11) == "B          ") {
            // Bytes 26 and 27 of a directory entry hold the first cluster, low byte first.
            bytes[at + 26] = static_cast<std::uint8_t>(a);
            bytes[at + 27] = static_cast<std::uint8_t>(a >> 8);
        }
    }
    // Cluster n starts (n - 2) * 512 bytes into the data area, and C is in the third slot. If A is
    // in cluster 2, its entry lies 64 bytes after the start of the data.
    std::size_t c = kFloppyDataOffset + std::size_t(a - 2) * 512 + std::size_t{2} * 32;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(&bytes[c]), 11), "C          ");
    bytes[c + 26] = static_cast<std::uint8_t>(a);
    bytes[c + 27] = static_cast<std::uint8_t>(a >> 8);
    dir.write("x.img", bytes);

    auto v = openOk(image);
    ASSERT_NE(v, nullptr);
    std::vector<DirEntry> out;
    // A is listed before the two paths that lead back to it, on the same volume. Asking for it
    // again in another spelling is fine; reaching its cluster by another path is refused.
    ASSERT_TRUE(v->list("\\A\\", out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].name, "C");
    EXPECT_TRUE(v->list("\\a", out));       // the same directory, spelled another way
    EXPECT_FALSE(v->list("\\A\\C\\", out)); // a loop back to A
    EXPECT_FALSE(v->list("\\B\\", out));    // A again, from elsewhere
}

// Slots the tools never write ------------------------------------------------------

struct Slot {
    std::string name11; // as stored: a first byte of 0x00, 0xE5 or 0x05 marks the case
    // The default is the archive bit alone, a plain file, so a slot given by name only stands for
    // an ordinary file.
    std::uint8_t attribute = 0x20;
    bool toSub = false; // the first cluster is that of the real directory SUB
};

// The first byte, 0x00, ends a directory. The count constructor is used because a string built
// from a literal would stop at the first zero byte.
const std::string kEnd(11, '\0');

// A floppy with a root of 16 slots, rewritten by hand for each case, and one real
// subdirectory for slots to point at.
class HandMadeRoot : public ::testing::Test {
protected:
    // Has to match the -r 1 in SetUp: one root sector of 512 bytes holds 16 entries of 32 bytes.
    static constexpr std::size_t kRootSlots = 16;
    static constexpr std::size_t kRootEnd = kFloppyRootOffset + kRootSlots * 32;

    void SetUp() override {
        REQUIRE_FAT_TOOLS();
        image = dir.file("h.img");
        ASSERT_EQ(shell("mformat -C -f 1440 -r 1 -i " + shellQuote(image) + " ::").code, 0);
        ASSERT_EQ(mtool(image, "mmd", "::SUB").code, 0);
        // The template for all cases. Only its root is rewritten, so the FATs and the cluster of
        // SUB stay valid even when no slot points there.
        bytes = TempDir::read(image);
        // Has to be looked up now, because writeRoot() clears the root entry that holds the
        // number.
        sub = rootEntryCluster(bytes, kFloppyRootOffset, kRootSlots, "SUB        ");
        ASSERT_GE(sub, 2);
    }

    // Replaces the whole root and writes the image out. Slots not given stay zero, so the first of
    // them acts as the end mark. Afterwards bytes equals the file on disk, which lets a test use
    // it as the state before a change.
    void writeRoot(const std::vector<Slot>& slots) {
        ASSERT_LE(slots.size(), kRootSlots);
        std::fill(bytes.begin() + kFloppyRootOffset, bytes.begin() + kRootEnd, 0);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            // Catches a miscounted literal in the tables, which would otherwise run over or fall
            // short of the name field.
            ASSERT_EQ(slots[i].name11.size(), 11u);
            std::size_t at = kFloppyRootOffset + i * 32;
            std::copy(slots[i].name11.begin(), slots[i].name11.end(), bytes.data() + at);
            bytes[at + 11] = slots[i].attribute;
            // Without toSub the first cluster stays 0, so the entry points at no data.
            if (slots[i].toSub) {
                bytes[at + 26] = static_cast<std::uint8_t>(sub);
                bytes[at + 27] = static_cast<std::uint8_t>(sub >> 8);
            }
        }
        dir.write("h.img", bytes);
    }

    TempDir dir;
    std::string image;
    std::vector<std::uint8_t> bytes;
    std::uint16_t sub = 0;
};

// A first byte of 0xE5 marks a deleted slot, so a name that really starts with 0xE5 is stored with
// 0x05. The cases check that this is undone for listing, opening and labels. Attribute 0xCF counts
// as a long-name slot because its low six bits are 0x0F, although the label bit is set as well.
TEST_F(HandMadeRoot, SlotsAreReadAsDosReadsThem) {
    struct Case {
        const char* what;
        // In these literals the character after \xE5 or \x05 must not be a hex digit, or the
        // compiler takes it as part of the escape.
        std::vector<Slot> root;
        std::vector<std::string> listed;
        std::optional<std::string> label;
        // A name ending in a backslash is a directory to list, any other a root file to open.
        std::vector<std::string> reachable, unreachable;
    } cases[] = {
        {"deleted, long-name and 0x05 slots",
         {{"Blong name ", 0x0F},
          {"\xE5UB        ", 0x10}, // deleted, and pointing nowhere
          {"\x05UB        ", 0x10, true},
          {"\xE5ONE    TXT"},
          {"\x05LITE   TXT"}},
         {"\xE5UB", "\xE5LITE.TXT"},
         std::nullopt,
         {"\\\xE5UB\\", "\xE5LITE.TXT"},
         {"\xE5ONE.TXT"}},
        {"nothing behind the end mark",
         {{"A       TXT"},
          {kEnd, 0},
          {"GHOST   TXT"},
          {"SUB        ", 0x10, true},
          {"LABEL      ", 0x08}},
         {"A.TXT"},
         std::nullopt,
         {"A.TXT"},
         {"GHOST.TXT", "\\SUB\\"}},
        {"a label whose first byte is 0xE5",
         {{"\x05LABEL     ", 0x08}, {"A       TXT"}},
         {"\xE5LABEL", "A.TXT"},
         "\xE5LABEL     ",
         {"A.TXT"},
         {"\xE5LABEL"}},
        {"deleted labels and long-name slots, high attribute bits aside, are no label",
         {{"\xE5OLD       ", 0x08}, {"Blong name ", 0x0F}, {"Chigh bits ", 0xCF}, {"A       TXT"}},
         {"A.TXT"},
         std::nullopt,
         {"A.TXT"},
         {}},
        {"a blank name with an extension is no dot entry",
         {{"        EXT", 0x10, true}},
         {".EXT"},
         std::nullopt,
         {"\\.EXT\\"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeRoot(c.root);
        // Each case opens a new volume, so nothing remembered from the previous root can leak into
        // this one.
        auto v = openOk(image);
        ASSERT_NE(v, nullptr);
        std::vector<DirEntry> root;
        ASSERT_TRUE(v->list("\\", root));
        std::vector<std::string> names;
        names.reserve(root.size());
        for (const auto& e : root)
            names.push_back(e.name);
        // Compares whole vectors, so order, missing names and extra names are all covered at once.
        EXPECT_EQ(names, c.listed);
        EXPECT_EQ(v->readLabel(), c.label);
        // The last character decides which call is tried, so the strings in the tables must not be
        // empty.
        auto reaches = [&](const std::string& what) {
            std::vector<DirEntry> out;
            return what.back() == '\\' ? v->list(what, out) : v->open("\\", what) != nullptr;
        };
        for (const auto& r : c.reachable)
            EXPECT_TRUE(reaches(r)) << r;
        for (const auto& r : c.unreachable)
            EXPECT_FALSE(reaches(r)) << r;
    }
}

// If NEW takes the end mark in slot 1, slot 2 must get a first byte of 0x00, or the stale GHOST
// entry behind it would come to life. When deleting, the walk back over long-name slots stops at
// an already deleted one: from the label in slot 3 it clears slot 2, meets 0xE5 in slot 1 and
// leaves the 'B' in slot 0.
TEST_F(HandMadeRoot, LabelWritesChangeOnlyTheSlotsTheyMust) {
    std::vector<Slot> full; // fifteen files and the end mark in the last slot
    full.reserve(16);
    // Gives the names FA to FO, each padded to the 11 bytes that writeRoot() insists on.
    for (int i = 0; i < 15; ++i)
        full.push_back({"F" + std::string(1, static_cast<char>('A' + i)) + "      TXT"});
    full.push_back({kEnd, 0});

    struct Case {
        const char* what;
        std::vector<Slot> root;
        bool remove; // deleteLabel(), else writeLabel("NEW")
        LabelResult result;
        // The first byte of each slot afterwards; 'N' marks the slot that now holds NEW.
        std::vector<std::uint8_t> firstBytes;
    } cases[] = {
        {"the label takes the end mark's place and the end moves on",
         {{"A       TXT"}, {kEnd, 0}, {"GHOST   TXT"}},
         false,
         LabelResult::Ok,
         {'A', 'N', 0x00}},
        {"a deleted slot before the end is taken first",
         {{"A       TXT"}, {"\xE5ONE    TXT"}, {kEnd, 0}, {"GHOST   TXT"}},
         false,
         LabelResult::Ok,
         {'A', 'N', 0x00, 'G'}},
        {"the end mark in the last slot",
         full,
         false,
         LabelResult::Ok,
         {'F', 'F', 'F', 'F', 'F', 'F', 'F', 'F', 'F', 'F', 'F', 'F', 'F', 'F', 'F', 'N'}},
        {"a label stored with 0x05 is a label",
         {{"\x05LABEL     ", 0x08}, {kEnd, 0}},
         false,
         LabelResult::Failed,
         {0x05, 0x00}},
        {"a label's long-name parts go with it, back to a deleted slot",
         {{"Blong      ", 0x0F},
          {"\xE5long      ", 0x0F},
          {"Clong      ", 0x0F},
          {"LABEL      ", 0x08},
          {"A       TXT"}},
         true,
         LabelResult::Ok,
         {'B', 0xE5, 0xE5, 0xE5, 'A'}},
        {"every label goes, a file's long-name part stays",
         {{"LABEL1     ", 0x08}, {"Dlong      ", 0x0F}, {"A       TXT"}, {"LABEL2     ", 0x08}},
         true,
         LabelResult::Ok,
         {0xE5, 'D', 'A', 0xE5}},
        {"a label behind the end mark is not there",
         {{"A       TXT"}, {kEnd, 0}, {"LABEL      ", 0x08}},
         true,
         LabelResult::Failed,
         {'A', 0x00, 'L'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeRoot(c.root);
        auto v = openOk(image);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(c.remove ? v->deleteLabel() : v->writeLabel("NEW"), c.result);
        // Read back only after success: a refused write may leave an existing label in place, as
        // in the case stored with 0x05.
        if (c.result == LabelResult::Ok) {
            EXPECT_EQ(v->readLabel(),
                      c.remove ? std::nullopt : std::optional<std::string>("NEW        "));
        }

        auto after = TempDir::read(image);
        ASSERT_EQ(after.size(), bytes.size());
        // One past the last slot serves as "no new label", since no byte inside the root can
        // belong to it.
        std::size_t labelSlot = kRootSlots;
        for (std::size_t i = 0; i < c.firstBytes.size(); ++i) {
            EXPECT_EQ(after[kFloppyRootOffset + i * 32], c.firstBytes[i]) << "slot " << i;
            if (c.firstBytes[i] == 'N') labelSlot = i;
        }
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (after[i] == bytes[i]) continue;
            bool bootLabel = i >= fat::kBootLabelOffset && i < fat::kBootLabelOffset + 11;
            bool inRoot = i >= kFloppyRootOffset && i < kRootEnd;
            // For bytes before the root this unsigned subtraction wraps round, so slot means
            // something only together with inRoot.
            std::size_t slot = (i - kFloppyRootOffset) / 32;
            // A changed first byte is allowed here because its value was already compared with the
            // table above. Other bytes of a slot may change only where the new label went.
            bool firstByte =
                inRoot && (i - kFloppyRootOffset) % 32 == 0 && slot < c.firstBytes.size();
            bool newLabel = inRoot && slot == labelSlot;
            EXPECT_TRUE(bootLabel || firstByte || newLabel) << "byte " << i << " changed";
        }
    }
}

// Damaged images -------------------------------------------------------------------

TEST(FatImageDamage, BadGeometryIsRejectedWithAReason) {
    REQUIRE_FAT_TOOLS();
    TempDir dir;
    std::string good = dir.file("good.img");
    ASSERT_EQ(shell("mformat -C -f 1440 -i " + shellQuote(good) + " ::").code, 0);
    auto bytes = TempDir::read(good);

    // The reason is searched for as part of the message, so the wording around it can change
    // without breaking the cases.
    struct Case {
        std::string name;
        std::vector<std::uint8_t> image;
        std::string reason;
    };
    std::vector<Case> cases;
    cases.push_back({"truncated", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 700000),
                     "image too short for its boot sector"});
    // Bytes that are no boot sector at all are no disk image; a damaged one says what.
    cases.push_back({"empty", {}, "not a disk image"});
    // This has exactly the size of a 1.44 MB floppy, so a matching size alone must not be enough
    // to count as a disk image.
    cases.push_back({"zeros", std::vector<std::uint8_t>(1474560, 0), "not a disk image"});
    std::string text = "These are my notes about the disks in the blue box.\n";
    cases.push_back(
        {"a text", std::vector<std::uint8_t>(text.begin(), text.end()), "not a disk image"});
    std::vector<std::uint8_t> longText;
    // Makes the text longer than a boot sector, so it has to be rejected for its content and not
    // for its length.
    while (longText.size() < 4000)
        longText.insert(longText.end(), text.begin(), text.end());
    cases.push_back({"a long text", longText, "not a disk image"});
    cases.push_back({"a boot sector cut short",
                     std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 300),
                     "too short for a boot sector"});
    auto unsigned_ = bytes;
    unsigned_[0] = 0; // no jump, but the parameters of a floppy: damaged, not foreign
    unsigned_[510] = unsigned_[511] = 0;
    unsigned_.resize(700000);
    cases.push_back(
        {"no jump, no signature, truncated", unsigned_, "image too short for its boot sector"});
    // Works on a copy, so each case differs from the good image in just the field it names.
    auto patched = [&](std::size_t at, std::uint8_t v) {
        auto b = bytes;
        b[at] = v;
        return b;
    };
    // The sector size is stored low byte first at offset 11; 0x0200 becomes 0x0201, which is 513.
    cases.push_back({"odd sector size", patched(11, 0x01), "bytes per sector"});
    // Only powers of two are valid cluster sizes.
    cases.push_back({"cluster size 3", patched(13, 3), "sectors per cluster 3"});
    cases.push_back({"no FAT", patched(16, 0), "FAT count 0"});
    // The count of root entries takes two bytes, 17 and 18, and both have to be zero.
    cases.push_back({"no root",
                     [&] {
                         auto b = patched(17, 0);
                         b[18] = 0;
                         return b;
                     }(),
                     "no root directory entries"});
    // A zero in the 16-bit sectors-per-FAT field at bytes 22 and 23 is how a FAT32 volume is told
    // apart.
    cases.push_back({"FAT32-like",
                     [&] {
                         auto b = patched(22, 0);
                         b[23] = 0;
                         return b;
                     }(),
                     "FAT32"});
    cases.push_back({"media byte", patched(21, 0x12), "media byte"});
    // Sets the total to 20 sectors, while the boot sector, two FATs of 9 and a root of 14 already
    // take 33.
    cases.push_back({"no data",
                     [&] {
                         auto b = patched(19, 20);
                         b[20] = 0;
                         return b;
                     }(),
                     "no room for data"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.write(c.name + ".img", c.image);
        auto v = FatImageVolume::open(path);
        const std::string& error = v.status.reason;
        EXPECT_FALSE(v);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // rfind with position 0 matches at the start only, so the message has to begin with the
        // path.
        EXPECT_EQ(error.rfind(path, 0), 0u) << "the message names the image: " << error;
    }
    auto missing = FatImageVolume::open(dir.file("missing.img"));
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.status.reason.find("No such file"), std::string::npos)
        << missing.status.reason;
    EXPECT_FALSE(FatImageVolume::open(dir.path())); // a directory
}

// Provides a directory of three clusters and a file of four, along with their first cluster
// numbers, so that tests can damage one FAT link in bytes and look at what is left.
class BrokenChains : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_FAT_TOOLS();
        image = dir.file("c.img");
        ASSERT_EQ(shell("mformat -C -f 1440 -i " + shellQuote(image) + " ::").code, 0);
        ASSERT_EQ(mtool(image, "mmd", "::MANY").code, 0);
        dir.write("x", "x");
        // 40 entries and the two dot entries fill three 16-entry clusters.
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(
                mtool(image, "mcopy", shellQuote(dir.file("x")) + " ::MANY/F" + std::to_string(i))
                    .code,
                0);
        // 2048 bytes fill four 512-byte clusters, so cutting the chain after the first loses three
        // quarters of the file.
        dir.write("long.bin", patternBytes(2048, 5));
        ASSERT_EQ(mtool(image, "mcopy", shellQuote(dir.file("long.bin")) + " ::LONG.BIN").code, 0);
        bytes = TempDir::read(image);
        manyCluster = rootEntryCluster(bytes, kFloppyRootOffset, kFloppyRootEntries, "MANY       ");
        longCluster = rootEntryCluster(bytes, kFloppyRootOffset, kFloppyRootEntries, "LONG    BIN");
        ASSERT_GE(manyCluster, 2);
        ASSERT_GE(longCluster, 2);
    }

    // Writes the patched bytes out and opens a new volume, so each call sees the current damage.
    // If opening fails, openOk() has already recorded it and the result is empty.
    std::vector<DirEntry> listMany() {
        dir.write("c.img", bytes);
        auto v = openOk(image);
        std::vector<DirEntry> out;
        if (v) {
            EXPECT_TRUE(v->list("\\MANY\\", out));
        }
        return out;
    }

    TempDir dir;
    std::string image;
    std::vector<std::uint8_t> bytes;
    std::uint16_t manyCluster = 0, longCluster = 0;
};

// The baseline for the damage tests: with an intact chain all 40 files are found, so a smaller
// count there comes from the patched link.
TEST_F(BrokenChains, IntactDirectorySpansThreeClusters) {
    auto all = listMany();
    ASSERT_EQ(all.size(), 40u);
    EXPECT_EQ(all[0].name, "F0");
    EXPECT_EQ(all[39].name, "F39");
}

// Damage in a chain is no error for list(): it returns true with the entries read so far, and it
// must not go round the loop or list entries twice.
TEST_F(BrokenChains, ALoopEndsTheChainAndKeepsWhatWasRead) {
    setFat12(bytes, kFloppyFatOffset, manyCluster,
             manyCluster); // the first cluster points to itself
    auto kept = listMany();
    ASSERT_EQ(kept.size(), 14u); // the first cluster: ".", ".." and F0..F13
    EXPECT_EQ(kept[13].name, "F13");
}

TEST_F(BrokenChains, AnOutOfRangeOrFreeLinkEndsTheChain) {
    // On a 1.44 MB floppy the last cluster is 2848, so 3000 and 0xFF0 lie beyond it; 0 marks a
    // free cluster and 1 is never a data cluster.
    for (std::uint16_t link :
         {std::uint16_t(0xFF0), std::uint16_t(0), std::uint16_t(1), std::uint16_t(3000)}) {
        SCOPED_TRACE(link);
        // Each round overwrites the same link, so the FAT need not be restored in between.
        setFat12(bytes, kFloppyFatOffset, manyCluster, link);
        EXPECT_EQ(listMany().size(), 14u);
    }
}

TEST_F(BrokenChains, AFileWithAShortChainOffersTheBytesItHolds) {
    setFat12(bytes, kFloppyFatOffset, longCluster, 0xFF7); // a bad-cluster mark after the first
    dir.write("c.img", bytes);
    auto v = openOk(image);
    ASSERT_NE(v, nullptr);
    auto f = v->open("\\", "LONG.BIN");
    ASSERT_NE(f, nullptr);
    // The directory entry still says 2048 bytes, but size() reports what the chain can deliver:
    // one cluster of 512.
    EXPECT_EQ(f->size(), 512u);
    // Relies on a pattern with the same seed starting the same way at any length, so 512 bytes of
    // it equal the front of the 2048 written.
    auto want = patternBytes(512, 5);
    EXPECT_EQ(readAll(*f), std::string(want.begin(), want.end()));
}

} // namespace
