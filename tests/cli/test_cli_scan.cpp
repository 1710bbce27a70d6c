// floppex-cli scan and update on real folders, checked through dump --json.
#include "support/runcli.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

using namespace floppex::test;

namespace {

// Gives a test its own temporary folder, settings file and box path. dir must stay declared first:
// members are initialised in the order they are declared, and profile and box are built from it.
// The box is only a path here; the first scan creates the file.
struct Cli {
    TempDir dir;
    // Holds just the section name, so no setting is given. A test changes a setting by writing
    // win.ini again under the same name, and the next run reads it.
    std::string profile = dir.write("win.ini", "[Floppex]\n");
    std::string box = dir.file("b.box");

    // Puts the test's own --home and --profile before the subcommand. The text in args goes to a
    // shell, so callers quote paths and titles themselves.
    CliResult run(const std::string& args) {
        return runCli("--home " + shellQuote(dir.path()) + " --profile " + shellQuote(profile) +
                      " " + args);
    }
    // Reads the box back through a separate dump process, so tests compare what was saved in the
    // file. A failed dump is reported by EXPECT, since ASSERT cannot be used in a function that
    // returns a value.
    nlohmann::json disks() {
        auto r = run("dump --json " + shellQuote(box));
        EXPECT_EQ(r.code, 0) << r.err;
        return nlohmann::json::parse(r.out)["disks"];
    }
    // The result is already quoted for the shell and must not be quoted again. The path need not
    // exist: one test passes a missing folder on purpose.
    std::string drive(const std::string& name) { return shellQuote(dir.file(name)); }
};

bool haveZip() {
    return std::system("command -v zip >/dev/null 2>&1") == 0;
}

} // namespace

TEST(CliScan, ScansATreeIntoANewBox) {
    Cli c;
    c.dir.write("disk/README.TXT", "read me");
    // The name is in small letters here but in capitals on the disk, so the comment is only found
    // if the match ignores case.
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
    // A disk scanned for the first time has the same entry and update stamp.
    EXPECT_EQ(d[0]["entry"], d[0]["update"]);
    std::vector<std::string> names;
    // Folds three fields into name/depth/dir, where dir is an index into the disk's dirs.
    // Chess.exe/2/1 is a file at depth 2 in dirs[1], which is \Games\.
    for (const auto& f : d[0]["files"])
        names.push_back(f["name"].get<std::string>() + "/" + std::to_string(f["depth"].get<int>()) +
                        "/" + std::to_string(f["dir"].get<int>()));
    // The order is part of the check: what a folder holds comes straight after the folder, before
    // the next name beside it.
    EXPECT_EQ(names, (std::vector<std::string>{"Descript.ion/1/0", "Games/1/0", "Chess.exe/2/1",
                                               "Readme.txt/1/0"}));
    EXPECT_EQ(d[0]["comments"], nlohmann::json::array({"Read me first"}));
    // The value is an index into comments, so 0 on Readme.txt (files[3]) means "Read me first".
    EXPECT_EQ(d[0]["files"][3]["comment"], 0);
    EXPECT_EQ(d[0]["dirs"], nlohmann::json::array({"\\", "\\Games\\"}));
}

TEST(CliScan, TitleProposalsAndDuplicates) {
    Cli c;
    c.dir.write("disk/A.TXT", "a");
    // Carries no --title, so running it as it stands tests the title the program proposes.
    std::string scan = "scan " + c.drive("disk") + " --box " + shellQuote(c.box);
    ASSERT_EQ(c.run(scan).code, 0); // an empty box: the volume label, of which there is none
    ASSERT_EQ(c.run(scan + " --title 'Disk 9'").code, 0);
    ASSERT_EQ(c.run(scan).code, 0); // counting on from the last disk
    // The scan before took the proposal Disk 10, counted on from Disk 9. This title differs only
    // in case and is still a duplicate.
    auto r = c.run(scan + " --title 'disk 10'");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Error: This disk title already exists\n");
    // Three disks from four scans: the refused one added nothing.
    auto d = c.disks();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0]["title"], "No Label");
    EXPECT_EQ(d[2]["title"], "Disk 10");

    // With AutoInc off the proposal is the label again, here a duplicate.
    c.dir.write("win.ini", "[Floppex]\nAutoInc=False\n");
    // The label proposal is No Label, which the first scan already used.
    r = c.run(scan);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Error: This disk title already exists\n");
    EXPECT_EQ(c.run(scan + " --title ''").code, 1);
}

