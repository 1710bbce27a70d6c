// Sector containers of floppy dumpers (ImageDisk, TeleDisk, CopyQM) read into the sectors
// of a raw image, with what the dump says of each sector: read, deleted, read with a data
// error, or missing. Recognised by their contents, never by the file name.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace floppex {

enum class ContainerKind { ImageDisk, TeleDisk, CopyQM };

/// What a dump says of one sector.
enum class SectorState : std::uint8_t {
    Good,
    /// The controller found no data for it, or the container does not hold it.
    Missing,
    /// Read with a CRC or data error: its bytes may be wrong.
    DataError,
    /// Written with a deleted-data mark.
    Deleted,
};

/// A disk as its sectors, in the order a raw image has them (cylinder, head, sector), with
/// one state a sector. The sectors are not copied out of the container: each is a pointer
/// into the container's bytes (or the bytes unpacked from it), or one byte that fills it.
/// Sectors the container lacks are zeros.
struct SectorImage {
    ContainerKind kind = ContainerKind::ImageDisk;
    std::uint32_t sectorSize = 512;
    struct Sector {
        const std::uint8_t* bytes = nullptr; // null: every byte is fill
        std::uint8_t fill = 0;
    };
    std::vector<Sector> sectors;
    std::vector<SectorState> states;
    /// What the pointers point into, kept with them.
    std::vector<std::shared_ptr<const void>> held;

    std::uint64_t size() const { return std::uint64_t(sectors.size()) * sectorSize; }
    /// Up to n bytes at offset, as a raw image would give them; the bytes read.
    std::size_t read(std::uint64_t offset, void* buffer, std::size_t n) const;
    /// The whole disk as a raw image.
    std::vector<std::uint8_t> flatten() const;
};

/// The container the first bytes of a file start, or std::nullopt for anything else.
std::optional<ContainerKind> sectorContainerKind(std::span<const std::uint8_t> start);

/// "ImageDisk image", "TeleDisk image", "CopyQM image": how messages name a container.
std::string_view containerName(ContainerKind kind);

/// Reads a whole container. A container cut short or inconsistent gives a ReadError whose
/// reason names the container and the track or record ("ImageDisk image: track 37 cut
/// short").
Result<SectorImage> readSectorContainer(std::vector<std::uint8_t> file);
/// The same over bytes held elsewhere: the sectors point into file, and keeper (which holds
/// those bytes) is kept with them. Every look at the bytes is bounded, so bytes that change
/// while they are read give some container or a failure, never a read out of bounds.
Result<SectorImage> readSectorContainer(std::span<const std::uint8_t> file,
                                        std::shared_ptr<const void> keeper);

/// Unpacks the LZSS stream with adaptive Huffman codes of an "td" TeleDisk image; stops at
/// the end of the input or after maxBytes.
std::vector<std::uint8_t> unpackTeleDiskLzhuf(std::span<const std::uint8_t> packed,
                                              std::size_t maxBytes);

/// The CRC-16 of TeleDisk headers (polynomial 0xA097, starting at 0).
std::uint16_t teleDiskCrc(std::span<const std::uint8_t> bytes);

} // namespace floppex
