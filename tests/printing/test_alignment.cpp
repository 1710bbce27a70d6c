// The alignment sheet's outlines and the preview window's geometry.
#include "printing/alignment.h"
#include "support/labelfixtures.h"
#include "support/labelsheet.h"
#include "support/recordingprintdevice.h"
#include "support/scriptedport.h"

#include <gtest/gtest.h>

namespace floppex {
namespace {

/// Labels 64 x 35 mm, 70 mm across and 40 mm down apart, the first at (10, 20) mm.
LabelType sheet(int across, int count) {
    // The steps are larger than the labels, which leaves gaps of 70 - 64 = 6 mm between columns
    // and 40 - 35 = 5 mm between rows.
    return test::labelSheet({.across = across,
                             .count = count,
                             .tt = 40,
                             .ll = 70,
                             .h = 35,
                             .w = 64,
                             .ts = 20,
                             .ls = 10});
}

TEST(Alignment, AcrossThreeCountSevenGivesRowsOfThreeThreeAndOne) {
    const double s = 10.0; // pixels per millimetre
    // At 10 pixels a millimetre the second label starts at (10 + 70) * 10 = 800 and the second row
    // at (20 + 40) * 10 = 600. The seventh label stands alone in row three, at 1000.
    auto rects = alignmentRectangles(sheet(3, 7), s, s, {0, 0});
    std::vector<Rect> want = {
        {100, 200, 740, 550},  {800, 200, 1440, 550},  {1500, 200, 2140, 550}, {100, 600, 740, 950},
        {800, 600, 1440, 950}, {1500, 600, 2140, 950}, {100, 1000, 740, 1350},
    };
    EXPECT_EQ(rects, want);
    EXPECT_TRUE(alignmentRectangles(sheet(3, 0), s, s, {0, 0}).empty());
}

TEST(Alignment, OffsetMovesTheOutlinesAndIsClampedAtTheEdge) {
    LabelType t = sheet(2, 2);
    t.ls = 3; // 35.4 pixels at 300 dpi, less than the offset of 60
    double s = 300 / 25.4;
    auto rects = alignmentRectangles(t, s, s, {60, 50});
    ASSERT_EQ(rects.size(), 2u);
    // 35 - 60 would be negative, so the left edge stops at 0. The right edge is still a full label
    // width away, 755, so the outline is moved and not trimmed.
    EXPECT_EQ(rects[0].left, 0);
    EXPECT_EQ(rects[0].top, 236 - 50);
    EXPECT_EQ(rects[0].right, static_cast<int>(64 * s));
    EXPECT_EQ(rects[1].left, static_cast<int>(73 * s) - 60);
    EXPECT_EQ(rects[1].bottom, 186 + static_cast<int>(35 * s));
}

TEST(Alignment, SheetIsOnePageOfBlackOutlinesOnWhite) {
    PrintSettings settings = PrintSettings::defaults();
    test::ScriptedPort port;
    auto device = std::make_shared<RecordingPrintDevice>();
    // The job gets its device from this function; the test keeps a share of it to read the pages
    // after printing.
    PrintJob job(settings, port, [&device] { return device; });
    LabelType t = sheet(3, 30); // runs past the bottom of the page: still one page
    ASSERT_TRUE(printAlignmentSheet(job, t));
    EXPECT_EQ(device->steps(),
              (std::vector<std::string>{"start:Floppex Align Labels", "page", "end"}));
    auto rects = device->pages()[0]->callsOf(RecordedCall::Kind::Rectangle);
    // Outlines below the page are still drawn: the tenth row starts at 20 + 9 * 40 = 380 mm on a
    // page of 297 mm.
    ASSERT_EQ(rects.size(), 30u);
    EXPECT_EQ(rects[0].state.pen, (Pen{PenStyle::Solid, 1, kBlack}));
    EXPECT_EQ(rects[0].state.brush, Brush::solid(kWhite));
    // The scale is the page's pixels over its millimetres, here A4 at 300 dpi.
    EXPECT_EQ(rects[0].rect, alignmentRectangles(t, 2480.0 / 210, 3508.0 / 297, {0, 0})[0]);
    EXPECT_EQ(device->pages()[0]->state().pen, Pen{});
}

TEST(PreviewGeometry, WindowAndLabelRectangleAtNinetySixDpi) {
    // 50 mm at 96 dpi is about 189 pixels, and 38 on each side make the width 265.
    PreviewGeometry g = previewGeometry(50, 30, 96, 96);
    EXPECT_EQ(g.width, 265);
    EXPECT_EQ(g.height, 244);
    EXPECT_EQ(g.label, (Rect{38, 30, 227, 143}));
    EXPECT_EQ(g.okButton, (Point{265 / 2 - 31, 244 - 75}));
    EXPECT_EQ(g.x, 80);
    EXPECT_EQ(g.y, 90);
    EXPECT_EQ(previewGeometry(50, 5, 96, 96).height, 156); // 149 raised to the minimum
}

TEST(PreviewGeometry, MappedOnceThenPaintedInsideItsOutline) {
    PreviewGeometry g = previewGeometry(50, 30, 96, 96);
    LabelDesign design("Disk", 30, 50);
    auto line = std::make_unique<LineObject>(DevicePoint{0, 0}, DevicePoint{0, 0}, 0);
    // The corners are in millimetres and span the whole label, so the mapped line must run from
    // corner to corner of the outline.
    line->corner1 = {0, 0};
    line->corner2 = {50, 30};
    design.objects.append(std::move(line));
    mapPreview(design, g);
    EXPECT_EQ(design.objects[0]->device, (DeviceRect{38, 30, 227, 143}));
    test::ScriptedPort port;
    RenderContext ctx{port, DateOrder::MonthFirst, ""};
    auto disk = test::sampleDisk();
    RecordingSurface s;
    paintPreview(s, g, design, *disk, ctx);
    paintPreview(s, g, design, *disk, ctx); // a repaint draws the same, without mapping
    auto rects = s.callsOf(RecordedCall::Kind::Rectangle);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].rect, (Rect{38, 30, 227, 143}));
    EXPECT_EQ(rects[0].state.pen, (Pen{PenStyle::Solid, 1, kBlack}));
    EXPECT_EQ(rects[0].state.brush, Brush::solid(kWhite));
    auto lines = s.callsOf(RecordedCall::Kind::Line);
    // One line for each painting; the second has the same points, so painting does not move the
    // stored device coordinates.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].points, (std::vector<Point>{{38, 30}, {227, 143}}));
}

} // namespace
} // namespace floppex
