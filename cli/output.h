// Where floppex-cli's commands put the files they make: "-" is the standard output, any
// other path is written through the one atomic write (a link to its target, a device in
// place), so a failed write leaves the old file as it was.
#pragma once

#include "catalogue/records.h"
#include "cli/context.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace floppex::cli {

/// A Windows-1252 text from a disk or a file as the terminal gets it: UTF-8, its control
/// characters written as \xHH (JSON output escapes them its own way).
std::string shownText(std::string_view cp1252);

/// Whether path asks for the standard output.
inline bool isStdout(const std::string& path) {
    return path == "-";
}

/// Writes bytes to path; on failure shows "Error: <what> PATH could not be written: reason"
/// and sets ctx.exitCode to kExitWriteFailed.
bool writeOutput(Context& ctx, const std::string& path, std::span<const std::uint8_t> bytes,
                 const std::string& what);

/// Refuses an output that is the same file as one of the inputs, however either is reached
/// (links followed): "The output OUT is the same file as the input IN; nothing was written",
/// and ctx.exitCode kExitRefused. True when out may be written.
bool outputSparesInputs(Context& ctx, const std::string& out,
                        const std::vector<std::string>& inputs);
/// The file a box path is read from: the box, or its catalogue twin when there is no box.
std::string boxInputFile(const std::string& boxPath);
/// The icon files that labels of the disks show, as they are found on this machine.
std::vector<std::string> iconInputFiles(std::span<const DiskRecord* const> disks,
                                        const std::string& homeDir);

/// Flushes the standard output at the end of a run; a write that failed there (a full
/// disk, a closed pipe) is reported and sets ctx.exitCode to kExitWriteFailed.
void finishStdout(Context& ctx);

} // namespace floppex::cli
