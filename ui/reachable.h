// A window of the program's own, once the window system has placed it, is moved where its
// caption and close button can be reached (a frame placed at the screen's corner can come
// out with its caption above the screen).
#pragma once

class QWidget;

namespace floppex {

/// From each time the window is shown until it has settled, keeps its frame reachable on
/// its screen's available area.
void keepOnScreen(QWidget& window);

} // namespace floppex
