// floppex-cli labels, align, report --pdf and render as a user runs them: the PDFs read
// back with poppler's pdfinfo, pdftotext and pdftoppm, pixels checked where outlines are.
#include "support/poppler.h"
#include "support/printhome.h"
#include "support/runcli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace floppex::test {
namespace {

TEST(CliPrint, LabelsPdfFromPositionTwoWithOutlinesWhereTheCellsAre) {
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils missing";
    PrintHome h;
    std::string pdf = h.home.file("labels.pdf");
    auto r = runCli(h.args("labels " + shellQuote(h.box) +
                           " --type 'Sheet 3x6' --design Standard --copies 2 --first 2 --pdf " +
                           shellQuote(pdf)));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "6 labels on 1 page: " + pdf + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(pdfField(pdf, "Title"), "Floppex Labels");
    EXPECT_EQ(pdfField(pdf, "Pages"), "1");
    EXPECT_NE(pdfField(pdf, "Page size").find("(A4)"), std::string::npos);
    // "Default Type" was stored before the job.
    auto ini = TempDir::read(h.home.file("win.ini"));
    EXPECT_NE(std::string(ini.begin(), ini.end()).find("Default Type=0"), std::string::npos);

    Grey g = rasterise(pdf, h.home);
    ASSERT_EQ(g.width, 2480);
    // Cell 2 starts at 77 mm x 15 mm: 909 x 177 pixels; the border's outer outline runs
    // down its left edge, the hatched band (1.5 mm, 18 pixels) beside it.
    for (int y = 200; y < 600; y += 50) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(g.dark(909, y));
        EXPECT_TRUE(g.dark(909 + 18, y));
        EXPECT_TRUE(g.white(106, y)); // cell 1 is left empty
    }
    int inkInBand = 0;
    for (int y = 250; y < 550; ++y)
        for (int x = 911; x < 926; ++x)
            inkInBand += g.dark(x, y);
    EXPECT_GT(inkInBand, 300);  // the hatch shows
    EXPECT_LT(inkInBand, 3500); // and is not a solid band
    // The top outline of cell 2 and of the cell below it (15 + 40 mm).
    EXPECT_TRUE(g.dark(1100, 177));
    EXPECT_TRUE(g.dark(1100, 650));
    EXPECT_TRUE(g.white(1100, 640));
}

TEST(CliPrint, LabelsFollowTheLabelCentreOrderAndRunOntoAnotherPage) {
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils missing";
    PrintHome h;
    std::string pdf = h.home.file("order.pdf");
    auto r = runCli(h.args("labels " + shellQuote(h.box) +
                           " --type 'sheet 3x6' --design standard --disk Work --disk Apps --pdf " +
                           shellQuote(pdf)));
    ASSERT_EQ(r.code, 0) << r.err;
    std::string text = pdfText(pdf);
    auto apps = text.find("Apps"), work = text.find("Work");
    ASSERT_NE(apps, std::string::npos);
    ASSERT_NE(work, std::string::npos);
    EXPECT_LT(apps, work);
    EXPECT_EQ(text.find("Games"), std::string::npos);

    // 3 disks x 10 copies: seven rows of three fit (the eighth would start at 295 mm, more
    // than 297 - 38), so 21 labels on the first page and 9 on the second.
    std::string two = h.home.file("two.pdf");
    r = runCli(h.args("labels " + shellQuote(h.box) +
                      " --type 'Sheet 3x6' --design Standard "
                      "--copies 10 --pdf " +
                      shellQuote(two)));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "30 labels on 2 pages: " + two + "\n");
    EXPECT_EQ(pdfField(two, "Pages"), "2");
}

TEST(CliPrint, LabelsRefusalsLeaveNoPdf) {
    PrintHome h;
    std::string pdf = h.home.file("x.pdf");
    struct Case {
        const char* name;
        std::string args;
        const char* err;
    } cases[] = {
        {"unknown type", "--type Nope --design Standard", "There is no label type \"Nope\""},
        {"design too wide", "--type 'Sheet 3x6' --design Wide",
         "The label design \"Wide\" (38 x 100 mm) does not fit the label type \"Sheet 3x6\""},
        {"unknown disk", "--type 'Sheet 3x6' --design Standard --disk Nope",
         "There is no disk \"Nope\""},
        {"copies", "--type 'Sheet 3x6' --design Standard --copies 100", "--copies"},
        {"first", "--type 'Sheet 3x6' --design Standard --first 19", "--first"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = runCli(
            h.args("labels " + shellQuote(h.box) + " " + c.args + " --pdf " + shellQuote(pdf)));
        EXPECT_NE(r.code, 0);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(pdf));
    }
    for (const auto& e : std::filesystem::directory_iterator(h.home.path())) // nor a temporary one
        EXPECT_EQ(e.path().filename().string().find("pdf"), std::string::npos) << e.path();
}

