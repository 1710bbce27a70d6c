// The checksums DAT files name dumps by: CRC32, MD5 and SHA-1, computed in one pass.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace floppex {

struct Checksums {
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;
    std::string md5;  // lower-case hex
    std::string sha1; // lower-case hex
};

/// The three checksums of bytes given in pieces.
class ChecksumRun {
public:
    ChecksumRun();
    ~ChecksumRun();
    ChecksumRun(const ChecksumRun&) = delete;
    ChecksumRun& operator=(const ChecksumRun&) = delete;
    void add(std::span<const std::uint8_t> bytes);
    Checksums finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

Checksums checksumsOf(std::span<const std::uint8_t> bytes);
std::uint32_t crc32Of(std::span<const std::uint8_t> bytes);
/// "0123abcd"
std::string crc32Text(std::uint32_t crc);

} // namespace floppex
