// Watching the mount table: the kernel marks /proc/self/mountinfo with POLLPRI whenever a file
// system is mounted or unmounted in the process's namespace, so a USB stick plugged in or
// taken out is noticed without reading the table over and over.
#pragma once

#include "platform/uniquefd.h"

#include <string>

namespace floppex {

class MountWatch {
public:
    /// Opens the table to watch; not valid() when it cannot be opened.
    explicit MountWatch(const std::string& mountInfo = "/proc/self/mountinfo");

    bool valid() const { return static_cast<bool>(m_fd); }
    /// The descriptor an event loop waits on for an exceptional condition (POLLPRI); each
    /// wait that reports the change also takes it in.
    int fd() const { return m_fd.get(); }
    /// Whether the table changed since it was opened or last asked, waiting at most
    /// timeoutMs for a change (0: not at all). False for a watch that is not valid.
    bool changed(int timeoutMs = 0);

private:
    UniqueFd m_fd;
};

} // namespace floppex
