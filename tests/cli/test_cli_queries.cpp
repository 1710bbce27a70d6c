// floppex-cli search, report, free and import, and dump of imported catalogues, run as a
// user runs them on boxes, older boxes and .dta files built byte by byte.
#include "catalogue/boxfile.h"
#include "support/importbytes.h"
#include "support/runcli.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace floppex;
using namespace floppex::test;

namespace {

// Builds small catalogues in memory, writes them as box files into a temporary directory and
// checks what search, report, free, import and dump make of them. The disk builders feed writeBox,
// which encodes the list and hands back the path that goes on the command line. Imports start from
// .dta or older box bytes instead, and their result is read back through dump --json. Expected
// lines are spelled out in full, so a change to the sample disks has to be followed in the tests
// that use them.
std::unique_ptr<DiskRecord> gamesDisk() {
    auto d = DiskRecord::create("Games", "/h");
    d->freeSpace = 5000;
    int root = d->directoryIndexFor("\\");
    // The marker "Archived within" matters here: search shows only the text before it, "Nice game
    // ", while report prints the comment whole. The comment and the directory are registered first
    // because the file entries refer to them by index.
    int nice = d->addComment("Nice game Archived within GAMES");
    d->files.append(
        FileEntry::make(0x60, packDateTime(1994, 12, 21, 14, 5), 2048, "DOOM.EXE", 1, root, nice));
    d->files.append(
        FileEntry::make(0x20, packDateTime(1993, 3, 5, 9, 30), 12, "README.TXT", 1, root, -1));
    // A directory entry (attribute 0x10), which must not show up as a line of the report.
    d->files.append(FileEntry::make(0x10, 0, 0, "DOS", 1, root, -1));
    return d;
}

// Takes the disks by value because their ownership moves into the list. Returns the path of the
// written box.
std::string writeBox(const TempDir& dir, const std::string& name,
                     std::vector<std::unique_ptr<DiskRecord>> disks) {
    DiskList list(100, 50);
    for (auto& d : disks)
        list.append(std::move(d));
    return dir.write(name, encodeDiskList(list));
}

// Games comes before Work, and the tests of search and report rely on these names, sizes and
// dates.
std::string mainBox(const TempDir& dir) {
    std::vector<std::unique_ptr<DiskRecord>> v;
    v.push_back(gamesDisk());
    auto work = DiskRecord::create("Work", "/h");
    work->freeSpace = 1000;
    // Seven minutes past midnight has to print as 12:07 am, not 0:07. The -1 means no directory,
    // and the quotes in the comment test the doubling in the report.
    work->files.append(FileEntry::make(0x20, packDateTime(1995, 1, 2, 0, 7), 300, "LETTER.TXT", 1,
                                       -1, work->addComment("Say \"hi\"")));
    v.push_back(std::move(work));
    return writeBox(dir, "main.box", std::move(v));
}

// Only text ended by a newline counts as a line: "a\nb" gives just "a". A last line printed
// without its newline is therefore missing from the result and fails the comparison.
std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> v;
    std::size_t start = 0;
    for (std::size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1)
        v.push_back(s.substr(start, nl - start));
    return v;
}

} // namespace

TEST(CliSearch, OneLineOfSevenFieldsPerHitInBoxOrder) {
    TempDir dir;
    std::string main = mainBox(dir);
    std::vector<std::unique_ptr<DiskRecord>> other;
    auto d = DiskRecord::create("Spare", "/h");
    d->files.append(
        FileEntry::make(0x20, packDateTime(2001, 7, 8, 12, 0), 1, "NOTES.TXT", 1, -1, -1));
    other.push_back(std::move(d));
    std::string second = writeBox(dir, "second.box", std::move(other));

    // second.box is named first, so its hit must come first: hits follow the order of the
    // arguments, then the order within each box, not name or date.
    auto r = runCli("search '*.TXT' " + shellQuote(second) + " " + shellQuote(main));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // A file without a comment still has its seventh field, empty, so its line ends in a tab.
    // Names stored in capitals are shown as Notes.txt.
    EXPECT_EQ(lines(r.out),
              (std::vector<std::string>{
                  "second.box\tNotes.txt\t1 Bytes\tJul 8,2001\t12:00 pm\tSpare\t",
                  "main.box\tReadme.txt\t12 Bytes\tMar 5,1993\t9:30 am\tGames\t",
                  "main.box\tLetter.txt\t300 Bytes\tJan 2,1995\t12:07 am\tWork\tSay \"hi\"",
              }));

    r = runCli("search game " + shellQuote(main));
    ASSERT_EQ(r.code, 0) << r.err;
    // Doom.exe is found through its comment. Readme.txt lies on the same disk and is no hit, so
    // the disk title "Games" is not searched.
    EXPECT_EQ(r.out, "main.box\tDoom.exe\t2048 Bytes\tDec 21,1994\t2:05 pm\tGames\tNice game \n");

    r = runCli("search game " + shellQuote(dir.file("missing.box")));
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "Error: Unable to Read this File: " + dir.file("missing.box") + ": no such file\n");
}

