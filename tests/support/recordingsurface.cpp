// The recording surface with its fixed text metrics.
#include "support/recordingsurface.h"

#include <algorithm>

namespace floppex {

// Keeps one current state and a log of calls. A setter changes the state, logs the call and,
// except for setClipRect(), returns the old value so that a caller can put it back. A drawing
// method logs first, then fills its arguments into the entry that record() hands back. The
// measuring methods log nothing and compute from the current font through metricsFor(), so
// setFont() must come before the text it is to affect. The initial clip is the whole surface and
// leaves no entry.
RecordingSurface::RecordingSurface(Size size) : m_size(size) {
    m_state.clip = Rect{0, 0, size.width, size.height};
}

// The entry gets a full copy of m_state, so later setters do not alter it. The reference points
// into m_calls and holds only until the next record() or clear().
RecordedCall& RecordingSurface::record(RecordedCall::Kind kind) {
    RecordedCall c;
    c.kind = kind;
    c.state = m_state;
    m_calls.push_back(std::move(c));
    return m_calls.back();
}

Pen RecordingSurface::setPen(const Pen& pen) {
    Pen old = m_state.pen;
    // Assigned before record(), since a setter's entry must show the state after the change.
    m_state.pen = pen;
    record(RecordedCall::Kind::SetPen);
    return old;
}

Brush RecordingSurface::setBrush(const Brush& brush) {
    Brush old = m_state.brush;
    m_state.brush = brush;
    record(RecordedCall::Kind::SetBrush);
    return old;
}

MixMode RecordingSurface::setMixMode(MixMode mode) {
    MixMode old = m_state.mixMode;
    m_state.mixMode = mode;
    record(RecordedCall::Kind::SetMixMode);
    return old;
}

Colour RecordingSurface::setTextColour(Colour colour) {
    Colour old = m_state.textColour;
    m_state.textColour = colour;
    record(RecordedCall::Kind::SetTextColour);
    return old;
}

Colour RecordingSurface::setBackgroundColour(Colour colour) {
    Colour old = m_state.backgroundColour;
    m_state.backgroundColour = colour;
    record(RecordedCall::Kind::SetBackgroundColour);
    return old;
}

BackgroundMode RecordingSurface::setBackgroundMode(BackgroundMode mode) {
    BackgroundMode old = m_state.backgroundMode;
    m_state.backgroundMode = mode;
    record(RecordedCall::Kind::SetBackgroundMode);
    return old;
}

LogFont RecordingSurface::setFont(const LogFont& font) {
    LogFont old = m_state.font;
    m_state.font = font;
    record(RecordedCall::Kind::SetFont);
    return old;
}

void RecordingSurface::line(Point a, Point b) {
    record(RecordedCall::Kind::Line).points = {a, b};
}

void RecordingSurface::polyline(std::span<const Point> points) {
    record(RecordedCall::Kind::Polyline).points.assign(points.begin(), points.end());
}

void RecordingSurface::rectangle(const Rect& r) {
    record(RecordedCall::Kind::Rectangle).rect = r;
}

void RecordingSurface::textOut(Point p, std::string_view text) {
    auto& c = record(RecordedCall::Kind::TextOut);
    c.points = {p};
    c.text = std::string(text);
}

TextMetrics RecordingSurface::metricsFor(const LogFont& font) {
    // A negative height counts by its size: -13 gives h 13, descent 2, ascent 11 and, with no
    // width set, characters 14 / 2 = 7 wide.
    int h = font.height < 0 ? -static_cast<int>(font.height) : font.height;
    if (h == 0) h = 16;
    TextMetrics m;
    m.height = h;
    m.descent = h / 5;
    // Taken as the remainder, so that ascent and descent add up to the height despite the rounding
    // in h / 5.
    m.ascent = h - m.descent;
    m.internalLeading = 0;
    m.aveCharWidth = font.width > 0 ? font.width : std::max(1, (h + 1) / 2);
    m.maxCharWidth = m.aveCharWidth;
    return m;
}

Size RecordingSurface::textExtent(std::string_view text) {
    TextMetrics m = metricsFor(m_state.font);
    return {static_cast<int>(text.size()) * m.aveCharWidth, m.height};
}

TextMetrics RecordingSurface::textMetrics() {
    return metricsFor(m_state.font);
}

Size RecordingSurface::tabbedTextOut(Point p, std::string_view text, std::span<const int> stops) {
    auto& c = record(RecordedCall::Kind::TabbedTextOut);
    c.points = {p};
    c.text = std::string(text);
    c.stops.assign(stops.begin(), stops.end());
    TextMetrics m = metricsFor(m_state.font);
    // The callback stores a piece at the x it is given and returns the piece's width. c stays
    // valid meanwhile because only c.pieces grows, not m_calls.
    int x = walkTabbedText(p.x, text, stops, m.aveCharWidth, [&](int at, std::string_view piece) {
        c.pieces.push_back({{at, p.y}, std::string(piece)});
        return static_cast<int>(piece.size()) * m.aveCharWidth;
    });
    return {x - p.x, m.height};
}

void RecordingSurface::stretchBitmap(const Bitmap& bitmap, const Rect& dest) {
    auto& c = record(RecordedCall::Kind::StretchBitmap);
    c.rect = dest;
    c.bitmap = bitmap;
}

Rect RecordingSurface::clipBox() {
    return m_state.clip;
}

void RecordingSurface::setClipRect(const Rect& r) {
    // Replaces the clip outright; it is not intersected with the old one.
    m_state.clip = r;
    record(RecordedCall::Kind::SetClipRect).rect = r;
}

void PrintTo(const TextPiece& p, std::ostream* os) {
    *os << "(" << p.at.x << ", " << p.at.y << ") \"" << p.text << "\"";
}
void PrintTo(const Point& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

std::vector<RecordedCall> RecordingSurface::callsOf(RecordedCall::Kind kind) const {
    // Holds copies, so the result outlives clear() and later calls.
    std::vector<RecordedCall> out;
    for (const auto& c : m_calls)
        if (c.kind == kind) out.push_back(c);
    return out;
}

} // namespace floppex
