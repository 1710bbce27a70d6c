// Drawing design objects on the recording surface: the exact geometry of each kind, the
// icon picture, and the file rectangle's gathering, rows, listing columns and clipping.
#include "labels/render.h"
#include "support/labelfixtures.h"
#include "support/recordingsurface.h"
#include "support/scriptedport.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace floppex {
namespace {

using Kind = RecordedCall::Kind;

// About 11.81 pixels per millimetre, so 10 mm come to 118 pixels, a figure that recurs in the
// expectations below.
constexpr double k300 = 300 / 25.4;
// At 72 pixels per inch a font of p points is p pixels high (recording metrics: a
// character is half as wide, rounded up).
constexpr double k72 = 72 / 25.4;

// Declaration order matters: members are initialised from top to bottom, and ctx is built from
// port and home, so both must come before it. Messages raised while drawing end up in port, where
// a test can read them.
struct Fixture {
    test::ScriptedPort port;
    test::TempDir home;
    RenderContext ctx{port, DateOrder::MonthFirst, home.path()};
    RecordingSurface surface;
    std::unique_ptr<DiskRecord> disk = test::sampleDisk();
};

// 50 mm and 20 mm round to 591 and 236 pixels. The top and bottom bands span the full width and
// the side bands fill the height between them, 224 to 412, so no corner is hatched twice.
TEST(RenderBorder, BandsOfCodeFourAreTwentyFourPixelsAtThreeHundredDpi) {
    Fixture f;
    BorderObject b({0, 0}, {0, 0}, rgbColour(0, 0, 255));
    b.corner1 = {0, 0};
    b.corner2 = {50, 20};
    b.bandWidth = 4;
    b.hatchStyle = 2;
    b.mapToDevice({k300, k300, 100, 200});
    ASSERT_EQ(b.device, (DeviceRect{100, 200, 100 + 591, 200 + 236}));
    drawObject(b, f.surface, *f.disk, f.ctx);

    auto rects = f.surface.callsOf(Kind::Rectangle);
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[0].rect, (Rect{100, 200, 691, 224}));
    EXPECT_EQ(rects[1].rect, (Rect{100, 412, 691, 436}));
    EXPECT_EQ(rects[2].rect, (Rect{100, 224, 124, 412}));
    EXPECT_EQ(rects[3].rect, (Rect{667, 224, 691, 412}));
    for (const auto& r : rects) {
        // The bands are filled without an outline; the edges come from the two polylines checked
        // next, one around the outside and one along the inner side of the bands.
        EXPECT_EQ(r.state.pen.style, PenStyle::Null);
        EXPECT_EQ(r.state.brush, Brush::hatched(HatchStyle::DiagonalDown, rgbColour(0, 0, 255)));
        EXPECT_EQ(r.state.backgroundColour, kWhite);
        EXPECT_EQ(r.state.mixMode, MixMode::CopyPen);
    }
    auto lines = f.surface.callsOf(Kind::Polyline);
    ASSERT_EQ(lines.size(), 2u);
    // Each outline repeats its first point at the end, because a polyline does not close itself.
    EXPECT_EQ(lines[0].points,
              (std::vector<Point>{{100, 200}, {100, 436}, {691, 436}, {691, 200}, {100, 200}}));
    EXPECT_EQ(lines[1].points,
              (std::vector<Point>{{124, 224}, {124, 412}, {667, 412}, {667, 224}, {124, 224}}));
    EXPECT_EQ(lines[1].state.pen, (Pen{PenStyle::Solid, 1, rgbColour(0, 0, 255)}));
    // Everything put back as it was.
    EXPECT_EQ(f.surface.state().pen, Pen{});
    EXPECT_EQ(f.surface.state().brush, Brush{});
    EXPECT_EQ(f.surface.state().mixMode, MixMode::CopyPen);
}

