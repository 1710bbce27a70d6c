// The drawing surface that labels, reports, the designer and the picture buttons draw on,
// in device pixels. The Qt implementation paints on widgets, images, PDFs and printers;
// the recording implementation keeps every call for the tests.
#pragma once

#include "platform/logfont.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace floppex {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

/// Left and top are inside, right and bottom just outside: a rectangle (0, 0, 10, 5)
/// covers 10 x 5 pixels.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

/// Pen styles by the numbers stored in designs (0 to 3); Null draws nothing.
enum class PenStyle : std::uint8_t { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, Null = 5 };

/// width is in device pixels on every surface; 0 counts as 1.
struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 1;
    Colour colour = kBlack;
    friend bool operator==(const Pen&, const Pen&) = default;
};

/// Hatch styles by the numbers stored in designs.
enum class HatchStyle : std::uint8_t {
    Horizontal = 0,
    Vertical = 1,
    DiagonalDown = 2, // top-left to bottom-right
    DiagonalUp = 3,   // bottom-left to top-right
    Cross = 4,
    DiagonalCross = 5,
};

enum class BrushKind : std::uint8_t { Solid, Hatched, Null };

/// A hatched brush draws its lines in colour; the gaps take the background colour
/// when the background mode is opaque and stay untouched when it is transparent.
struct Brush {
    BrushKind kind = BrushKind::Solid;
    Colour colour = kWhite;
    HatchStyle hatch = HatchStyle::Horizontal;
    friend bool operator==(const Brush&, const Brush&) = default;

    static Brush solid(Colour c) { return {BrushKind::Solid, c, HatchStyle::Horizontal}; }
    static Brush hatched(HatchStyle h, Colour c) { return {BrushKind::Hatched, c, h}; }
    static Brush null() { return {BrushKind::Null, kWhite, HatchStyle::Horizontal}; }
};

/// CopyPen draws in the pen's or brush's colour; White makes every pixel drawn white;
/// XorPen combines the colour with the pixels by exclusive or, so drawing twice undoes it.
enum class MixMode : std::uint8_t { CopyPen, White, XorPen };

/// Opaque text and hatch gaps are filled with the background colour.
enum class BackgroundMode : std::uint8_t { Opaque, Transparent };

/// Metrics of the selected font, in device pixels.
struct TextMetrics {
    int height = 0; // ascent + descent: the cell height, the height of a text extent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    friend bool operator==(const TextMetrics&, const TextMetrics&) = default;
};

