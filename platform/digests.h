// MD5 and SHA-1 of bytes given in pieces: the digests DAT files and sidecars name dumps by.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace floppex {

/// Bytes may come in pieces of any size; finish() pads the last block and spends the object.
class Md5 {
public:
    void add(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, 16> finish();

private:
    void blocks(const std::uint8_t* p, std::size_t n);
    std::uint32_t m_h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::uint64_t m_length = 0;
    std::uint8_t m_buffer[64] = {};
    std::size_t m_buffered = 0;
};

class Sha1 {
public:
    void add(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, 20> finish();

private:
    void blocks(const std::uint8_t* p, std::size_t n);
    std::uint32_t m_h[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
    std::uint64_t m_length = 0;
    std::uint8_t m_buffer[64] = {};
    std::size_t m_buffered = 0;
};

} // namespace floppex
