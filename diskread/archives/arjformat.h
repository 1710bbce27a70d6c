// ARJ headers (little-endian). Main and local file headers share the layout:
//   0 header id 60 EA (16)   2 basic header size (16; 0 ends the archive)
//   4 first-header size (8): the fixed part from offset 4 on; 30 in classic archives,
//     34 and 46 in those of arj 2.50 and later
//   7 host OS   8 flags   12 date-time modified (32)   16 compressed size (32)
//  20 uncompressed size (32)
//   4 + first-header size: name, 0, comment, 0 (basic header size - first-header size
//     bytes), then a 4-byte check value and a 16-bit extended header size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace floppex::arjfmt {

inline constexpr std::size_t kFixedRead = 34; // id, size and the classic fixed part
inline constexpr std::size_t kBasicHeaderSize = 2;
inline constexpr std::size_t kFirstHeaderSize = 4;
inline constexpr std::size_t kHostOs = 7;
inline constexpr std::size_t kFlags = 8;
inline constexpr std::size_t kDateTime = 12;
inline constexpr std::size_t kCompressedSize = 16;
inline constexpr std::size_t kUncompressedSize = 20;
inline constexpr std::size_t kClassicFirstHeaderSize = 30;
inline constexpr std::size_t kMaxBasicHeaderSize = 2600; // the largest arj writes
inline constexpr std::size_t kNameCommentUsed = 256;
inline constexpr std::size_t kCheckSize = 4;
inline constexpr std::size_t kMemberNameChars = 12;

inline constexpr std::uint8_t kFlagExtFile = 0x08;
/// Host systems whose archives hold the date-time as a Unix time.
inline constexpr std::uint8_t kHostUnix = 2;
inline constexpr std::uint8_t kHostNext = 8;

} // namespace floppex::arjfmt
