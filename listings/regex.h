// Regular expressions of the query language over stored Windows-1252 bytes, through PCRE2
// (8-bit code units, no UTF mode, so letter case folds for A-Z and a-z only).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace floppex {

enum class LetterCase { Ignored, Counts };

class Regex {
public:
    /// Why a pattern did not compile: PCRE2's message and the byte offset it points at.
    struct Error {
        std::size_t offset = 0;
        std::string message;
    };

    /// Compiles pattern (bytes, as the stored texts are); with the JIT where the library
    /// has one.
    static std::optional<Regex> compile(std::string_view pattern, LetterCase letterCase,
                                        Error* error = nullptr);

    /// Whether the pattern occurs anywhere in text.
    bool search(std::string_view text) const;

    /// A copy shares the compiled pattern and has match data of its own, so that copies can
    /// search at the same time in different threads.
    Regex(const Regex& other);
    Regex& operator=(const Regex& other);
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
    ~Regex();

private:
    struct Code;
    struct MatchData;
    Regex() = default;
    std::shared_ptr<const Code> m_code;
    std::unique_ptr<MatchData> m_match;
};

} // namespace floppex
