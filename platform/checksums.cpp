// CRC32 through zlib, MD5 and SHA-1 through OpenSSL's digests.
#include "platform/checksums.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace floppex {

namespace {

std::string hex(const unsigned char* bytes, unsigned n) {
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
    uLong crc = crc32(0L, Z_NULL, 0);
    EVP_MD_CTX* md5 = EVP_MD_CTX_new();
    EVP_MD_CTX* sha1 = EVP_MD_CTX_new();
    ~State() {
        EVP_MD_CTX_free(md5);
        EVP_MD_CTX_free(sha1);
    }
};

ChecksumRun::ChecksumRun() : m_state(std::make_unique<State>()) {
    EVP_DigestInit_ex(m_state->md5, EVP_md5(), nullptr);
    EVP_DigestInit_ex(m_state->sha1, EVP_sha1(), nullptr);
}

ChecksumRun::~ChecksumRun() = default;

void ChecksumRun::add(std::span<const std::uint8_t> bytes) {
    m_state->size += bytes.size();
    // zlib counts in unsigned int; a floppy's image is far below, but a partition is not.
    constexpr std::size_t kPiece = 1u << 30;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        const auto n = static_cast<uInt>(std::min(kPiece, bytes.size() - at));
        m_state->crc = crc32(m_state->crc, bytes.data() + at, n);
    }
    EVP_DigestUpdate(m_state->md5, bytes.data(), bytes.size());
    EVP_DigestUpdate(m_state->sha1, bytes.data(), bytes.size());
}

Checksums ChecksumRun::finish() {
    Checksums c;
    c.size = m_state->size;
    c.crc32 = static_cast<std::uint32_t>(m_state->crc);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    EVP_DigestFinal_ex(m_state->md5, digest, &n);
    c.md5 = hex(digest, n);
    EVP_DigestFinal_ex(m_state->sha1, digest, &n);
    c.sha1 = hex(digest, n);
    return c;
}

Checksums checksumsOf(std::span<const std::uint8_t> bytes) {
    ChecksumRun run;
    run.add(bytes);
    return run.finish();
}

std::uint32_t crc32Of(std::span<const std::uint8_t> bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    constexpr std::size_t kPiece = 1u << 30;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece)
        crc = crc32(crc, bytes.data() + at, static_cast<uInt>(std::min(kPiece, bytes.size() - at)));
    return static_cast<std::uint32_t>(crc);
}

std::string crc32Text(std::uint32_t crc) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", crc);
    return text;
}

} // namespace floppex