TEST(CliSearch, LimitMessageGoesToStderr) {
    TempDir dir;
    std::vector<std::unique_ptr<DiskRecord>> v;
    for (int k = 0; k < 2; ++k) {
        auto d = DiskRecord::create("D" + std::to_string(k), "/h");
        // Two disks of 8200 files make 16400 matches, 20 more than the 16380 lines that are
        // printed. Reaching the limit is a notice and not a failure, so the exit code stays 0.
        for (int i = 0; i < 8200; ++i)
            d->files.append(FileEntry::make(0, 0, 1, "F" + std::to_string(i) + ".TXT", 1, -1, -1));
        v.push_back(std::move(d));
    }
    std::string box = writeBox(dir, "big.box", std::move(v));
    auto r = runCli("search '*.*' " + shellQuote(box));
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(lines(r.out).size(), 16380u);
    EXPECT_EQ(r.err, "File Limit Exceeded (16,340 files): Partial Search Complete\n");
}

TEST(CliReport, LinesOnStdoutOrWrittenToAFile) {
    TempDir dir;
    std::string main = mainBox(dir);
    // Ascending by size: 12, 300, 2048. Text fields are quoted and inner quotes doubled, but an
    // absent directory or comment is left as an empty field without quotes, hence the ",," for
    // Letter.txt and the trailing comma for Readme.txt. Lines end in CR LF.
    const std::string bySize =
        "\"Readme.txt\",\"12 Bytes\",\"Mar 5,1993\",\"9:30 am\",\"\\\",\"Games\",\r\n"
        "\"Letter.txt\",\"300 Bytes\",\"Jan 2,1995\",\"12:07 am\",,\"Work\",\"Say \"\"hi\"\"\"\r\n"
        "\"Doom.exe\",\"2048 Bytes\",\"Dec 21,1994\",\"2:05 pm\",\"\\\",\"Games\","
        "\"Nice game Archived within GAMES\"\r\n";
    auto r = runCli("report " + shellQuote(main) + " --sort size");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, bySize);

    r = runCli("report " + shellQuote(main));
    ASSERT_EQ(r.code, 0) << r.err;
    // Twelve characters cover the first name and the opening quote of the next field, enough to
    // tell this from the order by size, which starts with Readme.txt.
    EXPECT_EQ(r.out.substr(0, 12), "\"Doom.exe\",\"") << "disk order is the default";

    std::string out = dir.file("r.asc");
    r = runCli("report " + shellQuote(main) + " --sort size --out " + shellQuote(out));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    auto bytes = TempDir::read(out);
    // Compared as bytes, so the file must hold the same CR LF line ends as standard output.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), bySize);

    r = runCli("report " + shellQuote(main) + " --sort colour");
    EXPECT_EQ(r.code, 1);
    // The directory "none" does not exist. An output that cannot be written exits with 3, a sort
    // key that is not known with 1.
    r = runCli("report " + shellQuote(main) + " --out " + shellQuote(dir.file("none/r.asc")));
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("Error: Cannot write"), std::string::npos) << r.err;
}

TEST(CliFree, LargestFirst) {
    TempDir dir;
    auto r = runCli("free " + shellQuote(mainBox(dir)));
    ASSERT_EQ(r.code, 0) << r.err;
    // The figures are the freeSpace stored in each disk record; they are not worked out from the
    // file sizes.
    EXPECT_EQ(r.out, "Games\t5000 Bytes\nWork\t1000 Bytes\n");
}

