// Offsets and codes of the sector containers that floppy dumpers write: ImageDisk (.imd),
// TeleDisk (.td0) and CopyQM (.cqm). Each holds the sectors of a disk track by track with
// what the controller said of them; the readers beside this header turn them into the
// sectors of a raw image.
#pragma once

#include <cstddef>
#include <cstdint>

namespace floppex::sectors {

// ImageDisk: an ASCII header "IMD v.vv: date time", a comment, the byte 0x1A, then one
// record a track:
//
//   0 mode   1 cylinder   2 head (bit 7: cylinder map follows, bit 6: head map follows)
//   3 sector count        4 size code (128 << code; 0xFF: a table of 16-bit sizes follows)
//   then the sector numbering map (count bytes), the cylinder map, the head map, the size
//   table, and one data record a sector: a type byte, then the sector's bytes (types 1, 3,
//   5, 7), one byte that fills it (2, 4, 6, 8), or nothing (0: the sector could not be read).
inline constexpr char kImdSignature[] = "IMD ";
inline constexpr std::uint8_t kImdCommentEnd = 0x1A;
inline constexpr std::uint8_t kImdMaxMode = 5;
inline constexpr std::uint8_t kImdCylinderMap = 0x80;
inline constexpr std::uint8_t kImdHeadMap = 0x40;
inline constexpr std::uint8_t kImdSizeTable = 0xFF;
inline constexpr std::uint8_t kImdMaxType = 8;

// TeleDisk: a 12-byte header, uncompressed:
//
//   0 "TD" (stored) or "td" (the rest is LZSS with adaptive Huffman codes)
//   2 volume sequence   3 check sequence   4 version (2.0 and later: 20..)
//   5 data rate   6 drive type   7 stepping (bit 7: a comment block follows)
//   8 DOS allocation flag   9 sides   10 CRC-16 of bytes 0..9 (2)
//
// then the comment block (CRC (2), length (2), date and time (6), text), and tracks:
//   track header:  0 sector count (0xFF ends the image)  1 cylinder  2 head  3 CRC
//   sector header: 0 cylinder 1 head 2 sector number 3 size code 4 flags 5 CRC
//   data block, unless flags has 0x10 or 0x20: length (2, the encoding byte included),
//   encoding (0 stored, 1 a repeated 2-byte pattern, 2 runs and literal blocks), data.
inline constexpr std::size_t kTdHeaderSize = 12;
inline constexpr std::size_t kTdHeaderCrcOffset = 10;
inline constexpr std::size_t kTdVersionOffset = 4;
inline constexpr std::size_t kTdSteppingOffset = 7;
inline constexpr std::uint8_t kTdCommentFollows = 0x80;
inline constexpr std::size_t kTdCommentHeaderSize = 10;
inline constexpr std::uint8_t kTdEndOfImage = 0xFF;
inline constexpr std::uint16_t kTdCrcPolynomial = 0xA097;
inline constexpr std::uint8_t kTdFirstLzhufVersion = 20;
// Sector flags.
inline constexpr std::uint8_t kTdDuplicate = 0x01;
inline constexpr std::uint8_t kTdDataError = 0x02;
inline constexpr std::uint8_t kTdDeleted = 0x04;
inline constexpr std::uint8_t kTdUnallocated = 0x10; // skipped: DOS called it free
inline constexpr std::uint8_t kTdNoData = 0x20;
// Data encodings.
inline constexpr std::uint8_t kTdStored = 0;
inline constexpr std::uint8_t kTdPattern = 1;
inline constexpr std::uint8_t kTdRuns = 2;

// CopyQM: a 133-byte header whose bytes sum to 0 (mod 256), the comment, then the sectors
// of the used cylinders in order of cylinder, head and sector, as blocks of a signed 16-bit
// length: n > 0 literal bytes follow, n < 0 one byte follows that fills -n bytes.
//
//   0 "CQ" 0x14   3 bytes per sector (2)   16 sectors per track (2)   18 heads (2)
//   90 cylinders stored   91 cylinders of the disk   111 comment length (2)
//   113 sector number base (signed: the first sector is base + 1)
inline constexpr char kCqmSignature[] = "CQ\x14";
inline constexpr std::size_t kCqmHeaderSize = 133;
inline constexpr std::size_t kCqmSectorSizeOffset = 3;
inline constexpr std::size_t kCqmSectorsPerTrackOffset = 16;
inline constexpr std::size_t kCqmHeadsOffset = 18;
inline constexpr std::size_t kCqmUsedCylindersOffset = 90;
inline constexpr std::size_t kCqmCylindersOffset = 91;
inline constexpr std::size_t kCqmCommentLengthOffset = 111;
inline constexpr std::size_t kCqmSectorBaseOffset = 113;

/// The largest size code any of them uses: 128 << 6 = 8192 bytes.
inline constexpr std::uint8_t kMaxSizeCode = 6;
/// No floppy is larger (2.88 MB at most); a container that claims more is refused before
/// it is laid out.
inline constexpr std::uint64_t kMaxDiskBytes = 4u << 20;

} // namespace floppex::sectors
