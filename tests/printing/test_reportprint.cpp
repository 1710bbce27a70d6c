// The printed report on the recording device: columns from the body font, the page
// header, page breaks, fonts and colours from the settings.
#include "printing/reportprint.h"
#include "support/labelfixtures.h"
#include "support/recordingprintdevice.h"
#include "support/scriptedport.h"

#include <gtest/gtest.h>

namespace floppex {
namespace {

using Kind = RecordedCall::Kind;

// A box with one sample disk and a job that prints to the recording device. The job is declared
// after the settings, port and device it works with, and its callback fetches the device only when
// asked.
struct ReportFixture {
    PrintSettings settings = PrintSettings::defaults(); // Courier 16 and 10 points, black
    test::ScriptedPort port;
    std::shared_ptr<RecordingPrintDevice> device = std::make_shared<RecordingPrintDevice>();
    PrintJob job{settings, port, [this] { return device; }};
    StorageBox box;
    ReportPrintOptions options{"My Disks", "Dec 22,2026", DateOrder::MonthFirst};

    ReportFixture() {
        box.path = "/home/me/boxes/main.box";
        box.disks.append(test::sampleDisk("A"));
    }
    // Pages count from 0 here, while the printed page numbers start at 1.
    std::vector<RecordedCall> texts(std::size_t page) const {
        return device->pages()[page]->callsOf(Kind::TextOut);
    }
};

// The first column stands at 10 characters and the next ones follow after 17, 15, 16, 11 and 24
// more. Each step is rounded before it is added: at 1.778 mm the steps are 18, 30, 27, 28, 20 and
// 43, which add up to 166. Rounding only the total of 93 characters would give 165.
TEST(ReportPrint, ColumnsRoundEachStepToWholeMillimetres) {
    // 21 pixels a character at 2480 / 210 pixels per millimetre: c = 1.778 mm.
    EXPECT_EQ(reportColumns(21 / (2480.0 / 210)), (ReportColumns{18, 48, 75, 103, 123, 166}));
    EXPECT_EQ(reportColumns(2.0), (ReportColumns{20, 54, 84, 116, 138, 186}));
}

// The header is six texts, then each row is six more: name, size, date, time, disk title and
// comment. Tests below rely on these indexes, so a text added to the header or to a row shifts
// them all.
TEST(ReportPrint, HeaderAndRowsOnTheFirstPage) {
    ReportFixture f;
    ASSERT_TRUE(printReport(f.box, ReportSort::Name, f.job, f.port, f.options));
    EXPECT_EQ(f.device->steps(), (std::vector<std::string>{"start:Floppex Report", "page", "end"}));
    auto t = f.texts(0);
    // Header in the title font (67 pixels a line, 34 a character).
    ASSERT_GE(t.size(), 6u);
    EXPECT_EQ(t[0].text, " ");
    EXPECT_EQ(t[0].points[0], (Point{236, 119}));
    EXPECT_EQ(t[1].text, "My Disks");
    EXPECT_EQ(t[1].points[0], (Point{118, 186}));
    EXPECT_EQ(t[1].state.font, f.settings.titleFont());
    EXPECT_EQ(t[1].state.font.height, 67);
    // d = 210 - round(11 x 34 / 11.81) - 16 = 162 mm.
    EXPECT_EQ(t[2].text, "Dec 22,2026");
    EXPECT_EQ(t[2].points[0], (Point{1913, 186}));
    EXPECT_EQ(t[3].text, "/home/me/boxes/main.box");
    EXPECT_EQ(t[3].points[0], (Point{118, 253}));
    EXPECT_EQ(t[4].text, "Page 1");
    EXPECT_EQ(t[4].points[0], (Point{1913, 253}));
    EXPECT_EQ(t[5].text, " ");
    // This blank is placed afresh at 20 and 25 mm and does not follow from the line before it: 25
    // mm are 295 pixels, plus one. It is still in the title font, so the first row begins at 296 +
    // 67 = 363.
    EXPECT_EQ(t[5].points[0], (Point{236, 296}));
    // Rows by name in the body font, 42 pixels apart; a blank where there is no comment.
    std::vector<std::string> row0, row1;
    for (std::size_t i = 6; i < 12; ++i)
        row0.push_back(t[i].text);
    EXPECT_EQ(row0, (std::vector<std::string>{"Inner.txt", "7 Bytes", "Dec 21,1994", "2:05 pm", "A",
                                              " "}));
    for (std::size_t i = 12; i < 18; ++i)
        row1.push_back(t[i].text);
    EXPECT_EQ(row1, (std::vector<std::string>{"Main.c", "2000 Bytes", "Dec 21,1994", "2:05 pm", "A",
                                              "entry point"}));
    // The column positions in millimetres times 2480 / 210, rounded: 18 mm give 212.6 and so 213.
    const int xs[] = {213, 567, 886, 1216, 1453, 1960}; // 18, 48, 75, 103, 123, 166 mm
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(t[6 + i].points[0], (Point{xs[i], 363}));
        EXPECT_EQ(t[12 + i].points[0], (Point{xs[i], 405}));
        EXPECT_EQ(t[6 + i].state.font, f.settings.bodyFont());
        EXPECT_EQ(t[6 + i].state.font.height, 42);
    }
    EXPECT_EQ(t.size(), 6u + 4 * 6); // Src (size 0) is not reported
}

// The page number is part of the header and takes the title colour. Text 6 is the first one of the
// rows and takes the body colour.
TEST(ReportPrint, ColoursOfTitleAndBodyComeFromLabelClr) {
    ReportFixture f;
    f.settings.labelColours = {rgbColour(255, 0, 0), rgbColour(0, 0, 255), kBlack};
    ASSERT_TRUE(printReport(f.box, ReportSort::Disk, f.job, f.port, f.options));
    auto t = f.texts(0);
    EXPECT_EQ(t[1].state.textColour, rgbColour(255, 0, 0));
    EXPECT_EQ(t[4].state.textColour, rgbColour(255, 0, 0));
    EXPECT_EQ(t[6].state.textColour, rgbColour(0, 0, 255));
}

// 150 files with names that begin with F and sizes rising from 1000 fill two pages of 70 rows and
// leave 10 for a third. Each page must carry the whole header again, so its first row is back at y
// 363.
TEST(ReportPrint, PageBreaksRepeatTheHeaderWithTheNextNumber) {
    ReportFixture f;
    auto d = std::make_unique<DiskRecord>();
    d->title = "Big";
    for (int i = 0; i < 150; ++i)
        d->files.append(
            FileEntry::make(0x20, 0, 1000 + i, "F" + std::to_string(1000 + i), 0, -1, -1));
    f.box.disks.clear();
    f.box.disks.append(std::move(d));
    ASSERT_TRUE(printReport(f.box, ReportSort::Size, f.job, f.port, f.options));
    EXPECT_EQ(f.device->steps(),
              (std::vector<std::string>{"start:Floppex Report", "page", "page", "page", "end"}));
    // Rows from y 363 on, 42 apart; a row goes to the next page once the line is past
    // 297 - 20 mm: 363 + 42 k >= 3278 pixels, so k = 70 rows fit on a page.
    auto rowsOn = [&f](std::size_t page) {
        int n = 0;
        for (const auto& c : f.texts(page))
            n += c.text.rfind('F', 0) == 0;
        return n;
    };
    EXPECT_EQ(rowsOn(0), 70);
    EXPECT_EQ(rowsOn(1), 70);
    EXPECT_EQ(rowsOn(2), 10);
    auto p2 = f.texts(1);
    EXPECT_EQ(p2[4].text, "Page 2");
    EXPECT_EQ(p2[6].points[0].y, 363);
    EXPECT_EQ(f.texts(2)[4].text, "Page 3");
    auto last = f.texts(0).back();
    // The first row is number 0, so the seventieth stands 69 lines below it, at 3261.
    EXPECT_EQ(last.points[0].y, 363 + 69 * 42);
}

// Both entries have size 0 and give no row. The report is printed all the same, with the six
// header texts and nothing after them.
TEST(ReportPrint, EmptyReportPrintsTheHeaderWithPageOne) {
    ReportFixture f;
    f.box.disks.clear();
    auto d = std::make_unique<DiskRecord>();
    d->files.append(FileEntry::make(0x10, 0, 0, "DIR", 0, -1, -1));
    d->files.append(FileEntry::make(0x20, 0, 0, "EMPTY.TXT", 0, -1, -1));
    f.box.disks.append(std::move(d));
    ASSERT_TRUE(printReport(f.box, ReportSort::Disk, f.job, f.port, f.options));
    auto t = f.texts(0);
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[4].text, "Page 1");
}

// The box holds rows to print, so the false result comes from the missing device alone. The lambda
// returns a typed empty pointer because its return type is deduced from it.
TEST(ReportPrint, CancelledPrinterPrintsNothing) {
    ReportFixture f;
    PrintJob cancelled(f.settings, f.port, [] { return std::shared_ptr<PrintDevice>(); });
    EXPECT_FALSE(printReport(f.box, ReportSort::Disk, cancelled, f.port, f.options));
    EXPECT_TRUE(f.port.shown.empty());
}

} // namespace
} // namespace floppex
