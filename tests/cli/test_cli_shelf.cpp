// floppex-cli over a preservationist's shelf: sector containers made by dsktrans from mtools
// images read wherever a raw image is, and what the commands say of broken ones.
#include "support/clihome.h"
#include "support/fatfixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>

using namespace floppex::test;

namespace {

// Runs floppex-cli commands on images made with mtools and dsktrans, and checks exit codes, both
// output streams, the dumped JSON and the raw bytes of the box. Shelf makes the inputs: floppy()
// builds a raw image, convert() turns one into a container, and disks() reads a finished box back
// through dump --json. Its constructor fixes SOURCE_DATE_EPOCH for the fixture's lifetime, so it
// must exist before a scan whose stamps are compared. Several tests hold the box bytes before and
// after a command, which shows that code pages, checksums and damage are kept beside the box. The
// exit codes expected here are 1 for a refused request, 2 for damaged input and 3 for a sidecar
// that could not be written.
struct Shelf : CliHome {
    Shelf() { ::setenv("SOURCE_DATE_EPOCH", "1000000000", 1); }
    ~Shelf() { ::unsetenv("SOURCE_DATE_EPOCH"); }

    nlohmann::json disks(const std::string& box) {
        auto r = run("dump --json " + shellQuote(box));
        // EXPECT and not ASSERT here and in the helpers below, because the fatal gtest macros only
        // compile in functions returning void. After a failed dump the empty array is returned, so
        // the error output is not parsed as JSON.
        EXPECT_EQ(r.code, 0) << r.err;
        return r.code == 0 ? nlohmann::json::parse(r.out)["disks"] : nlohmann::json::array();
    }
    // A floppy made by mtools with a label, a folder and files in both.
    std::string floppy(const std::string& name) {
        std::string img = dir.file(name);
        std::filesystem::create_directories(std::filesystem::path(img).parent_path());
        std::string text;
        // Gives 20890 bytes: 2000 lines of 7 fixed characters plus 6890 digits. That is 41 sectors
        // per copy, so a single sector can be spoiled inside a file. The verify test builds the
        // same text again for its checksums, so the two loops must stay alike.
        for (int i = 0; i < 2000; ++i)
            text += "line " + std::to_string(i) + "\r\n";
        std::string file = dir.write("text.txt", text);
        EXPECT_EQ(mtool(img, "mformat", "-C -f 1440 -v DUMPED ::").code, 0);
        // The order of these calls sets the layout: README.TXT is written before PLAY.DOC, so its
        // data comes first in the image. The rehash test relies on that when it searches for the
        // text's first line.
        EXPECT_EQ(mtool(img, "mmd", "::GAMES").code, 0);
        EXPECT_EQ(mtool(img, "mcopy", shellQuote(file) + " ::README.TXT").code, 0);
        EXPECT_EQ(mtool(img, "mcopy", shellQuote(file) + " ::GAMES/PLAY.DOC").code, 0);
        return img;
    }
    // The folder of the target is not made here; it has to exist already, as it does once floppy()
    // has written an image into it. The raw image stays where it is, beside the container.
    std::string convert(const std::string& raw, const std::string& type, const std::string& to) {
        std::string out = dir.file(to);
        EXPECT_EQ(shell("dsktrans -otype " + type + " " + shellQuote(raw) + " " + shellQuote(out) +
                        " >/dev/null")
                      .code,
                  0);
        return out;
    }
};

// Reads in binary mode, so that line ends and zero bytes come through unchanged and two results
// can be compared byte for byte. A file that cannot be opened gives an empty string.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A macro and not a function, since GTEST_SKIP returns from the function it stands in and has to
// leave the test itself. The do-while makes it one statement that takes its semicolon.
#define REQUIRE_DSKTRANS()                                                                         \
    do {                                                                                           \
        REQUIRE_FAT_TOOLS();                                                                       \
        if (!haveTool("dsktrans")) GTEST_SKIP() << "dsktrans (libdsk-utils) missing";              \
    } while (0)

} // namespace