// At 300 dpi a band is six pixels per code. Elsewhere it scales and rounds: code 2 at 96 dpi is 12
// * 96 / 300 = 3.84, so 4 pixels, and code 4 is 7.68, so 8.
TEST(RenderBorder, BandWidthCodesPerResolution) {
    struct Case {
        std::uint8_t code;
        double scale;
        int band;
    } cases[] = {{2, k300, 12}, {3, k300, 18}, {4, k300, 24}, {2, 96 / 25.4, 4}, {4, 96 / 25.4, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.code));
        Fixture f;
        BorderObject b({0, 0}, {0, 0}, 0);
        b.corner2 = {40, 40};
        b.bandWidth = c.code;
        b.mapToDevice({c.scale, c.scale, 0, 0});
        drawObject(b, f.surface, *f.disk, f.ctx);
        auto rects = f.surface.callsOf(Kind::Rectangle);
        ASSERT_EQ(rects.size(), 4u);
        EXPECT_EQ(rects[0].rect.height(), c.band);
        EXPECT_EQ(rects[2].rect.width(), c.band);
    }
}

// The same line is drawn normally and then blanked, so the second call must cover exactly what the
// first one painted.
TEST(RenderLine, PenOfTheObjectAndWhiteWhenBlank) {
    Fixture f;
    LineObject l({0, 0}, {0, 0}, rgbColour(255, 0, 0));
    l.corner1 = {10, 5};
    l.corner2 = {30, 5};
    l.penStyle = 3;
    l.penWidth = 2;
    l.mapToDevice({k300, k300, 0, 0});
    drawObject(l, f.surface, *f.disk, f.ctx);
    drawObjectBlank(l, f.surface, *f.disk, f.ctx);
    auto lines = f.surface.callsOf(Kind::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points, (std::vector<Point>{{118, 59}, {354, 59}}));
    EXPECT_EQ(lines[0].state.pen, (Pen{PenStyle::DashDot, 2, rgbColour(255, 0, 0)}));
    EXPECT_EQ(lines[0].state.mixMode, MixMode::CopyPen);
    EXPECT_EQ(lines[1].state.pen.colour, kWhite);
    EXPECT_EQ(lines[1].state.mixMode, MixMode::White);
    // Blanking holds for one call: neither the object's flag nor the surface's mix mode may stay
    // changed, or the next normal drawing would come out white.
    EXPECT_FALSE(l.blank);
    EXPECT_EQ(f.surface.state().mixMode, MixMode::CopyPen);
}

// The item number selects which text of the disk is printed. The size of that text is known only
// once it is drawn, so drawing writes the far corner back into the object.
TEST(RenderText, EachItemByItsTextFormAndTheExtentBecomesCornerTwo) {
    struct Case {
        std::uint8_t item;
        const char* text;
    } cases[] = {{0, "Disk 1"},
                 {1, "Games and tools"},
                 {2, "123456 Bytes"},
                 {3, "Dec 21,1994"},
                 {4, "Jan 2,1995"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Fixture f;
        TextObject t({0, 0}, rgbColour(0, 128, 0), 96);
        t.corner1 = {5, 5};
        t.font.item = c.item;
        t.mapToDevice({k300, k300, 10, 10});
        EXPECT_EQ(t.font.logFont.height, -50); // 12 points at 300 dpi
        drawObject(t, f.surface, *f.disk, f.ctx);
        auto texts = f.surface.callsOf(Kind::TextOut);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.text);
        // 5 mm are 59 pixels, plus the origin of 10.
        EXPECT_EQ(texts[0].points[0], (Point{69, 69}));
        EXPECT_EQ(texts[0].state.textColour, rgbColour(0, 128, 0));
        EXPECT_EQ(texts[0].state.font.height, -50);
        EXPECT_EQ(texts[0].state.backgroundColour, kWhite);
        int len = static_cast<int>(std::string(c.text).size());
        // A 50-pixel font has characters 25 wide in the recording metrics, so the six characters
        // of the first case end at 69 + 150 = 219.
        EXPECT_EQ(t.device.x2, 69 + len * 25);
        EXPECT_EQ(t.device.y2, 69 + 50);
        EXPECT_EQ(f.surface.state().font, LogFont{});
        EXPECT_EQ(f.surface.state().textColour, kBlack);
    }
}

