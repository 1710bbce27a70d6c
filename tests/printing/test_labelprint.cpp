// The label Print loop on the recording device: first cell from the grid, cells running
// on from disk to disk, new pages by the page-height rule, the printing offset.
#include "printing/labelprint.h"
#include "support/labelfixtures.h"
#include "support/labelsheet.h"
#include "support/recordingprintdevice.h"
#include "support/scriptedport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace floppex {
namespace {

/// Labels 64 x 35 mm, 70 mm across and 38 mm down apart, the first at (10, 15) mm.
LabelType sheet(int across, int count) {
    return test::labelSheet({.name = "Sheet",
                             .across = across,
                             .count = count,
                             .tt = 38,
                             .ll = 70,
                             .h = 35,
                             .w = 64,
                             .ts = 15,
                             .ls = 10});
}

/// A design whose only object is a dot-sized line at the label's corner, so each label's
/// origin can be read off the recorded lines.
LabelDesign cornerDesign() {
    LabelDesign d("Corner", 35, 64);
    auto line = std::make_unique<LineObject>(DevicePoint{0, 0}, DevicePoint{0, 0}, 0);
    line->corner1 = {0, 0};
    line->corner2 = {1, 0};
    d.objects.append(std::move(line));
    return d;
}

struct PrintFixture {
    PrintSettings settings = PrintSettings::defaults();
    test::ScriptedPort port;
    std::shared_ptr<RecordingPrintDevice> device = std::make_shared<RecordingPrintDevice>();
    PrintJob job{settings, port, [this] { return device; }};
    RenderContext ctx{port, DateOrder::MonthFirst, "/nonexistent"};
    std::unique_ptr<DiskRecord> a = test::sampleDisk("A");
    std::unique_ptr<DiskRecord> b = test::sampleDisk("B");

    /// Label corners of each page, in millimetres of the sheet (rounded).
    std::vector<std::vector<std::pair<int, int>>> corners() const {
        std::vector<std::vector<std::pair<int, int>>> out;
        for (const auto& page : device->pages()) {
            out.emplace_back();
            for (const auto& l : page->callsOf(RecordedCall::Kind::Line))
                out.back().emplace_back(
                    static_cast<int>(std::lround(l.points[0].x / (2480.0 / 210))),
                    static_cast<int>(std::lround(l.points[0].y / (3508.0 / 297))));
        }
        return out;
    }
};

/// The plan of the label centre's Print with grid box checkedBox (0 to 17) checked.
LabelPrintPlan plan(const LabelType& t, const LabelDesign& d, std::vector<const DiskRecord*> disks,
                    int copies, int checkedBox) {
    std::array<GridState, kMapSize> grid{};
    grid[static_cast<std::size_t>(checkedBox)] = GridState::Checked;
    LabelPrintPlan p;
    p.type = t;
    p.design = &d;
    p.disks = std::move(disks);
    p.copies = copies;
    p.firstPosition = firstLabelPosition(t, grid);
    p.firstCell = cellOfPosition(t, p.firstPosition);
    return p;
}

std::pair<int, int> cellMm(const LabelType& t, int n) {
    LabelCell c = cellOfPosition(t, n);
    return {static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y))};
}

TEST(LabelPrint, TwoDisksFiveCopiesFromBox126FillCellsFiveToFourteen) {
    PrintFixture f;
    LabelType t = sheet(3, 18);
    LabelDesign d = cornerDesign();
    ASSERT_TRUE(printLabels(f.job, plan(t, d, {f.a.get(), f.b.get()}, 5, 4), d, f.ctx));
    auto pages = f.corners();
    ASSERT_EQ(pages.size(), 2u); // the page ejected at the end opens an empty one
    EXPECT_TRUE(pages[1].empty());
    std::vector<std::pair<int, int>> want;
    for (int n = 5; n <= 14; ++n)
        want.push_back(cellMm(t, n));
    EXPECT_EQ(pages[0], want);
    EXPECT_EQ(want.front(), (std::pair<int, int>{80, 53}));
    EXPECT_EQ(f.device->steps(), (std::vector<std::string>{"start:Floppex Labels", "page", "end"}));
    EXPECT_TRUE(f.port.shown.empty());
}

TEST(LabelPrint, ARunOntoASecondPageStartsAtTheFirstCell) {
    PrintFixture f;
    LabelType t = sheet(3, 18); // rows at 15, 53, ..., 243; 281 > 297 - 35
    LabelDesign d = cornerDesign();
    ASSERT_TRUE(printLabels(f.job, plan(t, d, {f.a.get(), f.b.get()}, 12, 0), d, f.ctx));
    auto pages = f.corners();
    ASSERT_EQ(pages.size(), 3u);
    ASSERT_EQ(pages[0].size(), 21u); // seven rows: the cells run on past count 18
    EXPECT_EQ(pages[0].back(), (std::pair<int, int>{150, 243}));
    EXPECT_EQ(pages[1], (std::vector<std::pair<int, int>>{{10, 15}, {80, 15}, {150, 15}}));
}

TEST(LabelPrint, PrintingOffsetMovesTheLabelsAndAMissingOneIsReportedPerLabel) {
    {
        PrintFixture f;
        f.device = std::make_shared<RecordingPrintDevice>(DeviceCaps{2480, 3508, 210, 297},
                                                          Point{200, 100});
        LabelType t = sheet(3, 18);
        t.ls = 5; // 59 pixels: less than the offset, so the origin is held at 0
        LabelDesign d = cornerDesign();
        ASSERT_TRUE(printLabels(f.job, plan(t, d, {f.a.get()}, 2, 0), d, f.ctx));
        auto lines = f.device->pages()[0]->callsOf(RecordedCall::Kind::Line);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].points[0], (Point{0, 177 - 100}));
        EXPECT_EQ(lines[1].points[0], (Point{886 - 200, 177 - 100}));
    }
    {
        PrintFixture f;
        f.device =
            std::make_shared<RecordingPrintDevice>(DeviceCaps{2480, 3508, 210, 297}, std::nullopt);
        LabelType t = sheet(3, 18);
        LabelDesign d = cornerDesign();
        ASSERT_TRUE(printLabels(f.job, plan(t, d, {f.a.get(), f.b.get()}, 2, 0), d, f.ctx));
        ASSERT_EQ(f.port.shown.size(), 4u);
        EXPECT_EQ(f.port.shown[0].text, "Could not compute Printer offset");
        EXPECT_EQ(f.port.shown[0].caption, "Error");
        EXPECT_EQ(f.port.shown[0].owner, Owner::None);
        EXPECT_EQ(f.device->pages()[0]->callsOf(RecordedCall::Kind::Line).size(), 4u);
    }
}

TEST(LabelPrint, JobThatDoesNotStartPrintsNothing) {
    PrintFixture f;
    f.device->failStart = true;
    LabelType t = sheet(3, 18);
    LabelDesign d = cornerDesign();
    EXPECT_FALSE(printLabels(f.job, plan(t, d, {f.a.get()}, 1, 0), d, f.ctx));
    EXPECT_TRUE(f.device->pages()[0]->calls().empty());
}

} // namespace
} // namespace floppex