TEST(CliShelf, ContainersCatalogueAsTheirRawImageByteForByte) {
    REQUIRE_DSKTRANS();
    Shelf s;
    std::string raw = s.floppy("shelf/a.img");
    s.convert(raw, "imd", "shelf/b.imd");
    s.convert(raw, "tele", "shelf/c.td0");
    // Recognised by their contents: a name that says nothing changes nothing.
    s.convert(raw, "qm", "shelf/d.bin");
    std::string box = s.dir.file("shelf.box");
    auto r = s.run("scan-images " + shellQuote(s.dir.file("shelf")) + " --box " + shellQuote(box));
    ASSERT_EQ(r.code, 0) << r.err;
    nlohmann::json d = s.disks(box);
    ASSERT_EQ(d.size(), 4u);
    // Titles come from the file names and so differ between the four disks. Everything else has to
    // agree, the stamps included, which the fixed epoch makes equal.
    for (auto& disk : d)
        disk.erase("title");
    // Disks are added in path order, so d[0] is the raw a.img and 1 to 3 are the containers
    // measured against it.
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(d[i].dump(), d[0].dump()) << i;

    // scan, and a drive letter mapped to a container, read it as well.
    std::string one = s.dir.file("one.box");
    // The temporary stream closes at the end of this statement, so the mapping is on disk before
    // the next command reads the profile.
    std::ofstream(s.profile, std::ios::app) << "[Drives]\nB=" << s.dir.file("shelf/b.imd") << "\n";
    ASSERT_EQ(s.run("scan B: --box " + shellQuote(one) + " --title T").code, 0);
    nlohmann::json single = s.disks(one);
    ASSERT_EQ(single.size(), 1u);
    single[0].erase("title");
    single[0].erase("entry");
    single[0].erase("update");
    d[0].erase("entry");
    d[0].erase("update");
    EXPECT_EQ(single[0].dump(), d[0].dump());
    auto label = s.run("label B:");
    // The label is printed at its full FAT width of 11 characters: the 6 of DUMPED and 5 spaces.
    EXPECT_EQ(label.out, "DUMPED     \n");
}

TEST(CliShelf, ALabelIsNeverWrittenIntoAContainer) {
    REQUIRE_DSKTRANS();
    Shelf s;
    std::string imd = s.convert(s.floppy("a.img"), "imd", "a.imd");
    std::string before = bytesOf(imd);
    // Setting and deleting are both writes to the label, so both must be refused, with exit code 1
    // and the container's kind named.
    for (const char* args : {" --set NEW", " --delete"}) {
        SCOPED_TRACE(args);
        auto r = s.run("label " + shellQuote(imd) + args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("A label cannot be written into ImageDisk image"), std::string::npos)
            << r.err;
    }
    // The container keeps its bytes.
    EXPECT_EQ(bytesOf(imd), before);
}

TEST(CliShelf, ACutContainerIsDamagedInputNamingItsTrack) {
    REQUIRE_DSKTRANS();
    Shelf s;
    std::string imd = s.convert(s.floppy("a.img"), "imd", "a.imd");
    std::string bytes = bytesOf(imd);
    // Half of the bytes keeps the start of the container whole, so it is still recognised as
    // ImageDisk and the reading fails later, inside a track.
    std::string cut = s.dir.write("cut.imd", bytes.substr(0, bytes.size() / 2));
    auto r = s.run("scan " + shellQuote(cut) + " --box " + shellQuote(s.dir.file("x.box")));
    EXPECT_EQ(r.code, 2);
    // The text is matched on both sides of the track number, which depends on where the cut falls.
    EXPECT_NE(r.err.find("ImageDisk image: track "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" cut short"), std::string::npos) << r.err;
    // The failure must come before anything is saved: no box may be left behind for an image that
    // could not be read.
    EXPECT_FALSE(std::filesystem::exists(s.dir.file("x.box")));
}

