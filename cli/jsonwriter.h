// JSON written as it goes, laid out as a document indented by two spaces: members and
// elements each on a line of their own, empty arrays and objects as [] and {}. Nothing but
// a small buffer is held, so the JSON of a million entries costs no memory of its own; each
// piece goes into that buffer directly, texts converted and escaped in one pass.
#pragma once

#include "platform/charset.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

namespace floppex::cli {

class JsonWriter {
public:
    explicit JsonWriter(std::FILE* out) : m_out(out), m_buffer(new char[kSize]) {
        m_pos = m_buffer.get();
    }
    ~JsonWriter() { flush(); }
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void key(std::string_view k) {
        item();
        string(k, Text::Utf8);
        put(": ", 2);
        m_afterKey = true;
    }
    /// A key of the program's own, which needs no escape: written as it stands.
    template <std::size_t N> void key(const char (&k)[N]) {
        item();
        room(N + 3);
        *m_pos++ = '"';
        std::memcpy(m_pos, k, N - 1);
        m_pos += N - 1;
        std::memcpy(m_pos, "\": ", 3);
        m_pos += 3;
        m_afterKey = true;
    }
    /// A text in UTF-8.
    void value(std::string_view utf8) {
        item();
        string(utf8, Text::Utf8);
    }
    /// A text in Windows-1252, written as UTF-8.
    void valueCp1252(std::string_view text) {
        item();
        string(text, Text::Cp1252);
    }
    void value(bool b) {
        item();
        put(b ? "true" : "false", b ? 4 : 5);
    }
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) void value(T n) {
        item();
        room(24);
        m_pos = std::to_chars(m_pos, m_pos + 24, n).ptr;
    }
    /// The line end after the document, and everything out to the file.
    void finish() {
        put("\n", 1);
        flush();
    }

private:
    static constexpr std::size_t kFlushAt = 1 << 16;
    // Beyond the flush mark, room for the longest piece written without a check between:
    // a line's indent, or a text of a chunk's bytes at six bytes each.
    static constexpr std::size_t kChunk = 512;
    static constexpr std::size_t kSize = kFlushAt + 6 * kChunk + 64;

    enum class Text { Utf8, Cp1252 };

    void room(std::size_t n) {
        if (static_cast<std::size_t>(m_pos - m_buffer.get()) + n > kFlushAt) flush();
    }
    void put(const char* s, std::size_t n) {
        room(n);
        std::memcpy(m_pos, s, n);
        m_pos += n;
    }
    // A new member or element: the comma after the one before, its line and indent.
    void item() {
        if (m_afterKey) {
            m_afterKey = false;
            return;
        }
        if (m_counts.empty()) return;
        newLine(m_counts.back()++ > 0);
    }
    void newLine(bool comma) {
        static constexpr char kSpaces[] = "                                ";
        constexpr std::size_t kShort = sizeof kSpaces - 1;
        std::size_t indent = 2 * m_counts.size();
        room(2 + kShort);
        if (comma) *m_pos++ = ',';
        *m_pos++ = '\n';
        // The indents of a dump are short: copied at a fixed length (the buffer has the
        // room), the position moved by the indent's own.
        while (indent > 0) {
            room(kShort);
            std::memcpy(m_pos, kSpaces, kShort);
            const std::size_t n = std::min(indent, kShort);
            m_pos += n;
            indent -= n;
        }
    }
    void open(char c) {
        item();
        put(&c, 1);
        m_counts.push_back(0);
    }
    void close(char c) {
        const bool empty = m_counts.back() == 0;
        m_counts.pop_back();
        if (!empty) newLine(false);
        put(&c, 1);
    }
    // Quoted, with the two-character escapes and other control characters as \u00xx.
    void string(std::string_view text, Text form) {
        // Most texts (every key) need neither escape nor conversion: copied whole.
        std::size_t plain = 0;
        while (plain < text.size() && kEscape[static_cast<unsigned char>(text[plain])] == 0)
            ++plain;
        if (plain == text.size() && plain <= kChunk) {
            room(plain + 2);
            *m_pos++ = '"';
            std::memcpy(m_pos, text.data(), plain);
            m_pos += plain;
            *m_pos++ = '"';
            return;
        }
        put("\"", 1);
        for (std::size_t at = 0; at < text.size(); at += kChunk) {
            const std::size_t n = std::min(kChunk, text.size() - at);
            room(6 * n);
            for (std::size_t i = at; i < at + n; ++i) {
                const auto c = static_cast<unsigned char>(text[i]);
                const char e = kEscape[c];
                if (e == 0) {
                    *m_pos++ = static_cast<char>(c);
                } else if (e == 'x') {
                    if (form == Text::Cp1252) {
                        m_pos = appendCp1252AsUtf8(c, m_pos);
                    } else {
                        *m_pos++ = static_cast<char>(c);
                    }
                } else if (e == 'u') {
                    static constexpr char hex[] = "0123456789abcdef";
                    std::memcpy(m_pos, "\\u00", 4);
                    m_pos[4] = hex[c >> 4];
                    m_pos[5] = hex[c & 0xF];
                    m_pos += 6;
                } else {
                    m_pos[0] = '\\';
                    m_pos[1] = e;
                    m_pos += 2;
                }
            }
        }
        put("\"", 1);
    }
    void flush() {
        const auto n = static_cast<std::size_t>(m_pos - m_buffer.get());
        if (n == 0) return;
        std::fwrite(m_buffer.get(), 1, n, m_out);
        m_pos = m_buffer.get();
    }

    // For each byte: 0 as it is, the letter of its two-character escape, 'u' for \u00xx,
    // 'x' for a byte beyond ASCII.
    static constexpr std::array<char, 256> kEscape = [] {
        std::array<char, 256> t{};
        for (int c = 0; c < 0x20; ++c)
            t[c] = 'u';
        for (int c = 0x80; c < 0x100; ++c)
            t[c] = 'x';
        t['"'] = '"';
        t['\\'] = '\\';
        t['\b'] = 'b';
        t['\f'] = 'f';
        t['\n'] = 'n';
        t['\r'] = 'r';
        t['\t'] = 't';
        return t;
    }();

    std::FILE* m_out;
    std::unique_ptr<char[]> m_buffer;
    char* m_pos;
    std::vector<int> m_counts; // members or elements so far at each open level
    bool m_afterKey = false;
};

} // namespace floppex::cli
