// The screen and its system font, measured once when the frame is set up.
#pragma once

#include "shell/framemodel.h"

class QFont;

namespace floppex {

/// A font's character widths by Windows-1252 byte.
CharWidths charWidthsOf(const QFont& font);

/// The line height, widest character and character widths of the application's font,
/// and the primary screen's size.
ScreenMetrics measureScreen();

} // namespace floppex