TEST(CliShelf, DamagedFilesAndTheMembersOfADamagedArchiveAreNamed) {
    REQUIRE_FAT_TOOLS();
    if (!haveTool("zip")) GTEST_SKIP() << "zip missing";
    Shelf s;
    std::string img = s.floppy("bad.img");
    // An archive of two members, stored so that its bytes are the members' own.
    std::string text(3000, 'z');
    s.dir.write("m/ONE.TXT", text);
    s.dir.write("m/TWO.TXT", text);
    ASSERT_EQ(
        shell("cd " + shellQuote(s.dir.file("m")) + " && zip -q -0 ../pack.zip ONE.TXT TWO.TXT")
            .code,
        0);
    ASSERT_EQ(mtool(img, "mcopy", shellQuote(s.dir.file("pack.zip")) + " ::GAMES/PACK.ZIP").code,
              0);
    // The dumper's fill over the archive's second sector.
    std::string bytes = bytesOf(img);
    // The archive is stored, not compressed, so the run of z's can be found in the image as it is.
    // The other files on the floppy hold no z, so the first hit is the start of ONE.TXT's data,
    // after its zip header.
    std::size_t at = bytes.find(text.substr(0, 600));
    ASSERT_NE(at, std::string::npos);
    // Rounds up to the next sector boundary, which leaves the zip header before it intact. For
    // example, data found at 20545 is 65 bytes into sector 40, and (40 + 1) * 512 gives 20992. At
    // most 512 bytes are passed over and 512 filled, well inside the member's 3000, so TWO.TXT's
    // own bytes are untouched.
    std::size_t sector = (at / 512 + 1) * 512;
    for (std::size_t i = 0; i < 512; ++i)
        bytes[sector + i] = "-=[BAD SECTOR]=-"[i % 16];
    s.dir.write("bad.img", bytes);

    std::string box = s.dir.file("d.box");
    auto r =
        s.run("scan " + shellQuote(img) + " --box " + shellQuote(box) + " --title Bad --archives");
    // Damage of this kind is a warning: the disk is still catalogued and the exit code stays 0.
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("Warning: The image is damaged (1 sector, 1 file hit); dump the disk "
                         "again: file \\GAMES\\PACK.ZIP: 1 sector holding a dumper's bad-sector "
                         "fill."),
              std::string::npos)
        << r.err;
    nlohmann::json d = s.disks(box);
    ASSERT_EQ(d.size(), 1u);
    // Only the file on the disk itself is listed as damaged here; the archive's members carry the
    // flag in the file list instead.
    ASSERT_EQ(d[0]["damaged"].size(), 1u);
    EXPECT_EQ(d[0]["damaged"][0]["path"], "\\GAMES\\PACK.ZIP");
    std::vector<std::string> hit;
    // The flag may be absent from a file's entry, which counts as not damaged.
    for (const auto& f : d[0]["files"])
        if (f.value("damaged", false)) hit.push_back(f["name"]);
    // Both members are flagged although the fill lies in ONE.TXT alone: damage to an archive
    // counts against all that it holds.
    EXPECT_EQ(hit, (std::vector<std::string>{"Pack.zip", "One.txt", "Two.txt"}));

    auto listed = s.run("damaged " + shellQuote(box));
    EXPECT_EQ(listed.code, 0);
    EXPECT_NE(listed.out.find("\tBad\t"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\tfile \\Games\\Pack.zip\\One.txt: in a damaged archive\n"),
              std::string::npos)
        << listed.out;
    // The count goes to the error stream, which keeps the standard output to the list of damaged
    // items.
    EXPECT_EQ(listed.err, "1 of 1 disks damaged\n");
}

