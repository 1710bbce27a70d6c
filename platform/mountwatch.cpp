// The mount table's change mark, read through poll(2).
#include "platform/mountwatch.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>

namespace floppex {

MountWatch::MountWatch(const std::string& mountInfo)
    : m_fd(::open(mountInfo.c_str(), O_RDONLY | O_CLOEXEC)) {}

bool MountWatch::changed(int timeoutMs) {
    if (!m_fd) return false;
    pollfd p{m_fd.get(), POLLPRI, 0};
    int n;
    do {
        n = ::poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    return n > 0 && (p.revents & POLLPRI);
}

} // namespace floppex
