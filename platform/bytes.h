// Bounds-checked little-endian byte reading and writing over memory.
// A failed read sets a sticky error, yields zeros and moves nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace floppex {

class ByteCursor {
public:
    ByteCursor() = default;
    explicit ByteCursor(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    bool ok() const { return !m_failed; }
    bool failed() const { return m_failed; }
    void fail() { m_failed = true; }
    std::size_t position() const { return m_pos; }
    std::size_t size() const { return m_bytes.size(); }
    std::size_t remaining() const { return m_failed ? 0 : m_bytes.size() - m_pos; }
    std::span<const std::uint8_t> bytes() const { return m_bytes; }

    /// Moves to an absolute position; a position past the end fails.
    bool seek(std::size_t pos) {
        if (m_failed || pos > m_bytes.size()) {
            m_failed = true;
            return false;
        }
        m_pos = pos;
        return true;
    }

    bool skip(std::size_t n) { return take(n) != nullptr; }

    /// Copies n bytes into dst, or fills dst with zeros when they are not there.
    bool read(void* dst, std::size_t n) {
        const std::uint8_t* p = take(n);
        if (!p) {
            std::memset(dst, 0, n);
            return false;
        }
        std::memcpy(dst, p, n);
        return true;
    }

    std::uint8_t u8() {
        const std::uint8_t* p = take(1);
        return p ? p[0] : 0;
    }
    std::uint16_t u16() {
        const std::uint8_t* p = take(2);
        return p ? static_cast<std::uint16_t>(p[0] | (p[1] << 8)) : 0;
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32() {
        const std::uint8_t* p = take(4);
        return p ? (std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                    (std::uint32_t(p[3]) << 24))
                 : 0;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }

    /// Pointer to the next n bytes, advancing past them; nullptr (and failure) when short.
    const std::uint8_t* take(std::size_t n) {
        if (m_failed || n > m_bytes.size() - m_pos) {
            m_failed = true;
            return nullptr;
        }
        const std::uint8_t* p = m_bytes.data() + m_pos;
        m_pos += n;
        return p;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
    bool m_failed = false;
};

/// Little-endian writing into a buffer of fixed size, for records written whole. A write
/// that would pass the end writes nothing and sets a sticky failure.
class ByteEncoder {
public:
    explicit ByteEncoder(std::span<std::uint8_t> buffer) : m_buf(buffer) {}

    bool ok() const { return !m_failed; }
    std::size_t position() const { return m_pos; }

    void u8(std::uint8_t v) { bytes(&v, 1); }
    void u16(std::uint16_t v) {
        const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
        bytes(b, 2);
    }
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void u32(std::uint32_t v) {
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16),
                                   static_cast<std::uint8_t>(v >> 24)};
        bytes(b, 4);
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void bytes(const void* src, std::size_t n) {
        if (m_failed || n > m_buf.size() - m_pos) {
            m_failed = true;
            return;
        }
        std::memcpy(m_buf.data() + m_pos, src, n);
        m_pos += n;
    }

private:
    std::span<std::uint8_t> m_buf;
    std::size_t m_pos = 0;
    bool m_failed = false;
};

class ByteWriter {
public:
    std::vector<std::uint8_t>& buffer() { return m_buf; }
    const std::vector<std::uint8_t>& buffer() const { return m_buf; }
    std::size_t size() const { return m_buf.size(); }

    void u8(std::uint8_t v) { m_buf.push_back(v); }
    void u16(std::uint16_t v) {
        m_buf.push_back(static_cast<std::uint8_t>(v));
        m_buf.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            m_buf.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void bytes(const void* src, std::size_t n) {
        std::size_t at = m_buf.size();
        if (m_buf.capacity() - at < n) m_buf.reserve(std::max(m_buf.capacity() * 2, at + n));
        m_buf.resize(at + n);
        std::memcpy(m_buf.data() + at, src, n);
    }
    void reserve(std::size_t n) { m_buf.reserve(n); }

private:
    std::vector<std::uint8_t> m_buf;
};

} // namespace floppex
