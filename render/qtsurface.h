// The surface over a QPainter: widgets, images, PDF writers and printers.
#pragma once

#include "platform/surface.h"

#include <QColor>
#include <QFont>
#include <QSize>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

class QImage;
class QPainter;
class QPaintDevice;

namespace floppex {

/// The family a face name of the record stands for, resolved by fontconfig through
/// Qt: "Courier" to Liberation Mono, "Tms Rmn" to Liberation Serif, "helv" to Liberation
/// Sans, their usual relatives likewise, other names as they are (empty names by the
/// record's family bits).
std::string familyForFace(std::string_view face, std::uint8_t pitchAndFamily);

/// The QFont a record stands for on a device of the given resolution.
QFont qtFontFor(const LogFont& font, const QPaintDevice* device);

inline QColor qtColour(Colour c) {
    return QColor(redOf(c), greenOf(c), blueOf(c));
}

/// The pixels of an image (a picture resource), row by row from the top.
Bitmap bitmapFromImage(const QImage& image);

class QtSurface : public Surface {
public:
    /// painter must be active on its device; size is the device in pixels. The surface
    /// sets the painter to the surface's initial state and does not own it.
    QtSurface(QPainter& painter, QSize size);

    /// Called before every drawing operation; print devices use it to begin the page
    /// that an earlier new page left pending.
    void setBeforeDraw(std::function<void()> f) { m_beforeDraw = std::move(f); }
    TextEncoding setTextEncoding(TextEncoding encoding) override {
        return std::exchange(m_encoding, encoding);
    }
    bool drawsUtf8() const override { return true; }

    Pen setPen(const Pen& pen) override;
    Brush setBrush(const Brush& brush) override;
    MixMode setMixMode(MixMode mode) override;
    Colour setTextColour(Colour colour) override;
    Colour setBackgroundColour(Colour colour) override;
    BackgroundMode setBackgroundMode(BackgroundMode mode) override;
    LogFont setFont(const LogFont& font) override;

    void line(Point a, Point b) override;
    void polyline(std::span<const Point> points) override;
    void rectangle(const Rect& r) override;
    void textOut(Point p, std::string_view text) override;
    Size textExtent(std::string_view text) override;
    TextMetrics textMetrics() override;
    Size tabbedTextOut(Point p, std::string_view text, std::span<const int> stops) override;
    void stretchBitmap(const Bitmap& bitmap, const Rect& dest) override;
    Rect clipBox() override;
    void setClipRect(const Rect& r) override;

private:
    void prepare();
    QColor penColour() const;
    void applyPen();
    void fillHatch(const Rect& r);
    int drawPiece(int x, int y, const QString& s);

    QPainter& m_painter;
    QSize m_size;
    std::function<void()> m_beforeDraw;
    Pen m_pen;
    Brush m_brush;
    MixMode m_mix = MixMode::CopyPen;
    Colour m_textColour = kBlack;
    Colour m_background = kWhite;
    BackgroundMode m_bkMode = BackgroundMode::Opaque;
    TextEncoding m_encoding = TextEncoding::Cp1252;
    LogFont m_logFont;
    QFont m_font;
    Rect m_clip;
    int m_hatchStep = 8;
};

} // namespace floppex
