// Byte layout of the catalogue records in a storage-box file (offsets from the start of
// each object, which begins with its 16-bit type number).
//
//  DiskRecord (1001)            FileEntry (1002), 29 bytes
//  +0   type   2                +0  type       2
//  +2   title  21               +2  attribute  1
//  +23  icon   80               +3  date-time  4
//  +103 comment 41              +7  size       4
//  +144 free   4                +11 depth      1
//  +148 entry  4                +12 name       13
//  +152 update 4                +25 dir index  2
//  +156 FileList, CommentList, DirectoryList (list objects)
//                               +27 comment index 2
//  CommentRecord (1003): +0 type, +2 text (41)      = 43 bytes
//  DirectoryRecord (1004): +0 type, +2 path (68)    = 70 bytes
//  list object (50): type, count, capacity, growth (2 bytes each), then the items
#pragma once

#include <cstddef>

namespace floppex::boxformat {

inline constexpr std::size_t ListHeaderSize = 8;
inline constexpr std::size_t DiskFixedSize = 156;
inline constexpr std::size_t DiskMinSize = DiskFixedSize + 3 * ListHeaderSize;
inline constexpr std::size_t FileEntrySize = 29;
inline constexpr std::size_t CommentSize = 43;
inline constexpr std::size_t DirectorySize = 70;

inline constexpr std::size_t FileAttribute = 2;
inline constexpr std::size_t FileDateTime = 3;
inline constexpr std::size_t FileSize = 7;
inline constexpr std::size_t FileDepth = 11;
inline constexpr std::size_t FileName = 12;
inline constexpr std::size_t FileDirIndex = 25;
inline constexpr std::size_t FileCommentIndex = 27;

/// Offset of the disk count in a box file, and of the first disk's type number.
inline constexpr std::size_t BoxDiskCount = 2;
inline constexpr std::size_t BoxFirstDisk = 8;
/// Byte at BoxFirstDisk: the low byte of the first disk's type number.
inline constexpr unsigned char CurrentFormatByte = 0xE9; // 1001
inline constexpr unsigned char LegacyFormatByte = 0x65;  // 101
/// Byte at offset 57 of a foreign .dta catalogue: its first record's comment length.
inline constexpr std::size_t DtaKindOffset = 57;
inline constexpr unsigned char DtaKindShort = 30; // 88-byte records
inline constexpr unsigned char DtaKindLong = 43;  // 101-byte records

} // namespace floppex::boxformat