TEST(CliScan, ArchivesFollowTheSettingUnlessAFlagSaysOtherwise) {
    if (!haveZip()) GTEST_SKIP() << "zip is not installed";
    Cli c;
    c.dir.write("disk/in.txt", "inside");
    // in.txt is removed once packed, so PACK.ZIP is the only file in the folder: a scan gives 1
    // entry without archives and 2 with them.
    ASSERT_EQ(std::system(("cd " + shellQuote(c.dir.file("disk")) +
                           " && zip -q PACK.ZIP in.txt && rm in.txt")
                              .c_str()),
              0);
    std::string scan = "scan " + c.drive("disk") + " --box " + shellQuote(c.box);
    // A follows the default and B turns it off by flag. C follows ArchCat=False and D overrides
    // that by flag. The expected entry counts are therefore 2, 1, 1 and 2.
    ASSERT_EQ(c.run(scan + " --title A").code, 0);
    ASSERT_EQ(c.run(scan + " --title B --no-archives").code, 0);
    c.dir.write("win.ini", "[Floppex]\nArchCat=False\n");
    ASSERT_EQ(c.run(scan + " --title C").code, 0);
    ASSERT_EQ(c.run(scan + " --title D --archives").code, 0);
    // The two flags contradict each other. The count of four disks below also shows that E was not
    // added.
    EXPECT_NE(c.run(scan + " --title E --archives --no-archives").code, 0);
    auto d = c.disks();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0]["files"].size(), 2u);
    EXPECT_EQ(d[1]["files"].size(), 1u);
    EXPECT_EQ(d[2]["files"].size(), 1u);
    EXPECT_EQ(d[3]["files"].size(), 2u);
    EXPECT_EQ(d[0]["files"][1]["name"], "In.txt");
    // Masked, so that other attribute bits may have any value.
    EXPECT_EQ(d[0]["files"][1]["attr"].get<int>() & 0x40, 0x40);
    EXPECT_EQ(d[0]["comments"][0], "  Archived within Pack.zip");
}

TEST(CliScan, UpdateRereadsTheDiskAndMovesItLast) {
    Cli c;
    c.dir.write("disk/A.TXT", "a");
    std::string box = " --box " + shellQuote(c.box);
    ASSERT_EQ(c.run("scan " + c.drive("disk") + box + " --title One").code, 0);
    ASSERT_EQ(c.run("scan " + c.drive("disk") + box + " --title Two").code, 0);
    // Taken before the update, while One is still at index 0, to compare its entry stamp after it
    // has moved.
    auto before = c.disks();
    c.dir.write("disk/descript.ion", "B.TXT new file\n");
    c.dir.write("disk/B.TXT", "b");
    // The title is given in small letters and still finds One.
    auto r = c.run("update " + shellQuote(c.box) + " --title one " + c.drive("disk"));
    ASSERT_EQ(r.code, 0) << r.err;
    auto d = c.disks();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0]["title"], "Two");
    EXPECT_EQ(d[1]["title"], "One");
    EXPECT_EQ(d[1]["entry"], before[0]["entry"]);
    // A.TXT, B.TXT and descript.ion, which is catalogued like any other file.
    EXPECT_EQ(d[1]["files"].size(), 3u);
    EXPECT_EQ(d[1]["comments"], nlohmann::json::array({"new file"}));

    r = c.run("update " + shellQuote(c.box) + " --title Three " + c.drive("disk"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("No disk titled \"Three\""), std::string::npos);
    r = c.run("update " + shellQuote(c.dir.file("none.box")) + " --title One " + c.drive("disk"));
    EXPECT_EQ(r.code, 1);
    // The box and the title both exist here, so the missing folder is what fails, with code 2
    // instead of 1.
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
    // Keeps hold of the file as it is now. Had the save replaced the box by a rename, this
    // descriptor would still show the old contents.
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
    // Cuts the buffer to the bytes read, so it can be compared with the whole file. The box has to
    // fit in the 65536 bytes.
    seen.resize(static_cast<std::size_t>(::pread(held, seen.data(), seen.size(), 0)));
    ::close(held);
    EXPECT_EQ(seen, TempDir::read(c.box));
    // A duplicate title is still found among the headers read.
    EXPECT_EQ(c.run("scan " + c.drive("other") + box + " --title one").code, 1);
}

