// The drive scanner on scripted volumes (exact attributes, order and failures) and on a
// real host directory (the saved box layout).
#include "catalogue/boxfile.h"
#include "diskread/scanner.h"
#include "diskread/scriptedvolume.h"
#include "platform/fatimage.h"
#include "platform/hostvolume.h"
#include "support/fatfixture.h"
#include "support/lebytes.h"
#include "support/scriptedport.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

using namespace floppex;
using namespace floppex::test;

namespace {

constexpr std::uint8_t F = attr::Archive;
constexpr std::uint8_t D = attr::Directory;

std::vector<std::uint8_t> gif(unsigned w, unsigned h, std::uint8_t packed) {
    // These are the 13 bytes of a GIF's signature and screen descriptor. The low three bits of the
    // packed byte give the colours as 2 to the power of their value plus one: 0xF7 ends in 7 and
    // gives 256, 0x80 ends in 0 and gives 2.
    return test::LeBytes().text("GIF89a", 6).u16(w).u16(h).u8(packed).fill(2).b;
}

// "name depth dir comment" for each entry, with the directory as its path.
std::vector<std::string> rows(const DiskRecord& d) {
    std::vector<std::string> out;
    // The comment comes last after a blank, so the row of an entry without one ends in that blank;
    // the expected strings below depend on it.
    for (const auto& e : d.files)
        out.push_back(std::string(e.name.view()) + " " + std::to_string(e.depth) + " " +
                      std::string(d.directoryOf(e)) + " " + std::string(d.commentOf(e)));
    return out;
}

std::unique_ptr<DiskRecord> scan(Volume& v, ScanReport* report = nullptr,
                                 ArchiveMode mode = ArchiveMode::Catalogue) {
    // The port lives for this call alone, so messages shown during the scan are dropped; tests
    // that care about what was left out pass a report instead.
    ScriptedPort port;
    ScanOptions o;
    o.archives = mode;
    return scanDisk(v, "T", "/home/me", o, port, report);
}

} // namespace

TEST(Scanner, EmptyDiskHoldsOnlyTheRoot) {
    ScriptedVolume v;
    v.free = 730112;
    auto d = scan(v);
    EXPECT_TRUE(d->saved);
    EXPECT_EQ(d->title.view(), "T");
    EXPECT_EQ(d->iconFile.view(), "/home/me/icons/none.ico");
    EXPECT_EQ(d->files.size(), 0);
    EXPECT_EQ(d->comments.size(), 0);
    ASSERT_EQ(d->directories.size(), 1);
    EXPECT_EQ(d->directories[0].path.view(), "\\");
    EXPECT_EQ(d->freeSpace, 730112);
    // scanDisk leaves the dates at zero; scanNewDisk is the call that is tested for filling them
    // in.
    EXPECT_EQ(d->entryDate, 0u);
    // Capacity and growth are part of the saved form: the same 20 and 10 appear as 0x14 and 0x0A
    // in the 287-byte box at the end of these tests.
    EXPECT_EQ(d->files.capacity(), 20);
    EXPECT_EQ(d->files.growth(), 10);
    // A volume may answer -1 for its free space, and the record must keep that value as it is.
    v.free = -1;
    EXPECT_EQ(scan(v)->freeSpace, -1);
}

