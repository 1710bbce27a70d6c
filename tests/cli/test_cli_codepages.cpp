// Names and comments of disks written in DOS code pages, as floppex-cli finds, reports and
// prints them: images made by mtools in code pages 850 and 866, with descript.ion comments.
#include "support/clihome.h"
#include "support/fatfixture.h"
#include "support/poppler.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>

using namespace floppex::test;

namespace {

// "CAFÉ.TXT" in code page 850 and "ФАЙЛ.TXT" in 866, each with a comment in its code page,
// and "____.TXT" on a disk in 1252.
struct CodePageShelf : CliHome {
    std::string box = dir.file("shelf.box");

    // An image whose names mtools writes in the code page, with a descript.ion of raw bytes.
    std::string image(const std::string& name, int codePage, const std::string& dosName,
                      const std::string& descript) {
        std::string img = dir.file(name);
        const std::string rc =
            dir.write(name + ".rc", "default_codepage=" + std::to_string(codePage) + "\n");
        const std::string env = "LC_ALL=C.UTF-8 MTOOLSRC=" + shellQuote(rc) + " ";
        EXPECT_EQ(shell(env + "mformat -C -f 1440 -i " + shellQuote(img) + " ::").code, 0);
        EXPECT_EQ(shell(env + "mcopy -i " + shellQuote(img) + " " +
                        shellQuote(dir.write("file.txt", "some text")) + " " +
                        shellQuote("::" + dosName))
                      .code,
                  0);
        EXPECT_EQ(shell(env + "mcopy -i " + shellQuote(img) + " " +
                        shellQuote(dir.write("descript.ion", descript)) + " ::DESCRIPT.ION")
                      .code,
                  0);
        return img;
    }
    void scan(const std::string& img, const std::string& title, int codePage) {
        auto r = run("scan " + shellQuote(img) + " --box " + shellQuote(box) + " --title " + title +
                     " --codepage " + std::to_string(codePage));
        ASSERT_EQ(r.code, 0) << r.err;
    }
    void fill() {
        scan(image("west.img", 850, "CAF\xC3\x89.TXT", "CAF\x90.TXT Caf\x82 cr\x8Ame\r\n"), "West",
             850);
        scan(image("east.img", 866, "\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B.TXT", // ФАЙЛ
                   "\x94\x80\x89\x8B.TXT \x8F\xE0\xA8\xA2\xA5\xE2\r\n"),    // Привет
             "East", 866);
        // In 1252 every character 1252 lacks once became "_": such a name must stay unfound.
        scan(image("box.img", 1252, "____.TXT", "\r\n"), "Plain", 1252);
    }
};

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST(CliCodePages, FindTakesUnicodeQueriesForNamesInEachDisksCodePage) {
    REQUIRE_FAT_TOOLS();
    CodePageShelf s;
    s.fill();
    const std::string box = shellQuote(s.box);
    struct Case {
        const char* query;
        const char* line; // the hit, from its name to its comment
    } cases[] = {
        {"CAF\xC3\x89.TXT", "Caf\xC3\x89.txt"}, // CAFÉ.TXT, 850
        {"\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B.*", "\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B.txt"}, // ФАЙЛ.*
        {"comment:Caf\xC3\xA9", "Caf\xC3\x89.txt"},                                     // Café
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xD0\x9F\xD1\x80"}, // Привет
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // Through the box itself and through a current index.
        for (const char* how : {"--no-index", ""}) {
            auto r = s.run(std::string("find ") + shellQuote(c.query) + " " + box + " " + how);
            ASSERT_EQ(r.code, 0) << r.err;
            EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
            EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
            ASSERT_EQ(s.run("index " + box).code, 0);
        }
    }
    // Each disk's texts in UTF-8 in JSON; a query in the other code page finds nothing there.
    auto r = s.run("find --json 'comment:Caf\xC3\xA9 cr\xC3\xA8me' " + box);
    ASSERT_EQ(r.code, 0) << r.err;
    auto hits = nlohmann::json::parse(r.out);
    ASSERT_EQ(hits.size(), 1u) << r.out;
    EXPECT_EQ(hits[0]["name"], "Caf\xC3\x89.txt");
    EXPECT_EQ(hits[0]["comment"], "Caf\xC3\xA9 cr\xC3\xA8me");
    // Ф* only on East: not West's (850 has no Ф), nor Plain's "____" (nor has 1252).
    EXPECT_EQ(s.run("find '\xD0\xA4*.*' --count " + box).out, "1\n");
    // Left out, a text the code page cannot hold leaves out nothing of that disk.
    r = s.run("find 'ext:txt -\xD0\xA4*.*' " + box);
    EXPECT_NE(r.out.find("\tWest\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\tPlain\t"), std::string::npos) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
}

TEST(CliCodePages, SearchMatchesTheTextAsEachDiskHoldsIt) {
    REQUIRE_FAT_TOOLS();
    CodePageShelf s;
    s.fill();
    struct Case {
        const char* text;
        const char* hit; // the line from its name on, or "" for none
    } cases[] = {
        {"CAF\xC3\x89.TXT", "Caf\xC3\x89.txt\t9 Bytes"},
        {"\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B.*", "\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B.txt\t9 Bytes"},
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2",
         "East\t\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"cr\xC3\xA8me", "West\tCaf\xC3\xA9 cr\xC3\xA8me"},
        {"\xD0\xA4*.*", "\xD0\xA4\xD0\x90"}, // Ф is nothing of West's (850 has no Ф)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = s.run(std::string("search ") + shellQuote(c.text) + " " + shellQuote(s.box));
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find(c.hit), std::string::npos) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
}

TEST(CliCodePages, LettersBeyondAToZMatchInEitherCaseInTheirDisksCodePage) {
    REQUIRE_FAT_TOOLS();
    CodePageShelf s;
    s.fill();
    const std::string box = shellQuote(s.box);
    struct Case {
        const char* text;
        const char* hit; // in each line found
        int lines;
    } cases[] = {
        {"caf\xC3\xA9.txt", "Caf\xC3\x89.txt", 1},                                     // café.txt
        {"\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.*", "\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B", 1}, // файл.*
        {"CR\xC3\x88ME", "Caf\xC3\xA9 cr\xC3\xA8me", 1},                               // CRÈME
        {"\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2", "\xD0\x9F\xD1\x80", 1}, // ПРИВЕТ
        {"\xD1\x84*.*", "\xD0\xA4", 1}, // ф* is not Plain's "____" nor anything of West's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto searched = s.run(std::string("search ") + shellQuote(c.text) + " " + box);
        ASSERT_EQ(searched.code, 0) << searched.err;
        EXPECT_NE(searched.out.find(c.hit), std::string::npos) << searched.out;
        EXPECT_EQ(std::count(searched.out.begin(), searched.out.end(), '\n'), c.lines)
            << searched.out;
        // find gives the same hits, past the index as through the box.
        auto scanned = s.run(std::string("find --no-index ") + shellQuote(c.text) + " " + box);
        ASSERT_EQ(scanned.code, 0) << scanned.err;
        EXPECT_NE(scanned.out.find(c.hit), std::string::npos) << scanned.out;
        EXPECT_EQ(std::count(scanned.out.begin(), scanned.out.end(), '\n'), c.lines);
        ASSERT_EQ(s.run("index " + box).code, 0);
        EXPECT_EQ(s.run(std::string("find ") + shellQuote(c.text) + " " + box).out, scanned.out);
    }
}

TEST(CliCodePages, ReportsShowEachDisksTextsAndTheReportFileKeepsTheBoxsBytes) {
    REQUIRE_FAT_TOOLS();
    CodePageShelf s;
    s.fill();
    auto r = s.run("report --sort name " + shellQuote(s.box));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\"Caf\xC3\x89.txt\",\"9 Bytes\","), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"West\",\"Caf\xC3\xA9 cr\xC3\xA8me\"\r\n"), std::string::npos);
    EXPECT_NE(r.out.find("\"\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B.txt\""), std::string::npos);
    EXPECT_NE(r.out.find("\"East\",\"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\""),
              std::string::npos);

    // The report file is the box's bytes as read from each disk, as it has always been.
    const std::string file = s.dir.file("report.asc");
    ASSERT_EQ(s.run("report --sort name " + shellQuote(s.box) + " --out " + shellQuote(file)).code,
              0);
    const std::string bytes = bytesOf(file);
    EXPECT_NE(bytes.find("\"Caf\x90.txt\""), std::string::npos);
    EXPECT_NE(bytes.find("\"West\",\"Caf\x82 cr\x8Ame\"\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\"\x94\x80\x89\x8B.txt\""), std::string::npos);
}

