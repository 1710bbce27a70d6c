// A surface that draws nothing and keeps every drawing call with its arguments and the
// state it was made in, so that tests assert geometry exactly.
#pragma once

#include "platform/surface.h"

#include <ostream>
#include <string>
#include <vector>

namespace floppex {

/// The state a drawing call was made in.
struct SurfaceState {
    Pen pen;
    Brush brush;
    MixMode mixMode = MixMode::CopyPen;
    Colour textColour = kBlack;
    Colour backgroundColour = kWhite;
    BackgroundMode backgroundMode = BackgroundMode::Opaque;
    LogFont font;
    Rect clip;
};

/// One run of text that tabbed output drew at one position.
struct TextPiece {
    Point at;
    std::string text;
    friend bool operator==(const TextPiece&, const TextPiece&) = default;
};

/// Readable test failures: (x, y) "text".
void PrintTo(const TextPiece& p, std::ostream* os);
void PrintTo(const Point& p, std::ostream* os);
void PrintTo(const Rect& r, std::ostream* os);

struct RecordedCall {
    enum class Kind {
        SetPen,
        SetBrush,
        SetMixMode,
        SetTextColour,
        SetBackgroundColour,
        SetBackgroundMode,
        SetFont,
        Line,
        Polyline,
        Rectangle,
        TextOut,
        TabbedTextOut,
        StretchBitmap,
        SetClipRect,
    };
    Kind kind;
    /// Line: a, b. Polyline: its points. TextOut, TabbedTextOut: the position.
    std::vector<Point> points;
    /// Rectangle, StretchBitmap, SetClipRect.
    Rect rect;
    /// TextOut, TabbedTextOut.
    std::string text;
    /// TabbedTextOut: the stops given and the pieces placed.
    std::vector<int> stops;
    std::vector<TextPiece> pieces;
    /// StretchBitmap: the bitmap drawn.
    Bitmap bitmap;
    /// The state in force for a drawing call; for a setter, the state after it.
    SurfaceState state;
};

/// Text metrics are fixed so that layouts can be computed by hand: a font of record
/// height h has cell height H = |h| (16 when h is 0), internal leading 0, ascent
/// H - H / 5, descent H / 5, and every character, blanks and tabs included, is
/// W = max(1, (H + 1) / 2) pixels wide (the record's width when that is above 0). A
/// text's extent is (characters x W, H).
class RecordingSurface : public Surface {
public:
    /// size is the whole surface, what clipBox() answers while nothing clips.
    explicit RecordingSurface(Size size = {10000, 10000});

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

    /// The fixed metrics for a font record, as described above.
    static TextMetrics metricsFor(const LogFont& font);

    const std::vector<RecordedCall>& calls() const { return m_calls; }
    /// Only the calls of one kind, in order.
    std::vector<RecordedCall> callsOf(RecordedCall::Kind kind) const;
    const SurfaceState& state() const { return m_state; }
    void clear() { m_calls.clear(); }

private:
    RecordedCall& record(RecordedCall::Kind kind);

    Size m_size;
    SurfaceState m_state;
    std::vector<RecordedCall> m_calls;
};

} // namespace floppex
