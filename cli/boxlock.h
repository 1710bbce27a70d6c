// The lock a command that changes a box holds from reading it to saving it, so that two
// commands on one box do not write over each other's disks.
#pragma once

#include "catalogue/boxfile.h"
#include "cli/context.h"
#include "platform/filelock.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace floppex::cli {

/// Adds --wait SECONDS to a command that changes a box.
inline void addWaitOption(CLI::App& cmd, Context& ctx) {
    cmd.add_option_function<int>(
           "--wait", [&ctx](int seconds) { ctx.lockWait = std::chrono::seconds(seconds); },
           "how long to wait for another Floppex program changing the box (default 30 seconds)")
        ->type_name("SECONDS")
        ->check(CLI::Range(0, 86400));
}

/// Waits for the box's lock ("Waiting for BOX: ..." on stderr meanwhile) for at most
/// ctx.lockWait; std::nullopt, with the message shown and ctx.exitCode set to
/// kExitWriteFailed, when it cannot be taken.
inline std::optional<FileLock> lockBox(Context& ctx, const std::string& path) {
    std::error_code ec;
    std::string absolute = std::filesystem::absolute(path, ec).string();
    auto lock = FileLock::acquire(
        absolute,
        [&] {
            if (ctx.lockWait.count() == 0) return false;
            std::fprintf(stderr, "Waiting for %s: %s\n", path.c_str(), kLockBusy);
            return true;
        },
        ctx.lockWait);
    if (!lock) {
        ctx.port.messageBox(saveFailureMessage(absolute, lock.status));
        ctx.exitCode = kExitWriteFailed;
        return std::nullopt;
    }
    return std::move(*lock);
}

} // namespace floppex::cli
