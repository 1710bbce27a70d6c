// LZH member headers as the reader takes them (little-endian), read 277 bytes at a time:
//   0 header size (8, counting from offset 2; 0 = end of archive)
//   7 compressed size (32)  11 uncompressed size (32)  15 time, date (DOS, 16+16)
//  19 attribute (8)  20 header level  21 name length (8)  22 name
// Level-2 headers (the default of the LHA archivers for Unix) differ: a 16-bit total
// header size at 0, a Unix time at 15, the system at 23, and the name in an extended header
// (type 1; the directory in type 2) of the chain that begins with a 16-bit size at 24; the
// data follows the total header. The archiver of OS-9/68k (system 'K') writes a total two
// bytes short. Level 3 has the same fields with 32-bit sizes: 4 at 0, the total at 24, the
// chain from 28.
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
inline constexpr std::uint8_t kLevel3 = 3;
inline constexpr std::size_t kSystem = 23;
inline constexpr std::uint8_t kSystemOs9_68k = 'K';
inline constexpr std::size_t kOs9_68kShortBy = 2;
inline constexpr std::size_t kLevel2FirstExtension = 24;
inline constexpr std::size_t kLevel3TotalSize = 24;
inline constexpr std::size_t kLevel3FirstExtension = 28;
inline constexpr std::uint8_t kExtensionFileName = 0x01;
inline constexpr std::uint8_t kExtensionDirectory = 0x02;
/// Directory names in a type-2 extension are separated by this byte.
inline constexpr char kDirectorySeparator = '\xFF';

} // namespace floppex::lzhfmt
