// Letter case as the catalogue knows it: only A-Z and a-z have two cases; every other
// byte, accented letters included, compares and stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace floppex {

constexpr char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
constexpr char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

/// The text with a-z turned into A-Z (and nothing else changed).
inline std::string asciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = asciiUpper(c);
    return out;
}
/// The text with A-Z turned into a-z (and nothing else changed).
inline std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = asciiLower(c);
    return out;
}

/// Equality ignoring the case of A-Z/a-z only.
constexpr bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

/// Three-way comparison where a-z count as A-Z and every other byte compares as an
/// unsigned value; a text that begins a longer one comes first. Folding up, not down,
/// matters: "_" sorts after the letters' upper case, as the sorted lists always had it.
constexpr int compareIgnoreCase(std::string_view a, std::string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(asciiUpper(a[i]));
        auto cb = static_cast<unsigned char>(asciiUpper(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace floppex
