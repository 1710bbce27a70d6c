// The wait cursor while a window is being built: a command that reads a box, searches or
// gathers rows before its window appears shows it, and any dialog that asks a question
// meanwhile shows the arrow.
#pragma once

namespace floppex {

/// Shows the wait cursor from construction to destruction (nested ones count once), after
/// repainting the active window where a closed menu covered it.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace floppex