TEST(CliPrint, AlignmentSheetOutlines) {
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils missing";
    PrintHome h;
    std::string pdf = h.home.file("align.pdf");
    auto r = runCli(h.args("align --type 'Sheet 3x6' --pdf " + shellQuote(pdf)));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(pdfField(pdf, "Title"), "Floppex Align Labels");
    EXPECT_EQ(pdfField(pdf, "Pages"), "1");
    Grey g = rasterise(pdf, h.home);
    ASSERT_EQ(g.width, 2480);
    // Left edges of the three columns: trunc((9 + 68 k) x 11.81) = 106, 909, 1712.
    for (int x : {106, 909, 1712}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(g.dark(x, 400));
        EXPECT_TRUE(g.white(x + 3, 400));
        EXPECT_TRUE(g.white(x - 3, 400));
    }
    // Row tops: trunc((15 + 40 r) x 3508 / 297) = 177, ..., 2539 for row 6.
    EXPECT_TRUE(g.dark(400, 177));
    EXPECT_TRUE(g.dark(400, 2539));
    EXPECT_TRUE(g.white(400, 2539 + 472)); // no seventh row
}

// Without --page (and without a printer, whose own paper would come first) the paper is the
// system's: $PAPERSIZE, else the file libpaper reads ($PAPERCONF here), else the locale's
// (A4 in the C locale), never libpaper's built-in Letter.
TEST(CliPrint, ThePaperIsTheOneNamedElseTheSystems) {
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils missing";
    PrintHome h;
    const std::string letter = h.home.write("papersize-letter", "letter\n");
    const std::string legal = h.home.write("papersize-legal", "legal\n");
    const std::string a4 = "595 x 842", us = "612 x 792";
    const struct {
        std::string env, page, size;
    } cases[] = {
        {"", "", a4}, // the test environment's file says a4
        {"PAPERCONF=" + shellQuote(letter), "", us},
        {"PAPERSIZE=letter", "", us},
        {"PAPERSIZE=Letter", "", us},
        {"PAPERSIZE=a4 PAPERCONF=" + shellQuote(letter), "", a4},
        {"PAPERSIZE=letter", " --page a4", a4},
        {"PAPERCONF=" + shellQuote(h.home.file("no-such-file")), "", a4},
        {"PAPERCONF=" + shellQuote(legal), "", a4}, // a paper no sheet is laid out on
    };
    const std::string pdf = h.home.file("paper.pdf");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env + c.page);
        std::filesystem::remove(pdf);
        auto r =
            runShell(c.env + " " + shellQuote(FLOPPEX_CLI) + " " +
                     h.args("align --type 'Sheet 3x6'" + c.page + " --pdf " + shellQuote(pdf)));
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(pdfField(pdf, "Page size").find(c.size), std::string::npos)
            << pdfField(pdf, "Page size");
    }
}

// A new home prints labels with nothing drawn first: the starter sheets and designs. Each
// sheet's alignment sheet has every outline on the paper, clear of its edges.
TEST(CliPrint, ANewHomePrintsOnTheStarterSheets) {
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils missing";
    TempDir home;
    DiskList disks(100, 50);
    for (const char* title : {"Games", "Letters"}) {
        auto d = sampleDisk(title);
        disks.append(std::move(d));
    }
    const std::string box = home.write("boxes/b.box", encodeDiskList(disks));
    const std::string args = "--home " + shellQuote(home.path()) + " --profile " +
                             shellQuote(home.file("win.ini")) + " ";
    const struct {
        const char* type;
        const char* page;
        const char* design;
        const char* shows; // a text of a label of the design
    } sheets[] = {
        {"3.5in disk 70mm A4", "a4", "Title, date 70x70", "Games"},
        {"3.5in disk 70mm Ltr", "letter", "Title 70x70", "Letters"},
        {"A4 63.5x38.1mm 21", "a4", "Title, files 63x38", "Readme.txt"},
        {"A4 99.1x38.1mm 14", "a4", "Title, date 99x38", "Games"},
        {"A4 99.1x67.7mm 8", "a4", "Title, files 99x67", "Main.c"},
        {"Letter 2.625x1in 30", "letter", "Title, date 66x25", "Games"},
        {"Letter 4x2in 10", "letter", "Title, files 101x50", "Readme.txt"},
    };
    for (const auto& s : sheets) {
        SCOPED_TRACE(s.type);
        const std::string align = home.file("align.pdf"), labels = home.file("labels.pdf");
        auto r = runCli(args + "align --type " + shellQuote(s.type) + " --page " + s.page +
                        " --pdf " + shellQuote(align));
        ASSERT_EQ(r.code, 0) << r.err;
        Grey g = rasterise(align, home);
        ASSERT_FALSE(g.pixels.empty());
        int left = g.width, top = g.height, right = -1, bottom = -1;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                if (g.dark(x, y)) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0) << "no outline";
        EXPECT_GT(left, 5); // 300 dpi: more than half a millimetre from every edge
        EXPECT_GT(top, 5);
        EXPECT_LT(right, g.width - 6);
        EXPECT_LT(bottom, g.height - 6);

        r = runCli(args + "labels " + shellQuote(box) + " --type " + shellQuote(s.type) +
                   " --design " + shellQuote(s.design) + " --page " + s.page + " --pdf " +
                   shellQuote(labels));
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(pdfText(labels).find(s.shows), std::string::npos) << pdfText(labels);
    }
}

