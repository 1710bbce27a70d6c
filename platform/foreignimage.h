// Disk images Floppex cannot read as disks, told by their first bytes: flux and track dumps
// (SuperCard Pro, HxC, KryoFlux streams, DMK), which must be turned into sector images
// first, and the disks of other systems (Amiga, Atari MSA).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace floppex {

struct ForeignImage {
    std::string_view kind;   // "SuperCard Pro", "HxC", "KryoFlux stream", "DMK", "Amiga", ...
    std::string_view reason; // the message a scan gives for it
    bool flux = false;       // a flux or track dump of a disk
};

/// How many first bytes recogniseForeignImage looks at.
inline constexpr std::size_t kForeignImageSniffBytes = 512;

/// What the first bytes of a file of fileSize bytes say it is, or std::nullopt.
std::optional<ForeignImage> recogniseForeignImage(std::span<const std::uint8_t> start,
                                                  std::uint64_t fileSize);
/// The same for a file on the host; std::nullopt also when it cannot be read.
std::optional<ForeignImage> recogniseForeignImage(const std::string& path);

} // namespace floppex
