// Little-endian bytes for the tests: records built field by field in file order, and
// values patched into bytes already built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace floppex::test {

using Bytes = std::vector<std::uint8_t>;

/// Appends fields in file order; every call returns the builder, so that a record reads
/// as one expression: LeBytes().u16(1006).text("Disk", 21).u8(3).b
struct LeBytes {
    Bytes b;

    LeBytes& u8(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    /// A negative value goes in as its two's complement.
    LeBytes& u16(std::uint16_t v) { return u8(std::uint8_t(v)).u8(std::uint8_t(v >> 8)); }
    LeBytes& u32(std::uint32_t v) { return u16(std::uint16_t(v)).u16(std::uint16_t(v >> 16)); }
    LeBytes& bytes(std::span<const std::uint8_t> more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    LeBytes& bytes(std::initializer_list<std::uint8_t> more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    LeBytes& fill(std::size_t n, std::uint8_t v = 0) {
        b.insert(b.end(), n, v);
        return *this;
    }
    /// A field of width bytes: the text, then pad bytes. A text of width characters or
    /// more fills the field and has no terminating zero.
    LeBytes& text(std::string_view s, std::size_t width, std::uint8_t pad = 0) {
        for (std::size_t i = 0; i < width; ++i)
            u8(i < s.size() ? std::uint8_t(s[i]) : pad);
        return *this;
    }
};

/// Overwrites the two bytes at at with v; at + 2 must lie within b.
inline void putLe16(Bytes& b, std::size_t at, std::uint16_t v) {
    b.at(at) = std::uint8_t(v);
    b.at(at + 1) = std::uint8_t(v >> 8);
}

/// Overwrites the four bytes at at with v; at + 4 must lie within b.
inline void putLe32(Bytes& b, std::size_t at, std::uint32_t v) {
    putLe16(b, at, std::uint16_t(v));
    putLe16(b, at + 2, std::uint16_t(v >> 16));
}

} // namespace floppex::test