// A folder whose names can be read but which cannot be entered (mode 0644) is named in the
// closing warning, where it was catalogued empty without a word. Root enters anything, so
// root scans as nobody.
TEST(CliScan, AFolderThatCannotBeEnteredIsWarnedAbout) {
    Cli c;
    ::chmod(c.dir.path().c_str(), 0755);
    c.dir.write("disk/A.TXT", "a");
    c.dir.write("disk/LOCKED/B.TXT", "b");
    ::chmod(c.dir.file("disk/LOCKED").c_str(), 0644);
    ::mkdir(c.dir.file("out").c_str(), 0777);
    ::chmod(c.dir.file("out").c_str(), 0777);
    const std::string as =
        ::geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
    // The box goes into a folder with mode 0777 because nobody has to create it there. The mode is
    // set by chmod after mkdir, whose own mode is reduced by the umask.
    const std::string box = c.dir.file("out/b.box");
    // Cli::run cannot be used: setpriv has to stand before the program, so --home and --profile
    // are repeated here.
    auto r = runShell(as + shellQuote(FLOPPEX_CLI) + " --home " + shellQuote(c.dir.path()) +
                      " --profile " + shellQuote(c.profile) + " scan " + c.drive("disk") +
                      " --box " + shellQuote(box) + " --title One");
    ::chmod(c.dir.file("disk/LOCKED").c_str(), 0755);
    EXPECT_EQ(r.code, 0) << r.err;
    // The locked folder is counted, but B.TXT inside it is not: the number of entries left out
    // stays 0.
    EXPECT_EQ(r.err, "Warning: Not all of the disk could be catalogued: 1 directory was not "
                     "entered: \\Locked\\ (it cannot be listed); 0 entries were not "
                     "catalogued.\n");
    // Points disks() at the box that was really written.
    c.box = box;
    auto files = c.disks()[0]["files"];
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1]["name"], "Locked");
}

