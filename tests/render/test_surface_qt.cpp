// The QPainter surface on an image: pixel rules of outlines, fills, hatches, mix modes,
// clipping, bitmaps, tabbed text and the fonts the record's face names resolve to.
#include "render/qtsurface.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace floppex {
namespace {

// A white image with a surface painting on it. The members are declared in the order they depend
// on each other, so destruction runs from the surface through the painter to the image.
class Canvas {
public:
    explicit Canvas(int w = 120, int h = 120) : image(w, h, QImage::Format_RGB32) {
        image.fill(Qt::white);
        painter.begin(&image);
        surface = std::make_unique<QtSurface>(painter, image.size());
    }
    // Call once, after the last drawing: the surface goes before the painter it draws with, and
    // the painter ends before the image is handed out. The surface pointer is null afterwards.
    QImage done() {
        surface.reset();
        painter.end();
        return image;
    }
    QImage image;
    QPainter painter;
    std::unique_ptr<QtSurface> surface;
};

bool black(const QImage& img, int x, int y) {
    // Dark enough is enough here, while white below must match exactly, so even a faint stray
    // pixel fails a white check.
    return qGray(img.pixel(x, y)) < 64;
}
bool white(const QImage& img, int x, int y) {
    return img.pixel(x, y) == qRgb(255, 255, 255);
}

TEST(QtSurface, RectangleOutlinesItsInnerEdgePixelsAndFillsWithTheBrush) {
    Canvas c;
    c.surface->setBrush(Brush::null());
    // Right and bottom are exclusive: the outline covers x 10 to 29 and y 10 to 19, so pixel 30,
    // 20 stays white.
    c.surface->rectangle({10, 10, 30, 20});
    c.surface->setBrush(Brush::solid(rgbColour(255, 0, 0)));
    // Without a pen the fill itself reaches the edge pixels, 50 to 59 in both directions.
    c.surface->setPen({PenStyle::Null, 1, kBlack});
    c.surface->rectangle({50, 50, 60, 60});
    QImage img = c.done();
    EXPECT_TRUE(black(img, 10, 10));
    EXPECT_TRUE(black(img, 29, 19));
    EXPECT_TRUE(black(img, 20, 19));
    EXPECT_TRUE(white(img, 30, 20));
    EXPECT_TRUE(white(img, 20, 15)); // null brush leaves the inside alone
    EXPECT_EQ(img.pixel(50, 50), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(59, 59), qRgb(255, 0, 0));
    EXPECT_TRUE(white(img, 60, 60));
}

TEST(QtSurface, EveryHatchStyleLeavesInkAndGapsInsideItsRectangleOnly) {
    for (int h = 0; h <= 5; ++h) {
        SCOPED_TRACE(h);
        Canvas c;
        c.surface->setPen({PenStyle::Null, 1, kBlack});
        c.surface->setBrush(Brush::hatched(static_cast<HatchStyle>(h), kBlack));
        // Blue is neither the hatch colour nor the paper, so gap pixels can be told from both.
        c.surface->setBackgroundColour(rgbColour(0, 0, 255));
        c.surface->rectangle({20, 20, 60, 60});
        QImage img = c.done();
        int ink = 0, gap = 0;
        for (int y = 20; y < 60; ++y)
            for (int x = 20; x < 60; ++x) {
                ink += black(img, x, y);
                gap += img.pixel(x, y) == qRgb(0, 0, 255);
            }
        // Low bounds out of 40 x 40 = 1600 pixels: they hold for sparse and dense hatches without
        // fixing an exact pattern.
        EXPECT_GT(ink, 40);
        EXPECT_GT(gap, 400); // opaque background fills the gaps
        // The rows and columns just outside the rectangle are checked along the whole canvas, so a
        // hatch line running past an edge is caught.
        for (int i = 0; i < 120; ++i) {
            EXPECT_TRUE(white(img, i, 19));
            EXPECT_TRUE(white(img, i, 60));
            EXPECT_TRUE(white(img, 19, i));
            EXPECT_TRUE(white(img, 60, i));
        }
    }
}

TEST(QtSurface, XorTwiceRestoresAndWhiteMixPaintsWhite) {
    Canvas c;
    // A black band over rows 50 to 59, painted directly, gives the white mix something to show on.
    c.painter.fillRect(0, 50, 120, 10, Qt::black);
    c.surface->setMixMode(MixMode::XorPen);
    c.surface->setPen({PenStyle::Solid, 1, kWhite}); // white XOR white is black
    c.surface->line({10, 10}, {100, 10});
    // A deep copy taken between the two lines, since the second one wipes out the first.
    QImage once = c.image.copy();
    c.surface->line({10, 10}, {100, 10});
    c.surface->setMixMode(MixMode::White);
    // The pen is black, yet the mix mode makes it paint white. Three pixels wide around row 55, it
    // leaves row 51 of the band black.
    c.surface->setPen({PenStyle::Solid, 3, kBlack});
    c.surface->line({0, 55}, {120, 55});
    QImage img = c.done();
    EXPECT_TRUE(black(once, 50, 10));
    EXPECT_TRUE(white(img, 50, 10));
    EXPECT_TRUE(white(img, 50, 55));
    EXPECT_TRUE(black(img, 50, 51));
}

TEST(QtSurface, ClipRectangleAndItsRestore) {
    Canvas c;
    Rect whole = c.surface->clipBox();
    EXPECT_EQ(whole, (Rect{0, 0, 120, 120}));
    c.surface->setClipRect({10, 10, 40, 40});
    EXPECT_EQ(c.surface->clipBox(), (Rect{10, 10, 40, 40}));
    c.surface->setBrush(Brush::solid(kBlack));
    c.surface->rectangle({0, 0, 100, 100});
    // The box read at the start serves as the value to restore; the next rectangle lies wholly
    // outside the old clip and would vanish without this.
    c.surface->setClipRect(whole);
    c.surface->rectangle({100, 100, 110, 110});
    QImage img = c.done();
    EXPECT_TRUE(black(img, 10, 10));
    EXPECT_TRUE(black(img, 39, 39));
    EXPECT_TRUE(white(img, 40, 40));
    // Inside the rectangle drawn, but outside the clip.
    EXPECT_TRUE(white(img, 5, 5));
    EXPECT_TRUE(black(img, 105, 105));
}

TEST(QtSurface, StretchesABitmapIntoTheRectangle) {
    // Pixels run row by row from the top: red and green, then blue and black. Each one grows to 20
    // x 20, and the checks look one pixel in from the corners.
    Bitmap b{2, 2, {rgbColour(255, 0, 0), rgbColour(0, 255, 0), rgbColour(0, 0, 255), kBlack}};
    Canvas c;
    c.surface->stretchBitmap(b, {20, 20, 60, 60});
    QImage img = c.done();
    EXPECT_EQ(img.pixel(21, 21), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(58, 21), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(21, 58), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(58, 58), qRgb(0, 0, 0));
    EXPECT_TRUE(white(img, 60, 60));
    EXPECT_TRUE(white(img, 19, 19));
}

TEST(QtSurface, FaceNamesResolveToMetricCompatibleFamilies) {
    struct Case {
        const char* face;
        // With an empty face this byte alone picks the family, as the last three rows show; a
        // known face decides by name, in upper or lower case.
        std::uint8_t pitch;
        const char* family;
    } cases[] = {{"Courier", 2, "Liberation Mono"},
                 {"Tms Rmn", 0, "Liberation Serif"},
                 {"helv", 0, "Liberation Sans"},
                 {"HELV", 0, "Liberation Sans"},
                 {"Times New Roman", 0, "Liberation Serif"},
                 {"", 0x31, "Liberation Mono"},
                 {"", 0x12, "Liberation Serif"},
                 {"", 0, "Liberation Sans"}};
    QImage img(10, 10, QImage::Format_RGB32);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        EXPECT_EQ(familyForFace(c.face, c.pitch), c.family);
        LogFont lf;
        lf.height = -42;
        lf.pitchAndFamily = c.pitch;
        lf.setFace(c.face);
        // QFontInfo tells which font was really matched, so this test needs the Liberation fonts
        // on the machine.
        QFontInfo info(qtFontFor(lf, &img));
        EXPECT_EQ(info.family().toStdString(), c.family); // installed, not a fallback
    }
}

