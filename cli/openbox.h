// Opening a storage box from the command line as a box window opens it.
#pragma once

#include "catalogue/boxfile.h"
#include "cli/context.h"

#include <filesystem>
#include <string>

namespace floppex::cli {

enum class Opened { Failed, Damaged, Whole };

/// Reads the box at arg (an absolute path is kept as the box path). Failed when the box
/// window would show nothing (unrecognised, or a corrupted current-format box, which
/// closes its window); Damaged when what was read before a fault is kept. Either sets
/// ctx.exitCode to kExitBadInput; the messages went through ctx.port.
inline Opened openBox(const std::string& arg, StorageBox& box, Context& ctx) {
    std::error_code ec;
    box.path = std::filesystem::absolute(arg, ec).string();
    if (ec) box.path = arg;
    BoxReadResult r = readBoxFile(box, ctx.port);
    if (r.format == BoxFormat::Unrecognised || r.windowCloses) {
        ctx.exitCode = kExitBadInput;
        return Opened::Failed;
    }
    if (r.streamStatus != status::Ok) {
        ctx.exitCode = kExitBadInput;
        return Opened::Damaged;
    }
    return Opened::Whole;
}

} // namespace floppex::cli