/// A bitmap as rows of colours from the top row down.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels; // width * height
    bool valid() const {
        return width > 0 && height > 0 &&
               pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
    Colour at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

/// The encoding of the texts a Surface is given.
enum class TextEncoding : std::uint8_t { Cp1252, Utf8 };

/// A fresh surface has a solid black pen of width 1, a solid white brush, CopyPen, black
/// text on an opaque white background, a default font and no clipping. Every setter
/// returns what it replaced, so drawing code restores what it found. Texts are
/// Windows-1252 bytes.
class Surface {
public:
    virtual ~Surface() = default;

    virtual Pen setPen(const Pen& pen) = 0;
    virtual Brush setBrush(const Brush& brush) = 0;
    virtual MixMode setMixMode(MixMode mode) = 0;
    virtual Colour setTextColour(Colour colour) = 0;
    virtual Colour setBackgroundColour(Colour colour) = 0;
    virtual BackgroundMode setBackgroundMode(BackgroundMode mode) = 0;
    /// Selects a font made from the record; the surface resolves the face name to a font
    /// it has ("Courier", "Tms Rmn", "helv" and their like to metric-compatible faces).
    virtual LogFont setFont(const LogFont& font) = 0;

    /// A line from a to b; the end point itself is not drawn.
    virtual void line(Point a, Point b) = 0;
    /// Connected lines through the points in order, with the current pen.
    virtual void polyline(std::span<const Point> points) = 0;
    /// Outlines r with the pen (on its inner edge pixels) and fills the inside with the
    /// brush; a null pen or brush leaves that part out.
    virtual void rectangle(const Rect& r) = 0;

    /// How the texts of the calls that follow are encoded: Windows-1252, as every stored
    /// text, or UTF-8, for a disk's names read in a code page 1252 cannot show. A surface
    /// that draws 1252 alone stays with it (and drawsUtf8() says so). Returns the former.
    virtual TextEncoding setTextEncoding(TextEncoding encoding) {
        (void)encoding;
        return TextEncoding::Cp1252;
    }
    virtual bool drawsUtf8() const { return false; }

    /// Text with its top-left corner at p, in the text colour, on the background colour
    /// when the background mode is opaque.
    virtual void textOut(Point p, std::string_view text) = 0;
    /// Width of the text and the font's cell height.
    virtual Size textExtent(std::string_view text) = 0;
    virtual TextMetrics textMetrics() = 0;
    /// Text with tabs: each tab moves on to the first stop right of the pen position;
    /// stops are absolute device x positions in ascending order. A tab past the last stop
    /// moves on by the width of a blank. Returns the extent of what was drawn.
    virtual Size tabbedTextOut(Point p, std::string_view text, std::span<const int> stops) = 0;

    /// The whole bitmap scaled into dest (of width and height dest.width(), dest.height()).
    virtual void stretchBitmap(const Bitmap& bitmap, const Rect& dest) = 0;

    /// The rectangle drawing is clipped to: the whole surface when nothing clips.
    virtual Rect clipBox() = 0;
    /// Replaces the clip region by r; clipBox() noted earlier restores the earlier state.
    virtual void setClipRect(const Rect& r) = 0;
};

/// Sets a surface's text encoding for a scope: UTF-8 only where the surface draws it and
/// utf8 asks for it.
class TextEncodingScope {
public:
    TextEncodingScope(Surface& s, bool utf8)
        : m_s(s), m_old(s.setTextEncoding(utf8 && s.drawsUtf8() ? TextEncoding::Utf8
                                                                : TextEncoding::Cp1252)) {}
    ~TextEncodingScope() { m_s.setTextEncoding(m_old); }
    TextEncodingScope(const TextEncodingScope&) = delete;
    TextEncodingScope& operator=(const TextEncodingScope&) = delete;

private:
    Surface& m_s;
    TextEncoding m_old;
};

/// Where a tab at pen position x moves the pen in tabbedTextOut: the first of the
/// ascending stops right of x, or x + pastLast when no stop is right of it (the width of
/// a blank on every surface).
inline int nextTabStop(int x, std::span<const int> stops, int pastLast) {
    for (int stop : stops)
        if (stop > x) return stop;
    return x + pastLast;
}

/// The walk of tabbedTextOut from pen position x: piece(x, text) draws each non-empty piece
/// between tabs and returns its width; each tab moves on by nextTabStop. Returns the pen
/// position after the text.
template <class Piece>
int walkTabbedText(int x, std::string_view text, std::span<const int> stops, int pastLast,
                   Piece piece) {
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = text.find('\t', start);
        std::string_view part =
            text.substr(start, tab == std::string_view::npos ? text.npos : tab - start);
        if (!part.empty()) x += piece(x, part);
        if (tab == std::string_view::npos) return x;
        x = nextTabStop(x, stops, pastLast);
        start = tab + 1;
    }
}

/// Sets a surface state for the lifetime of a scope and puts the old state back.
class PenScope {
public:
    PenScope(Surface& s, const Pen& p) : m_s(s), m_old(s.setPen(p)) {}
    ~PenScope() { m_s.setPen(m_old); }
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;

private:
    Surface& m_s;
    Pen m_old;
};

class BrushScope {
public:
    BrushScope(Surface& s, const Brush& b) : m_s(s), m_old(s.setBrush(b)) {}
    ~BrushScope() { m_s.setBrush(m_old); }
    BrushScope(const BrushScope&) = delete;
    BrushScope& operator=(const BrushScope&) = delete;

private:
    Surface& m_s;
    Brush m_old;
};

class MixModeScope {
public:
    MixModeScope(Surface& s, MixMode m) : m_s(s), m_old(s.setMixMode(m)) {}
    ~MixModeScope() { m_s.setMixMode(m_old); }
    MixModeScope(const MixModeScope&) = delete;
    MixModeScope& operator=(const MixModeScope&) = delete;

private:
    Surface& m_s;
    MixMode m_old;
};

class FontScope {
public:
    FontScope(Surface& s, const LogFont& f) : m_s(s), m_old(s.setFont(f)) {}
    ~FontScope() { m_s.setFont(m_old); }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    Surface& m_s;
    LogFont m_old;
};

class TextColourScope {
public:
    TextColourScope(Surface& s, Colour c) : m_s(s), m_old(s.setTextColour(c)) {}
    ~TextColourScope() { m_s.setTextColour(m_old); }
    TextColourScope(const TextColourScope&) = delete;
    TextColourScope& operator=(const TextColourScope&) = delete;

private:
    Surface& m_s;
    Colour m_old;
};

class BackgroundColourScope {
public:
    BackgroundColourScope(Surface& s, Colour c) : m_s(s), m_old(s.setBackgroundColour(c)) {}
    ~BackgroundColourScope() { m_s.setBackgroundColour(m_old); }
    BackgroundColourScope(const BackgroundColourScope&) = delete;
    BackgroundColourScope& operator=(const BackgroundColourScope&) = delete;

private:
    Surface& m_s;
    Colour m_old;
};

} // namespace floppex
