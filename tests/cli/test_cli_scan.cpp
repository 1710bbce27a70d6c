// floppex-cli scan and update on real folders, checked through dump --json.
#include "support/runcli.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

using namespace floppex::test;

namespace {

struct Cli {
    TempDir dir;
    std::string profile = dir.write("win.ini", "[Floppex]\n");
    std::string box = dir.file("b.box");

    CliResult run(const std::string& args) {
        return runCli("--home " + shellQuote(dir.path()) + " --profile " + shellQuote(profile) +
                      " " + args);
    }
    nlohmann::json disks() {
        auto r = run("dump --json " + shellQuote(box));
        EXPECT_EQ(r.code, 0) << r.err;
        return nlohmann::json::parse(r.out)["disks"];
    }
    std::string drive(const std::string& name) { return shellQuote(dir.file(name)); }
};

bool haveZip() {
    return std::system("command -v zip >/dev/null 2>&1") == 0;
}

} // namespace

TEST(CliScan, ScansATreeIntoANewBox) {
    Cli c;
    c.dir.write("disk/README.TXT", "read me");
    c.dir.write("disk/descript.ion", "readme.txt Read me first\n");
    c.dir.write("disk/GAMES/CHESS.EXE", "chess");
    auto r = c.run("scan " + c.drive("disk") + " --box " + shellQuote(c.box) + " --title 'Disk 1'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, ""); // stderr is not a terminal: no progress
    EXPECT_NE(r.out.find("Disk 1"), std::string::npos);
    auto d = c.disks();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["title"], "Disk 1");
    EXPECT_EQ(d[0]["icon"], c.dir.path() + "/icons/none.ico");
    EXPECT_GT(d[0]["entry"].get<unsigned>(), 0u);
    EXPECT_EQ(d[0]["entry"], d[0]["update"]);
    std::vector<std::string> names;
    for (const auto& f : d[0]["files"])
        names.push_back(f["name"].get<std::string>() + "/" + std::to_string(f["depth"].get<int>()) +
                        "/" + std::to_string(f["dir"].get<int>()));
    EXPECT_EQ(names, (std::vector<std::string>{"Descript.ion/1/0", "Games/1/0", "Chess.exe/2/1",
                                               "Readme.txt/1/0"}));
    EXPECT_EQ(d[0]["comments"], nlohmann::json::array({"Read me first"}));
    EXPECT_EQ(d[0]["files"][3]["comment"], 0);
    EXPECT_EQ(d[0]["dirs"], nlohmann::json::array({"\\", "\\Games\\"}));
}

TEST(CliScan, TitleProposalsAndDuplicates) {
    Cli c;
    c.dir.write("disk/A.TXT", "a");
    std::string scan = "scan " + c.drive("disk") + " --box " + shellQuote(c.box);
    ASSERT_EQ(c.run(scan).code, 0); // an empty box: the volume label, of which there is none
    ASSERT_EQ(c.run(scan + " --title 'Disk 9'").code, 0);
    ASSERT_EQ(c.run(scan).code, 0); // counting on from the last disk
    auto r = c.run(scan + " --title 'disk 10'");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Error: This disk title already exists\n");
    auto d = c.disks();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0]["title"], "No Label");
    EXPECT_EQ(d[2]["title"], "Disk 10");

    // With AutoInc off the proposal is the label again, here a duplicate.
    c.dir.write("win.ini", "[Floppex]\nAutoInc=False\n");
    r = c.run(scan);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Error: This disk title already exists\n");
    EXPECT_EQ(c.run(scan + " --title ''").code, 1);
}

