// The surface over a QPainter. Pixel rules follow the label printer's habits: 1-pixel
// lines through pixel centres, rectangles covering [left, right) x [top, bottom), hatch
// patterns anchored at the device origin, opaque text boxes.
#include "render/qtsurface.h"

#include "platform/charset.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace floppex {
namespace {

// Lowers ASCII letters only, whatever the locale, to match the lower-case keys of the face table.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A tab inside a text is one character as any other, measured and drawn as a blank; only
// tabbed output moves to stops (Qt would expand it to its own tab positions).
QString qtText(std::string_view text, TextEncoding encoding) {
    QString s = QString::fromStdString(encoding == TextEncoding::Utf8 ? std::string(text)
                                                                      : cp1252ToUtf8(text));
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return s;
}

Qt::PenStyle qtPenStyle(PenStyle s) {
    switch (s) {
    case PenStyle::Solid:
        return Qt::SolidLine;
    case PenStyle::Dash:
        return Qt::DashLine;
    case PenStyle::Dot:
        return Qt::DotLine;
    case PenStyle::DashDot:
        return Qt::DashDotLine;
    case PenStyle::Null:
        return Qt::NoPen;
    }
    return Qt::SolidLine;
}

} // namespace

// Tries the table first, then the face name itself, and looks at the family and pitch bits only
// when the face is empty. "Helv" gives Liberation Sans; a face that is not in the table comes back
// unchanged, in its own spelling.
std::string familyForFace(std::string_view face, std::uint8_t pitchAndFamily) {
    static const struct {
        const char* face;
        const char* family;
    } table[] = {
        {"courier", "Liberation Mono"},       {"courier new", "Liberation Mono"},
        {"modern", "Liberation Mono"},        {"fixedsys", "Liberation Mono"},
        {"tms rmn", "Liberation Serif"},      {"times", "Liberation Serif"},
        {"times roman", "Liberation Serif"},  {"times new roman", "Liberation Serif"},
        {"roman", "Liberation Serif"},        {"helv", "Liberation Sans"},
        {"helvetica", "Liberation Sans"},     {"arial", "Liberation Sans"},
        {"ms sans serif", "Liberation Sans"}, {"swiss", "Liberation Sans"},
        {"system", "Liberation Sans"},
    };
    std::string key = lower(face);
    for (const auto& t : table)
        if (key == t.face) return t.family;
    if (!face.empty()) return std::string(face);
    // The high four bits hold the family and the low two the pitch. 0x10 gives the serif face at
    // once; 0x01 names no family, so its fixed pitch decides and gives Liberation Mono.
    switch (pitchAndFamily & 0xF0) {
    case 0x10:
        return "Liberation Serif"; // roman
    case 0x30:
        return "Liberation Mono"; // modern
    default:
        break;
    }
    if ((pitchAndFamily & 0x03) == 1) // fixed pitch
        return "Liberation Mono";
    return "Liberation Sans";
}

// Turns a LogFont into a QFont sized in pixels of the device. The order matters: height is settled
// first, because the stretch for the width is worked out from the font at its final size.
QFont qtFontFor(const LogFont& lf, const QPaintDevice* device) {
    QFont f(QString::fromStdString(cp1252ToUtf8(familyForFace(lf.face(), lf.pitchAndFamily))));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    // Weight 0 means no preference and becomes 400, the normal weight; others are held to
    // 100..900, the range Qt takes, so 1000 becomes 900.
    int w = lf.weight == 0 ? 400 : std::clamp<int>(lf.weight, 100, 900);
    f.setWeight(static_cast<QFont::Weight>(w));
    f.setItalic(lf.italic != 0);
    f.setUnderline(lf.underline != 0);
    f.setStrikeOut(lf.strikeOut != 0);
    int h = lf.height;
    // A sixth of an inch is 12 points: 50 pixels at 300 dpi. The value is negative so that it is
    // taken as the letter height below.
    if (h == 0) h = -std::max(1, device ? device->logicalDpiY() / 6 : 16); // about 12 points
    if (h < 0) {
        f.setPixelSize(-h);
    } else {
        // A positive height asks for the cell (ascent + descent), not the letters.
        f.setPixelSize(h);
        QFontMetricsF fm(f, const_cast<QPaintDevice*>(device));
        double cell = fm.ascent() + fm.descent();
        // Measures the font at size h and scales it down so that the cell comes to about h. For h
        // = 40 and a measured cell of 46 the size is 40 * 40 / 46 = 34.8, rounded to 35.
        if (cell > 0) f.setPixelSize(std::max(1, static_cast<int>(std::lround(h * h / cell))));
    }
    // Width 0 keeps the natural widths. Otherwise the stretch is a percentage: a wanted width of 8
    // against an average of 10 gives 80. The clamp keeps it within Qt's range of 1 to 4000.
    if (lf.width > 0) {
        QFontMetricsF fm(f, const_cast<QPaintDevice*>(device));
        double ave = fm.averageCharWidth();
        if (ave > 0)
            f.setStretch(
                std::clamp(static_cast<int>(std::lround(100.0 * lf.width / ave)), 1, 4000));
    }
    return f;
}

