// CRC32 through zlib, MD5 and SHA-1 of our own (platform/digests.cpp).
#include "platform/checksums.h"
#include "platform/digests.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace floppex {

namespace {

// Two lower-case digits for each byte, the high half first: 0x3F becomes "3f".
std::string hex(const std::uint8_t* bytes, std::size_t n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(std::size_t(2) * n, '0');
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    return out;
}

} // namespace

struct ChecksumRun::State {
    std::uint64_t size = 0;
    // With a null buffer zlib returns the starting value of the CRC, which add() then carries from
    // call to call.
    uLong crc = crc32(0L, Z_NULL, 0);
    Md5 md5;
    Sha1 sha1;
};

ChecksumRun::ChecksumRun() : m_state(std::make_unique<State>()) {}

// Defaulted here, where State is complete, because destroying m_state needs the full type.
ChecksumRun::~ChecksumRun() = default;

// May be called repeatedly with consecutive parts of the data; the size, CRC and both digests
// advance together over the same bytes.
void ChecksumRun::add(std::span<const std::uint8_t> bytes) {
    m_state->size += bytes.size();
    // zlib counts in unsigned int; a floppy's image is far below, but a partition is not.
    constexpr std::size_t kPiece = 1u << 30;
    // Bytes are fed in pieces of at most 1 GiB, so the cast to uInt cannot truncate: 2.5 GiB takes
    // three rounds. An empty span takes none and leaves the CRC unchanged.
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        const auto n = static_cast<uInt>(std::min(kPiece, bytes.size() - at));
        m_state->crc = crc32(m_state->crc, bytes.data() + at, n);
    }
    m_state->md5.add(bytes);
    m_state->sha1.add(bytes);
}

Checksums ChecksumRun::finish() {
    Checksums c;
    c.size = m_state->size;
    c.crc32 = static_cast<std::uint32_t>(m_state->crc);
    const auto md5 = m_state->md5.finish();
    c.md5 = hex(md5.data(), md5.size());
    const auto sha1 = m_state->sha1.finish();
    c.sha1 = hex(sha1.data(), sha1.size());
    return c;
}

Checksums checksumsOf(std::span<const std::uint8_t> bytes) {
    ChecksumRun run;
    run.add(bytes);
    return run.finish();
}

// The same piecewise CRC as ChecksumRun::add, without the cost of the two digests.
std::uint32_t crc32Of(std::span<const std::uint8_t> bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    constexpr std::size_t kPiece = 1u << 30;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece)
        crc = crc32(crc, bytes.data() + at, static_cast<uInt>(std::min(kPiece, bytes.size() - at)));
    return static_cast<std::uint32_t>(crc);
}

std::string crc32Text(std::uint32_t crc) {
    // Eight digits and the terminator. Leading zeros are kept, so 0x1a2b gives "00001a2b".
    char text[9];
    std::snprintf(text, sizeof text, "%08x", crc);
    return text;
}

} // namespace floppex