// Control characters in names and comments of a disk (an escape that retitles the terminal,
// one that clears it) reach the terminal as \xHH in dump's text and in scan's warnings;
// the JSON form keeps its own escapes.
TEST(CliScan, ControlCharactersFromADiskReachNoTerminal) {
    if (std::system("command -v mformat >/dev/null && command -v mcopy >/dev/null") != 0)
        GTEST_SKIP() << "mtools missing";
    Cli c;
    const std::string image = c.dir.file("esc.img");
    const std::string note = c.dir.write("note.txt", "a note");
    const std::string ion = c.dir.write("descript.ion", "NOTE.TXT \x1b[2Jcleared\r\n");
    // Repeated before each tool, because such an assignment holds for one command only.
    const std::string mt = "MTOOLS_SKIP_CHECK=1 ";
    // The image is built with plain placeholder names, which are then overwritten in its bytes
    // with names that hold control characters.
    ASSERT_EQ(std::system((mt + "mformat -C -f 1440 -i " + shellQuote(image) + " :: && " + mt +
                           "mcopy -i " + shellQuote(image) + " " + shellQuote(note) +
                           " ::NOTE.TXT && " + mt + "mcopy -i " + shellQuote(image) + " " +
                           shellQuote(note) + " ::TITLEXXX.TXT && " + mt + "mmd -i " +
                           shellQuote(image) + " ::DIRXXXXX && " + mt + "mcopy -i " +
                           shellQuote(image) + " " + shellQuote(ion) + " ::DESCRIPT.ION")
                              .c_str()),
              0);
    // The names patched in the root directory (sector 19 of a 1.44 MB floppy).
    auto bytes = TempDir::read(image);
    // Replaces a name in the image. A FAT directory entry starts with 11 bytes, 8 of name and 3 of
    // extension, padded with blanks and without a dot. Returns false if the name is not there, so
    // the test stops instead of going on with an unchanged image.
    auto patch = [&](const std::string& from, const std::string& to) {
        constexpr std::ptrdiff_t kSector = 512;
        // Steps through the 32-byte entries of sectors 19 to 32: 14 * 512 / 32 = 224 entries.
        for (std::ptrdiff_t at = 19 * kSector; at < 33 * kSector; at += 32)
            if (std::string(bytes.begin() + at, bytes.begin() + at + 11) == from) {
                std::copy(to.begin(), to.end(), bytes.begin() + at);
                return true;
            }
        return false;
    };
    ASSERT_TRUE(patch("TITLEXXXTXT", "\x1b]0;PWN\x07TXT"));
    // The new text has 9 bytes, so the last two of the 11 keep the blanks of the old name.
    ASSERT_TRUE(patch("DIRXXXXX   ", "\x1b]2;X\x07   "));
    c.dir.write("esc.img", bytes);

    auto r = c.run("scan " + shellQuote(image) + " --box " + shellQuote(c.box) + " --title One");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    // The doubled backslash makes this the printed text \x1B, not the control character. The X of
    // the name appears as x, as names are shown in small letters after the first character.
    EXPECT_NE(r.err.find("\\x1B]2;x\\x07 (a name no DOS directory can have)"), std::string::npos)
        << r.err;
    auto dump = c.run("dump " + shellQuote(c.box));
    EXPECT_EQ(dump.code, 0);
    for (char control : {'\x1b', '\x07'})
        EXPECT_EQ(dump.out.find(control), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("\\x1B]0;pwn\\x07.txt"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("\\x1B[2Jcleared"), std::string::npos) << dump.out;
    // Parsing turns the JSON escapes back into characters, so the comment is compared with the
    // real escape character.
    auto json = nlohmann::json::parse(c.run("dump --json " + shellQuote(c.box)).out);
    bool found = false;
    for (const auto& comment : json["disks"][0]["comments"])
        found = found || comment == "\x1b[2Jcleared";
    EXPECT_TRUE(found);
    // find's lines and CSV: the name and the comment of each hit.
    for (const char* format : {"", " --csv"}) {
        SCOPED_TRACE(format);
        auto found = c.run("find ext:txt " + shellQuote(c.box) + format);
        EXPECT_EQ(found.code, 0) << found.err;
        for (char control : {'\x1b', '\x07'})
            EXPECT_EQ(found.out.find(control), std::string::npos) << found.out;
        EXPECT_NE(found.out.find("\\x1B]0;pwn\\x07.txt"), std::string::npos) << found.out;
        EXPECT_NE(found.out.find("\\x1B[2Jcleared"), std::string::npos) << found.out;
    }
    auto hits = nlohmann::json::parse(c.run("find --json ext:txt " + shellQuote(c.box)).out);
    ASSERT_FALSE(hits.empty());
    // Must be cleared: it is still true from the dump check and would make the last check pass
    // without a hit.
    found = false;
    for (const auto& hit : hits)
        found = found || hit["comment"] == "\x1b[2Jcleared";
    EXPECT_TRUE(found) << hits.dump();
}
