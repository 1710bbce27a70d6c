// What a screen reader learns of the program's own top-level windows: the disk and search
// results windows are plain widgets, which Qt would report as mere fillers.
#pragma once

namespace floppex {

/// Makes the disk and search results windows known as windows to accessibility clients;
/// once per process, before they are shown.
void installWindowAccessibility();

} // namespace floppex
