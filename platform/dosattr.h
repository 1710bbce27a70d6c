// The DOS attribute byte of a directory entry, as FAT stores it and the catalogue keeps it;
// the catalogue adds one bit of its own for the members of archives.
#pragma once

#include <cstdint>

namespace floppex::attr {

inline constexpr std::uint8_t ReadOnly = 0x01;
inline constexpr std::uint8_t Hidden = 0x02;
inline constexpr std::uint8_t System = 0x04;
inline constexpr std::uint8_t VolumeLabel = 0x08;
inline constexpr std::uint8_t Directory = 0x10;
inline constexpr std::uint8_t Archive = 0x20;
/// Not a DOS bit: the catalogue marks an entry listed from inside an archive file.
inline constexpr std::uint8_t ArchiveMember = 0x40;

/// The six bits DOS defines; the two above them carry no DOS meaning.
inline constexpr std::uint8_t DosBits = 0x3F;
/// Entries that a plain DOS listing leaves out.
inline constexpr std::uint8_t HiddenSystemLabel = Hidden | System | VolumeLabel;
/// A long-name slot of a FAT directory carries read-only, hidden, system and label at once.
inline constexpr std::uint8_t LongName = ReadOnly | Hidden | System | VolumeLabel;

} // namespace floppex::attr