TEST(Scanner, TreeInPreOrderWithDirectoriesDepthsAndCapitalisedPaths) {
    ScriptedVolume v;
    v.add("\\", "GAMES", D);
    v.add("\\GAMES\\", "CHESS", D);
    v.add("\\GAMES\\CHESS\\", "KING.EXE", F, {1, 2, 3});
    v.add("\\GAMES\\", "GO", D);
    v.add("\\GAMES\\", "README.TXT", F);
    v.add("\\", "AUTOEXEC.BAT", F | attr::ReadOnly, {}, packDateTime(1993, 3, 5, 9, 30, 10));
    auto d = scan(v);
    // A directory's contents follow its own entry at once, one level deeper, before the next entry
    // of the parent. Go has no contents, yet it still gets a path of its own in the list checked
    // below.
    EXPECT_EQ(rows(*d), (std::vector<std::string>{
                            "Games 1 \\ ", "Chess 2 \\Games\\ ", "King.exe 3 \\Games\\Chess\\ ",
                            "Go 2 \\Games\\ ", "Readme.txt 2 \\Games\\ ", "Autoexec.bat 1 \\ "}));
    std::vector<std::string> dirs;
    for (const auto& r : d->directories)
        dirs.push_back(r.path.str());
    EXPECT_EQ(dirs,
              (std::vector<std::string>{"\\", "\\Games\\", "\\Games\\Chess\\", "\\Games\\Go\\"}));
    EXPECT_EQ(d->files[2].size, 3);
    EXPECT_EQ(d->files[5].attribute, F | attr::ReadOnly);
    EXPECT_EQ(d->files[5].dateTime, packDateTime(1993, 3, 5, 9, 30, 10));
    EXPECT_EQ(d->files[0].attribute, D);
}

TEST(Scanner, HiddenSystemAndLabelEntriesAreLeftOutAndBit40Cleared) {
    ScriptedVolume v;
    v.add("\\", "MYDISK", attr::VolumeLabel);
    v.add("\\", "IO.SYS", F | attr::Hidden | attr::System);
    // Leaving out a hidden directory leaves out what is beneath it too: X.TXT is an ordinary file
    // but does not appear, and no path is stored for SECRET.
    v.add("\\", "SECRET", D | attr::Hidden);
    v.add("\\SECRET\\", "X.TXT", F);
    // On a volume the bit that marks archive members in the catalogue has no such meaning. It is
    // cleared so that this plain file is not taken for a member.
    v.add("\\", "ODD.TXT", F | attr::ArchiveMember);
    // The hidden description file gets no entry of its own, but its text is still applied to
    // ODD.TXT.
    v.addText("\\", "DESCRIPT.ION", F | attr::Hidden, "odd.txt Odd one\r\n");
    auto d = scan(v);
    ASSERT_EQ(rows(*d), (std::vector<std::string>{"Odd.txt 1 \\ Odd one"}));
    EXPECT_EQ(d->files[0].attribute, F);
    EXPECT_EQ(d->directories.size(), 1);
}

TEST(Scanner, DescriptionsAndPictureInformation) {
    ScriptedVolume v;
    // The string holds 70 characters, more than the line limit and the comment limit let through,
    // so both cuts come into play for LONG.TXT.
    std::string long60(70, 'x');
    // The name is matched without regard to letter case, and of the two lines for readme.txt the
    // first one counts.
    v.addText("\\", "DESCRIPT.ION", F,
              "readme.txt Read me first\n"
              "PIC.GIF  Holiday\n"
              "BIG.GIF  Holiday at the seaside in the summer\n"
              "LONG.TXT " +
                  long60 +
                  "\n"
                  "NOBLANK.TXT\n"
                  "readme.txt A second line for the same file\n"
                  "TABS.TXT\tnot a blank\x1A"
                  "AFTER.TXT after the end of the file\n");
    v.add("\\", "README.TXT", F);
    v.add("\\", "PIC.GIF", F, gif(640, 480, 0xF7));
    v.add("\\", "BIG.GIF", F, gif(1024, 768, 0x80));
    v.add("\\", "MONO.GIF", F, gif(32, 16, 0x00));
    // The extension says GIF but the signature does not, so no picture information is given.
    v.add("\\", "FAKE.GIF", F, {'J', 'P', 'E', 'G', 0, 0, 0, 0, 0, 0, 0});
    // The signature is right, but the file ends after the height, before the byte that tells the
    // colours.
    v.add("\\", "SHORT.GIF", F, {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0});
    v.add("\\", "LONG.TXT", F);
    v.add("\\", "NOBLANK.TXT", F);
    v.add("\\", "TABS.TXT", F);
    v.add("\\", "AFTER.TXT", F);
    auto d = scan(v);
    auto r = rows(*d);
    // The description file itself is entry 0, followed by the ten files in the order they were
    // added.
    ASSERT_EQ(r.size(), 11u);
    EXPECT_EQ(r[1], "Readme.txt 1 \\ Read me first");
    EXPECT_EQ(r[2], "Pic.gif 1 \\ 640 X 480  256 Colors Holiday");
    // The picture information comes first and takes 20 characters; with a blank, 19 remain of the
    // 40 for the description, which ends at "seas".
    EXPECT_EQ(r[3], "Big.gif 1 \\ 1024 X 768  2 Colors Holiday at the seas");
    EXPECT_EQ(d->commentOf(d->files[3]).size(), 40u);
    EXPECT_EQ(r[4], "Mono.gif 1 \\ 32 X 16  2 Colors");
    EXPECT_EQ(r[5], "Fake.gif 1 \\ ");
    EXPECT_EQ(r[6], "Short.gif 1 \\ ");
    // 60 characters of the line count: "LONG.TXT " leaves 51 for the text, cut to 40.
    EXPECT_EQ(r[7], "Long.txt 1 \\ " + std::string(40, 'x'));
    EXPECT_EQ(d->files[8].commentIndex, -1); // a name without a blank carries no text
    EXPECT_EQ(r[9], "Tabs.txt 1 \\ ");       // only a blank splits the line
    EXPECT_EQ(r[10], "After.txt 1 \\ ");     // Ctrl-Z ends the text file
    // Just Readme, Pic, Big, Mono and Long have a comment; entries without one take no place in
    // the list.
    EXPECT_EQ(d->comments.size(), 5);
}

