// The drive button's drawing, checked call by call on the recording surface.
#include "shell/drivebuttondraw.h"
#include "support/recordingsurface.h"

#include <gtest/gtest.h>

namespace floppex {
namespace {

using Kind = RecordedCall::Kind;

// Both sizes must be at least 1, because the first pixel is written without a check. The pixels
// are one row-major run, so index 0 is the top-left corner.
Bitmap solidBitmap(int w, int h, Colour c) {
    Bitmap b;
    b.width = w;
    b.height = h;
    b.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), c);
    b.pixels[0] = kBlack; // marks the top-left pixel, which every crop keeps
    return b;
}

// Tells highlight from shadow by the pen colour in force when each polyline was recorded. Drawing
// order is kept, so tests can index the outer line as 0 and the inner one as 1.
std::vector<std::vector<Point>> polylines(const RecordingSurface& s, Colour c) {
    std::vector<std::vector<Point>> out;
    for (const RecordedCall& call : s.callsOf(Kind::Polyline))
        if (call.state.pen.colour == c) out.push_back(call.points);
    return out;
}

TEST(DriveButtonDrawing, RaisedFaceOfAWideBitmap) {
    RecordingSurface s;
    Bitmap bmp = solidBitmap(48, 20, rgbColour(0xC0, 0xC0, 0xC0));
    // One pixel larger than the 48 x 20 bitmap on each side, so the picture fits at (1,1)-(49,21)
    // without being scaled.
    Rect r{0, 0, 50, 22};
    drawDriveButton(s, bmp, r, {});
    auto bitmaps = s.callsOf(Kind::StretchBitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(bitmaps[0].rect, (Rect{1, 1, 49, 21}));
    EXPECT_EQ(bitmaps[0].bitmap.width, 48);
    auto rects = s.callsOf(Kind::Rectangle);
    ASSERT_EQ(rects.size(), 1u); // the outline only: not disabled, no hatch
    EXPECT_EQ(rects[0].rect, r);
    EXPECT_EQ(rects[0].state.pen.colour, kBlack);
    // A filled outline would paint over the picture, so its brush has to be null.
    EXPECT_EQ(rects[0].state.brush.kind, BrushKind::Null);
    auto white = polylines(s, kWhite);
    ASSERT_EQ(white.size(), 2u);
    EXPECT_EQ(white[0], (std::vector<Point>{{48, 1}, {1, 1}, {1, 21}}));
    EXPECT_EQ(white[1], (std::vector<Point>{{47, 2}, {2, 2}, {2, 20}}));
    auto grey = polylines(s, rgbColour(0x80, 0x80, 0x80));
    ASSERT_EQ(grey.size(), 2u);
    EXPECT_EQ(grey[0], (std::vector<Point>{{48, 2}, {48, 20}, {1, 20}}));
    EXPECT_EQ(grey[1], (std::vector<Point>{{47, 3}, {47, 19}, {2, 19}}));
    // The surface is left as it was found.
    EXPECT_EQ(s.state().pen, Pen{});
    EXPECT_EQ(s.state().brush, Brush{});
}

TEST(DriveButtonDrawing, TheInnerWhiteLineNeedsAFaceWiderThan24) {
    // The rectangle grows with the bitmap, 26 for 24 and 27 for 25, so the one-pixel margin stays
    // the same in both cases.
    for (auto [width, lines] : {std::pair{24, 1u}, std::pair{25, 2u}}) {
        SCOPED_TRACE(width);
        RecordingSurface s;
        drawDriveButton(s, solidBitmap(width, 16, kWhite), {0, 0, width + 2, 18}, {});
        EXPECT_EQ(polylines(s, kWhite).size(), lines);
    }
}

TEST(DriveButtonDrawing, PressedFaceIsCroppedAndSunken) {
    RecordingSurface s;
    ButtonDrawRequest pressed;
    pressed.selectionChange = true;
    pressed.selected = true;
    drawDriveButton(s, solidBitmap(48, 20, kWhite), {0, 0, 50, 22}, pressed);
    auto bitmaps = s.callsOf(Kind::StretchBitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    // The picture moves two pixels right and down while its right and bottom edges stay put. It
    // therefore loses two columns and two rows, 48 x 20 becoming 46 x 18, and is still drawn
    // unscaled.
    EXPECT_EQ(bitmaps[0].rect, (Rect{3, 3, 49, 21}));
    EXPECT_EQ(bitmaps[0].bitmap.width, 46);
    EXPECT_EQ(bitmaps[0].bitmap.height, 18);
    // The black marker survives only if the crop takes the right and bottom edges, not the left
    // and top.
    EXPECT_EQ(bitmaps[0].bitmap.at(0, 0), kBlack);
    EXPECT_TRUE(polylines(s, kWhite).empty());
    auto grey = polylines(s, rgbColour(0x80, 0x80, 0x80));
    ASSERT_EQ(grey.size(), 2u);
    // Same points as the raised face's white lines, now in grey: the shadow changes sides.
    EXPECT_EQ(grey[0], (std::vector<Point>{{48, 1}, {1, 1}, {1, 21}}));
    EXPECT_EQ(grey[1], (std::vector<Point>{{47, 2}, {2, 2}, {2, 20}}));
    auto pixels = s.callsOf(Kind::Line);
    ASSERT_EQ(pixels.size(), 2u);
    EXPECT_EQ(pixels[0].points[0], (Point{48, 2}));
    EXPECT_EQ(pixels[1].points[0], (Point{2, 20}));
    EXPECT_EQ(pixels[0].state.pen.colour, rgbColour(0xC0, 0xC0, 0xC0));
}

TEST(DriveButtonDrawing, DisabledButtonKeepsItsPictureUnderTheHatch) {
    RecordingSurface s;
    ButtonDrawRequest disabled;
    disabled.disabled = true;
    drawDriveButton(s, solidBitmap(48, 20, kWhite), {0, 0, 50, 22}, disabled);
    const auto& calls = s.calls();
    auto bitmapAt = std::find_if(calls.begin(), calls.end(), [](const RecordedCall& c) {
        return c.kind == Kind::StretchBitmap;
    });
    auto rects = s.callsOf(Kind::Rectangle);
    ASSERT_NE(bitmapAt, calls.end());
    ASSERT_EQ(rects.size(), 2u);
    // The hatch comes before the outline. Its transparent background lets the picture show between
    // the strokes, and the null pen gives it no border of its own.
    EXPECT_EQ(rects[0].state.brush, Brush::hatched(HatchStyle::DiagonalUp, kBlack));
    EXPECT_EQ(rects[0].state.backgroundMode, BackgroundMode::Transparent);
    EXPECT_EQ(rects[0].state.pen.style, PenStyle::Null);
    EXPECT_EQ(rects[1].state.brush.kind, BrushKind::Null);
    // A mode left transparent would leak into whatever is drawn next on this surface.
    EXPECT_EQ(s.state().backgroundMode, BackgroundMode::Opaque);
}

TEST(DriveButtonDrawing, AFocusChangeAloneDrawsNothing) {
    RecordingSurface s;
    ButtonDrawRequest focus;
    // A default request draws the whole button, so this must be switched off to leave the focus
    // change alone.
    focus.drawEntire = false;
    focus.focusChange = true;
    drawDriveButton(s, solidBitmap(48, 20, kWhite), {0, 0, 50, 22}, focus);
    EXPECT_TRUE(s.calls().empty());
}

} // namespace
} // namespace floppex
