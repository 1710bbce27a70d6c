// floppex-cli find as a user runs it: lines, CSV and JSON, --count, --limit and --sort, a
// query that does not parse, boxes that cannot be read, older boxes.
#include "catalogue/boxfile.h"
#include "support/importbytes.h"
#include "support/runcli.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace floppex;
using namespace floppex::test;

namespace {

// Runs find and index against boxes encoded in memory, which fixes their sizes, times and comments
// without a scan. The box built here holds four entries on two disks, and the expected hits,
// orders and counts of the tests follow from them, so changing an entry means working those out
// again. Each test writes its boxes to a temporary folder, runs the command through a shell, and
// compares the text itself or the names cut out of it. The index test is one sequence, where each
// step relies on the state the last one left.
std::string writeBox(const TempDir& dir, const std::string& name) {
    DiskList list(100, 50);
    auto games = DiskRecord::create("Games", "/h");
    int root = games->directoryIndexFor("\\");
    int util = games->directoryIndexFor("\\UTIL\\");
    int nice = games->addComment("Nice game");
    games->files.append(
        FileEntry::make(0x20, packDateTime(1994, 12, 21, 14, 5), 2048, "DOOM.EXE", 1, root, nice));
    games->files.append(
        FileEntry::make(0x20, packDateTime(1993, 3, 5, 9, 30), 40000, "PKZIP.ZIP", 1, util, -1));
    // Given the root's index, yet expected back in \UTIL\Pkzip.zip\, so it has to stay right
    // behind PKZIP.ZIP and keep an attribute value of its own.
    games->files.append(
        FileEntry::make(0x60, packDateTime(1993, 3, 5, 9, 30), 300, "README.TXT", 1, root, -1));
    list.append(std::move(games));
    auto work = DiskRecord::create("Work", "/h");
    // Index -1 stands for no folder, which find prints as an empty column. The quotes in the
    // comment exercise the CSV escaping, and 0:07 the 12 am form of the time.
    work->files.append(FileEntry::make(0x20, packDateTime(1995, 1, 2, 0, 7), 12, "LETTER.TXT", 1,
                                       -1, work->addComment("Say \"hi\"")));
    list.append(std::move(work));
    return dir.write(name, encodeDiskList(list));
}

std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> v;
    std::size_t start = 0;
    // Takes only text that a newline ends, so the final newline adds no empty line.
    for (std::size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1)
        v.push_back(s.substr(start, nl - start));
    return v;
}

// The names of the hits, from the lines' second column.
std::vector<std::string> names(const std::string& out) {
    std::vector<std::string> v;
    for (const std::string& l : lines(out)) {
        // The name lies between the first and second tab: "main.box\tDoom.exe\t2048 Bytes" gives
        // "Doom.exe". A line without tabs comes back whole, as npos + 1 wraps to 0.
        std::size_t a = l.find('\t') + 1;
        v.push_back(l.substr(a, l.find('\t', a) - a));
    }
    return v;
}

} // namespace

