// JSON written as it goes, laid out as a document indented by two spaces: members and
// elements each on a line of their own, empty arrays and objects as [] and {}. Nothing but
// a small buffer is held, so the JSON of a million entries costs no memory of its own.
#pragma once

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace floppex::cli {

/// A text in UTF-8 as a JSON string: quoted, with the two-character escapes and other
/// control characters as \u00xx.
inline void appendJsonString(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

class JsonWriter {
public:
    explicit JsonWriter(std::FILE* out) : m_out(out) { m_buffer.reserve(kFlushAt + 4096); }
    ~JsonWriter() { flush(); }
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void key(std::string_view k) {
        item();
        string(k);
        m_buffer += ": ";
        m_afterKey = true;
    }
    /// A text in UTF-8.
    void value(std::string_view utf8) {
        item();
        string(utf8);
    }
    template <class T>
    requires std::is_integral_v<T>
    void value(T n) {
        item();
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        m_buffer.append(digits, end);
    }
    /// The line end after the document, and everything out to the file.
    void finish() {
        m_buffer += '\n';
        flush();
    }

private:
    static constexpr std::size_t kFlushAt = 1 << 16;

    // A new member or element: the comma after the one before, its line and indent.
    void item() {
        if (m_afterKey) {
            m_afterKey = false;
            return;
        }
        if (m_counts.empty()) return;
        if (m_counts.back()++ > 0) m_buffer += ',';
        m_buffer += '\n';
        m_buffer.append(2 * m_counts.size(), ' ');
        if (m_buffer.size() >= kFlushAt) flush();
    }
    void open(char c) {
        item();
        m_buffer += c;
        m_counts.push_back(0);
    }
    void close(char c) {
        const bool empty = m_counts.back() == 0;
        m_counts.pop_back();
        if (!empty) {
            m_buffer += '\n';
            m_buffer.append(2 * m_counts.size(), ' ');
        }
        m_buffer += c;
    }
    void string(std::string_view text) { appendJsonString(m_buffer, text); }
    void flush() {
        if (m_buffer.empty()) return;
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out);
        m_buffer.clear();
    }

    std::FILE* m_out;
    std::string m_buffer;
    std::vector<int> m_counts; // members or elements so far at each open level
    bool m_afterKey = false;
};

} // namespace floppex::cli
