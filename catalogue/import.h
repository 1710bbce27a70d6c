// Importing catalogues that are not current-format storage boxes: boxes of the older
// format (LegacyDiskRecord, type 101) and the two kinds of Orbilog .dta catalogue.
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

#include "catalogue/boxfile.h"
#include "catalogue/records.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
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

enum class OrbilogKind { Short88, Long101 };

/// Reads the older box format from the bytes of a box file into box, whose DiskList must
/// be empty. Disks read before a fault stay in the box; returns the stream status.
/// The disks get the default icon of homeDir and now as entry and update date; their
/// saved flags stay clear.
int convertLegacyBox(std::span<const std::uint8_t> bytes, StorageBox& box, std::string_view homeDir,
                     PackedDateTime now);
/// The same from a stream positioned at the start of the box file.
int convertLegacyBox(InStream& in, StorageBox& box, std::string_view homeDir, PackedDateTime now);

/// Imports every whole record of an Orbilog catalogue into box (DiskList empty): disks in
/// the order their titles first occur, entries in file order. All disks end saved.
void importOrbilog(std::span<const std::uint8_t> bytes, OrbilogKind kind, StorageBox& box,
                   std::string_view homeDir, PackedDateTime now);

/// Reads one length-prefixed .dta text field of at most maxChars characters, blanks
/// removed from its end.
std::string dtaField(const std::uint8_t* field, std::size_t maxChars);

/// The end of both imports: the box is untitled and has unsaved changes.
void finishImport(StorageBox& box);

/// Registers the importers with the box-file recognition. homeDirectory gives the home
/// directory at the time a box is read (for the default icon of imported disks); without
/// it the current directory is the home.
void installImporters(std::function<std::string()> homeDirectory = {});

} // namespace floppex
