// Window places in the document area and on the screen.
#include "shell/windowplace.h"

#include <algorithm>

namespace floppex {

// Computes window rectangles by clamping. boxWindowPlace picks a saved or a stepped place and
// passes it through keepReachable, which shrinks first and then moves.
Rect keepReachable(const Rect& frame, const Rect& visible, int captionHeight) {
    // An empty area would give the clamps below an upper bound under the lower one.
    if (visible.empty()) return frame;
    const int w = std::min(frame.width(), visible.width());
    const int h = std::min(frame.height(), visible.height());
    const int caption = std::clamp(captionHeight, 0, visible.height());
    const int left = std::clamp(frame.left, visible.left, visible.right - w);
    // Only the caption must fit, so the window may hang out below: in 800 x 600 with a caption of
    // 20, top may reach 580.
    const int top = std::clamp(frame.top, visible.top, visible.bottom - std::max(caption, 1));
    return {left, top, left + w, top + h};
}

Rect boxWindowPlace(const BoxCreation& c, Size area, int openBoxes, int captionHeight) {
    const Rect visible{0, 0, area.width, area.height};
    const FramePlacement& p = c.placement;
    if (!c.isNew) {
        const bool sized = p.w > 0 && p.h > 0;
        const Size size = sized ? Size{p.w, p.h} : kDefaultBoxSize;
        return keepReachable({p.x, p.y, p.x + size.width, p.y + size.height}, visible,
                             captionHeight);
    }
    const int w = std::min(kDefaultBoxSize.width, std::max(area.width, 1));
    const int h = std::min(kDefaultBoxSize.height, std::max(area.height, 1));
    const int step = std::max(captionHeight, 1);
    // The steps that keep the whole window inside the area, then round again.
    const int fitting =
        1 + std::max(0, std::min((area.width - w) / step, (area.height - h) / step));
    // In 800 x 600 with a caption of 20, fitting is 1 + min(19, 17) = 18: 17 open boxes give 340,
    // 18 give 0.
    const int at = (std::max(openBoxes, 0) % fitting) * step;
    return keepReachable({at, at, at + w, at + h}, visible, captionHeight);
}

} // namespace floppex
