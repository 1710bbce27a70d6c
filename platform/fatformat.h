// Offsets and sizes of the FAT12/FAT16 on-disk format: the boot sector with its BIOS
// parameter block and extended boot record, and the 32-byte directory entry.
#pragma once

#include <cstddef>
#include <cstdint>

namespace floppex::fat {

// Boot sector (all numbers little-endian):
//
//   0  jump (3)          3  OEM name (8)       11 bytes per sector (2)
//  13  sectors/cluster   14 reserved sectors (2) 16 FAT count
//  17  root entries (2)  19 total sectors 16 (2) 21 media byte
//  22  sectors/FAT (2)   24 sectors/track (2)  26 heads (2)
//  28  hidden sectors (4) 32 total sectors 32 (4)
//  extended boot record (present when byte 38 is 0x29):
//  36  drive number      37 reserved           38 signature 0x29
//  39  serial number (4) 43 volume label (11)  54 file system type (8)
inline constexpr std::size_t kBootSectorMin = 512;
/// The first byte of a boot sector: a short (EB xx 90) or near (E9 xx xx) jump.
inline constexpr std::uint8_t kJumpShort = 0xEB;
inline constexpr std::uint8_t kJumpNear = 0xE9;
/// Bytes 510 and 511 of a boot sector: 55 AA.
inline constexpr std::size_t kBootSignatureOffset = 510;
inline constexpr std::uint8_t kBootSignature[2] = {0x55, 0xAA};
inline constexpr std::size_t kOemNameOffset = 3; // "EXFAT   " on an exFAT volume
inline constexpr std::size_t kBytesPerSectorOffset = 11;
inline constexpr std::size_t kSectorsPerClusterOffset = 13;
inline constexpr std::size_t kReservedSectorsOffset = 14;
inline constexpr std::size_t kFatCountOffset = 16;
inline constexpr std::size_t kRootEntriesOffset = 17;
inline constexpr std::size_t kTotalSectors16Offset = 19;
inline constexpr std::size_t kMediaOffset = 21;
inline constexpr std::size_t kSectorsPerFatOffset = 22;
inline constexpr std::size_t kTotalSectors32Offset = 32;
inline constexpr std::size_t kExtendedSignatureOffset = 38;
/// FAT32 only: its sectors per FAT, where the 16-bit field above holds 0.
inline constexpr std::size_t kFat32SectorsPerFatOffset = 36;
inline constexpr std::uint8_t kExtendedSignature = 0x29;
inline constexpr std::size_t kBootLabelOffset = 43;
inline constexpr std::size_t kLabelLength = 11;
/// What the boot-sector label field holds when the volume has no label.
inline constexpr const char* kNoNameLabel = "NO NAME    ";

// Cluster counts that decide the FAT width.
inline constexpr std::uint32_t kMaxFat12Clusters = 4084;
inline constexpr std::uint32_t kMaxFat16Clusters = 65524;
/// The first data cluster number; clusters 0 and 1 are reserved entries of the FAT.
inline constexpr std::uint32_t kFirstCluster = 2;

// Directory entry (32 bytes):
//
//   0 name (8)  8 extension (3)  11 attribute  12 reserved  13 creation 10 ms
//  14 creation time (2)  16 creation date (2)  18 access date (2)  20 cluster high (2)
//  22 write time (2)  24 write date (2)  26 first cluster (2)  28 size (4)
inline constexpr std::size_t kDirEntrySize = 32;
inline constexpr std::size_t kEntryNameLength = 8;
inline constexpr std::size_t kEntryExtLength = 3;
inline constexpr std::size_t kEntryAttributeOffset = 11;
inline constexpr std::size_t kEntryTimeOffset = 22;
inline constexpr std::size_t kEntryDateOffset = 24;
inline constexpr std::size_t kEntryClusterOffset = 26;
inline constexpr std::size_t kEntrySizeOffset = 28;

// First name byte markers.
inline constexpr std::uint8_t kEntryEnd = 0x00;     // this and all later entries are unused
inline constexpr std::uint8_t kEntryDeleted = 0xE5; // a deleted entry
inline constexpr std::uint8_t kEntryE5Stand = 0x05; // a name whose first byte really is 0xE5

} // namespace floppex::fat