TEST(Scanner, DescriptionLineLimitCountsFromTheLineStart) {
    DescriptionList list;
    std::string line = "A.TXT " + std::string(60, 'y');
    // The line has no line end, and a last line like this must still be taken.
    parseDescriptions(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()),
                      list);
    ASSERT_EQ(list.size(), 1);
    // The line is 66 characters long and 60 of them count, so after the six of "A.TXT " 54 are
    // left. The cut to 40 seen in the previous test does not happen in this list.
    EXPECT_EQ(list.entries()[0].description.size(), 60u - 6u);
}

// Each directory has its own descriptions, and the parent's must be in force again when the walk
// comes back from SUB and from EMPTY. The root's Z.TXT gets "last" and not "inner", and SUB's
// A.TXT does not borrow "first" from the root.
TEST(Scanner, EntriesAfterASubdirectoryKeepTheirDescriptionsAndDirectory) {
    ScriptedVolume v;
    v.addText("\\", "DESCRIPT.ION", F, "A.TXT first\nZ.TXT last\n");
    v.add("\\", "A.TXT", F);
    v.add("\\", "SUB", D);
    v.addText("\\SUB\\", "DESCRIPT.ION", F, "Z.TXT inner\n");
    v.add("\\SUB\\", "Z.TXT", F);
    v.add("\\SUB\\", "A.TXT", F);
    v.add("\\", "EMPTY", D);
    v.add("\\", "Z.TXT", F);
    auto d = scan(v);
    EXPECT_EQ(rows(*d),
              (std::vector<std::string>{"Descript.ion 1 \\ ", "A.txt 1 \\ first", "Sub 1 \\ ",
                                        "Descript.ion 2 \\Sub\\ ", "Z.txt 2 \\Sub\\ inner",
                                        "A.txt 2 \\Sub\\ ", "Empty 1 \\ ", "Z.txt 1 \\ last"}));
}

