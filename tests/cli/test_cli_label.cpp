// floppex-cli label, and scan of FAT images and drive letters, run as a user runs them
// on images made by mtools.
#include "platform/datetime.h"
#include "support/fatfixture.h"
#include "support/runcli.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace floppex::test;

namespace {

// Tests label, scan and drives on a 1.44 MB FAT image that mtools makes anew for each test. The
// fixture fills the image and writes a profile that maps drive B: to it, and the tests hand that
// profile to floppex-cli to reach the image by letter or by path. What the program writes is read
// back with mtools and fsck, so that a mistake shared by its own reading and writing would still
// show. Later steps in a test often depend on the label an earlier one left.
class CliImage : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_FAT_TOOLS();
        image = dir.file("disk07.img");
        ASSERT_EQ(shell("mformat -C -f 1440 -v MYDISK12345 -i " + shellQuote(image) + " ::").code,
                  0);
        dir.write("host/readme.txt", "read me");
        dir.write("host/data.bin", patternBytes(3000, 9));
        dir.write("host/secret.sys", "s");
        // Must come before the copy: mcopy -m carries the host file's time into the image, where
        // the scan test expects it. FAT keeps times in steps of two seconds, so the even 6
        // survives.
        ASSERT_EQ(
            shell("touch -d '1994-12-21 14:05:06' " + shellQuote(dir.file("host/readme.txt"))).code,
            0);
        auto cp = [&](const std::string& host, const std::string& dos) {
            ASSERT_EQ(
                mtool(image, "mcopy", "-m " + shellQuote(dir.file("host/" + host)) + " ::" + dos)
                    .code,
                0);
        };
        // The order of these copies is the order of the directory entries, which the scan test
        // relies on when it looks at files by position. GAMES has to exist before DATA.BIN goes
        // into it.
        cp("readme.txt", "README.TXT");
        ASSERT_EQ(mtool(image, "mmd", "::GAMES").code, 0);
        cp("data.bin", "GAMES/DATA.BIN");
        cp("secret.sys", "SECRET.SYS");
        ASSERT_EQ(mtool(image, "mattrib", "+h ::SECRET.SYS").code, 0);
        // Read-only is what turns this file's attribute into 0x21 in the scan test.
        ASSERT_EQ(mtool(image, "mattrib", "+r ::README.TXT").code, 0);
        profile = dir.write("win.ini", "[Floppex]\nAutoInc=False\n[Drives]\nB=" + image + "\n");
    }
    std::string cli(const std::string& args) {
        return "--profile " + shellQuote(profile) + " " + args;
    }

    TempDir dir;
    std::string image, profile;
};

