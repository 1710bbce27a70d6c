// What a screen reader learns of the program's own top-level windows: the disk, search
// results, report and label preview windows are plain widgets, which Qt would report as
// mere fillers.
#pragma once

namespace floppex {

/// Makes the disk, search results, report and label preview windows known as windows to
/// accessibility clients; once per process, before they are shown.
void installWindowAccessibility();

} // namespace floppex