TEST(CliFind, LinesCsvAndJsonOfTheHits) {
    TempDir dir;
    std::string box = writeBox(dir, "main.box");
    // The bar joins two alternatives, so the zip and both TXT files are hits, in the order of the
    // box and not of the alternatives.
    auto r = runCli("find '*.TXT | ext:zip' " + shellQuote(box));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The comment is the last column, so a hit without one ends in a tab.
    EXPECT_EQ(lines(r.out),
              (std::vector<std::string>{
                  "main.box\tPkzip.zip\t40000 Bytes\tMar 5,1993\t9:30 am\tGames\t\\UTIL\\\t",
                  "main.box\tReadme.txt\t300 Bytes\tMar 5,1993\t9:30 am\tGames\t\\UTIL\\Pkzip."
                  "zip\\\t",
                  "main.box\tLetter.txt\t12 Bytes\tJan 2,1995\t12:07 am\tWork\t\tSay \"hi\""}));

    // Found by its comment, as neither the name nor the disk contains "say"; case does not matter.
    // In CSV the text fields are quoted with inner quotes doubled, while size, date and time stand
    // bare.
    r = runCli("find 'say' --csv " + shellQuote(box));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "box,disk,folder,name,size,date,time,comment\n"
                     "\"main.box\",\"Work\",\"\",\"Letter.txt\",12,1995-01-02,00:07:00,\"Say "
                     "\"\"hi\"\"\"\n");

    // Of 2048, 40000, 300 and 12 bytes, the first two are above 1K.
    r = runCli("find 'size:>1K' --json " + shellQuote(box));
    ASSERT_EQ(r.code, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0]["name"], "Doom.exe");
    EXPECT_EQ(j[0]["disk"], "Games");
    EXPECT_EQ(j[0]["folder"], "\\");
    EXPECT_EQ(j[0]["size"], 2048);
    EXPECT_EQ(j[0]["date"], "1994-12-21");
    EXPECT_EQ(j[0]["time"], "14:05:00");
    EXPECT_EQ(j[0]["attr"], 0x20);
    EXPECT_EQ(j[0]["comment"], "Nice game");
    EXPECT_EQ(j[1]["name"], "Pkzip.zip");
    // No hits must still give valid JSON, an empty array.
    r = runCli("find nothing --json " + shellQuote(box));
    EXPECT_EQ(r.out, "[]\n");
    // By name the order is Doom, Letter, Pkzip, Readme, so the third is Pkzip. Were the limit
    // applied before the sort, the third would be Readme.
    r = runCli("find '*.*' --json --limit 3 --sort name " + shellQuote(box));
    j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j.size(), 3u);
    EXPECT_EQ(j[2]["name"], "Pkzip.zip");
}

