// The drive button's face, bevel and outline.
#include "shell/drivebuttondraw.h"

#include <algorithm>

namespace floppex {

// Paints an owner-drawn button in layers: the cropped face first, then the hatch of a disabled
// button, the black outline, and last the bevel. The order matters because each layer is drawn
// over the ones before it. Pens and brushes are held by scope objects, so each is in force only
// for its own block. The crop clamps its size to the bitmap, and an invalid bitmap gives an
// invalid face, which is simply not drawn.
Bitmap cropBitmap(const Bitmap& b, int w, int h) {
    Bitmap out;
    if (!b.valid()) return out;
    out.width = std::clamp(w, 0, b.width);
    out.height = std::clamp(h, 0, b.height);
    out.pixels.reserve(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.pixels.push_back(b.at(x, y));
    return out;
}

void drawDriveButton(Surface& s, const Bitmap& bitmap, const Rect& r,
                     const ButtonDrawRequest& req) {
    if (req.focusChange && !req.drawEntire && !req.selectionChange)
        return; // a focus change alone draws nothing
    const int l = r.left, t = r.top, rt = r.right, b = r.bottom;
    // Both flags are needed: a request with selected alone gets the raised look.
    const bool pressed = req.selectionChange && req.selected;
    const Colour grey = rgbColour(0x80, 0x80, 0x80);
    const Colour lightGrey = rgbColour(0xC0, 0xC0, 0xC0);

    // The face: copied, not scaled, so the crop keeps the bitmap's own pixels.
    int inset = pressed ? 3 : 1;
    // On a button 40 wide, the raised face is 38 wide from offset 1 and the pressed one 36 from
    // offset 3. Both end at 39, so pressing shifts the picture by two pixels without crossing the
    // right edge.
    int shrink = pressed ? 4 : 2;
    Bitmap face = cropBitmap(bitmap, rt - l - shrink, b - t - shrink);
    if (face.valid())
        s.stretchBitmap(face,
                        {l + inset, t + inset, l + inset + face.width, t + inset + face.height});

    if (req.disabled) {
        PenScope pen(s, {PenStyle::Null, 1, kBlack});
        BrushScope brush(s, Brush::hatched(HatchStyle::DiagonalUp, kBlack));
        // Transparent mode lets the face show between the hatch lines; the old mode is put back
        // afterwards.
        BackgroundMode old = s.setBackgroundMode(BackgroundMode::Transparent);
        s.rectangle(r);
        s.setBackgroundMode(old);
    }
    {
        PenScope pen(s, {PenStyle::Solid, 1, kBlack});
        // The null brush keeps this rectangle from filling over the face and hatch.
        BrushScope brush(s, Brush::null());
        s.rectangle(r);
    }
    auto poly = [&s](Colour c, Point a, Point m, Point z) {
        PenScope pen(s, {PenStyle::Solid, 1, c});
        const Point pts[3] = {a, m, z};
        s.polyline(pts);
    };
    if (!pressed) {
        poly(kWhite, {rt - 2, t + 1}, {l + 1, t + 1}, {l + 1, b - 1});
        // The second white line needs a button at least 27 wide; at 26 the test compares 24 with
        // 24 and leaves it out.
        if (rt - l - 2 > 24) poly(kWhite, {rt - 3, t + 2}, {l + 2, t + 2}, {l + 2, b - 2});
        poly(grey, {rt - 2, t + 2}, {rt - 2, b - 2}, {l + 1, b - 2});
        poly(grey, {rt - 3, t + 3}, {rt - 3, b - 3}, {l + 2, b - 3});
    } else {
        poly(grey, {rt - 2, t + 1}, {l + 1, t + 1}, {l + 1, b - 1});
        poly(grey, {rt - 3, t + 2}, {l + 2, t + 2}, {l + 2, b - 2});
        // Single pixels: a line's end point is not drawn, so each line sets one pixel.
        PenScope pen(s, {PenStyle::Solid, 1, lightGrey});
        s.line({rt - 2, t + 2}, {rt - 1, t + 2});
        s.line({l + 2, b - 2}, {l + 3, b - 2});
    }
}

} // namespace floppex
