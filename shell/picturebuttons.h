// How the picture buttons draw themselves: the tool buttons of the designer and the label
// preview (a normal and a pressed picture) and the icon button of the disk window (the
// picture of a disk's icon file).
#pragma once

#include "platform/surface.h"
#include "shell/drivebuttondraw.h"

#include <optional>
#include <string_view>

namespace floppex {

/// A request of a picture button: pressed means a selection change while selected.
bool buttonPressed(const ButtonDrawRequest& request);

/// A tool button copies one whole picture to its rectangle: the pressed one when pressed,
/// else the inactive one when the button is disabled (the designer's current tool keeps
/// showing it so), else the normal one. A focus change alone draws nothing.
void drawToolButton(Surface& s, const Bitmap& normal, const Bitmap& pressed, const Bitmap& inactive,
                    const Rect& r, const ButtonDrawRequest& request);

/// An icon button: the picture's top-left 30 x 30 pixels at (left + 1, top + 1), or, pressed,
/// its top-left 28 x 28 pixels at (left + 3, top + 3). No picture draws an empty face.
void drawIconButton(Surface& s, const std::optional<Bitmap>& picture, const Rect& r,
                    const ButtonDrawRequest& request);

/// The picture an icon button shows for a stored icon file, 32 x 32: the disk's icon as
/// labels print it (the default icon none.ico of every new disk included); none when it
/// cannot be read.
std::optional<Bitmap> iconButtonPicture(std::string_view storedIconFile,
                                        const std::string& homeDir);

} // namespace floppex