// One object is mapped and drawn twice. The height is worked out from the point size each time, 12
// * 96 / 72 = 16 and 12 * 600 / 72 = 100, so no rounding is carried from one device to the next.
TEST(RenderText, TheSamePointSizeOnSurfacesOfOtherResolutions) {
    Fixture f;
    TextObject t({0, 0}, 0, 96);
    t.font.item = 2;
    t.mapToDevice({96 / 25.4, 96 / 25.4, 0, 0});
    drawObject(t, f.surface, *f.disk, f.ctx);
    t.mapToDevice({600 / 25.4, 600 / 25.4, 0, 0});
    drawObject(t, f.surface, *f.disk, f.ctx);
    auto texts = f.surface.callsOf(Kind::TextOut);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].state.font.height, -16);
    EXPECT_EQ(texts[1].state.font.height, -100);
    EXPECT_EQ(t.font.pointSize, 12);
}

// The picture keeps its own 32 by 32 pixels; fitting it to the object's rectangle is left to the
// surface.
TEST(RenderGraphic, SixteenColourIconStretchedToTheRectangle) {
    Fixture f;
    std::string icon = f.home.write("icons/disk.ico", test::iconFile());
    f.disk->iconFile = icon;
    GraphicObject g({0, 0}, {0, 0});
    g.corner1 = {10, 10};
    g.corner2 = {20, 30};
    g.mapToDevice({k300, k300, 0, 0});
    drawObject(g, f.surface, *f.disk, f.ctx);
    auto bitmaps = f.surface.callsOf(Kind::StretchBitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(bitmaps[0].rect, (Rect{118, 118, 236, 354}));
    const Bitmap& b = bitmaps[0].bitmap;
    ASSERT_TRUE(b.valid());
    EXPECT_EQ(b.width, 32);
    EXPECT_EQ(b.height, 32);
    // The top corners are red and the bottom ones green and blue, so a picture decoded upside down
    // or mirrored would fail here.
    EXPECT_EQ(b.at(0, 0), rgbColour(255, 0, 0));
    EXPECT_EQ(b.at(31, 0), rgbColour(255, 0, 0));
    EXPECT_EQ(b.at(0, 31), rgbColour(0, 255, 0));
    EXPECT_EQ(b.at(31, 31), rgbColour(0, 0, 255));
    EXPECT_EQ(g.bitmap, nullptr); // held only while drawing

    // A DOS path is found by its file name in the home's icons folder.
    f.disk->iconFile = "C:\\FLOPPEX\\ICONS\\DISK.ICO";
    // The file was written in lower case and is named here in capitals, so the lookup must also
    // ignore case. A second bitmap call shows it was found.
    drawObject(g, f.surface, *f.disk, f.ctx);
    EXPECT_EQ(f.surface.callsOf(Kind::StretchBitmap).size(), 2u);
}

// Each damaged or unsupported icon goes through the decoder, the file reader and the drawing, and
// all three must give nothing.
TEST(RenderGraphic, OtherFilesGiveNoPictureAndBlankPaintsWhite) {
    auto shortFile = test::iconFile();
    // 22 bytes of directory, a 40-byte header, 16 palette entries of 4 bytes and 512 bytes of
    // 4-bit pixels would be needed; this copy ends one byte before the last pixel.
    shortFile.resize(22 + 40 + 64 + 511);
    auto cursor = test::iconFile();
    // The word at offset 2 of the directory tells the two formats apart: 1 is an icon, 2 a cursor.
    cursor[2] = 2;
    auto badOffset = test::iconFile();
    // Bytes 18 to 21 hold the picture's offset, low byte first. 0x7FFFFFFF is the largest signed
    // 32-bit value, so adding a length to it in 32 bits would overflow.
    badOffset[18] = 0xFF, badOffset[19] = 0xFF, badOffset[20] = 0xFF, badOffset[21] = 0x7F;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {{"256 colours", test::iconFile(8)},
                 {"monochrome", test::iconFile(1)},
                 {"short", shortFile},
                 {"cursor", cursor},
                 {"offset", badOffset},
                 {"empty", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decodeIconImage(c.bytes).has_value());
        Fixture f;
        f.disk->iconFile = f.home.write("x.ico", c.bytes);
        EXPECT_FALSE(readIconImage(f.disk->iconFile.str()).has_value());
        GraphicObject g({0, 0}, {0, 0});
        g.corner2 = {10, 10};
        g.mapToDevice({k300, k300, 0, 0});
        drawObject(g, f.surface, *f.disk, f.ctx);
        // Without a picture, drawing makes no recorded call at all.
        EXPECT_TRUE(f.surface.calls().empty());
    }
    Fixture f;
    // A pipe named as the icon (a box is outside input) would block the open for ever.
    std::string fifo = f.home.file("pipe.ico");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Beside the pipe come a device that never ends and a directory: both exist as paths, yet
    // neither is a regular file.
    for (const std::string& special : {fifo, std::string("/dev/zero"), f.home.path()}) {
        SCOPED_TRACE(special);
        EXPECT_FALSE(readIconImage(special).has_value());
    }
    f.disk->iconFile = "missing.ico";
    GraphicObject g({0, 0}, {0, 0});
    g.corner2 = {10, 10};
    g.mapToDevice({k300, k300, 0, 0});
    drawObject(g, f.surface, *f.disk, f.ctx);
    EXPECT_TRUE(f.surface.calls().empty());
    // Blanking needs no icon: the area is painted white even though the picture cannot be found.
    drawObjectBlank(g, f.surface, *f.disk, f.ctx);
    auto rects = f.surface.callsOf(Kind::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].rect, (Rect{0, 0, 118, 118}));
    EXPECT_EQ(rects[0].state.brush, Brush::solid(kWhite));
}