TEST(CliShelf, NamesAreShownInTheDisksCodePageAndTheBoxStaysAsItWas) {
    REQUIRE_FAT_TOOLS();
    Shelf s;
    // mtools writes short names in code page 850: É is 0x90.
    std::string img = s.dir.file("cafe.img");
    ASSERT_EQ(mtool(img, "mformat", "-C -f 1440 ::").code, 0);
    // Run through the shell and not mtool() so that the locale can be set: mcopy has to take the
    // two bytes C3 89 as one UTF-8 letter to store it as the single byte 0x90.
    ASSERT_EQ(shell("LC_ALL=C.UTF-8 MTOOLS_SKIP_CHECK=1 mcopy -i " + shellQuote(img) + " " +
                    shellQuote(s.dir.write("x.txt", "x")) + " '::CAF\xC3\x89.TXT'")
                  .code,
              0);
    std::string box = s.dir.file("c.box");
    // Dumps the box afresh at each call, so it shows the name under the code page in force at that
    // moment.
    auto name = [&] { return s.disks(box)[0]["files"][0]["name"].get<std::string>(); };
    ASSERT_EQ(s.run("scan " + shellQuote(img) + " --box " + shellQuote(box) + " --title Cafe").code,
              0);
    // 0x90 stands for no character in code page 1252, so the replacement character U+FFFD (EF BF
    // BD) is shown.
    EXPECT_EQ(name(), "Caf\xEF\xBF\xBD.txt"); // as the box's own 1252 shows it
    const std::string before = bytesOf(box);

    // The title is given as "cafe" for the disk "Cafe": letter case does not matter in finding it.
    auto set = s.run("codepage " + shellQuote(box) + " --disk cafe 850");
    EXPECT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(set.out, "Cafe\t850 (DOS, Western Europe)\n");
    // The ASCII letters are shown in lower case, but the accented letter stays the capital that
    // was stored.
    EXPECT_EQ(name(), "Caf\xC3\x89.txt");
    EXPECT_EQ(s.disks(box)[0]["codepage"], 850);
    // The stored name is still the byte 0x90; only the way it is shown has changed, so the box
    // must be the same to the byte.
    EXPECT_EQ(bytesOf(box), before);

    auto refused = s.run("codepage " + shellQuote(box) + " --disk Cafe 1251");
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(s.run("codepage " + shellQuote(box) + " --disk Nobody 850").code, 1);

    // The profile's choice is every other disk's; scan --codepage gives one its own.
    std::ofstream(s.profile, std::ios::app) << "CodePage=437\n";
    ASSERT_EQ(s.run("scan " + shellQuote(img) + " --box " + shellQuote(box) +
                    " --title Other --codepage 1252")
                  .code,
              0);
    auto d = s.disks(box);
    // Code page 437 also has the accented capital at 0x90, so a replacement character here proves
    // that the disk's own 1252 wins over the profile's choice.
    EXPECT_EQ(d[1]["files"][0]["name"], "Caf\xEF\xBF\xBD.txt");
    EXPECT_EQ(s.run("codepage " + shellQuote(box) + " --disk Other").out,
              "Other\t1252 (Windows, Western)\n");
}

namespace {

// One line of output of a tool run on a file: "sha1sum", "md5sum", or the CRC32 by zlib.
std::string digest(const std::string& tool, const std::string& file) {
    std::string cmd =
        tool == "crc32"
            ? "python3 -c 'import sys,zlib; print(\"%08x\" % zlib.crc32(open(sys.argv[1],"
              "\"rb\").read()))' " +
                  shellQuote(file)
            : tool + " " + shellQuote(file) + " | cut -d' ' -f1";
    std::string out = shell(cmd).out;
    return out.substr(0, out.find('\n'));
}

} // namespace

