// Writing a whole file so that a crash or a full disk never leaves it half written:
// a temporary file beside the target, flushed, then renamed over it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace floppex {

struct FileWriteResult {
    /// Object-stream status: 0, -2 (cannot create), -4 (short write), -1 (other failure).
    int status = 0;
    /// The system's explanation when status is not 0.
    std::string reason;
    bool ok() const { return status == 0; }
};

FileWriteResult writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

/// Reads a whole file; std::nullopt when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path);

} // namespace floppex
