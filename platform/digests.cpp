// MD5 as RFC 1321 defines it and SHA-1 as FIPS 180-4 does, block by block in plain C++.
#include "platform/digests.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace floppex {

namespace {

// Computes MD5 and SHA-1 over input given in pieces of any size. Both add() methods pass their
// bytes to feed(), which hands whole 64-byte blocks to the class's blocks() and keeps the
// remainder in its buffer; finish() lets pad() close the message and then writes the state words
// out as bytes. The two differ in byte order, MD5 little-endian and SHA-1 big-endian, and in their
// rounds. finish() leaves the state padded and does not reset it, so it is called once, after the
// last add().
inline std::uint32_t loadLe(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// The bytes 01 02 03 04 give 0x01020304 here and 0x04030201 in loadLe.
inline std::uint32_t loadBe(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

// The shared framing: whole blocks straight from the input, the rest kept for later.
template <typename Blocks>
void feed(std::span<const std::uint8_t> bytes, std::uint8_t (&buffer)[64], std::size_t& buffered,
          std::uint64_t& length, Blocks blocks) {
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    // Counts every byte, buffered or not; pad() later needs the total.
    length += n;
    if (buffered != 0) {
        // Fills up the open block first. With 60 bytes waiting and 10 given, 4 complete the block
        // and the other 6 start the next one.
        const std::size_t take = std::min(n, 64 - buffered);
        std::memcpy(buffer + buffered, p, take);
        buffered += take;
        p += take;
        n -= take;
        // Falling through with n at 0 would set buffered to 0 at the end and lose the bytes
        // gathered so far.
        if (buffered < 64) return;
        blocks(buffer, 1);
        buffered = 0;
    }
    if (n >= 64) {
        blocks(p, n / 64);
        p += n / 64 * 64;
        n %= 64;
    }
    if (n != 0) std::memcpy(buffer, p, n);
    // Less than 64 on every way out, which pad() relies on.
    buffered = n;
}

// The padding: a 1 bit, zeros up to 56 bytes of the block, then the length in bits.
template <typename Blocks>
void pad(std::uint8_t (&buffer)[64], std::size_t buffered, std::uint64_t length, bool bigEndian,
         Blocks blocks) {
    // There is room for this byte, since feed() never leaves a full block behind.
    buffer[buffered++] = 0x80;
    // The length takes bytes 56 to 63. After 55 bytes the marker ends at 56 and everything fits in
    // one block; after 56 bytes it ends at 57, so this block is closed with zeros and the length
    // goes into another.
    if (buffered > 56) {
        std::memset(buffer + buffered, 0, 64 - buffered);
        blocks(buffer, 1);
        buffered = 0;
    }
    std::memset(buffer + buffered, 0, 56 - buffered);
    const std::uint64_t bits = length * 8;
    // For a 3-byte message bits is 24: MD5 puts 0x18 in byte 56, SHA-1 in byte 63.
    for (int i = 0; i < 8; ++i)
        buffer[56 + i] =
            static_cast<std::uint8_t>(bigEndian ? bits >> (56 - 8 * i) : bits >> (8 * i));
    blocks(buffer, 1);
}

} // namespace

void Md5::blocks(const std::uint8_t* p, std::size_t n) {
    // RFC 1321's table T (the sines) and each round's shifts, written out round by round so
    // that the four words stay in registers.
    static constexpr std::uint32_t kT[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
        0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
        0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
        0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
        0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
        0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
        0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
        0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
        0xeb86d391};
    for (; n != 0; --n, p += 64) {
        std::uint32_t x[16];
        for (std::size_t i = 0; i < 16; ++i)
            x[i] = loadLe(p + 4 * i);
        std::uint32_t a = m_h[0], b = m_h[1], c = m_h[2], d = m_h[3];
        // Changes only its first argument. The calls below pass the words in turned order (a, d,
        // c, b) in place of moving the values after each step.
        auto step = [](std::uint32_t& a, std::uint32_t b, std::uint32_t f, std::uint32_t xk,
                       std::uint32_t t, int s) { a = b + std::rotl(a + f + xk + t, s); };
#pragma GCC unroll 4
        for (int i = 0; i < 16; i += 4) {
            // Picks c where a bit of b is 1 and d where it is 0, with one operation fewer than (b
            // & c) | (~b & d).
            step(a, b, d ^ (b & (c ^ d)), x[i], kT[i], 7);
            step(d, a, c ^ (a & (b ^ c)), x[i + 1], kT[i + 1], 12);
            step(c, d, b ^ (d & (a ^ b)), x[i + 2], kT[i + 2], 17);
            step(b, c, a ^ (c & (d ^ a)), x[i + 3], kT[i + 3], 22);
        }
#pragma GCC unroll 4
        for (int i = 16; i < 32; i += 4) {
            // Here d picks between b and c. The message words go in steps of 5: for i = 16 the
            // four indices are 1, 6, 11 and 0. i is the group's first step, so the constants
            // already include the later steps' advance.
            step(a, b, c ^ (d & (b ^ c)), x[(5 * i + 1) % 16], kT[i], 5);
            step(d, a, b ^ (c & (a ^ b)), x[(5 * i + 6) % 16], kT[i + 1], 9);
            step(c, d, a ^ (b & (d ^ a)), x[(5 * i + 11) % 16], kT[i + 2], 14);
            step(b, c, d ^ (a & (c ^ d)), x[(5 * i) % 16], kT[i + 3], 20);
        }
#pragma GCC unroll 4
        for (int i = 32; i < 48; i += 4) {
            // Steps of 3 from word 5: for i = 32 the indices are 5, 8, 11 and 14.
            step(a, b, b ^ c ^ d, x[(3 * i + 5) % 16], kT[i], 4);
            step(d, a, a ^ b ^ c, x[(3 * i + 8) % 16], kT[i + 1], 11);
            step(c, d, d ^ a ^ b, x[(3 * i + 11) % 16], kT[i + 2], 16);
            step(b, c, c ^ d ^ a, x[(3 * i + 14) % 16], kT[i + 3], 23);
        }
#pragma GCC unroll 4
        for (int i = 48; i < 64; i += 4) {
            // Steps of 7 from word 0: for i = 48 the indices are 0, 7, 14 and 5.
            step(a, b, c ^ (b | ~d), x[(7 * i) % 16], kT[i], 6);
            step(d, a, b ^ (a | ~c), x[(7 * i + 7) % 16], kT[i + 1], 10);
            step(c, d, a ^ (d | ~b), x[(7 * i + 14) % 16], kT[i + 2], 15);
            step(b, c, d ^ (c | ~a), x[(7 * i + 21) % 16], kT[i + 3], 21);
        }
        // The block's result is added to the state it started from, modulo 2^32, and carries over
        // to the next block.
        m_h[0] += a;
        m_h[1] += b;
        m_h[2] += c;
        m_h[3] += d;
    }
}

void Md5::add(std::span<const std::uint8_t> bytes) {
    feed(bytes, m_buffer, m_buffered, m_length,
         [this](const std::uint8_t* p, std::size_t n) { blocks(p, n); });
}

std::array<std::uint8_t, 16> Md5::finish() {
    pad(m_buffer, m_buffered, m_length, false,
        [this](const std::uint8_t* p, std::size_t n) { blocks(p, n); });
    std::array<std::uint8_t, 16> out;
    // Low byte first: a state word 0x01020304 goes out as 04 03 02 01.
    for (int i = 0; i < 16; ++i)
        out[i] = static_cast<std::uint8_t>(m_h[i / 4] >> (8 * (i % 4)));
    return out;
}

namespace {

// Bit by bit, x chooses y where it is 1 and z where it is 0.
struct Ch {
    static std::uint32_t f(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
        return z ^ (x & (y ^ z));
    }
};
struct Parity {
    static std::uint32_t f(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }
};
// Each bit takes the value that at least two of the three inputs have: 1, 0, 1 gives 1.
struct Maj {
    static std::uint32_t f(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
        return (x & y) | (z & (x | y));
    }
};

// One round of SHA-1 with the words' roles given: the caller turns them instead of moving
// the words, so that all five stay in registers.
template <typename F, std::uint32_t K>
[[gnu::always_inline]] inline void sha1Round(std::uint32_t a, std::uint32_t& b, std::uint32_t c,
                                             std::uint32_t d, std::uint32_t& e, std::uint32_t w) {
    // e becomes the new leading word, and the next call names it as its a. b is rotated only after
    // F has used its old value.
    e += std::rotl(a, 5) + F::f(b, c, d) + K + w;
    b = std::rotl(b, 30);
}

// Twenty rounds from round `from`, the message schedule kept in a ring of 16 words.
template <typename F, std::uint32_t K>
[[gnu::always_inline]] inline void sha1Rounds(int from, std::uint32_t (&w)[16], std::uint32_t& a,
                                              std::uint32_t& b, std::uint32_t& c, std::uint32_t& d,
                                              std::uint32_t& e) {
    auto word = [&w, from](int t) {
        if (from == 0 && t < 16) return w[t];
        // The schedule needs the words 3, 8, 14 and 16 back, which modulo 16 are the slots t + 13,
        // t + 8, t + 2 and t. For t = 16 these are 13, 8, 2 and 0, and the result replaces word 0,
        // which no later round reads. As each call overwrites a slot, word() must run once for
        // each t, in rising order.
        const std::uint32_t v =
            std::rotl(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
        w[t & 15] = v;
        return v;
    };
#pragma GCC unroll 4
    // Five rounds bring the roles back to where they began, so after twenty the caller's a to e
    // are in their usual places.
    for (int t = from; t < from + 20; t += 5) {
        sha1Round<F, K>(a, b, c, d, e, word(t));
        sha1Round<F, K>(e, a, b, c, d, word(t + 1));
        sha1Round<F, K>(d, e, a, b, c, word(t + 2));
        sha1Round<F, K>(c, d, e, a, b, word(t + 3));
        sha1Round<F, K>(b, c, d, e, a, word(t + 4));
    }
}

} // namespace

void Sha1::blocks(const std::uint8_t* p, std::size_t n) {
    for (; n != 0; --n, p += 64) {
        std::uint32_t w[16];
        for (std::size_t t = 0; t < 16; ++t)
            w[t] = loadBe(p + 4 * t);
        std::uint32_t a = m_h[0], b = m_h[1], c = m_h[2], d = m_h[3], e = m_h[4];
        // The four calls share w, and each goes on with the ring the one before left, so their
        // order is fixed.
        sha1Rounds<Ch, 0x5a827999>(0, w, a, b, c, d, e);
        sha1Rounds<Parity, 0x6ed9eba1>(20, w, a, b, c, d, e);
        sha1Rounds<Maj, 0x8f1bbcdc>(40, w, a, b, c, d, e);
        sha1Rounds<Parity, 0xca62c1d6>(60, w, a, b, c, d, e);
        m_h[0] += a;
        m_h[1] += b;
        m_h[2] += c;
        m_h[3] += d;
        m_h[4] += e;
    }
}

void Sha1::add(std::span<const std::uint8_t> bytes) {
    feed(bytes, m_buffer, m_buffered, m_length,
         [this](const std::uint8_t* p, std::size_t n) { blocks(p, n); });
}

std::array<std::uint8_t, 20> Sha1::finish() {
    pad(m_buffer, m_buffered, m_length, true,
        [this](const std::uint8_t* p, std::size_t n) { blocks(p, n); });
    std::array<std::uint8_t, 20> out;
    // High byte first, the reverse of MD5: 0x01020304 goes out as 01 02 03 04.
    for (int i = 0; i < 20; ++i)
        out[i] = static_cast<std::uint8_t>(m_h[i / 4] >> (24 - 8 * (i % 4)));
    return out;
}

} // namespace floppex