TEST(Scanner, ListingErrorsKeepWhatWasFoundAndTheWalkGoesOn) {
    ScriptedVolume v;
    v.add("\\", "BAD", D);
    v.add("\\BAD\\", "ONE.TXT", F);
    // The listing hands over ONE.TXT and then fails; what was received up to then is kept.
    v.dirs["\\BAD\\"].failAfter = true;
    v.add("\\", "GONE", D);
    // The entry stays in the root's listing while the directory behind it is gone, so Gone is
    // catalogued but has nothing below it.
    v.dirs.erase("\\GONE\\"); // cannot be entered
    v.add("\\", "LAST.TXT", F);
    v.add("\\", "NEXT", D);
    v.add("\\NEXT\\", "IN.TXT", F);
    auto d = scan(v);
    EXPECT_EQ(rows(*d),
              (std::vector<std::string>{"Bad 1 \\ ", "One.txt 2 \\Bad\\ ", "Gone 1 \\ ",
                                        "Last.txt 1 \\ ", "Next 1 \\ ", "In.txt 2 \\Next\\ "}));
    // The directory that failed part way was entered; the one that could not be entered
    // has no path, so the next directory takes the following index.
    std::vector<std::string> dirs;
    for (const auto& r : d->directories)
        dirs.push_back(r.path.str());
    EXPECT_EQ(dirs, (std::vector<std::string>{"\\", "\\Bad\\", "\\Next\\"}));
    // Index 2 is \Next\. Had the failed directory taken up an index, IN.TXT would point past the
    // end of the path list.
    EXPECT_EQ(d->files[5].directoryIndex, 2);
}

namespace {

// Lists through another volume, but nothing past a bound: a walk that would never end
// stops there, and the count shows how far it went.
class BoundedVolume : public Volume {
public:
    // The inner volume is held by reference and must outlive this one.
    explicit BoundedVolume(Volume& inner) : m_inner(inner) {}
    std::string description() const override { return m_inner.description(); }
    bool ready() override { return true; }
    std::int64_t freeBytes() override { return m_inner.freeBytes(); }
    bool list(std::string_view p, std::vector<DirEntry>& out) override {
        // The count goes up before the limit is tested, so refused calls are counted too. From
        // call 1001 on the inner volume is not asked, and the walk sees a directory that cannot be
        // listed.
        return ++listings <= 1000 && m_inner.list(p, out);
    }
    std::unique_ptr<VolumeFile> open(std::string_view p, std::string_view n) override {
        return m_inner.open(p, n);
    }
    int listings = 0;

private:
    Volume& m_inner;
};

} // namespace