#if FLOPPEX_CLI_DRAWS
TEST(CliCodePages, PrintedReportsAndLabelsShowNamesOf1252sLackInTheirOwnLetters) {
    REQUIRE_FAT_TOOLS();
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils missing";
    CodePageShelf s;
    s.fill();
    const std::string report = s.dir.file("report.pdf");
    auto r = s.run("report " + shellQuote(s.box) + " --pdf " + shellQuote(report));
    ASSERT_EQ(r.code, 0) << r.err;
    std::string text = pdfText(report);
    EXPECT_NE(text.find("\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B.txt"), std::string::npos) << text;
    EXPECT_NE(text.find("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"), std::string::npos);
    EXPECT_NE(text.find("Caf\xC3\xA9 cr\xC3\xA8me"), std::string::npos);

    // The starter design with a file rectangle lists each disk's files in its letters.
    const std::string labels = s.dir.file("labels.pdf");
    r = s.run("labels " + shellQuote(s.box) +
              " --type 'A4 99.1x38.1mm 14' --design 'Title, files 99x38' --pdf " +
              shellQuote(labels));
    ASSERT_EQ(r.code, 0) << r.err;
    text = pdfText(labels);
    EXPECT_NE(text.find("\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B.txt"), std::string::npos) << text;
    EXPECT_NE(text.find("Caf\xC3\x89.txt"), std::string::npos) << text;
}
#endif