// File rectangles on a 300-dpi page, where the gaps of the listing are 10 and 5 pixels,
// with a 10-pixel font: rows are 10 pixels and characters 5.
std::unique_ptr<FileRectObject>
fileRectPtr(Rect r, FileRectSort sort, std::vector<std::uint8_t> columns, double scale = k300) {
    auto p = std::make_unique<FileRectObject>(DevicePoint{0, 0}, DevicePoint{0, 0},
                                              rgbColour(0, 0, 128), 72);
    FileRectObject& o = *p;
    o.font.pointSize = 10;
    // Mapping recomputes both the rectangle and the font height, so the fixed values below must be
    // set after it or they would be overwritten.
    o.mapToDevice({scale, scale, 0, 0});
    o.font.logFont.height = -10;
    o.device = {r.left, r.top, r.right, r.bottom};
    o.options.sortKind = sort;
    o.options.columnCount = static_cast<std::uint8_t>(columns.size());
    // The target array has six slots, so a test may pass at most six columns.
    std::copy(columns.begin(), columns.end(), o.options.columns.begin());
    return p;
}

// Joins the pieces of all rows in drawing order, so a test can compare a whole listing, positions
// included, in one step.
std::vector<TextPiece> piecesOf(const RecordingSurface& s) {
    std::vector<TextPiece> out;
    for (const auto& c : s.callsOf(Kind::TabbedTextOut))
        out.insert(out.end(), c.pieces.begin(), c.pieces.end());
    return out;
}

TEST(RenderFileRect, DiskTreeIndentsAndListsDirectoriesInCatalogueOrder) {
    Fixture f;
    auto optr = fileRectPtr({100, 200, 1000, 400}, FileRectSort::Tree, {0, 2}); // name, size
    FileRectObject& o = *optr;
    drawObject(o, f.surface, *f.disk, f.ctx);
    auto rows = f.surface.callsOf(Kind::TabbedTextOut);
    // With rows of 10 pixels the four lie at 200, 210, 220 and 230. Each level of the tree adds
    // one blank before the name, and a directory row ends after its name column.
    ASSERT_EQ(rows.size(), 4u); // the archive member is left out
    EXPECT_EQ(rows[0].text, "Readme.txt\t100 Bytes\t");
    EXPECT_EQ(rows[1].text, "\\Src\t");
    EXPECT_EQ(rows[2].text, " Main.c\t2000 Bytes\t");
    EXPECT_EQ(rows[3].text, " Util.c\t100 Bytes\t");
    // t0 = 100; t1 = 100 + 10 + 50 = 160; t2 = max(215, 160 + 10 + 50) = 220.
    for (const auto& r : rows)
        EXPECT_EQ(r.stops, (std::vector<int>{100, 160}));
    std::vector<TextPiece> want = {{{100, 200}, "Readme.txt"}, {{160, 200}, "100 Bytes"},
                                   {{100, 210}, "\\Src"},      {{100, 220}, " Main.c"},
                                   {{160, 220}, "2000 Bytes"}, {{100, 230}, " Util.c"},
                                   {{160, 230}, "100 Bytes"}};
    EXPECT_EQ(piecesOf(f.surface), want);
    EXPECT_EQ(rows[0].state.clip, (Rect{100, 200, 1000, 400}));
    EXPECT_EQ(rows[0].state.textColour, rgbColour(0, 0, 128));
    EXPECT_EQ(rows[0].state.backgroundColour, kWhite);
    // The first call sets the clip to the object's rectangle and the second puts back the
    // surface's own, so later objects are not cut off.
    auto clips = f.surface.callsOf(Kind::SetClipRect);
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[1].rect, (Rect{0, 0, 10000, 10000}));
    EXPECT_EQ(f.surface.state().font, LogFont{});
}

