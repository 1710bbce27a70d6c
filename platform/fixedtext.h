// Fixed-width text fields: N bytes of Windows-1252 text ending with a zero byte, so at
// most N - 1 characters; longer text is cut when stored.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace floppex {

template <std::size_t N> class FixedText {
    static_assert(N >= 1);

public:
    static constexpr std::size_t width = N;
    static constexpr std::size_t maxChars = N - 1;

    FixedText() { m_data[0] = '\0'; }
    FixedText(std::string_view text) { set(text); }

    /// Stores text cut to N - 1 characters (at the first zero byte, if any).
    void set(std::string_view text) {
        std::size_t n = std::min(text.size(), maxChars);
        if (n == 0) { // an empty view may have no data pointer at all
            std::memset(m_data, 0, N);
            return;
        }
        if (const void* z = std::memchr(text.data(), 0, n))
            n = static_cast<std::size_t>(static_cast<const char*>(z) - text.data());
        std::memcpy(m_data, text.data(), n);
        std::memset(m_data + n, 0, N - n);
    }
    FixedText& operator=(std::string_view text) {
        set(text);
        return *this;
    }

    std::string_view view() const { return std::string_view(m_data, length()); }
    std::string str() const { return std::string(view()); }
    std::size_t length() const {
        const void* z = std::memchr(m_data, 0, N);
        return z ? static_cast<std::size_t>(static_cast<const char*>(z) - m_data) : maxChars;
    }
    bool empty() const { return m_data[0] == '\0'; }
    /// The N stored bytes as they go to a file.
    const char* raw() const { return m_data; }
    /// Takes N bytes from a file; what follows the first zero carries no meaning.
    void setRaw(const void* bytes) {
        std::memcpy(m_data, bytes, N);
        m_data[N - 1] = '\0';
    }

    friend bool operator==(const FixedText& a, const FixedText& b) { return a.view() == b.view(); }

private:
    char m_data[N];
};

} // namespace floppex