// Expects a painter that has already begun, since the hatch step and the first font depend on its
// device. Smoothing is turned off so that edges fall on whole pixels, and the clip starts as the
// whole surface.
QtSurface::QtSurface(QPainter& painter, QSize size) : m_painter(painter), m_size(size) {
    m_clip = Rect{0, 0, size.width(), size.height()};
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter.setClipping(false);
    if (QPaintDevice* d = m_painter.device())
        m_hatchStep = 8 * std::max(1, static_cast<int>(std::lround(d->logicalDpiY() / 150.0)));
    m_font = qtFontFor(m_logFont, m_painter.device());
    m_painter.setFont(m_font);
}

// Runs before drawing. The hook comes first because it may open a new page, which has to happen
// before anything is painted. Methods that only measure text do not call this, so measuring opens
// no page.
void QtSurface::prepare() {
    if (m_beforeDraw) m_beforeDraw();
    // An engine without raster operations cannot combine with what is already there, so XorPen
    // paints normally on it.
    bool rasterOps =
        m_painter.paintEngine() && m_painter.paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
    m_painter.setCompositionMode(m_mix == MixMode::XorPen && rasterOps
                                     ? QPainter::RasterOp_SourceXorDestination
                                     : QPainter::CompositionMode_SourceOver);
}

// In White mode the pen's own colour is ignored; fills, text and bitmaps follow the same rule in
// their own methods.
QColor QtSurface::penColour() const {
    return m_mix == MixMode::White ? QColor(Qt::white) : qtColour(m_pen.colour);
}

void QtSurface::applyPen() {
    if (m_pen.style == PenStyle::Null) {
        m_painter.setPen(Qt::NoPen);
        return;
    }
    QPen p(penColour());
    p.setStyle(qtPenStyle(m_pen.style));
    // Width 0 is drawn one pixel wide, and the same minimum is used wherever a position is worked
    // out from the pen's width.
    p.setWidth(std::max(1, m_pen.width));
    // Flat caps stop a line at its end points; square ones would lengthen it by half its width at
    // both ends.
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    m_painter.setPen(p);
}

// This and the setters below only record the value and return the old one, so that a caller can
// put it back. The painter gets it at the next drawing.
Pen QtSurface::setPen(const Pen& pen) {
    return std::exchange(m_pen, pen);
}
Brush QtSurface::setBrush(const Brush& brush) {
    return std::exchange(m_brush, brush);
}
MixMode QtSurface::setMixMode(MixMode mode) {
    return std::exchange(m_mix, mode);
}
Colour QtSurface::setTextColour(Colour c) {
    return std::exchange(m_textColour, c);
}
Colour QtSurface::setBackgroundColour(Colour c) {
    return std::exchange(m_background, c);
}
BackgroundMode QtSurface::setBackgroundMode(BackgroundMode m) {
    return std::exchange(m_bkMode, m);
}

// Unlike the pen and brush, the font is rebuilt at once, because textExtent and textMetrics
// measure with m_font before anything is drawn.
LogFont QtSurface::setFont(const LogFont& font) {
    LogFont old = m_logFont;
    m_logFont = font;
    m_font = qtFontFor(font, m_painter.device());
    if (m_painter.isActive()) // a job puts its font back after the document has ended
        m_painter.setFont(m_font);
    return old;
}

void QtSurface::line(Point a, Point b) {
    Point pts[] = {a, b};
    polyline(pts);
}

void QtSurface::polyline(std::span<const Point> points) {
    // Leaving before prepare() matters: a call that draws nothing must not open a pending page.
    if (points.size() < 2 || m_pen.style == PenStyle::Null) return;
    prepare();
    applyPen();
    // Odd widths are centred on the pixel, as a device pixel grid draws them.
    double off = (std::max(1, m_pen.width) % 2) ? 0.5 : 0.0;
    QPolygonF poly;
    for (const auto& p : points)
        poly << QPointF(p.x + off, p.y + off);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawPolyline(poly);
}

