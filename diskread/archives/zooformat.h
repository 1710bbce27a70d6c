// ZOO archive header and directory entries (little-endian).
//   archive header (34 bytes): 24 position of the first directory entry (32)
//   directory entry (51 bytes): 6 next entry position (32)  14 date (16)  16 time (16)
//     20 uncompressed size (32)  32 comment position (32)  36 comment size (16)
//     38 file name (13, zero-terminated)
#pragma once

#include <cstddef>

namespace floppex::zoofmt {

inline constexpr std::size_t kArchiveHeaderSize = 34;
inline constexpr std::size_t kFirstEntry = 24;

inline constexpr std::size_t kEntrySize = 51;
inline constexpr std::size_t kNextEntry = 6;
inline constexpr std::size_t kDate = 14;
inline constexpr std::size_t kTime = 16;
inline constexpr std::size_t kUncompressedSize = 20;
inline constexpr std::size_t kCommentPosition = 32;
inline constexpr std::size_t kCommentSize = 36;
inline constexpr std::size_t kName = 38;
inline constexpr std::size_t kNameSize = 13;

inline constexpr std::size_t kMemberTextChars = 40;

} // namespace floppex::zoofmt
