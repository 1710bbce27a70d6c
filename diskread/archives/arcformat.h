// ARC and PAK member headers (29 bytes, little-endian), one before each stored file:
//   0 marker 0x1A   1 method (0 = end of archive)   2 name (13, zero-terminated)
//  15 compressed size (32)   19 date (16)   21 time (16)   23 check (16)
//  25 uncompressed size (32)
#pragma once

#include <cstddef>

namespace floppex::arcfmt {

inline constexpr std::size_t kHeaderSize = 29;
inline constexpr std::size_t kMethod = 1;
inline constexpr std::size_t kName = 2;
inline constexpr std::size_t kNameSize = 13;
inline constexpr std::size_t kCompressedSize = 15;
inline constexpr std::size_t kDate = 19;
inline constexpr std::size_t kTime = 21;
inline constexpr std::size_t kUncompressedSize = 25;

} // namespace floppex::arcfmt