TEST(CliPrint, ReportPdfWithHeaderAndRows) {
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils missing";
    PrintHome h;
    std::string pdf = h.home.file("report.pdf");
    auto r = runCli(h.args("report " + shellQuote(h.box) + " --sort name --page letter --pdf " +
                           shellQuote(pdf)));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(pdfField(pdf, "Title"), "Floppex Report");
    EXPECT_EQ(pdfField(pdf, "Pages"), "1");
    EXPECT_NE(pdfField(pdf, "Page size").find("612 x 792"), std::string::npos);
    std::string text = pdfText(pdf);
    EXPECT_NE(text.find("Floppex Catalog"), std::string::npos);
    EXPECT_NE(text.find("Page 1"), std::string::npos);
    EXPECT_NE(text.find(h.box), std::string::npos);
    auto line = text.find("Main.c");
    ASSERT_NE(line, std::string::npos);
    std::string row = text.substr(line, text.find('\n', line) - line);
    EXPECT_NE(row.find("2000 Bytes"), std::string::npos);
    EXPECT_NE(row.find("Dec 21,1994"), std::string::npos);
    EXPECT_NE(row.find("2:05 pm"), std::string::npos);
    EXPECT_NE(row.find("entry point"), std::string::npos);
    // 3 disks x 16 reported files: one page.
    std::size_t rows = 0;
    for (auto at = text.find(" Bytes"); at != std::string::npos; at = text.find(" Bytes", at + 1))
        ++rows;
    EXPECT_EQ(rows, 48u);
}

TEST(CliPrint, RenderWritesOneLabelAtRealSize) {
    PrintHome h;
    std::string png = h.home.file("label.png");
    auto r =
        runCli(h.args("render " + shellQuote(h.box) + " --design Standard --disk games --png " +
                      shellQuote(png) + " --dpi 150"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "378 x 224 pixels: " + png + "\n");
    auto bytes = TempDir::read(png);
    ASSERT_GT(bytes.size(), 24u);
    auto be32 = [&bytes](std::size_t at) {
        return (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
    };
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    EXPECT_EQ(be32(16), 378);
    EXPECT_EQ(be32(20), 224);
    r = runCli(h.args("render " + shellQuote(h.box) + " --design Nope --disk Games --png " +
                      shellQuote(png)));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("There is no label design \"Nope\""), std::string::npos);
}

// A label.des whose design is 14,883 x 11,839 mm, or a picture of more than 100 megapixels,
// is refused before anything is drawn: exit 2, the reason, no file. Before, render drew
// 58,594 x 46,610 pixels for a minute and a half in 10 GB.
TEST(CliPrint, DesignsAndPicturesBeyondAnySheetAreRefused) {
    PrintHome h;
    LabelDesignList designs;
    auto huge = std::make_unique<LabelDesign>("Huge", 14883, 11839);
    designs.insert(huge);
    auto sheet = std::make_unique<LabelDesign>("Sheet", 279, 215);
    designs.insert(sheet);
    h.home.write("label.des", encodeLabelDesigns(designs));
    const std::string png = h.home.file("label.png");
    struct Case {
        std::string args;
        std::string err;
    } cases[] = {
        {"render BOX --design Huge --disk Games --png PNG --dpi 100",
         "Error: The label design \"Huge\" is 14883 x 11839 mm, larger than any sheet of "
         "labels (at most 356 mm a side)\n"},
        {"render BOX --design Sheet --disk Games --png PNG --dpi 1200",
         "Error: The label design \"Sheet\" would be 10157 x 13181 pixels at 1200 dpi, more "
         "than 100 megapixels; choose a lower --dpi\n"},
    };
    for (const auto& c : cases) {
        std::string args = c.args;
        args.replace(args.find("BOX"), 3, shellQuote(h.box));
        args.replace(args.find("PNG"), 3, shellQuote(png));
        SCOPED_TRACE(args);
        auto r = runCli(h.args(args));
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(std::filesystem::exists(png));
    }
    // At 300 dpi the sheet-sized design is drawn.
    auto r = runCli(h.args("render " + shellQuote(h.box) + " --design Sheet --disk Games --png " +
                           shellQuote(png)));
    EXPECT_EQ(r.code, 0) << r.err;
}

} // namespace
} // namespace floppex::test