// A FAT image made by mtools, its root given entries a damaged disk holds: directories
// named eleven blanks, "\", "/" and ".\" that point at a real directory (the path built
// from them names the root again), a directory inside SUB leading back to SUB, and a file
// of 2.25 GiB.
TEST(Scanner, DirectoriesAreEnteredOnceAndOddNamesAreNotEnteredAtAll) {
    REQUIRE_FAT_TOOLS();
    TempDir dir;
    std::string image = dir.file("odd.img");
    ASSERT_EQ(shell("mformat -C -f 1440 -i " + shellQuote(image) + " ::").code, 0);
    ASSERT_EQ(mtool(image, "mmd", "::SUB ::SUB/LOOP").code, 0);
    // The image is changed in memory and written back below, before the volume is opened on it.
    auto bytes = TempDir::read(image);
    std::uint16_t sub =
        rootEntryCluster(bytes, kFloppyRootOffset, kFloppyRootEntries, "SUB        ");
    // Data clusters are numbered from 2. A smaller value would mean that SUB was not found
    // properly, and the subtraction of 2 further down would give a wrong offset.
    ASSERT_GE(sub, 2);
    // Fills in a 32-byte FAT directory slot: the 11-character name at 0, the attribute at 11, the
    // first cluster at 26 and the size at 28. The other bytes stay as they are in the image.
    auto slot = [&](std::size_t at, const char* name11, std::uint8_t attribute,
                    std::uint16_t cluster, std::uint32_t size) {
        std::copy(name11, name11 + 11, bytes.begin() + static_cast<std::ptrdiff_t>(at));
        bytes[at + 11] = attribute;
        putLe16(bytes, at + 26, cluster);
        putLe32(bytes, at + 28, size);
    };
    const char* odd[] = {"           ", "\\          ", "/          ", ".\\         "};
    // Slot 0 holds SUB, so the odd directories take slots 1 to 4 and the large file slot 5. All
    // four point at SUB's cluster, so entering one would list SUB's contents again.
    for (std::size_t i = 0; i < 4; ++i)
        slot(kFloppyRootOffset + (i + 1) * 32, odd[i], D, sub, 0);
    slot(kFloppyRootOffset + std::size_t{5} * 32, "HUGE    BIN", F, 0, 0x90000000u);
    // LOOP is SUB's third slot, after "." and "..".
    const std::size_t loop = kFloppyDataOffset + std::size_t(sub - 2) * 512 + std::size_t{2} * 32;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(&bytes[loop]), 11), "LOOP       ");
    // LOOP now starts at the cluster of the directory that contains it, so its contents are SUB's
    // own, LOOP included.
    putLe16(bytes, loop + 26, sub);
    dir.write("odd.img", bytes);

    auto fat = FatImageVolume::open(image);
    ASSERT_TRUE(fat) << fat.status.reason;
    BoundedVolume v(**fat);
    ScanReport report;
    auto d = scan(v, &report);
    // A walk that went round in circles would run up to the bound of 1000; this one must end after
    // a handful of listings.
    EXPECT_LT(v.listings, 10);
    // Directories that are not entered still keep their entry; it is their contents that are
    // missing.
    EXPECT_EQ(rows(*d),
              (std::vector<std::string>{"Sub 1 \\ ", "Loop 2 \\Sub\\ ", " 1 \\ ", "\\ 1 \\ ",
                                        "/ 1 \\ ", ".\\ 1 \\ ", "Huge.bin 1 \\ "}));
    EXPECT_EQ(d->directories.size(), 2);
    // The size 0x90000000 is 2415919104, above the largest signed 32-bit value. It is stored as
    // that largest value, where a plain conversion would turn it negative.
    EXPECT_EQ(d->files[6].size, 2147483647);
    // LOOP and the four odd names make five. LOOP comes first because SUB is walked before the
    // slots after it, and its name is in order, so it is refused for where it leads; the others
    // are refused for their names.
    ASSERT_EQ(report.directoriesNotEntered.size(), 5u);
    EXPECT_EQ(report.directoriesNotEntered[0].path, "\\Sub\\Loop\\");
    EXPECT_EQ(report.directoriesNotEntered[0].why,
              "it leads back to a directory catalogued already");
    EXPECT_EQ(report.directoriesNotEntered[1].why, "a name no DOS directory can have");
    ASSERT_EQ(report.sizesCut.size(), 1u);
    EXPECT_EQ(report.sizesCut[0].path, "\\Huge.bin");
    std::string text = limitMessage(report);
    EXPECT_NE(text.find("5 directories were not entered: \\Sub\\Loop\\ (it leads back"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("1 file is larger than 2 GiB and catalogued with the size 2147483647: "
                        "\\Huge.bin;"),
              std::string::npos)
        << text;
}