// Called from rectangle() after prepare(). The clip and pen it changes are undone by the save and
// restore around it.
void QtSurface::fillHatch(const Rect& r) {
    QColor ink = m_mix == MixMode::White ? QColor(Qt::white) : qtColour(m_brush.colour);
    m_painter.save();
    // Intersecting keeps the clip set by setClipRect in force while also trimming the pattern to
    // the rectangle, so the lines below may start and end outside it.
    m_painter.setClipRect(QRect(r.left, r.top, r.width(), r.height()), Qt::IntersectClip);
    // Opaque mode fills the gaps between the hatch lines; otherwise what lies beneath shows
    // through them.
    if (m_bkMode == BackgroundMode::Opaque)
        m_painter.fillRect(QRect(r.left, r.top, r.width(), r.height()),
                           m_mix == MixMode::White ? QColor(Qt::white) : qtColour(m_background));
    int step = m_hatchStep;
    int lw = std::max(1, step / 8);
    // Rounds down to a multiple of step, below zero too. With step 16, 21 gives 16, -5 gives -16
    // and -16 stays. Counting from 0 and not from the rectangle's edge makes the hatches of
    // neighbouring rectangles meet.
    auto floorTo = [step](int v) { return v >= 0 ? v - v % step : v - (step + v % step) % step; };
    auto horizontal = [&] {
        for (int y = floorTo(r.top); y < r.bottom; y += step)
            m_painter.fillRect(QRect(r.left, y, r.width(), lw), ink);
    };
    auto vertical = [&] {
        for (int x = floorTo(r.left); x < r.right; x += step)
            m_painter.fillRect(QRect(x, r.top, lw, r.height()), ink);
    };
    QPen p(ink);
    p.setWidth(lw);
    // Square caps run past the end points, so a diagonal fills its full width up to the top and
    // bottom edges, where the clip cuts it off.
    p.setCapStyle(Qt::SquareCap);
    // Diagonals x - y = c (down) and x + y = c (up), with c on the pattern grid.
    auto down = [&] {
        m_painter.setPen(p);
        // Over the rectangle x - y runs from left - bottom to right - top. For (0, 0, 32, 16) and
        // step 16, c takes -16, 0, 16 and 32, and c = 0 runs from (0, 0) to (16, 16).
        for (int c = floorTo(r.left - r.bottom); c <= r.right - r.top; c += step)
            m_painter.drawLine(QPointF(r.top + c + 0.5, r.top + 0.5),
                               QPointF(r.bottom + c + 0.5, r.bottom + 0.5));
    };
    auto up = [&] {
        m_painter.setPen(p);
        // Here x + y runs from left + top to right + bottom. In the same rectangle c goes from 0
        // to 48, and c = 16 runs from (16, 0) down to (0, 16).
        for (int c = floorTo(r.left + r.top); c <= r.right + r.bottom; c += step)
            m_painter.drawLine(QPointF(c - r.top + 0.5, r.top + 0.5),
                               QPointF(c - r.bottom + 0.5, r.bottom + 0.5));
    };
    switch (m_brush.hatch) {
    case HatchStyle::Horizontal:
        horizontal();
        break;
    case HatchStyle::Vertical:
        vertical();
        break;
    case HatchStyle::DiagonalDown:
        down();
        break;
    case HatchStyle::DiagonalUp:
        up();
        break;
    case HatchStyle::Cross:
        horizontal();
        vertical();
        break;
    case HatchStyle::DiagonalCross:
        down();
        up();
        break;
    }
    m_painter.restore();
}

// The fill goes first and covers the whole area, then the border is drawn over its edge. An empty
// rectangle draws nothing and opens no page.
void QtSurface::rectangle(const Rect& r) {
    if (r.empty()) return;
    prepare();
    QRect area(r.left, r.top, r.width(), r.height());
    switch (m_brush.kind) {
    case BrushKind::Solid:
        m_painter.fillRect(area,
                           m_mix == MixMode::White ? QColor(Qt::white) : qtColour(m_brush.colour));
        break;
    case BrushKind::Hatched:
        fillHatch(r);
        break;
    case BrushKind::Null:
        break;
    }
    if (m_pen.style != PenStyle::Null) {
        applyPen();
        m_painter.setBrush(Qt::NoBrush);
        int w = std::max(1, m_pen.width);
        // Moving the outline in by half the pen keeps the border inside the rectangle. For left
        // 10, right 20 and a 1-pixel pen it runs from 10.5 to 19.5, so it fills columns 10 and 19
        // and leaves 20 alone.
        double inset = w / 2.0;
        m_painter.drawRect(QRectF(r.left + inset, r.top + inset, r.width() - w, r.height() - w));
    }
}