TEST(QtSurface, FontHeightsFollowTheRecordSign) {
    Canvas c;
    LogFont lf;
    lf.setFace("Courier");
    lf.height = -42; // letters 42 pixels: the cell is taller
    c.surface->setFont(lf);
    TextMetrics neg = c.surface->textMetrics();
    lf.height = 42; // the cell itself
    c.surface->setFont(lf);
    TextMetrics pos = c.surface->textMetrics();
    EXPECT_GT(neg.height, 42);
    EXPECT_NEAR(pos.height, 42, 1);
    EXPECT_EQ(c.surface->textExtent("MM").height, pos.height);
    // A tab inside a text measures as one character, not as a jump to a tab position.
    EXPECT_EQ(c.surface->textExtent("\\Src\t").width, c.surface->textExtent("\\Src ").width);
    // Courier is monospaced: every character has the average width.
    EXPECT_EQ(c.surface->textExtent("iiii").width, c.surface->textExtent("MMMM").width);
    EXPECT_NEAR(c.surface->textExtent("MMMM").width, 4 * pos.aveCharWidth, 2);
    c.done();
}

TEST(QtSurface, TabbedTextPutsPiecesAtTheStops) {
    Canvas c(300, 40);
    LogFont lf;
    lf.setFace("Courier");
    lf.height = -16;
    c.surface->setFont(lf);
    // Stops are positions on the surface, not distances from the start of the text. The text
    // starts at the first stop, 5, so the tab goes on to 150, and the extent is 150 - 5 = 145 plus
    // the second piece.
    int stops[] = {5, 150};
    Size ext = c.surface->tabbedTextOut({5, 5}, "ab\tcd", stops);
    int abWidth = c.surface->textExtent("ab").width;
    EXPECT_EQ(ext.width, 145 + c.surface->textExtent("cd").width);
    QImage img = c.done();
    auto inkInColumns = [&](int from, int to) {
        int n = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 40; ++y)
                n += qGray(img.pixel(x, y)) < 128;
        return n;
    };
    EXPECT_GT(inkInColumns(5, 5 + abWidth), 0);
    EXPECT_EQ(inkInColumns(5 + abWidth + 1, 150), 0);
    // The width of "ab" serves for "cd" as well, because the font is monospaced.
    EXPECT_GT(inkInColumns(150, 150 + abWidth), 0);
}

} // namespace
} // namespace floppex
