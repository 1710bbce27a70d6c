// The Report command decided without widgets: the dialog's remembered choices, the report
// window's rows, columns and place, and the printed report through the print dialog.
#include "catalogue/sidecar.h"
#include "printing/reports.h"
#include "shell/reportwindow.h"

#include "support/recordingprintdevice.h"
#include "support/scriptedport.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace floppex {
namespace {

using test::ScriptedPort;

// Each askReport call takes the next scripted answer, and the port records the choice the dialog
// was opened with, so the answers show what is returned and the requests show what was remembered.
TEST(ReportDialog, ChoicesStartAtDiskAndScreenAndLastForTheRun) {
    Profile profile;
    FrameModel frame("/home/me", profile);
    ScriptedPort port;
    // Each answer is a pair of button ids, the sort first and the destination second: 103 and 107
    // give Extension and Printer, 105 and 108 give Date and File. The empty answer is Cancel.
    port.reportAnswers = {ReportDialogChoice{103, 107}, std::nullopt, ReportDialogChoice{105, 108}};
    auto first = askReport(frame, port);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (ReportChoice{ReportSort::Extension, ReportDestination::Printer}));
    EXPECT_FALSE(askReport(frame, port)); // Cancel keeps the last OK's choices
    auto third = askReport(frame, port);
    EXPECT_EQ(*third, (ReportChoice{ReportSort::Date, ReportDestination::File}));
    ASSERT_EQ(port.reportRequests.size(), 3u);
    // The third request equals the second because the cancelled dialog stored nothing in between;
    // the final answer, 105 and 108, comes too late to show in any request.
    EXPECT_EQ(port.reportRequests[0], (ReportDialogChoice{101, 106}));
    EXPECT_EQ(port.reportRequests[1], (ReportDialogChoice{103, 107}));
    EXPECT_EQ(port.reportRequests[2], (ReportDialogChoice{103, 107}));
    // A new run starts again at Disk and Screen.
    FrameModel next("/home/me", profile);
    // Both frames are given the same profile, so the choices must live in the frame and not be
    // written through to the profile.
    EXPECT_EQ(next.reportChoice(), ReportChoice{});

    struct Case {
        int id;
        ReportSort key;
    } keys[] = {{101, ReportSort::Disk},
                {102, ReportSort::Name},
                {103, ReportSort::Extension},
                {104, ReportSort::Size},
                {105, ReportSort::Date}};
    // The mapping is checked both ways, since the dialog is opened from a stored sort and its
    // answer is turned back into one.
    for (const auto& c : keys) {
        EXPECT_EQ(sortOfButton(c.id), c.key) << c.id;
        EXPECT_EQ(buttonOfSort(c.key), c.id) << c.id;
    }
}

class ReportWindowTest : public ::testing::Test {
protected:
    // Two disks with three entries, of which two are reported. The tests rely on the sizes 1234
    // and 99 for the row order and on the disk order for box.disks[0] and [1].
    void SetUp() override {
        box.path = "/home/me/boxes/main.box";
        auto a = DiskRecord::create("A", "/h");
        // The comment is stored on the disk first because the entry carries only the index
        // returned here.
        int c = a->addComment("Hello");
        a->files.append(
            FileEntry::make(0x20, packDateTime(1994, 12, 21, 14, 5), 1234, "README.TXT", 1, -1, c));
        // Met but not reported (size 0): measured all the same.
        a->files.append(FileEntry::make(0x10, 0, 0, "SUBDIRECTORY", 1, -1, -1));
        auto b = DiskRecord::create("A disk of the box", "/h");
        b->files.append(
            FileEntry::make(0x20, packDateTime(1995, 1, 2, 9, 0), 99, "X.C", 1, -1, -1));
        // The disks are moved into the box, so a and b are empty from here on and tests reach the
        // disks through the box.
        box.disks.append(std::move(a));
        box.disks.append(std::move(b));
        screen = {16, 10, 1024, 768, {}};
        // With every character one unit wide, a measured width is simply the number of characters
        // in the text.
        screen.font.advance.fill(1);
    }
    StorageBox box;
    ScreenMetrics screen;
    ScriptedPort port;
};

