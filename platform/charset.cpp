// Windows-1252 <-> UTF-8.
#include "platform/charset.h"

#include <array>
#include <cstdint>

namespace floppex {
namespace {

// Code points of 0x80..0x9F in Windows-1252; 0 marks the undefined ones.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Returns the byte for a code point, or -1 when there is none. The code points 0x80 to 0x9F skip
// the identity ranges and match nothing in kHigh, so U+0081 gives -1 while U+20AC gives 0x80.
int toCp1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] != 0 && kHigh[i] == c) return static_cast<int>(0x80 + i);
    return -1;
}

// The UTF-8 forms of 0x80..0xFF: its length, then its bytes.
struct HighForm {
    std::uint8_t size;
    char bytes[3];
};
// Built at compile time from kHigh, indexed by the byte less 0x80. An undefined byte takes the
// form of U+FFFD, so every entry is two or three bytes long.
constexpr std::array<HighForm, 128> kHighForms = [] {
    std::array<HighForm, 128> t{};
    for (int b = 0x80; b < 0x100; ++b) {
        char32_t c = b < 0xA0 ? (kHigh[b - 0x80] ? kHigh[b - 0x80] : char32_t(0xFFFD)) : b;
        HighForm& f = t[b - 0x80];
        // Below 0x800 two bytes are enough: 0xE9 becomes C3 A9. The others need three: 0x80 is
        // U+20AC and becomes E2 82 AC.
        if (c < 0x800) {
            f = {2, {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}};
        } else {
            f = {3,
                 {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                  static_cast<char>(0x80 | (c & 0x3F))}};
        }
    }
    return t;
}();

} // namespace

// Copies three bytes without a branch even for a two-byte form, so out needs room for three each
// time. The returned end leaves the spare byte out, and the next character overwrites it.
char* appendCp1252AsUtf8(unsigned char byte, char* out) {
    const HighForm& f = kHighForms[byte & 0x7F];
    out[0] = f.bytes[0];
    out[1] = f.bytes[1];
    out[2] = f.bytes[2];
    return out + f.size;
}

std::size_t cp1252ToUtf8(std::string_view text, char* out) {
    char* at = out;
    for (unsigned char b : text) {
        if (b < 0x80)
            *at++ = static_cast<char>(b);
        else
            at = appendCp1252AsUtf8(b, at);
    }
    return static_cast<std::size_t>(at - out);
}

std::string cp1252ToUtf8(std::string_view text) {
    // Three bytes for each input byte is the worst case; the resize then cuts the string to what
    // was written.
    std::string out(3 * text.size(), '\0');
    out.resize(cp1252ToUtf8(text, out.data()));
    return out;
}

std::string utf8ToCp1252(std::string_view text, char replacement) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        char32_t c = 0;
        std::size_t len = 0;
        if (b < 0x80) {
            c = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            len = 4;
        }
        // A stray continuation byte has left len at 0, and a sequence cut off by the end of the
        // text is rejected before its missing bytes are read.
        bool good = len != 0 && i + len <= text.size();
        for (std::size_t k = 1; good && k < len; ++k) {
            auto cb = static_cast<unsigned char>(text[i + k]);
            if ((cb & 0xC0) != 0x80)
                good = false;
            else
                c = (c << 6) | (cb & 0x3F);
        }
        // Only one byte is passed over, so decoding resumes at the very next one: a text ending in
        // E2 82 yields two replacements.
        if (!good) {
            out.push_back(replacement);
            ++i;
            continue;
        }
        int mapped = toCp1252(c);
        // A well-formed character that has no byte yields one replacement however long it was,
        // since i moves by its whole length.
        out.push_back(mapped < 0 ? replacement : static_cast<char>(mapped));
        i += len;
    }
    return out;
}

namespace {
bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}
void appendHex(std::string& out, unsigned c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out.push_back(kHex[(c >> 4) & 0xF]);
    out.push_back(kHex[c & 0xF]);
}
} // namespace

void appendEscapedControls(std::string& out, std::string_view text) {
    // Start of the run not yet copied. Plain text is appended in whole runs between controls, so
    // "a", 0x0A, "b" comes out as a\x0Ab.
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isControl(static_cast<unsigned char>(text[i]))) continue;
        out.append(text.substr(from, i - from));
        appendHex(out, static_cast<unsigned char>(text[i]));
        from = i + 1;
    }
    // The tail after the last control, or the whole text if it had none; from may equal the size,
    // which gives an empty piece.
    out.append(text.substr(from));
}

std::string escapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscapedControls(out, text);
    return out;
}

std::string escapeControlsUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isControl(c)) {
            // Tested before the two-byte case, so C0 controls and DEL are escaped as single bytes.
            appendHex(out, c);
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // In UTF-8 the code points U+0080 to U+009F are C2 followed by a byte equal to the
            // code point, so C2 9B is written as \x9B. The increment consumes that second byte; C2
            // A0 is left as it is.
            appendHex(out, static_cast<unsigned char>(text[++i]));
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace floppex
