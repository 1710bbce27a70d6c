// A mount namespace of the test process's own, so that the tests may mount file systems
// (a tmpfs, a loop-mounted image) without the machine seeing them. Needs root, or the
// right to make namespaces; what stands in the way is said.
#pragma once

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace floppex::test {

/// Moves the process into a private mount namespace (once); "" when it is there, else why
/// it cannot be.
inline std::string enterPrivateMountNamespace() {
    static const std::string why = [] {
        if (::geteuid() != 0) return std::string("mounting needs root");
        if (::unshare(CLONE_NEWNS) != 0)
            return std::string("no private mount namespace: ") + std::strerror(errno);
        // Nothing mounted here reaches the namespace the process came from.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("mounts cannot be made private: ") + std::strerror(errno);
        return std::string();
    }();
    return why;
}

} // namespace floppex::test
