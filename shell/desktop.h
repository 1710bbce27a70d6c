// The desktop file DeskTop.cfg: the open storage boxes with their window positions.
#pragma once

#include "catalogue/stream.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace floppex {

/// One open storage-box window (stream type 1005, 92 bytes).
struct DesktopEntry {
    std::string path;
    std::int16_t minimised = 0;
    std::int16_t x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const DesktopEntry&, const DesktopEntry&) = default;
};

inline constexpr std::size_t kDesktopEntrySize = 92;
inline constexpr std::size_t kDesktopPathField = 80;
inline constexpr const char* kDesktopFileName = "DeskTop.cfg";

/// The desktop file of the home directory for reading: the first file whose name equals
/// "DeskTop.cfg" ignoring case; std::nullopt when there is none.
std::optional<std::string> findDesktopFile(const std::string& homeDir);
/// The path that Save DeskTop writes: home + "/DeskTop.cfg".
std::string desktopFilePath(const std::string& homeDir);

/// Decodes a desktop file; std::nullopt for a damaged file or one of another kind.
std::optional<std::vector<DesktopEntry>> decodeDesktop(std::span<const std::uint8_t> bytes);
std::optional<std::vector<DesktopEntry>> readDesktopFile(const std::string& path);

struct [[nodiscard]] DesktopWriteResult {
    Status status;
    /// Paths that do not fit the 80-byte field: left out of the file, never stored cut.
    std::vector<std::string> pathsTooLong;
    bool ok() const { return status.ok(); }
};
std::vector<std::uint8_t> encodeDesktop(const std::vector<DesktopEntry>& entries,
                                        std::vector<std::string>* pathsTooLong = nullptr);
DesktopWriteResult writeDesktopFile(const std::string& path,
                                    const std::vector<DesktopEntry>& entries);

} // namespace floppex
