// How a drive button of the frame draws itself: the bitmap, a hatch when disabled, the
// outline and the raised or pressed bevel.
#pragma once

#include "platform/surface.h"

namespace floppex {

/// A draw request of an owner-drawn button: what changed and the state it is in.
struct ButtonDrawRequest {
    bool drawEntire = true;
    bool selectionChange = false;
    bool focusChange = false;
    bool selected = false;
    bool disabled = false;
};

/// Draws the button into r (its whole rectangle) on s, leaving s as it found it.
void drawDriveButton(Surface& s, const Bitmap& bitmap, const Rect& r,
                     const ButtonDrawRequest& request);

/// The top-left w x h pixels of a bitmap (less where the bitmap is smaller).
Bitmap cropBitmap(const Bitmap& bitmap, int w, int h);

} // namespace floppex