TEST(CliScan, ArchivesFollowTheSettingUnlessAFlagSaysOtherwise) {
    if (!haveZip()) GTEST_SKIP() << "zip is not installed";
    Cli c;
    c.dir.write("disk/in.txt", "inside");
    ASSERT_EQ(std::system(("cd " + shellQuote(c.dir.file("disk")) +
                           " && zip -q PACK.ZIP in.txt && rm in.txt")
                              .c_str()),
              0);
    std::string scan = "scan " + c.drive("disk") + " --box " + shellQuote(c.box);
    ASSERT_EQ(c.run(scan + " --title A").code, 0);
    ASSERT_EQ(c.run(scan + " --title B --no-archives").code, 0);
    c.dir.write("win.ini", "[Floppex]\nArchCat=False\n");
    ASSERT_EQ(c.run(scan + " --title C").code, 0);
    ASSERT_EQ(c.run(scan + " --title D --archives").code, 0);
    EXPECT_NE(c.run(scan + " --title E --archives --no-archives").code, 0);
    auto d = c.disks();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0]["files"].size(), 2u);
    EXPECT_EQ(d[1]["files"].size(), 1u);
    EXPECT_EQ(d[2]["files"].size(), 1u);
    EXPECT_EQ(d[3]["files"].size(), 2u);
    EXPECT_EQ(d[0]["files"][1]["name"], "In.txt");
    EXPECT_EQ(d[0]["files"][1]["attr"].get<int>() & 0x40, 0x40);
    EXPECT_EQ(d[0]["comments"][0], "  Archived within Pack.zip");
}

TEST(CliScan, UpdateRereadsTheDiskAndMovesItLast) {
    Cli c;
    c.dir.write("disk/A.TXT", "a");
    std::string box = " --box " + shellQuote(c.box);
    ASSERT_EQ(c.run("scan " + c.drive("disk") + box + " --title One").code, 0);
    ASSERT_EQ(c.run("scan " + c.drive("disk") + box + " --title Two").code, 0);
    auto before = c.disks();
    c.dir.write("disk/descript.ion", "B.TXT new file\n");
    c.dir.write("disk/B.TXT", "b");
    auto r = c.run("update " + shellQuote(c.box) + " --title one " + c.drive("disk"));
    ASSERT_EQ(r.code, 0) << r.err;
    auto d = c.disks();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0]["title"], "Two");
    EXPECT_EQ(d[1]["title"], "One");
    EXPECT_EQ(d[1]["entry"], before[0]["entry"]);
    EXPECT_EQ(d[1]["files"].size(), 3u);
    EXPECT_EQ(d[1]["comments"], nlohmann::json::array({"new file"}));

    r = c.run("update " + shellQuote(c.box) + " --title Three " + c.drive("disk"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("No disk titled \"Three\""), std::string::npos);
    r = c.run("update " + shellQuote(c.dir.file("none.box")) + " --title One " + c.drive("disk"));
    EXPECT_EQ(r.code, 1);
    r = c.run("update " + shellQuote(c.box) + " --title One " + c.drive("missing"));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("Not a directory"), std::string::npos);
}

// A disk added to a saved box is written after the others in place: the box is not read
// whole for it, and the disks already there keep every entry.
TEST(CliScan, AddingADiskAppendsToTheBoxAndKeepsTheOthersWhole) {
    Cli c;
    c.dir.write("disk/README.TXT", "read me");
    c.dir.write("disk/descript.ion", "readme.txt Read me first\n");
    c.dir.write("disk/GAMES/CHESS.EXE", "chess");
    c.dir.write("other/NOTES.TXT", "notes");
    std::string box = " --box " + shellQuote(c.box);
    ASSERT_EQ(c.run("scan " + c.drive("disk") + box + " --title One").code, 0);
    auto first = c.disks();
    int held = ::open(c.box.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    auto r = c.run("scan " + c.drive("other") + box + " --title Two");
    ASSERT_EQ(r.code, 0) << r.err;
    auto both = c.disks();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], first[0]);
    EXPECT_EQ(both[1]["title"], "Two");
    EXPECT_EQ(both[1]["files"][0]["name"], "Notes.txt");
    // The descriptor opened before sees the new disk: the file was written in place.
    std::vector<std::uint8_t> seen(1 << 16);
    seen.resize(static_cast<std::size_t>(::pread(held, seen.data(), seen.size(), 0)));
    ::close(held);
    EXPECT_EQ(seen, TempDir::read(c.box));
    // A duplicate title is still found among the headers read.
    EXPECT_EQ(c.run("scan " + c.drive("other") + box + " --title one").code, 1);
}