TEST(CliShelf, DumpsAreVerifiedAgainstDatFilesAndSetsListed) {
    REQUIRE_DSKTRANS();
    if (!haveTool("sha1sum") || !haveTool("python3")) GTEST_SKIP() << "sha1sum or python3 missing";
    Shelf s;
    std::string one = s.floppy("shelf/one.img");
    std::string two = s.floppy("shelf/two.img");
    // With -o an existing README.TXT is replaced without a question. PLAY.DOC keeps the first
    // text, so this disk matches the DAT's file list in one file and differs in the other.
    ASSERT_EQ(mtool(two, "mcopy",
                    "-o " + shellQuote(s.dir.write("extra.txt", "changed")) + " ::README.TXT")
                  .code,
              0);
    std::string three = s.floppy("shelf/three.img");
    // The extra file makes this image differ from one.img in its contents, so that the two dumps
    // cannot be taken for each other.
    ASSERT_EQ(mtool(three, "mcopy", shellQuote(s.dir.write("x.txt", "x")) + " ::BAD.TXT").code, 0);
    s.convert(three, "imd", "shelf/three.imd");
    // Without this the shelf would hold the third disk twice, as a raw image and as a container.
    std::filesystem::remove(three);
    std::string box = s.dir.file("v.box");
    ASSERT_EQ(
        s.run("scan-images " + shellQuote(s.dir.file("shelf")) + " --box " + shellQuote(box)).code,
        0);
    const std::string boxBytes = bytesOf(box);

    // The DAT: one dump by its image, one by its files (whose README differs), a bad dump by
    // its image's CRC32 and size alone, and the disk of the set the shelf lacks.
    std::string readme = s.dir.write("readme.txt", [] {
        std::string t;
        for (int i = 0; i < 2000; ++i)
            t += "line " + std::to_string(i) + "\r\n";
        return t;
    }());
    // The entry for disk 2 has a size of 1 byte, which no image on the shelf has, so the set is
    // left with a gap. Disk one also holds both files of "Files Of Two" unchanged, yet it has to
    // be reported under the game that matches its whole image.
    std::string dat =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management "
        "Datafile//EN\" \"http://www.logiqx.com/Dats/datafile.dtd\">\n<datafile>\n"
        "<header><name>Test &amp; Shelf</name></header>\n"
        "<game name=\"Shelf Game (1991)(Maker)(Disk 1 of 3)\"><description>one</description>"
        "<rom name=\"Shelf Game (Disk 1 of 3).img\" size=\"1474560\" crc=\"" +
        digest("crc32", one) + "\" sha1=\"" + digest("sha1sum", one) +
        "\"/></game>\n"
        "<game name=\"Shelf Game (1991)(Maker)(Disk 2 of 3)\"><rom name=\"x.img\" size=\"1\" "
        "crc=\"00000000\"/></game>\n"
        "<machine name=\"Files Of Two\"><rom name=\"README.TXT\" size=\"" +
        std::to_string(std::filesystem::file_size(readme)) + "\" crc=\"" + digest("crc32", readme) +
        "\"/><rom name=\"PLAY.DOC\" size=\"" + std::to_string(std::filesystem::file_size(readme)) +
        "\" crc=\"" + digest("crc32", readme) +
        "\"/></machine>\n"
        "<game name=\"Shelf Game (1991)(Maker)(Disk 3 of 3)[b]\"><rom name=\"three.img\" "
        "size=\"1474560\" crc=\"00000000\"/></game>\n</datafile>\n";
    // three's image is its ImageDisk file: the DAT names the container's own checksums.
    std::string crc3 = digest("crc32", s.dir.file("shelf/three.imd"));
    const std::string size3 =
        std::to_string(std::filesystem::file_size(s.dir.file("shelf/three.imd")));
    std::size_t at = dat.find("name=\"three.img\" size=\"1474560\" crc=\"");
    // The span replaced is the searched text plus the eight zeros of the placeholder checksum, 37
    // + 8 = 45 characters. The closing quote after them stays and ends the new value.
    dat.replace(at, std::string("name=\"three.img\" size=\"1474560\" crc=\"").size() + 8,
                "name=\"three.imd\" size=\"" + size3 + "\" crc=\"" + crc3);
    std::string datFile = s.dir.write("test.dat", dat);

    auto r = s.run("verify " + shellQuote(box) + " --dat " + shellQuote(datFile));
    // Differing and bad dumps are findings and not failures, so the command still ends with 0.
    ASSERT_EQ(r.code, 0) << r.err;
    // The columns are the disk's title, the verdict, the name in the DAT and a remark, split by
    // tabs. The remark is empty for a verified dump, which leaves a tab before the line end.
    EXPECT_NE(r.out.find("one\tverified\tShelf Game (1991)(Maker)(Disk 1 of 3)\t\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("two\tdiffers\tFiles Of Two\tdiffer: README.TXT\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("three\tbad dump\tShelf Game (1991)(Maker)(Disk 3 of 3)[b]\tthe DAT "
                         "lists this dump as a bad dump\n"),
              std::string::npos)
        << r.out;
    // Disk 3 counts as present in the set although its dump is a bad one; only disk 2 is missing.
    EXPECT_NE(r.out.find("Set Shelf Game (1991)(Maker): disks 1, 3 of 3; missing: Shelf Game "
                         "(1991)(Maker)(Disk 2 of 3)\n"),
              std::string::npos)
        << r.out;
    // The offered title drops the year and the maker and shortens "Disk 1 of 3" to "1/3". Without
    // --retitle it is only a proposal.
    EXPECT_NE(r.out.find("Title offered for one: Shelf Game (1/3) (--retitle gives it)\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(bytesOf(box), boxBytes); // verifying keeps the box as it was

    // --retitle gives the names, cut to titles; a broken DAT is damaged input.
    auto re = s.run("verify " + shellQuote(box) + " --dat " + shellQuote(datFile) + " --retitle");
    ASSERT_EQ(re.code, 0) << re.err;
    nlohmann::json d = s.disks(box);
    EXPECT_EQ(d[0]["title"], "Shelf Game (1/3)");
    EXPECT_EQ(d[1]["title"], "Shelf Game (3/3)"); // the shelf is read in path order
    std::string broken = s.dir.write("broken.dat", "<datafile><game name=\"x\"></datafile>");
    auto bad = s.run("verify " + shellQuote(box) + " --dat " + shellQuote(broken));
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("not a DAT file: line 1: </datafile> closes <game>"), std::string::npos)
        << bad.err;
}

TEST(CliShelf, RehashReadsTheImagesAgainForTheSidecarAlone) {
    REQUIRE_FAT_TOOLS();
    Shelf s;
    std::string img = s.floppy("shelf/a.img");
    std::string box = s.dir.file("r.box");
    ASSERT_EQ(s.run("scan " + shellQuote(img) + " --box " + shellQuote(box) + " --title A").code,
              0);
    const std::string before = bytesOf(box);
    // The dump is found damaged later: the fill over README.TXT's first sector.
    std::string bytes = bytesOf(img);
    std::size_t at = bytes.find("line 0\r\n");
    ASSERT_NE(at, std::string::npos);
    for (std::size_t i = 0; i < 512; ++i)
        bytes[at + i] = "-=[BAD SECTOR]=-"[i % 16];
    s.dir.write("shelf/a.img", bytes);
    // Only the box is named; the image is found again from what the scan kept of it, so it has to
    // be rewritten under the same path.
    auto r = s.run("rehash " + shellQuote(box));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 2), "A\t");
    // The title and its tab take positions 0 and 1, and a SHA-1 is 40 hex digits, so the next tab
    // stands at 2 + 40 = 42.
    EXPECT_EQ(r.out.find('\t', 2), 42u) << r.out; // the SHA-1
    EXPECT_NE(s.run("damaged " + shellQuote(box)).out.find("file \\README.TXT: 1 sector"),
              std::string::npos);
    EXPECT_EQ(bytesOf(box), before);
    // An image no longer at hand keeps what was known of it.
    std::filesystem::remove(img);
    auto gone = s.run("rehash " + shellQuote(box));
    EXPECT_EQ(gone.code, 0);
    EXPECT_NE(gone.err.find("0 disks read again from their images, 1 images not at hand"),
              std::string::npos)
        << gone.err;
    // The damage found by the first rehash must still be listed: a missing image does not wipe the
    // earlier facts.
    EXPECT_NE(s.run("damaged " + shellQuote(box)).out.find("file \\README.TXT"), std::string::npos);
}

