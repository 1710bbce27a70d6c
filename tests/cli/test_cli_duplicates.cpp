// floppex-cli duplicates over two boxes catalogued from folders, by each key.
#include "support/clihome.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

using namespace floppex::test;

namespace {

// Catalogues three small folders, as disks One and Two in first.box and Three in second.box, then
// runs the duplicates command over both boxes with each key. The fixture adds two helpers to
// CliHome: one sets file times, which must happen before the scans record them, and the other
// boils the printed table down to group names and places. Contents and times differ so that each
// stricter key loses something, first a group and then a place.
struct Cli : CliHome {
    // Hours before one fixed moment, so that files given the same hours get the same time.
    void stamp(const std::string& file, int hoursAgo) {
        // Static, so the clock is read once and later calls measure from the same moment; reading
        // it per call would give files with equal hours slightly different times.
        static const auto base = std::filesystem::file_time_type::clock::now();
        std::filesystem::last_write_time(dir.file(file), base - std::chrono::hours(hoursAgo));
    }
    // Every line's first field: the file of a group, or "  disk folder" of a place.
    std::vector<std::string> outline(const std::string& out) {
        std::vector<std::string> lines;
        std::size_t at = 0;
        while (at < out.size()) {
            std::size_t nl = out.find('\n', at);
            std::string line = out.substr(at, nl - at);
            at = nl + 1;
            if (line[0] != '\t') {
                lines.push_back(line.substr(0, line.find('\t')));
                continue;
            }
            std::vector<std::string> f;
            // Starts at 1 to skip the leading tab. p may equal the line's size, so an empty last
            // field is kept and the indexes below still fit.
            for (std::size_t p = 1, q; p <= line.size(); p = q + 1) {
                q = std::min(line.find('\t', p), line.size());
                f.push_back(line.substr(p, q - p));
            }
            lines.push_back("  " + f[0] + " " + f[1] + " " + f[2]);
        }
        return lines;
    }
};

} // namespace

TEST(CliDuplicates, ByEachKeyOverTwoBoxes) {
    Cli c;
    c.dir.write("one/README.TXT", "hello");
    c.dir.write("one/GAME.EXE", "game");
    c.dir.write("one/EMPTY.TXT", "");
    c.dir.write("two/DOCS/README.TXT", "hello");
    c.dir.write("two/GAME.EXE", "game!");
    c.dir.write("two/EMPTY.TXT", "");
    c.dir.write("three/readme.txt", "hello");
    for (const char* f : {"one/README.TXT", "two/DOCS/README.TXT", "one/GAME.EXE", "two/GAME.EXE"})
        c.stamp(f, 48);
    // Same name and same 5 bytes as the other two but a day newer: it stays in the group under
    // name+size and drops out under name+size+date.
    c.stamp("three/readme.txt", 24);
    std::string first = shellQuote(c.dir.file("first.box"));
    std::string second = shellQuote(c.dir.file("second.box"));
    ASSERT_EQ(
        c.run("scan " + shellQuote(c.dir.file("one")) + " --box " + first + " --title One").code,
        0);
    ASSERT_EQ(
        c.run("scan " + shellQuote(c.dir.file("two")) + " --box " + first + " --title Two").code,
        0);
    ASSERT_EQ(
        c.run("scan " + shellQuote(c.dir.file("three")) + " --box " + second + " --title Three")
            .code,
        0);

    // GAME.EXE has 4 bytes on One and 5 on Two, so it is a group by name alone. EMPTY.TXT, empty
    // on both disks, is expected in no group.
    struct Case {
        const char* by;
        std::vector<std::string> lines;
    } cases[] = {
        {"name",
         {"Game.exe", "  first.box One \\", "  first.box Two \\", "Readme.txt",
          "  first.box One \\", "  first.box Two \\Docs\\", "  second.box Three \\"}},
        {"name+size",
         {"Readme.txt", "  first.box One \\", "  first.box Two \\Docs\\", "  second.box Three \\"}},
        {"name+size+date", {"Readme.txt", "  first.box One \\", "  first.box Two \\Docs\\"}},
    };
    const std::string both = "duplicates " + first + " " + second + " --by ";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.by);
        auto r = c.run(both + k.by);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(c.outline(r.out), k.lines) << r.out;
    }
    auto byDefault = c.run("duplicates " + first + " " + second);
    EXPECT_EQ(byDefault.out, c.run("duplicates " + first + " " + second + " --by name+size").out);
    // An unknown key exits with 1, a box that is not there with 2.
    EXPECT_EQ(c.run("duplicates " + first + " --by size").code, 1);
    EXPECT_EQ(c.run("duplicates " + first + " " + shellQuote(c.dir.file("missing.box"))).code, 2);
}
