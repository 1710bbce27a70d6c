// The faces of the tool and icon buttons.
#include "shell/picturebuttons.h"

#include "labels/render.h"

namespace floppex {

namespace {

// Picks the picture for a button's state and copies it unscaled to the button's top-left corner.
// Both draw functions first drop requests that report only a focus change, then ask buttonPressed
// which face to show. iconButtonPicture supplies the picture that drawIconButton takes.
bool focusOnly(const ButtonDrawRequest& r) {
    return r.focusChange && !r.drawEntire && !r.selectionChange;
}

// A picture copied, not scaled, with its top-left w x h pixels at (x, y).
void copyPicture(Surface& s, const Bitmap& picture, int x, int y, int w, int h) {
    Bitmap part = cropBitmap(picture, w, h);
    // The target is sized from the cropped part, not from w and h, so a smaller part is not
    // stretched.
    if (part.valid()) s.stretchBitmap(part, {x, y, x + part.width, y + part.height});
}

} // namespace

bool buttonPressed(const ButtonDrawRequest& r) {
    return r.selectionChange && r.selected;
}

void drawToolButton(Surface& s, const Bitmap& normal, const Bitmap& pressed, const Bitmap& inactive,
                    const Rect& r, const ButtonDrawRequest& request) {
    if (focusOnly(request)) return;
    // Pressed is tested before disabled, so a disabled button still shows its pressed face while
    // it is being selected.
    const Bitmap& face = buttonPressed(request) ? pressed : request.disabled ? inactive : normal;
    if (face.valid())
        s.stretchBitmap(face, {r.left, r.top, r.left + face.width, r.top + face.height});
}

void drawIconButton(Surface& s, const std::optional<Bitmap>& picture, const Rect& r,
                    const ButtonDrawRequest& request) {
    if (focusOnly(request) || !picture) return;
    // Both faces end at the same edge, 1 + 30 = 3 + 28 = 31 pixels from the left and top; pressing
    // moves the picture by 2 pixels and cuts off its last 2.
    if (buttonPressed(request))
        copyPicture(s, *picture, r.left + 3, r.top + 3, 28, 28);
    else
        copyPicture(s, *picture, r.left + 1, r.top + 1, 30, 30);
}

std::optional<Bitmap> iconButtonPicture(std::string_view stored, const std::string& homeDir) {
    auto picture = diskIconPicture(stored, homeDir);
    if (!picture) return std::nullopt;
    return iconOfSide(*picture, 32);
}

} // namespace floppex