TEST(CliShelf, ASidecarThatCannotBeWrittenIsToldAndTheBoxIsSavedAllTheSame) {
    REQUIRE_FAT_TOOLS();
    Shelf s;
    std::string img = s.floppy("shelf/a.img");
    std::string box = s.dir.file("w.box");
    // A folder where the sidecar would be: the box can be written, its sidecar cannot.
    std::filesystem::create_directory(box + ".meta");
    auto r = s.run("scan " + shellQuote(img) + " --box " + shellQuote(box) + " --title A");
    // A code of its own, 3, tells this case from damaged input: the disk was added, and only the
    // data beside the box was lost.
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_NE(r.out.find("Added disk \"A\""), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("Warning: " + box + " was saved, but its extra data"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(box + ".meta: "), std::string::npos) << r.err;
    ASSERT_EQ(s.disks(box).size(), 1u);
    // The same for the commands that keep nothing but the sidecar.
    auto cp = s.run("codepage " + shellQuote(box) + " --disk A 850");
    EXPECT_EQ(cp.code, 3);
    EXPECT_NE(cp.err.find(box + ".meta"), std::string::npos) << cp.err;
    // Once the sidecar can be written, the next update keeps the facts and says nothing.
    std::filesystem::remove(box + ".meta");
    auto u = s.run("update " + shellQuote(box) + " --title A " + shellQuote(img));
    EXPECT_EQ(u.code, 0) << u.err;
    EXPECT_EQ(u.err.find("Warning"), std::string::npos) << u.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(box + ".meta"));
}