TEST_F(ReportWindowTest, EachDisksTextsAreShownInItsCodePage) {
    DiskRecord& a = *box.disks[0];
    const int c = a.addComment("\x8F\xE0\xA8\xA2\xA5\xE2"); // Привет in 866
    a.files.append(FileEntry::make(0x20, 0, 7, "\x94\x80\x89\x8B.TXT", 1, -1, c));
    changeFacts(box, a).codePage = 866;
    // The other disk has none of its own: the default, 850 here, where 0x82 is é.
    box.disks[1]->files.append(FileEntry::make(0x20, 0, 5, "CAF\x82.TXT", 1, -1, -1));
    // Sorted by size the four rows are 5, 7, 99 and 1234 bytes, so row 0 comes from the second
    // disk and row 1 from the first. The last argument is the code page for disks without their
    // own.
    ReportWindowModel m(box, ReportSort::Size, screen, DateOrder::MonthFirst, port, {}, 850);
    ASSERT_EQ(m.rows().size(), 4);
    EXPECT_EQ(m.cell(0, 0, DateOrder::MonthFirst), "Caf\xC3\xA9.txt"); // 5 Bytes
    // The cell is UTF-8. The extension is lowered as usual, while the Cyrillic capitals stay as
    // stored.
    EXPECT_EQ(m.cell(1, 0, DateOrder::MonthFirst), "\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B.txt");
    EXPECT_EQ(m.cell(1, 5, DateOrder::MonthFirst),
              "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
    std::vector<int> rows = {1};
    // A zero date and time gives a blank date and "12:00 am". The CSV line has an empty field
    // between the time and the disk title.
    EXPECT_EQ(m.csvLines(rows, DateOrder::MonthFirst),
              "\"\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B.txt\",\"7 Bytes\",\" \",\"12:00 "
              "am\",,\"A\",\"\xD0\x9F\xD1\x80"
              "\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\"\r\n");
    // The report file keeps the box's bytes.
    auto file = ReportRowList::forDestination(ReportDestination::File, ReportSort::Size);
    // The rows are collected again in the same size order, so index 1 is the same 7 byte file, now
    // with its name undecoded though its extension is still lowered.
    collectReportRows(box, file, port);
    EXPECT_EQ(file[1].name, "\x94\x80\x89\x8B.txt");
}

TEST_F(ReportWindowTest, RowsColumnsAndPlace) {
    ReportWindowModel m(box, ReportSort::Size, screen, DateOrder::MonthFirst, port);
    EXPECT_EQ(m.caption(), "/home/me/boxes/main.box");
    ASSERT_EQ(m.rows().size(), 2);
    EXPECT_EQ(m.cell(0, 0, DateOrder::MonthFirst), "X.c"); // 99 before 1234
    EXPECT_EQ(m.cell(1, 1, DateOrder::MonthFirst), "1234 Bytes");
    // The date order is taken per call, so a cell can be asked for in another order than the one
    // the columns were measured with.
    EXPECT_EQ(m.cell(1, 2, DateOrder::DayFirst), "21 Dec 1994");
    EXPECT_EQ(m.cell(1, 3, DateOrder::MonthFirst), "2:05 pm");
    EXPECT_EQ(m.cell(1, 4, DateOrder::MonthFirst), "A");
    EXPECT_EQ(m.cell(1, 5, DateOrder::MonthFirst), "Hello");
    EXPECT_EQ(m.cell(0, 5, DateOrder::MonthFirst), "");
    // Subdirectory (12) is the widest name and its time "12:00 am" the widest time though it
    // is no row; "1234 Bytes", "Dec 21,1994", and the title "A disk of the box" (17).
    EXPECT_EQ(m.layout().widths, (std::array<int, 5>{12, 10, 11, 8, 17}));
    // Each column starts 15 past the end of the one before: 0 + 12 + 15 = 27, 27 + 10 + 15 = 52,
    // and so on to 101 + 17 + 15 = 133, where the comments begin.
    EXPECT_EQ(m.layout().positions, (std::array<int, 6>{0, 27, 52, 78, 101, 133}));
    // The rectangle holds edges, not a size: the bottom is the top, 10, plus a height of 576,
    // three quarters of the screen's 768.
    EXPECT_EQ(ReportWindowModel::place(screen), (Rect{0, 10, 1024, 10 + 576}));
    std::vector<int> rows = {1};
    EXPECT_EQ(m.csvLines(rows, DateOrder::MonthFirst),
              "\"Readme.txt\",\"1234 Bytes\",\"Dec 21,1994\",\"2:05 pm\",,\"A\",\"Hello\"\r\n");
    EXPECT_TRUE(port.shown.empty());

    // A box whose only entry is a directory gives a window without rows.
    StorageBox empty;
    auto only = DiskRecord::create("Dirs", "/h");
    only->files.append(FileEntry::make(0x10, 0, 0, "DOS", 1, -1, -1));
    empty.disks.append(std::move(only));
    EXPECT_EQ(ReportWindowModel(empty, ReportSort::Disk, screen, DateOrder::MonthFirst, port)
                  .rows()
                  .size(),
              0);
}

TEST_F(ReportWindowTest, AFullReportKeeps16380RowsAndSaysSo) {
    auto many = DiskRecord::create("Many", "/h");
    // On top of the two files of the fixture this offers two more rows than the list can hold.
    for (int i = 0; i < kMaxListItems; ++i)
        many->files.append(FileEntry::make(0x20, 0, 1, "F" + std::to_string(i), 1, -1, -1));
    box.disks.append(std::move(many));
    ReportWindowModel m(box, ReportSort::Name, screen, DateOrder::MonthFirst, port);
    EXPECT_EQ(m.rows().size(), kMaxListItems);
    EXPECT_EQ(port.lastText(), "Please start a new box");
    EXPECT_EQ(port.lastCaption(), "File Limit Exceeded (16,340 files)");
}

TEST_F(ReportWindowTest, PrintedThroughThePrintDialogOrNotAtAll) {
    Profile profile;
    FrameModel frame("/home/me", profile);
    // No device is queued in the port, which stands for a cancelled print dialog: it was asked for
    // once, and no message follows.
    EXPECT_FALSE(printBoxReport(box, ReportSort::Disk, frame, port)); // cancelled
    EXPECT_EQ(port.printRequests.size(), 1u);
    EXPECT_TRUE(port.shown.empty());
    auto device = std::make_shared<RecordingPrintDevice>();
    port.printDevices = {device};
    EXPECT_TRUE(printBoxReport(box, ReportSort::Disk, frame, port));
    ASSERT_FALSE(device->steps().empty());
    EXPECT_EQ(device->steps().front(), "start:Floppex Report");
    EXPECT_EQ(device->steps().back(), "end");
    // Texts are gathered from every page and searched without regard to position, so the layout
    // can change without breaking these checks.
    std::vector<std::string> texts;
    for (const auto& page : device->pages())
        for (const auto& call : page->calls())
            if (!call.text.empty()) texts.push_back(call.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Floppex Catalog"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "/home/me/boxes/main.box"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Readme.txt"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Page 1"), texts.end());
}

} // namespace
} // namespace floppex
