// Where windows go: a box window in the frame's document area, and any window once the
// window system has placed it, so that its caption and its close button can be reached.
#pragma once

#include "platform/surface.h"
#include "shell/boxdocument.h"

namespace floppex {

/// The size of a box window opened without one (New, Open): 420 x 260 pixels.
inline constexpr Size kDefaultBoxSize{420, 260};

/// A window's frame (its caption included, captionHeight pixels high) moved into visible
/// so that the whole caption, with the buttons at both of its ends, lies in view. A frame
/// wider than visible is made as wide, one higher as high; otherwise the size stays, and a
/// frame already reachable does not move.
Rect keepReachable(const Rect& frame, const Rect& visible, int captionHeight);

/// Where a box window goes in a document area of the given size while openBoxes other
/// windows are open. Open at (0, 0) and the saved places of a desktop keep their place and
/// size (the default size when none is given); a new box takes the default size one
/// caption step further down and right for each open window, starting again at the corner
/// when it would not fit whole. Every place is then kept reachable in the area.
Rect boxWindowPlace(const BoxCreation& creation, Size area, int openBoxes, int captionHeight);

} // namespace floppex
