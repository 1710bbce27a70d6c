// ZIP directory structures as the member reader takes them (little-endian).
//
//   end of central directory          central file header
//   0  signature 50 4B 05 06          0  signature 50 4B 01 02
//   8  entries on this disk (16)     12  time, date (DOS, 16+16)
//  16  central directory offset (32) 24  uncompressed size (32)
//                                    28  name length (16)   30 extra length (16)
//                                    32  comment length (16) 38 external attributes (low byte)
//                                    46  name, extra field, comment
#pragma once

#include <cstddef>
#include <cstdint>

namespace floppex::zipfmt {

inline constexpr std::size_t kSearchWindow = 2000;
inline constexpr std::uint8_t kEndSignature[4] = {0x50, 0x4B, 0x05, 0x06};
inline constexpr std::size_t kEndEntryCount = 8;
inline constexpr std::size_t kEndDirectoryOffset = 16;
inline constexpr std::size_t kEndFieldsSize = 20; // bytes of the record the reader needs

inline constexpr std::uint8_t kCentralSignature[4] = {0x50, 0x4B, 0x01, 0x02};
inline constexpr std::size_t kCentralEntryWindow = 227;
inline constexpr std::size_t kCentralFixedSize = 46;
inline constexpr std::size_t kCentralDateTime = 12;
inline constexpr std::size_t kCentralUncompressedSize = 24;
inline constexpr std::size_t kCentralNameLength = 28;
inline constexpr std::size_t kCentralExtraLength = 30;
inline constexpr std::size_t kCentralCommentLength = 32;
inline constexpr std::size_t kCentralExternalAttributes = 38;

inline constexpr std::size_t kMemberNameChars = 11;
inline constexpr std::size_t kMemberCommentChars = 25;

} // namespace floppex::zipfmt
