// Where floppex-cli's commands put the files they make: "-" is the standard output, any
// other path is written through the one atomic write (a link to its target, a device in
// place), so a failed write leaves the old file as it was.
#pragma once

#include "cli/context.h"

#include <cstdint>
#include <span>
#include <string>

namespace floppex::cli {

/// Whether path asks for the standard output.
inline bool isStdout(const std::string& path) {
    return path == "-";
}

/// Writes bytes to path; on failure shows "Error: <what> PATH could not be written: reason"
/// and sets ctx.exitCode to kExitWriteFailed.
bool writeOutput(Context& ctx, const std::string& path, std::span<const std::uint8_t> bytes,
                 const std::string& what);

/// Flushes the standard output at the end of a run; a write that failed there (a full
/// disk, a closed pipe) is reported and sets ctx.exitCode to kExitWriteFailed.
void finishStdout(Context& ctx);

} // namespace floppex::cli