TEST(CliFind, CountLimitAndSort) {
    TempDir dir;
    std::string box = writeBox(dir, "main.box");
    std::string second = writeBox(dir, "second.box");
    const std::string both = shellQuote(box) + " " + shellQuote(second);
    // Both boxes have the same contents, so every sort meets ties, and these keep the order of the
    // boxes and their entries. By date, Pkzip and Readme share one time: the main box gives its
    // pair, then the second box. The limit counts hits over both boxes together, not per box: by
    // size it leaves 12, 12 and 300 bytes.
    struct Case {
        const char* options;
        std::vector<std::string> names;
    } cases[] = {
        {"",
         {"Doom.exe", "Pkzip.zip", "Readme.txt", "Letter.txt", "Doom.exe", "Pkzip.zip",
          "Readme.txt", "Letter.txt"}},
        {"--limit 3", {"Doom.exe", "Pkzip.zip", "Readme.txt"}},
        {"--sort size --limit 3", {"Letter.txt", "Letter.txt", "Readme.txt"}},
        {"--sort name",
         {"Doom.exe", "Doom.exe", "Letter.txt", "Letter.txt", "Pkzip.zip", "Pkzip.zip",
          "Readme.txt", "Readme.txt"}},
        {"--sort date --limit 4", {"Pkzip.zip", "Readme.txt", "Pkzip.zip", "Readme.txt"}},
        {"--sort disk --limit 5", {"Doom.exe", "Pkzip.zip", "Readme.txt", "Doom.exe", "Pkzip.zip"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        auto r = runCli(std::string("find '*.*' ") + c.options + " " + both);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(names(r.out), c.names);
    }
    // Two TXT files in each of two boxes make 4. A limit caps the count as well, and a sort leaves
    // it alone.
    auto r = runCli("find '*.TXT' --count " + both);
    EXPECT_EQ(r.out, "4\n");
    r = runCli("find '*.TXT' --count --limit 3 " + both);
    EXPECT_EQ(r.out, "3\n");
    r = runCli("find '*.TXT' --count --sort name " + both);
    EXPECT_EQ(r.out, "4\n");
    // A count has no JSON form, so the pair of options is refused, as is an unknown sort key.
    r = runCli("find '*.TXT' --count --json " + both);
    EXPECT_EQ(r.code, 1);
    r = runCli("find '*.TXT' --sort colour " + both);
    EXPECT_EQ(r.code, 1);
}

TEST(CliFind, AQueryThatDoesNotParseIsShownWithItsPlace) {
    TempDir dir;
    std::string box = writeBox(dir, "main.box");
    auto r = runCli("find 'doom size:10Q' " + shellQuote(box));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    // Characters count from 1: "doom size:" takes ten, so the value starts at 11. The caret line
    // has the two spaces of indent and ten more, which puts the caret under the 1 of 10Q.
    EXPECT_EQ(r.err, "floppex-cli find: size: takes a size such as 100, 10K, 1.5M or 2G (at "
                     "character 11)\n"
                     "  doom size:10Q\n"
                     "            ^\n");
}

TEST(CliFind, BoxesThatCannotBeReadAreNamedAndTheOthersSearched) {
    TempDir dir;
    std::string box = writeBox(dir, "main.box");
    std::string missing = dir.file("missing.box");
    // A box cut short in its second disk: the first disk's hits, then the message.
    auto bytes = TempDir::read(box);
    bytes.resize(bytes.size() - 10);
    std::string cut = dir.write("cut.box", bytes);
    // The two bad boxes come first, so the hits of the last one show that the search went on past
    // them.
    auto r =
        runCli("find '*.*' " + shellQuote(missing) + " " + shellQuote(cut) + " " + shellQuote(box));
    // Exit 2 although there are hits: one unreadable box is enough.
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(names(r.out),
              (std::vector<std::string>{"Doom.exe", "Pkzip.zip", "Readme.txt", "Doom.exe",
                                        "Pkzip.zip", "Readme.txt", "Letter.txt"}));
    EXPECT_NE(r.err.find("Unable to Read this File: " + missing), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("This File is corrupted, Please use backup: " + cut), std::string::npos)
        << r.err;

    // An older box is read as the box window reads it.
    std::string old = dir.write(
        "old.box", legacyBox({{"Old", 7, {{0x20, packDateTime(1992, 1, 1), 5, "A.TXT", 1}}}}));
    r = runCli("find 'disk:old' " + shellQuote(old));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(names(r.out), std::vector<std::string>{"A.txt"});
}

TEST(CliFind, AnIndexGivesTheSameHitsAndFollowsTheBox) {
    TempDir dir;
    std::string box = writeBox(dir, "main.box");
    const std::string quoted = shellQuote(box);
    auto r = runCli("index " + quoted);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, box + ": index built, 2 disks, 4 entries, 0.0 MB\n");
    // The quotes belong to the shell command. Each query runs through the index and again without
    // it, and the output must match byte for byte; the check for some output keeps two empty
    // results from passing as equal.
    for (const char* q : {"'*.TXT'", "game", "'ext:zip | disk:work'", "'size:>1K'"}) {
        SCOPED_TRACE(q);
        auto viaIndex = runCli(std::string("find ") + q + " " + quoted);
        auto scanned = runCli(std::string("find ") + q + " " + quoted + " --no-index");
        EXPECT_EQ(viaIndex.out, scanned.out);
        EXPECT_FALSE(scanned.out.empty());
    }
    // Nothing changed since the build, so the index is reported as current and not built again.
    EXPECT_EQ(runCli("index " + quoted).out, box + ": index current, 2 disks, 4 entries, 0.0 MB\n");

    // A disk added to the box: find reads the box itself until index extends the index.
    std::filesystem::create_directories(dir.file("disk"));
    dir.write("disk/NEW.TXT", std::string("new"));
    r = runCli("--home " + shellQuote(dir.path()) + " scan " + shellQuote(dir.file("disk")) +
               " --box " + quoted + " --title New");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(names(runCli("find '*.TXT' " + quoted).out),
              (std::vector<std::string>{"Readme.txt", "Letter.txt", "New.txt"}));
    // Only the added disk is taken in: 2 + 1 disks and 4 + 1 entries.
    r = runCli("index " + quoted);
    EXPECT_EQ(r.out, box + ": index extended by 1 disks to 3 disks, 5 entries, 0.0 MB\n");
    EXPECT_EQ(names(runCli("find '*.TXT' " + quoted).out),
              (std::vector<std::string>{"Readme.txt", "Letter.txt", "New.txt"}));

    r = runCli("index " + shellQuote(dir.file("none.box")));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("No index for " + dir.file("none.box")), std::string::npos) << r.err;
    r = runCli("index --remove " + quoted);
    EXPECT_EQ(r.code, 0) << r.err;
    // The line starts with the box path and ": ", so this offset means the message follows
    // directly. "built" rather than "current" shows that the index was really removed.
    EXPECT_EQ(runCli("index " + quoted).out.find("index built"), box.size() + 2);
}