TEST(CliImport, DtaDirectlyOrAsTheTwinOfAMissingBox) {
    TempDir dir;
    // The entries differ on purpose: "DOS" and "dos" must end up as one disk, the blanks after
    // README.TXT must go, and the dots in the fourth field must add no "Archived within" text,
    // whereas PICS does.
    dir.write("cat.dta", dtaFile({{"README.TXT  ", "\\", "DOS", "........", 42, "Hello"},
                                  {"PIC.GIF", "\\PICS", "dos", "PICS", 7, "Sunset"}},
                                 false));
    // The three sources are the file itself, a box path that does not exist and so falls back on
    // the .dta of the same name, and the file in capitals. The rename has to come last, because
    // the first two rounds need the name in small letters.
    for (const char* src : {"cat.dta", "cat.box", "CAT.DTA"}) {
        SCOPED_TRACE(src);
        if (std::string(src) == "CAT.DTA")
            std::filesystem::rename(dir.file("cat.dta"), dir.file("CAT.DTA"));
        std::string out = dir.file(std::string("out-") + src + ".box");
        auto r = runCli("--home " + shellQuote(dir.path()) + " import " +
                        shellQuote(dir.file(src)) + " --out " + shellQuote(out));
        ASSERT_EQ(r.code, 0) << r.err;
        auto d = runCli("dump --json " + shellQuote(out));
        ASSERT_EQ(d.code, 0) << d.err;
        auto j = nlohmann::json::parse(d.out);
        EXPECT_EQ(j["format"], "current");
        ASSERT_EQ(j["disks"].size(), 1u);
        const auto& disk = j["disks"][0];
        EXPECT_EQ(disk["title"], "DOS");
        // The icon path is built from the home directory, which is why the import is given --home.
        EXPECT_EQ(disk["icon"], dir.path() + "/icons/none.ico");
        EXPECT_EQ(disk["dirs"], nlohmann::json::array({"\\", "\\PICS"}));
        EXPECT_EQ(disk["comments"],
                  nlohmann::json::array({"Hello", "Archived within PICS Sunset"}));
        ASSERT_EQ(disk["files"].size(), 2u);
        EXPECT_EQ(disk["files"][0]["name"], "Readme.txt");
        // An index into dirs: 1 is "\PICS".
        EXPECT_EQ(disk["files"][1]["dir"], 1);
    }
    // The .dta file itself is read as the .box path's twin, and dump says which kind.
    auto d = runCli("dump --json " + shellQuote(dir.file("CAT.box")));
    ASSERT_EQ(d.code, 0) << d.err;
    EXPECT_EQ(nlohmann::json::parse(d.out)["format"], "orbilog-88");
}

TEST(CliImport, OlderBoxAndRefusals) {
    TempDir dir;
    std::string old =
        dir.write("old.box", legacyBox({{"Old",
                                         777,
                                         {{0x20, packDateTime(1992, 1, 1), 5, "A.TXT", 1},
                                          {0x20, packDateTime(1992, 1, 2), 6, "B.TXT", 1},
                                          {0x20, packDateTime(1992, 1, 3), 7, "C.TXT", 1}}}}));
    // An existing output with known content: without --force the import must refuse and leave
    // these four bytes as they are.
    std::string out = dir.write("new.box", std::string("keep"));
    auto r = runCli("import " + shellQuote(old) + " --out " + shellQuote(out));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("--force"), std::string::npos);
    EXPECT_EQ(TempDir::read(out), std::vector<std::uint8_t>({'k', 'e', 'e', 'p'}));

    r = runCli("import " + shellQuote(old) + " --out " + shellQuote(out) + " --force");
    ASSERT_EQ(r.code, 0) << r.err;
    auto d = runCli("dump --json " + shellQuote(out));
    auto j = nlohmann::json::parse(d.out);
    EXPECT_EQ(j["format"], "current");
    EXPECT_EQ(j["disks"][0]["free"], 777);
    EXPECT_EQ(j["disks"][0]["files"].size(), 3u);
    // The older box gives its files no directory, so the imported entries carry -1.
    EXPECT_EQ(j["disks"][0]["files"][2]["dir"], -1);

    r = runCli("import " + shellQuote(dir.file("nothing.box")) + " --out " +
               shellQuote(dir.file("x.box")));
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err,
              "Error: Unable to Read this File: " + dir.file("nothing.box") + ": no such file\n");
    // A failed import must not leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.box")));
}

TEST(CliDump, DamagedOlderBoxPrintsTheDisksReadAndExits2) {
    TempDir dir;
    auto bytes =
        legacyBox({{"First", 1, {{0, 0, 5, "A.TXT", 1}}}, {"Second", 2, {{0, 0, 6, "B.TXT", 1}}}});
    // Dropping the last three bytes damages only the second disk, so First can still be read
    // whole.
    bytes.resize(bytes.size() - 3);
    std::string path = dir.write("old.box", bytes);
    auto r = runCli("dump --json " + shellQuote(path));
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "Read beyond end of stream: This File is corrupted, Please use backup: " +
                         path + "\n");
    // Standard output must remain complete JSON in spite of exit code 2, with the unfinished disk
    // left out rather than shown in part.
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["format"], "legacy");
    ASSERT_EQ(j["disks"].size(), 1u);
    EXPECT_EQ(j["disks"][0]["title"], "First");

    // Search, report and free work on what was read, and say the input was damaged.
    r = runCli("free " + shellQuote(path));
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "First\t1 Bytes\n");
}
