// LZH member headers as the reader takes them (little-endian), read 277 bytes at a time:
//   0 header size (8, counting from offset 2; 0 = end of archive)
//   7 compressed size (32)  11 uncompressed size (32)  15 time, date (DOS, 16+16)
//  19 attribute (8)  20 header level  21 name length (8)  22 name
// Level-2 headers (the default of the LHA archivers for Unix) differ: a 16-bit total
// header size at 0, a Unix time at 15, and the name in an extended header (type 1) of the
// chain that begins with a 16-bit size at 24; the data follows the total header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace floppex::lzhfmt {

inline constexpr std::size_t kReadSize = 277;
inline constexpr std::size_t kHeaderSize = 0;
inline constexpr std::size_t kCompressedSize = 7;
inline constexpr std::size_t kUncompressedSize = 11;
inline constexpr std::size_t kDateTime = 15;
inline constexpr std::size_t kAttribute = 19;
inline constexpr std::size_t kNameLength = 21;
inline constexpr std::size_t kName = 22;
/// The header size counts from here; the next header follows header size + compressed
/// size + this many bytes on.
inline constexpr std::size_t kSizeBase = 2;

inline constexpr std::size_t kLevel = 20;
inline constexpr std::uint8_t kLevel2 = 2;
inline constexpr std::size_t kLevel2FirstExtension = 24;
inline constexpr std::uint8_t kExtensionFileName = 0x01;

} // namespace floppex::lzhfmt
