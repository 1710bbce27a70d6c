// A surface that draws nothing and measures nothing, for a device asked to draw before it
// has a page (a print device before its document starts). Its state setters still answer
// with what they replaced, so drawing code that restores what it found works on it.
#pragma once

#include "platform/surface.h"

#include <utility>

namespace floppex {

class NullSurface : public Surface {
public:
    Pen setPen(const Pen& pen) override { return std::exchange(m_pen, pen); }
    Brush setBrush(const Brush& brush) override { return std::exchange(m_brush, brush); }
    MixMode setMixMode(MixMode mode) override { return std::exchange(m_mix, mode); }
    Colour setTextColour(Colour c) override { return std::exchange(m_text, c); }
    Colour setBackgroundColour(Colour c) override { return std::exchange(m_background, c); }
    BackgroundMode setBackgroundMode(BackgroundMode m) override {
        return std::exchange(m_backgroundMode, m);
    }
    LogFont setFont(const LogFont& font) override { return std::exchange(m_font, font); }
    void line(Point, Point) override {}
    void polyline(std::span<const Point>) override {}
    void rectangle(const Rect&) override {}
    void textOut(Point, std::string_view) override {}
    Size textExtent(std::string_view) override { return {}; }
    TextMetrics textMetrics() override { return {}; }
    Size tabbedTextOut(Point, std::string_view, std::span<const int>) override { return {}; }
    void stretchBitmap(const Bitmap&, const Rect&) override {}
    Rect clipBox() override { return m_clip; }
    void setClipRect(const Rect& r) override { m_clip = r; }

private:
    Pen m_pen;
    Brush m_brush;
    MixMode m_mix = MixMode::CopyPen;
    Colour m_text = kBlack;
    Colour m_background = kWhite;
    BackgroundMode m_backgroundMode = BackgroundMode::Opaque;
    LogFont m_font;
    Rect m_clip;
};

} // namespace floppex