// Whatever a scan leaves out is named in its closing warning: a directory that cannot be
// listed, an archive that cannot be opened, a ZIP whose chain breaks off.
TEST(Scanner, TheClosingWarningNamesWhatWasLeftOutAndWhy) {
    ScriptedVolume v;
    v.add("\\", "GONE", D);
    v.dirs.erase("\\GONE\\");
    v.add("\\", "LOST.ARJ", F);
    // The root still lists the archive, but there is nothing to open behind the entry.
    v.files.erase("\\LOST.ARJ");
    // An end record naming one central entry, where no central entry stands.
    LeBytes zip;
    // The end record says that one entry of 46 bytes, the fixed length of a central header, starts
    // at offset 0. The 30 filler bytes there hold no central header.
    zip.fill(30).u32(0x06054b50).u16(0).u16(0).u16(1).u16(1).u32(46).u32(0).u16(0);
    v.add("\\", "BROKEN.ZIP", F, zip.b);
    ScanReport report;
    auto d = scan(v, &report);
    // The directory and both archives are catalogued themselves, although none of them could be
    // looked into.
    EXPECT_EQ(d->files.size(), 3);
    ASSERT_EQ(report.directoriesNotEntered.size(), 1u);
    EXPECT_EQ(report.directoriesNotEntered[0].path, "\\Gone\\");
    ASSERT_EQ(report.archivesNotRead.size(), 2u);
    EXPECT_EQ(report.archivesNotRead[0].path, "\\Lost.arj");
    EXPECT_EQ(report.archivesNotRead[0].why, "it cannot be opened");
    EXPECT_EQ(report.archivesNotRead[1].path, "\\Broken.zip");
    EXPECT_FALSE(report.archivesNotRead[1].why.empty());
    std::string text = limitMessage(report);
    // The counts choose the wording as well: one directory "was" not entered, two archives "were"
    // not read whole.
    EXPECT_NE(text.find("1 directory was not entered: \\Gone\\ (it cannot be listed);"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("2 archives were not read whole: \\Lost.arj (it cannot be opened), "
                        "\\Broken.zip ("),
              std::string::npos)
        << text;
}

TEST(Scanner, ArchivesOnlyWhenAskedAndMembersFollowTheirArchive) {
    // An ARC archive of two members, built from its 29-byte headers.
    auto arcHeader = [](const char* name, std::uint32_t size) {
        // The header starts out zeroed, so the copied name needs no terminator of its own. The
        // packed size stands at 15 and the original size at 25; one byte of each is written, so
        // this helper suits sizes below 256.
        std::vector<std::uint8_t> h(29, 0);
        h[0] = 0x1A;
        h[1] = 2;
        std::memcpy(h.data() + 2, name, std::strlen(name));
        h[15] = std::uint8_t(size);
        h[19] = 0x65, h[20] = 0x1A; // date
        h[25] = std::uint8_t(size);
        return h;
    };
    std::vector<std::uint8_t> arc;
    for (const char* n : {"ONE.TXT", "TWO.TXT"}) {
        auto h = arcHeader(n, 3);
        arc.insert(arc.end(), h.begin(), h.end());
        // The three data bytes must agree with the packed size of 3 in the header, because the
        // next header is found by skipping that many.
        arc.insert(arc.end(), {'a', 'b', 'c'});
    }
    // A header marker followed by method 0 ends an ARC archive.
    arc.insert(arc.end(), {0x1A, 0});
    ScriptedVolume v;
    v.add("\\", "SUB", D);
    v.add("\\SUB\\", "PACK.ARC", F, arc);
    // The name says ZIP but the contents have no ZIP structure, so the file is listed without
    // members and the scan goes on to AFTER.TXT.
    v.add("\\SUB\\", "DATA.ZIP", F, std::vector<std::uint8_t>(300, 'x'));
    v.add("\\", "AFTER.TXT", F);
    auto on = scan(v);
    // Members follow their archive directly, at depth 0 and shown with the root as directory
    // although the archive lies in \Sub\. Their comment is what names the archive.
    EXPECT_EQ(rows(*on), (std::vector<std::string>{"Sub 1 \\ ", "Pack.arc 2 \\Sub\\ ",
                                                   "One.txt 0 \\    Archived within Pack.arc",
                                                   "Two.txt 0 \\    Archived within Pack.arc",
                                                   "Data.zip 2 \\Sub\\ ", "After.txt 1 \\ "}));
    EXPECT_EQ(on->files[2].attribute, attr::ArchiveMember);
    // The header's date bytes 65 1A form the word 0x1A65, which is the upper half of the packed
    // value; the time was left at zero.
    EXPECT_EQ(on->files[2].dateTime, 0x1A650000u);
    auto off = scan(v, nullptr, ArchiveMode::Skip);
    // Without the archives' contents, Sub, Pack.arc, Data.zip and After.txt remain.
    EXPECT_EQ(off->files.size(), 4);
}

TEST(Scanner, FullFileListStopsAddingAndCountsWhatWasLeftOut) {
    ScriptedVolume v;
    for (int i = 0; i < kMaxListItems + 15; ++i)
        v.add("\\", "F" + std::to_string(i) + ".TXT", F);
    // By now the file list is full, so SUB gets no entry and no path. What lies in it is still
    // counted as left out.
    v.add("\\", "SUB", D);
    v.add("\\SUB\\", "A.TXT", F);
    v.add("\\SUB\\", "B.TXT", F);
    ScanReport report;
    auto d = scan(v, &report);
    EXPECT_EQ(d->files.size(), kMaxListItems);
    EXPECT_TRUE(report.filesFull);
    // Fifteen files of the root did not fit, and SUB with its two files makes three more, the 18
    // named in the message.
    EXPECT_EQ(report.entriesLeftOut, 15 + 3);
    EXPECT_EQ(d->directories.size(), 1);
    EXPECT_NE(limitMessage(report).find("18 entries were not catalogued"), std::string::npos);
    ScanReport none;
    // A report in which nothing was left out gives an empty text, so there is no warning to show.
    EXPECT_EQ(limitMessage(none), "");
}

TEST(Scanner, DirectoriesBeyondTheDosPathLengthAreNotEntered) {
    ScriptedVolume v;
    std::string path = "\\";
    // Eight levels of 8-character names: "\" + 8 * 9 = 73 characters at the deepest.
    for (int i = 0; i < 8; ++i) {
        std::string name = "LEVEL00" + std::to_string(i);
        v.add(path, name, D);
        path += name + "\\";
    }
    v.add(path, "DEEP.TXT", F);
    ScanReport report;
    auto d = scan(v, &report);
    // The eighth directory has an entry, but its path of 73 characters is too long to enter. The
    // root and the seven levels above it make eight stored paths, the longest 1 + 7 * 9 = 64
    // characters.
    EXPECT_EQ(d->files.size(), 8); // all eight directory entries
    EXPECT_EQ(d->directories.size(), 8);
    for (const auto& r : d->directories)
        EXPECT_LE(r.path.view().size(), kMaxScanPath);
    EXPECT_EQ(report.directoriesTooDeep, 1);
    // DEEP.TXT is the one entry lost in the directory that was not entered.
    EXPECT_EQ(report.entriesLeftOut, 1);
}

TEST(Scanner, SampleDiskIsFixedExceptItsRandomSizesAndDates) {
    int calls = 0;
    // The two sources return the ends of the range they are asked for, so the sizes and dates
    // below show the limits of what a sample disk can hold. This one also counts its calls, and
    // the first disk alone uses it.
    RandomSource lowest = [&](int) {
        ++calls;
        return 0;
    };
    RandomSource highest = [](int bound) { return bound - 1; };
    auto a = sampleDisk("Disk Title", "/home/me", lowest);
    auto b = sampleDisk("Disk Title", "/home/me", highest);
    EXPECT_EQ(a->comment.view(), "Disk Comments");
    EXPECT_EQ(a->freeSpace, 100000);
    EXPECT_NE(a->entryDate, 0u);
    // The upper 16 bits of a packed date hold the day, so this compares the two dates without
    // their times.
    EXPECT_EQ(a->entryDate >> 16, a->updateDate >> 16);
    std::vector<std::string> names;
    for (const auto& e : a->files)
        names.push_back(std::string(e.name.view()) + " " + std::to_string(e.attribute) + " " +
                        std::to_string(e.depth));
    EXPECT_EQ(names, (std::vector<std::string>{"Subdir1 16 0", "File1.com 0 1", "File2.exe 0 1",
                                               "File3.bat 0 1", "Subdir2 16 1", "File4.exe 0 2",
                                               "File5.com 0 2", "File6.bat 0 2", "Subdir3 16 0",
                                               "File7.com 0 1", "File8.zip 0 1", "Inzipf.bat 64 1",
                                               "Inzipf.com 64 1", "File9.com 0 0"}));
    // Eleven of the fourteen entries are not directories, and each draws seven numbers: its size
    // and the six parts of its date and time.
    EXPECT_EQ(calls, 11 * 7);
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a->files[i].commentIndex, -1);
        EXPECT_EQ(a->files[i].directoryIndex, -1);
        if (a->files[i].isDirectory()) {
            EXPECT_EQ(a->files[i].size, 0);
            EXPECT_EQ(a->files[i].dateTime, 0u);
            continue;
        }
        EXPECT_EQ(a->files[i].size, 1000);
        EXPECT_EQ(b->files[i].size, 5999);
        EXPECT_EQ(a->files[i].dateTime, packDateTime(1980, 1, 1, 0, 0, 0));
        // Day 28 exists in every month, so any mix of drawn parts is a real date; the seconds end
        // at 58 because the packed form counts them in steps of two.
        EXPECT_EQ(b->files[i].dateTime, packDateTime(1992, 12, 28, 23, 59, 58));
    }
    EXPECT_TRUE(a->comments.empty());
    EXPECT_TRUE(a->directories.empty());
    auto r = defaultRandomSource();
    for (int i = 0; i < 100; ++i) {
        int x = r(7);
        EXPECT_TRUE(x >= 0 && x < 7);
    }
}