// Leaving out subdirectories drops only the directory rows; the files inside them are still
// listed. The tree needs its directories for structure and shows them in any case.
TEST(RenderFileRect, FiltersOfDirectoriesAndArchiveMembers) {
    struct Case {
        const char* name;
        FileRectSort sort;
        std::uint8_t subdirs, archives;
        std::vector<std::string> rows;
    } cases[] = {
        {"name, no subdirectories",
         FileRectSort::Name,
         0,
         0,
         {"Main.c\t", "Readme.txt\t", "Util.c\t"}},
        {"name with subdirectories",
         FileRectSort::Name,
         1,
         0,
         {"Main.c\t", "Readme.txt\t", "\\Src\t", "Util.c\t"}},
        {"tree ignores the subdirectory switch",
         FileRectSort::Tree,
         0,
         1,
         {"Readme.txt\t", "\\Src\t", " Main.c\t", " Util.c\t", "  Inner.txt\t"}},
        {"extension, blanks first",
         FileRectSort::Extension,
         1,
         1,
         {"\\Src\t", "Main.c\t", "Util.c\t", "Inner.txt\t", "Readme.txt\t"}},
        // Equal sizes come out in the reverse of catalogue order.
        {"size", FileRectSort::Size, 0, 0, {"Util.c\t", "Readme.txt\t", "Main.c\t"}},
        {"date, time ignored", FileRectSort::Date, 0, 0, {"Util.c\t", "Main.c\t", "Readme.txt\t"}},
        {"a stored kind past the date lists as the tree",
         static_cast<FileRectSort>(9),
         0,
         1,
         {"Readme.txt\t", "\\Src\t", " Main.c\t", " Util.c\t", "  Inner.txt\t"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // Just the name column is asked for, so each row's text is the name and its tab.
        auto optr = fileRectPtr({0, 0, 2000, 1000}, c.sort, {0});
        FileRectObject& o = *optr;
        o.options.includeSubdirs = c.subdirs;
        o.options.includeArchives = c.archives;
        drawObject(o, f.surface, *f.disk, f.ctx);
        std::vector<std::string> got;
        for (const auto& r : f.surface.callsOf(Kind::TabbedTextOut))
            got.push_back(r.text);
        EXPECT_EQ(got, c.rows);
    }
}

// The columns appear in the order given, not in that of their codes. Rows are sorted by size, so
// Util.c with 100 bytes comes first and Main.c with 2000 last.
TEST(RenderFileRect, ColumnKindsAndAnEmptyComment) {
    Fixture f;
    auto optr = fileRectPtr({0, 0, 2000, 1000}, FileRectSort::Size,
                            {4, 1, 3, 2, 0}); // comments, date, time, size, name
    FileRectObject& o = *optr;
    drawObject(o, f.surface, *f.disk, f.ctx);
    auto rows = f.surface.callsOf(Kind::TabbedTextOut);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, "\tMay 1,1993\t12:00 am\t100 Bytes\tUtil.c\t");
    EXPECT_EQ(rows[2].text, "entry point\tDec 21,1994\t2:05 pm\t2000 Bytes\tMain.c\t");
    // The empty comment still moves on to the date column's stop.
    ASSERT_FALSE(rows[0].pieces.empty());
    // The first piece drawn is therefore the date, placed at the second stop. Skipping the empty
    // column without its tab would shift the rest of the row to the left.
    EXPECT_EQ(rows[0].pieces[0].at.x, rows[0].stops[1]);
    EXPECT_EQ(rows[0].stops.size(), 5u);
}

// The test on the right edge is strict and applies to a listing column as a whole: when it would
// end on or past the edge, none of its rows are drawn. The bottom edge decides how many 10-pixel
// rows it holds, so 25 pixels give two and 9 give none.
TEST(RenderFileRect, ListingColumnsAreDrawnOnlyWhenTheyEndLeftOfTheEdge) {
    struct Case {
        const char* name;
        int right, bottom;
        std::vector<TextPiece> pieces;
    } cases[] = {
        // Whole listing column ends at t2 = 220.
        {"ends at the edge", 220, 400, {}},
        {"one pixel inside",
         221,
         400,
         {{{100, 200}, "Readme.txt"},
          {{160, 200}, "100 Bytes"},
          {{100, 210}, "\\Src"},
          {{100, 220}, " Main.c"},
          {{160, 220}, "2000 Bytes"},
          {{100, 230}, " Util.c"},
          {{160, 230}, "100 Bytes"}}},
        // Two rows per listing column: the first ends at 215, the second starts at 220
        // and ends at 220 + 10 + 30 + 10 + 50 = 320 (the indent is not measured).
        {"second listing column does not fit",
         300,
         225,
         {{{100, 200}, "Readme.txt"}, {{160, 200}, "100 Bytes"}, {{100, 210}, "\\Src"}}},
        {"both fit",
         400,
         225,
         {{{100, 200}, "Readme.txt"},
          {{160, 200}, "100 Bytes"},
          {{100, 210}, "\\Src"},
          {{220, 200}, " Main.c"},
          {{260, 200}, "2000 Bytes"},
          {{220, 210}, " Util.c"},
          {{260, 210}, "100 Bytes"}}},
        {"lower than a row", 1000, 209, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto optr = fileRectPtr({100, 200, c.right, c.bottom}, FileRectSort::Tree, {0, 2});
        FileRectObject& o = *optr;
        drawObject(o, f.surface, *f.disk, f.ctx);
        EXPECT_EQ(piecesOf(f.surface), c.pieces);
        // The clip is restored even when nothing was drawn.
        auto clips = f.surface.callsOf(Kind::SetClipRect);
        ASSERT_EQ(clips.size(), 2u);
        EXPECT_EQ(clips.back().rect, (Rect{0, 0, 10000, 10000}));
    }
}

// A disk far larger than the label: the rows past the right edge are neither drawn nor
// measured, so a full disk costs what the rows that fit cost.
TEST(RenderFileRect, MeasuresOnlyTheRowsThatCanBeDrawn) {
    // Counts measurements and passes them on, so the layout is the same as on the plain recording
    // surface.
    class Counting : public RecordingSurface {
    public:
        int extents = 0;
        Size textExtent(std::string_view t) override {
            ++extents;
            return RecordingSurface::textExtent(t);
        }
    };
    // Names run from F1000.TXT up to at most F5999.TXT, so all have nine characters, and the sizes
    // of the first rows have three digits. Listing columns therefore come out equally wide on both
    // disks.
    auto diskOf = [](int entries) {
        auto d = DiskRecord::create("Big", "/h");
        for (int i = 0; i < entries; ++i)
            d->files.append(FileEntry::make(0x20, 0, 100 + i,
                                            "F" + std::to_string(1000 + i) + ".TXT", 1, -1, -1));
        return d;
    };
    auto big = diskOf(5000), small = diskOf(40);
    Fixture f;
    Counting full, fitting;
    // 10 rows a listing column; a listing column is 10 + 45 + 10 + 45 = 110 pixels wide.
    auto optr = fileRectPtr({0, 0, 300, 100}, FileRectSort::Tree, {0, 2});
    drawObject(*optr, full, *big, f.ctx);
    drawObject(*optr, fitting, *small, f.ctx);
    // The columns span 0 to 110 and 115 to 225; a third would run from 230 to 340, past the edge
    // at 300. Two columns of ten rows with two pieces each make forty.
    EXPECT_EQ(piecesOf(full).size(), 2u * 20u); // two listing columns of name and size
    EXPECT_EQ(piecesOf(full), piecesOf(fitting));
    // Finding that the third column does not fit takes at most 30 rows, fewer than even the small
    // disk has, so the other 4960 entries must not change the count.
    EXPECT_EQ(full.extents, fitting.extents);
    EXPECT_LT(full.extents, 100);
}

TEST(RenderFileRect, ColumnCountZeroAndEmptyDisksListNothing) {
    Fixture f;
    auto optr = fileRectPtr({0, 0, 2000, 1000}, FileRectSort::Tree, {});
    FileRectObject& o = *optr;
    // These codes are filled in but the count stays 0, so a drawing that looked at the array alone
    // would print them.
    o.options.columns = {0, 1, 2, 3, 4, 0}; // kinds beyond the count are not used
    drawObject(o, f.surface, *f.disk, f.ctx);
    EXPECT_TRUE(f.surface.callsOf(Kind::TabbedTextOut).empty());
    DiskRecord empty;
    auto pptr = fileRectPtr({0, 0, 2000, 1000}, FileRectSort::Name, {0});
    FileRectObject& p = *pptr;
    drawObject(p, f.surface, empty, f.ctx);
    EXPECT_TRUE(f.surface.callsOf(Kind::TabbedTextOut).empty());
    EXPECT_EQ(f.surface.state().clip, (Rect{0, 0, 10000, 10000}));
    // An empty listing is a normal result and raises no message.
    EXPECT_TRUE(f.port.shown.empty());
}

// Two rows fit a height of 20, so the first listing column holds just the two directories and the
// file opens the second. Directories have no size, so the width must come from the stops in use
// and not from the number of columns chosen.
TEST(RenderFileRect, DirectoryOnlyListingColumnEndsAtItsWidestStop) {
    Fixture f;
    DiskRecord d;
    d.files.append(FileEntry::make(0x10, 0, 0, "ONE", 0, -1, -1));
    d.files.append(FileEntry::make(0x10, 0, 0, "TWO", 1, -1, -1));
    d.files.append(FileEntry::make(0x20, 0, 5, "A", 2, -1, -1));
    auto optr = fileRectPtr({0, 0, 2000, 20}, FileRectSort::Tree, {0, 2});
    FileRectObject& o = *optr;
    drawObject(o, f.surface, d, f.ctx);
    auto rows = f.surface.callsOf(Kind::TabbedTextOut);
    ASSERT_EQ(rows.size(), 3u);
    // Rows "\One\t" and " \Two\t" end at t1 = 0 + 30; the next listing column starts 5 on.
    EXPECT_EQ(rows[2].points[0], (Point{35, 0}));
}

// With room refused, gathering ends after 50 of the 60 files. What was gathered is still drawn,
// and the user is told once, not once for each file left over.
TEST(RenderFileRect, BoundedInsertStopsGatheringWithOneMessage) {
    Fixture f;
    DiskRecord d;
    for (int i = 0; i < 60; ++i)
        d.files.append(FileEntry::make(0x20, 0, 10, "F" + std::to_string(100 + i), 0, -1, -1));
    std::vector<std::size_t> asked;
    // Refuses each request and records its size. The vector is captured by reference, so it must
    // outlive the drawing.
    f.ctx.memoryProbe = [&asked](std::size_t bytes) {
        asked.push_back(bytes);
        return false;
    };
    // The rectangle has room for 1000 rows, so only the refused memory can limit the listing.
    auto optr = fileRectPtr({0, 0, 2000, 10000}, FileRectSort::Name, {0});
    FileRectObject& o = *optr;
    drawObject(o, f.surface, d, f.ctx);
    ASSERT_EQ(f.port.shown.size(), 1u);
    EXPECT_EQ(f.port.shown[0].text, "Partial Report Complete");
    EXPECT_EQ(f.port.shown[0].caption, "Windows is out of memory");
    EXPECT_EQ(f.port.shown[0].owner, Owner::None);
    EXPECT_EQ(f.surface.callsOf(Kind::TabbedTextOut).size(), 50u);
    ASSERT_FALSE(asked.empty());
    // The first request comes when 50 entries are held and is for 60, that is 4320 bytes; smaller
    // lists never ask.
    EXPECT_EQ(asked[0], (50u + 10u) * 72u);
}

// The pixels the rules give (pens, the gaps of a file listing) are pixels of a 300-dpi
// page: a label prints the same at every resolution, and a screen never gets a pen
// thinner than its pixels.
TEST(RenderResolution, PensAndListingGapsKeepTheirPrintedSize) {
    struct Case {
        double scale;
        int linePen, borderOutline, gap, listingGap;
    } cases[] = {
        {k72, 2, 1, 2, 1},   {96 / 25.4, 2, 1, 3, 2},    {150 / 25.4, 2, 1, 5, 3},
        {k300, 2, 1, 10, 5}, {600 / 25.4, 4, 2, 20, 10}, {1200 / 25.4, 8, 4, 40, 20},
    };
    // Lengths scale by dpi / 300 and round: the gap of 10 becomes 3 at 96 dpi and 20 at 600. Pens
    // only grow, so a width of 2 stays 2 below 300 dpi and becomes 4 at 600.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale * 25.4);
        Fixture f;
        LineObject l({0, 0}, {0, 0}, kBlack);
        l.corner2 = {30, 5};
        l.penWidth = 2;
        l.mapToDevice({c.scale, c.scale, 0, 0});
        drawObject(l, f.surface, *f.disk, f.ctx);
        BorderObject b({0, 0}, {0, 0}, 0);
        b.corner2 = {40, 40};
        b.mapToDevice({c.scale, c.scale, 0, 0});
        drawObject(b, f.surface, *f.disk, f.ctx);
        ASSERT_EQ(f.surface.callsOf(Kind::Line).size(), 1u);
        EXPECT_EQ(f.surface.callsOf(Kind::Line)[0].state.pen.width, c.linePen);
        ASSERT_FALSE(f.surface.callsOf(Kind::Polyline).empty());
        EXPECT_EQ(f.surface.callsOf(Kind::Polyline)[0].state.pen.width, c.borderOutline);

        // Two rows a listing column: Readme.txt (10 characters) and \Src, then the rest.
        RecordingSurface listing;
        // The helper fixes the font at 10 pixels for every scale, so the text widths stay the same
        // and just the gaps vary.
        auto rect = fileRectPtr({0, 0, 5000, 20}, FileRectSort::Tree, {0, 2}, c.scale);
        drawObject(*rect, listing, *f.disk, f.ctx);
        auto rows = listing.callsOf(Kind::TabbedTextOut);
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(rows[0].stops, (std::vector<int>{0, 50 + c.gap}));
        // The second listing column starts after the first one's last stop.
        int firstEnd = 50 + c.gap + 9 * 5 + c.gap; // "100 Bytes"
        // At 96 dpi the first column ends at 50 + 3 + 45 + 3 = 101, and the next one starts 2
        // further on, at 103.
        EXPECT_EQ(rows[2].points[0].x, firstEnd + c.listingGap);
    }
}

// Neither object is mapped beforehand, so correct positions show that renderDesign does it. List
// order is also painting order: later objects cover earlier ones.
TEST(RenderDesign, MapsEveryObjectThenDrawsInListOrder) {
    Fixture f;
    LabelDesign design("Disk", 30, 50);
    auto line = std::make_unique<LineObject>(DevicePoint{0, 0}, DevicePoint{0, 0}, 0);
    line->corner2 = {10, 0};
    auto text = std::make_unique<TextObject>(DevicePoint{0, 0}, 0, 96);
    text->corner1 = {1, 1};
    // The design takes ownership here and the local pointers are left empty, so the corners have
    // to be set before this.
    design.objects.append(std::move(line));
    design.objects.append(std::move(text));
    renderDesign(design, f.surface, {k300, k300, 1000.4, 2000.6}, *f.disk, f.ctx);
    ASSERT_EQ(f.surface.callsOf(Kind::Line).size(), 1u);
    // The origin is rounded by itself, 1000.4 to 1000 and 2000.6 to 2001. The text's 1 mm then
    // adds 12 pixels, giving 1012 and 2013.
    EXPECT_EQ(f.surface.callsOf(Kind::Line)[0].points[0], (Point{1000, 2001}));
    ASSERT_EQ(f.surface.callsOf(Kind::TextOut).size(), 1u);
    EXPECT_EQ(f.surface.callsOf(Kind::TextOut)[0].points[0], (Point{1012, 2013}));
    std::size_t lineAt = 0, textAt = 0;
    // One call of each kind was confirmed above, so the index kept for each is its only one.
    for (std::size_t i = 0; i < f.surface.calls().size(); ++i) {
        if (f.surface.calls()[i].kind == Kind::Line) lineAt = i;
        if (f.surface.calls()[i].kind == Kind::TextOut) textAt = i;
    }
    EXPECT_LT(lineAt, textAt);
}

} // namespace
} // namespace floppex
