// The lock a command that changes a box holds from reading it to saving it, so that two
// commands on one box do not write over each other's disks.
#pragma once

#include "catalogue/boxfile.h"
#include "cli/context.h"
#include "platform/filelock.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace floppex::cli {

/// Waits for the box's lock ("Waiting for BOX: ..." on stderr meanwhile); std::nullopt, with
/// the message shown and ctx.exitCode set to kExitWriteFailed, when it cannot be taken.
inline std::optional<FileLock> lockBox(Context& ctx, const std::string& path) {
    std::error_code ec;
    std::string absolute = std::filesystem::absolute(path, ec).string();
    auto lock = FileLock::acquire(absolute, [&] {
        std::fprintf(stderr, "Waiting for %s: %s\n", path.c_str(), kLockBusy);
        return true;
    });
    if (!lock) {
        ctx.port.messageBox(saveFailureMessage(absolute, lock.status));
        ctx.exitCode = kExitWriteFailed;
        return std::nullopt;
    }
    return std::move(*lock);
}

} // namespace floppex::cli
