// The logical font record and the recording surface's metrics and tabbed text.
#include "platform/logfont.h"
#include "support/recordingsurface.h"

#include <gtest/gtest.h>

namespace floppex {
namespace {

// Checks the byte record of LogFont and the drawing log that RecordingSurface keeps. A LogFont is
// encoded, compared byte by byte at fixed offsets and decoded again; input one byte short of 50 is
// refused and leaves its target as it was. The surface tests set a font or pen first, draw, and
// then read the calls back with callsOf, each call carrying the pen, mix mode and clip in force
// when it was made.
TEST(LogFont, EncodesLittleEndianAndRoundTrips) {
    LogFont f;
    f.height = -42;
    f.weight = 700;
    f.italic = 1;
    f.outPrecision = 3;
    f.clipPrecision = 2;
    f.pitchAndFamily = 2;
    f.setFace("Courier");
    auto b = f.encode();
    EXPECT_EQ(b[0], 0xD6);
    EXPECT_EQ(b[1], 0xFF);
    EXPECT_EQ(b[8], 0xBC);
    EXPECT_EQ(b[9], 0x02);
    EXPECT_EQ(b[10], 1);
    EXPECT_EQ(b[14], 3);
    EXPECT_EQ(b[17], 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 18)), "Courier");
    LogFont back;
    ASSERT_TRUE(LogFont::decode(b, back));
    EXPECT_EQ(back, f);
    EXPECT_EQ(back.face(), "Courier");

    LogFont untouched;
    EXPECT_FALSE(LogFont::decode(std::span<const std::uint8_t>(b.data(), 49), untouched));
    EXPECT_EQ(untouched, LogFont{});
}

TEST(LogFont, FaceWithoutTerminatorIsCutAt31) {
    LogFont f;
    // Of the 40 characters given, 31 come back, which leaves a 32-byte face field room for its
    // closing zero.
    f.setFace(std::string(40, 'x'));
    EXPECT_EQ(f.face().size(), 31u);
}

TEST(RecordingSurface, FixedMetrics) {
    struct Case {
        std::int16_t height, width;
        int cell, ave;
    } cases[] = {{-42, 0, 42, 21}, {42, 0, 42, 21}, {0, 0, 16, 8}, {-9, 0, 9, 5}, {-20, 7, 20, 7}};
    // The cell is the height without its sign, or 16 for a height of 0. An average width of 0
    // becomes half the cell rounded up, so 9 gives 5, while a given width such as 7 is used as it
    // is.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        RecordingSurface s;
        LogFont f;
        f.height = c.height;
        f.width = c.width;
        s.setFont(f);
        EXPECT_EQ(s.textMetrics().height, c.cell);
        EXPECT_EQ(s.textMetrics().aveCharWidth, c.ave);
        EXPECT_EQ(s.textExtent("MM"), (Size{2 * c.ave, c.cell}));
    }
}

TEST(RecordingSurface, TabbedTextJumpsToTheNextStopRightOfThePen) {
    RecordingSurface s;
    LogFont f;
    f.height = -10; // 5 pixels a character
    s.setFont(f);
    int stops[] = {100, 160, 200};
    // "ab" ends at 110 > 100, so the first tab goes to 160; an empty column still moves on.
    Size ext = s.tabbedTextOut({100, 7}, "ab\t\tc\td\t", stops);
    // The second tab goes on from 160 to 200, where "c" ends at 205. Past the last stop the pen
    // moves to 210, "d" ends at 215, and the closing tab brings it to 220, which the extent
    // counts.
    auto calls = s.callsOf(RecordedCall::Kind::TabbedTextOut);
    ASSERT_EQ(calls.size(), 1u);
    std::vector<TextPiece> want = {{{100, 7}, "ab"}, {{200, 7}, "c"}, {{210, 7}, "d"}};
    EXPECT_EQ(calls[0].pieces, want);
    EXPECT_EQ(calls[0].stops, (std::vector<int>{100, 160, 200}));
    EXPECT_EQ(ext.width, 220 - 100);
}

TEST(RecordingSurface, SettersReturnTheOldStateAndCallsCarryTheirState) {
    RecordingSurface s({300, 200});
    EXPECT_EQ(s.clipBox(), (Rect{0, 0, 300, 200}));
    Pen old = s.setPen({PenStyle::Dash, 2, rgbColour(255, 0, 0)});
    EXPECT_EQ(old, Pen{});
    EXPECT_EQ(s.setMixMode(MixMode::XorPen), MixMode::CopyPen);
    s.setClipRect({10, 10, 50, 50});
    s.line({1, 2}, {3, 4});
    auto lines = s.callsOf(RecordedCall::Kind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points, (std::vector<Point>{{1, 2}, {3, 4}}));
    EXPECT_EQ(lines[0].state.pen.style, PenStyle::Dash);
    EXPECT_EQ(lines[0].state.mixMode, MixMode::XorPen);
    EXPECT_EQ(lines[0].state.clip, (Rect{10, 10, 50, 50}));
    {
        // PenScope puts the old pen back when it goes out of scope, so the dashed pen must return
        // after this block.
        PenScope p(s, {PenStyle::Null, 1, 0});
        EXPECT_EQ(s.state().pen.style, PenStyle::Null);
    }
    EXPECT_EQ(s.state().pen.style, PenStyle::Dash);
}

} // namespace
} // namespace floppex