TEST_F(CliImage, LabelReadSetDeleteAgreeWithMtoolsAndFsck) {
    auto r = runCli(cli("label " + shellQuote(image)));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "MYDISK12345\n");

    // A label is 11 bytes in upper case with "@" for the dot: Pics.1994 has 9 characters, so two
    // spaces fill it up.
    r = runCli(cli("label B: --set Pics.1994"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(mlabelShows(image), "PICS@1994  ");
    EXPECT_EQ(fsckCheck(image).code, 0);
    // The shell turns the two backslashes into one, so this is b:\, a small letter with a root
    // path, and it must name the same drive as B:.
    r = runCli(cli("label b:\\\\"));
    EXPECT_EQ(r.out, "PICS@1994  \n");

    r = runCli(cli("label B: --set 'a fifteen chars'")); // upper case, first 11
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(mlabelShows(image), "A FIFTEEN C");

    r = runCli(cli("label B: --delete"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(mlabelShows(image), "");
    EXPECT_EQ(fsckCheck(image).code, 0) << fsckCheck(image).out;
    r = runCli(cli("label B:"));
    EXPECT_EQ(r.out, "No Label\n");

    // Writes a label where the deletion left none, which the earlier steps, replacing an existing
    // label, do not cover.
    r = runCli(cli("label B: --set BACKUP"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(runCli(cli("label B:")).out, "BACKUP     \n");
}

TEST_F(CliImage, RefusedLabelsExitOneWithThePair) {
    auto r = runCli(cli("label B: --set 'A+B'"));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Unable to write Disk Title: Remove punctuation or remove write protection\n");
    EXPECT_EQ(mlabelShows(image), "MYDISK12345"); // the old label stays
    // A host directory's label cannot be written.
    r = runCli(cli("label " + shellQuote(dir.file("host")) + " --set X"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Unable to write Disk Title"), std::string::npos);
    // Reading is no error for a plain directory, it just has no label; only writing one is
    // refused.
    r = runCli(cli("label " + shellQuote(dir.file("host"))));
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "No Label\n");
}

TEST_F(CliImage, LabelsAreReadAndWrittenInTheDisksCodePage) {
    // mtools told to use code page 866 writes and reads the label's bytes in it.
    const std::string rc = dir.write("mtoolsrc", "default_codepage=866\n");
    // The arguments go in front of the image, so "-s" shows the label. MTOOLSRC points mtools at
    // the code page set above.
    auto mlabel866 = [&](const std::string& args) {
        return shell("LC_ALL=C.UTF-8 MTOOLSRC=" + shellQuote(rc) + " mlabel " + args + " -i " +
                     shellQuote(image) + " ::");
    };
    ASSERT_EQ(mlabel866("").code, 0);
    ASSERT_EQ(shell("LC_ALL=C.UTF-8 MTOOLSRC=" + shellQuote(rc) + " mlabel -i " +
                    shellQuote(image) + " '::\xD0\x94\xD0\x98\xD0\xA1\xD0\x9A'") // ДИСК
                  .code,
              0);
    // The program prints UTF-8 whatever the disk's code page is. Four characters are four bytes in
    // 866, so seven spaces follow.
    auto r = runCli(cli("label B: --codepage 866"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "\xD0\x94\xD0\x98\xD0\xA1\xD0\x9A       \n");

    // Typed in Unicode, written in upper case as the code page's bytes: what mtools reads
    // back in 866.
    r = runCli(cli("label B: --codepage 866 --set '\xD0\x9C\xD0\xB8\xD1\x80.1'")); // Мир.1
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(mlabel866("-s").out.find("\xD0\x9C\xD0\x98\xD0\xA0@1"), std::string::npos);
    EXPECT_EQ(runCli(cli("label B: --codepage 866")).out, "\xD0\x9C\xD0\x98\xD0\xA0@1      \n");
    // (fsck.fat takes no label beyond ASCII, not even the one mlabel writes, so it is not asked.)
    const auto boot = TempDir::read(image);
    // A FAT12 boot sector keeps its copy of the label in the 11 bytes from offset 43. In 866 the
    // three Cyrillic capitals are one byte each, 8C 88 90, followed by "@1" and six spaces.
    EXPECT_EQ(std::string(boot.begin() + 43, boot.begin() + 54), "\x8C\x88\x90@1      ");

    // A character the code page lacks is refused and the label stays.
    r = runCli(cli("label B: --codepage 850 --set '\xD0\x9C\xD0\xB8\xD1\x80'"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("code page 850 (DOS, Western Europe): \"\xD0\x9C\" is not in it"),
              std::string::npos)
        << r.err;
    EXPECT_NE(mlabel866("-s").out.find("\xD0\x9C\xD0\x98\xD0\xA0@1"), std::string::npos);

    // The profile's code page is the default; Shift-JIS is cut at 11 bytes between characters.
    std::ofstream(profile) << "[Floppex]\nCodePage=932\n[Drives]\nB=" << image << "\n";
    r = runCli(cli("label B: --set '\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF"
                   "\xE3\x83\xA9\xE3\x83\x99'")); // ディスクラベ: 12 bytes
    ASSERT_EQ(r.code, 0) << r.err;
    // The sixth character would need bytes 11 and 12, so it is dropped whole: five characters make
    // 10 bytes and one space fills the label.
    EXPECT_EQ(runCli(cli("label B:")).out,
              "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF\xE3\x83\xA9 \n");
}

TEST_F(CliImage, ScanOfTheImageGivesTheDosRecords) {
    std::string box = dir.file("b.box");
    // The title goes to two places: into the box as typed, and onto the disk as a label, GAMES@94
    // with three spaces.
    auto r = runCli(cli("scan B: --box " + shellQuote(box) + " --write-label --title Games.94"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(mlabelShows(image), "GAMES@94   ");
    EXPECT_EQ(fsckCheck(image).code, 0);

    r = runCli("dump --json " + shellQuote(box));
    ASSERT_EQ(r.code, 0) << r.err;
    auto d = nlohmann::json::parse(r.out)["disks"][0];
    EXPECT_EQ(d["title"], "Games.94");
    // The free space is held against what mdir reports for the same image, not a fixed number, as
    // the directory and the files take up clusters.
    EXPECT_EQ(d["free"], mdirFreeBytes(image));
    const auto& files = d["files"];
    ASSERT_EQ(files.size(), 3u) << r.out; // the hidden file and the label are not catalogued
    EXPECT_EQ(files[0]["name"], "Readme.txt");
    // 0x21 is the archive bit 0x20 with the read-only bit 0x01 set by mattrib; 0x10 below marks a
    // directory.
    EXPECT_EQ(files[0]["attr"], 0x21);
    EXPECT_EQ(files[0]["datetime"], floppex::packDateTime(1994, 12, 21, 14, 5, 6));
    EXPECT_EQ(files[0]["size"], 7);
    EXPECT_EQ(files[1]["name"], "Games");
    EXPECT_EQ(files[1]["attr"], 0x10);
    EXPECT_EQ(files[2]["name"], "Data.bin");
    EXPECT_EQ(files[2]["depth"], 2);
    EXPECT_EQ(files[2]["size"], 3000);
    // A file's "dir" is an index into this list: 0 is the root, where the readme lies, and 1 is
    // \Games\, where Data.bin lies.
    EXPECT_EQ(d["dirs"], nlohmann::json::array({"\\", "\\Games\\"}));
    EXPECT_EQ(files[0]["dir"], 0);
    EXPECT_EQ(files[2]["dir"], 1);

    // Without a title the label is proposed as a title; the same title twice is refused.
    std::string box2 = dir.file("c.box");
    r = runCli(cli("scan " + shellQuote(image) + " --box " + shellQuote(box2)));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\"Games.94\""), std::string::npos) << r.out; // "@" back to "."
    r = runCli(cli("scan " + shellQuote(image) + " --box " + shellQuote(box2)));
    EXPECT_EQ(r.code, 1);
}

TEST_F(CliImage, DamagedImagesAndUnmappedLettersExitTwoAndAddNothing) {
    std::string box = dir.file("b.box");
    auto bytes = TempDir::read(image);
    // Half the image keeps its boot sector, so the damage shows only when the size given there is
    // compared with the file.
    bytes.resize(bytes.size() / 2);
    std::string cut = dir.write("cut.img", bytes);
    auto r = runCli(cli("scan " + shellQuote(cut) + " --box " + shellQuote(box)));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("image too short for its boot sector"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(box));

    // The profile maps no Q:, so scan and label both fail with 2, and the box is still not
    // created.
    r = runCli(cli("scan Q: --box " + shellQuote(box)));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("Drive Q:"), std::string::npos) << r.err;
    r = runCli(cli("label Q:"));
    EXPECT_EQ(r.code, 2);
    EXPECT_FALSE(std::filesystem::exists(box));
}

TEST_F(CliImage, DrivesListsTheMappingAndTheButtons) {
    std::filesystem::create_directories(dir.file("stick"));
    // One letter for each kind of target: a directory, an image, and a path that does not exist. A
    // missing target is listed as not ready and does not fail the command.
    std::string p = dir.write("drives.ini", "[Drives]\nA=" + dir.file("stick") + "\nB=" + image +
                                                "\nY=" + dir.file("gone.img") + "\n");
    auto r = runCli("--profile " + shellQuote(p) + " drives");
    ASSERT_EQ(r.code, 0) << r.err;
    // This machine's own removable media, if any, take letters after these.
    EXPECT_EQ(r.out.rfind("A:\t" + dir.file("stick") + "\tdirectory\n" + "B:\t" + image +
                              "\timage\tremovable\n",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("Y:\t" + dir.file("gone.img") + "\tmissing\tnot ready\n"),
              std::string::npos)
        << r.out;
    // A: is mapped too but is a directory, so the first button is B:.
    EXPECT_NE(r.out.find("Drive buttons: B:"), std::string::npos) << r.out;
}

} // namespace