TEST(Scanner, OneFileFolderSavesAsThe287ByteBox) {
    TempDir dir;
    dir.write("disk/README.TXT", std::string(1234, 'r'));
    HostVolume v(dir.file("disk"));
    ScriptedPort port;
    auto d = scanDisk(v, "Disk 1", "/home/me", {}, port);
    // The dates are set by hand so that the record does not depend on the clock. The file's own
    // date still comes from the host, and its bytes are not among those compared.
    d->entryDate = d->updateDate = packDateTime(1994, 12, 21, 14, 5);
    DiskList disks(100, 50);
    disks.append(std::move(d));
    auto b = encodeDiskList(disks);
    // The comparisons below read at fixed offsets without checking the length, so a box of another
    // size has to end the test here.
    ASSERT_EQ(b.size(), 287u);
    auto at = [&](std::size_t off, const std::vector<std::uint8_t>& want) {
        return std::vector<std::uint8_t>(b.data() + off, b.data() + off + want.size()) == want;
    };
    // A list header is four words of two bytes, low byte first. The second is the number of items
    // and the last two are the capacity and growth, here the 100 and 50 given above.
    EXPECT_TRUE(at(0, {0x32, 0, 1, 0, 0x64, 0, 0x32, 0}));
    EXPECT_TRUE(at(8, {0xE9, 0x03, 'D', 'i', 's', 'k', ' ', '1', 0}));
    EXPECT_TRUE(at(8 + 23, {'/', 'h', 'o', 'm', 'e', '/', 'm', 'e', '/', 'i', 'c', 'o', 'n', 's'}));
    EXPECT_EQ(b[8 + 103], 0);
    EXPECT_TRUE(at(164, {0x32, 0, 1, 0, 0x14, 0, 0x0A, 0}));
    EXPECT_TRUE(at(172, {0xEA, 0x03, 0x20}));
    // The size 1234 is 0x04D2, stored as D2 04 00 00; the depth 1 follows, and then the name ended
    // by a zero.
    EXPECT_TRUE(
        at(172 + 7, {0xD2, 0x04, 0, 0, 1, 'R', 'e', 'a', 'd', 'm', 'e', '.', 't', 'x', 't', 0}));
    // Directory index 0 is the root, and FF FF is -1 for no comment.
    EXPECT_TRUE(at(172 + 25, {0x00, 0x00, 0xFF, 0xFF}));
    // The comment list is empty and consists of its header alone, so the directory list begins
    // eight bytes later at 209.
    EXPECT_TRUE(at(201, {0x32, 0, 0, 0, 0x14, 0, 0x0A, 0}));
    EXPECT_TRUE(at(209, {0x32, 0, 1, 0, 0x14, 0, 0x0A, 0}));
    EXPECT_TRUE(at(217, {0xEC, 0x03, '\\', 0}));
}
