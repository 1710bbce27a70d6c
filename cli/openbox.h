// Opening a storage box from the command line as a box window opens it.
#pragma once

#include "catalogue/boxfile.h"
#include "cli/context.h"

#include <filesystem>
#include <string>

namespace floppex::cli {

/// Reads the box at arg (an absolute path is kept as the box path) and shows its message
/// through ctx.port. Unreadable when the box window would show nothing (unrecognised, or
/// a corrupted current-format box, which closes its window); Damaged when what was read
/// before a fault is kept. Either sets ctx.exitCode to kExitBadInput.
inline BoxReadResult openBox(const std::string& arg, StorageBox& box, Context& ctx,
                             ReadDepth depth = ReadDepth::Whole) {
    std::error_code ec;
    box.path = std::filesystem::absolute(arg, ec).string();
    if (ec) box.path = arg;
    BoxReadOptions options{ctx.home};
    options.depth = depth;
    BoxReadResult r = readBoxFile(box, options);
    if (r.message) ctx.port.messageBox(*r.message);
    if (r.grade() != ReadGrade::Ok) ctx.exitCode = kExitBadInput;
    return r;
}

/// Writes box to its path (Save As to path when given); false, with the message shown
/// and ctx.exitCode set to failureCode, when it could not be written. A box saved whose
/// sidecar could not be written is true, with the warning shown and ctx.exitCode set to
/// failureCode all the same: the command did not keep all it was asked to.
inline bool saveOpenedBox(StorageBox& box, Context& ctx, int failureCode,
                          const std::string& path = {}) {
    Status s = path.empty() ? saveBox(box) : saveBoxAs(box, path);
    if (s.ok()) {
        if (auto warning = sidecarFailureMessage(box)) {
            ctx.port.messageBox(*warning);
            ctx.exitCode = failureCode;
        }
        return true;
    }
    ctx.port.messageBox(saveFailureMessage(path.empty() ? box.path : path, s));
    ctx.exitCode = failureCode;
    return false;
}

} // namespace floppex::cli