// y is the top of the text cell, while Qt draws from the baseline, hence the added ascent. The
// caller must have run prepare(). The advance width is returned so that tabbed output knows where
// the piece ended.
int QtSurface::drawPiece(int x, int y, const QString& s) {
    QFontMetrics fm(m_font, m_painter.device());
    int width = fm.horizontalAdvance(s);
    // The box is as wide and high as textExtent reports for the same text, so a caller can reckon
    // with the area that gets covered.
    if (m_bkMode == BackgroundMode::Opaque && width > 0)
        m_painter.fillRect(QRect(x, y, width, fm.ascent() + fm.descent()),
                           m_mix == MixMode::White ? QColor(Qt::white) : qtColour(m_background));
    m_painter.setPen(m_mix == MixMode::White ? QColor(Qt::white) : qtColour(m_textColour));
    m_painter.drawText(QPoint(x, y + fm.ascent()), s);
    return width;
}

void QtSurface::textOut(Point p, std::string_view text) {
    if (text.empty()) return;
    prepare();
    drawPiece(p.x, p.y, qtText(text, m_encoding));
}

Size QtSurface::textExtent(std::string_view text) {
    QFontMetrics fm(m_font, m_painter.device());
    return {fm.horizontalAdvance(qtText(text, m_encoding)), fm.ascent() + fm.descent()};
}

TextMetrics QtSurface::textMetrics() {
    QFontMetrics fm(m_font, m_painter.device());
    TextMetrics m;
    m.ascent = fm.ascent();
    m.descent = fm.descent();
    m.height = m.ascent + m.descent;
    // The pixel size is the height of the letters without leading, so a cell of 46 at size 40 has
    // an internal leading of 6. A font without a pixel size counts the whole cell and gets 0.
    int em = m_font.pixelSize() > 0 ? m_font.pixelSize() : m.height;
    m.internalLeading = std::max(0, m.height - em);
    m.aveCharWidth = fm.averageCharWidth();
    m.maxCharWidth = fm.maxWidth();
    return m;
}

Size QtSurface::tabbedTextOut(Point p, std::string_view text, std::span<const int> stops) {
    prepare();
    QFontMetrics fm(m_font, m_painter.device());
    int blank = fm.horizontalAdvance(QLatin1Char(' '));
    // The callback draws one piece at the x it is given and hands back its width. All pieces share
    // the line's top, and the distance from p.x to the final x is the width returned.
    int x = walkTabbedText(p.x, text, stops, blank, [&](int at, std::string_view piece) {
        return drawPiece(at, p.y, qtText(piece, m_encoding));
    });
    return {x - p.x, fm.ascent() + fm.descent()};
}

Bitmap bitmapFromImage(const QImage& source) {
    // Converting first gives the loop one pixel format whatever the source had. Pixels are stored
    // row by row from the top.
    QImage image = source.convertToFormat(QImage::Format_RGB32);
    Bitmap b;
    b.width = image.width();
    b.height = image.height();
    b.pixels.reserve(static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb c = image.pixel(x, y);
            b.pixels.push_back(rgbColour(qRed(c), qGreen(c), qBlue(c)));
        }
    return b;
}

void QtSurface::stretchBitmap(const Bitmap& bitmap, const Rect& dest) {
    if (!bitmap.valid() || dest.empty()) return;
    prepare();
    QRect area(dest.left, dest.top, dest.width(), dest.height());
    // White mode blanks the whole target area without looking at the bitmap's pixels.
    if (m_mix == MixMode::White) {
        m_painter.fillRect(area, Qt::white);
        return;
    }
    QImage img(bitmap.width, bitmap.height, QImage::Format_RGB32);
    for (int y = 0; y < bitmap.height; ++y) {
        // RGB32 keeps each pixel in four bytes, so a row can be written as QRgb values directly.
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < bitmap.width; ++x) {
            Colour c = bitmap.at(x, y);
            line[x] = qRgb(redOf(c), greenOf(c), blueOf(c));
        }
    }
    // Qt scales the image to the target. With smoothing off since the constructor, enlarged pixels
    // keep hard edges.
    m_painter.drawImage(area, img);
}

// Gives back the rectangle last set, as it was passed, without asking the painter.
Rect QtSurface::clipBox() {
    return m_clip;
}

void QtSurface::setClipRect(const Rect& r) {
    m_clip = r;
    // Setting the full surface is how a caller lifts a clip: clipping is then switched off
    // altogether.
    if (r == Rect{0, 0, m_size.width(), m_size.height()}) {
        m_painter.setClipping(false);
        return;
    }
    // A rectangle whose right lies left of its left edge, or bottom above top, becomes an empty
    // clip and not one with a negative size.
    m_painter.setClipRect(QRect(r.left, r.top, std::max(0, r.width()), std::max(0, r.height())));
}

} // namespace floppex
