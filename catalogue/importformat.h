// Byte layout of the catalogues the program imports: boxes of the older format
// (LegacyDiskRecord, type 101) and the two kinds of Orbilog .dta catalogue.
//
//  LegacyDiskRecord (101)          LegacyFileItem, 23 bytes, no type number
//  +0   type        2              +0  attribute  1
//  +2   title       21             +1  date-time  4
//  +23  (unused)    1              +5  size       4
//  +24  item count  2 (signed)     +9  name       13
//  +26  free space  4 (signed)     +22 depth      1
//  +30  items       23 x count
//
//  Orbilog record (88 or 101 bytes, no header; text fields are a length byte + characters)
//  +0  file name 1+12   +13 directory 1+13   +27 disk title 1+11   +39 archive 1+8
//  +48 size 4 (signed)  +52 (unused) 5       +57 comment 1+30 (88) or 1+43 (101)
#pragma once

#include <cstddef>
#include <string_view>

namespace floppex {

namespace legacyformat {
inline constexpr std::size_t Title = 2;
inline constexpr std::size_t ItemCount = 24;
inline constexpr std::size_t FreeSpace = 26;
inline constexpr std::size_t FixedSize = 30;
inline constexpr std::size_t ItemSize = 23;
inline constexpr std::size_t ItemAttribute = 0;
inline constexpr std::size_t ItemDateTime = 1;
inline constexpr std::size_t ItemSizeField = 5;
inline constexpr std::size_t ItemName = 9;
inline constexpr std::size_t ItemDepth = 22;
} // namespace legacyformat

namespace dtaformat {
inline constexpr std::size_t Name = 0, NameMax = 12;
inline constexpr std::size_t Directory = 13, DirectoryMax = 13;
inline constexpr std::size_t Title = 27, TitleMax = 11;
inline constexpr std::size_t Archive = 39, ArchiveMax = 8;
inline constexpr std::size_t Size = 48;
inline constexpr std::size_t Comment = 57;
inline constexpr std::size_t ShortRecord = 88, ShortCommentMax = 30;
inline constexpr std::size_t LongRecord = 101, LongCommentMax = 43;
/// The archive field of a file that does not lie inside an archive.
inline constexpr std::string_view NoArchive = "........";
} // namespace dtaformat

} // namespace floppex
