// PCRE2 behind the query language's regular expressions.
#include "listings/regex.h"

// Must stand before pcre2.h, which takes from it the library that plain names such as pcre2_match
// refer to; 8 makes a code unit one byte.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <new>

namespace floppex {

struct Regex::Code {
    pcre2_code* code = nullptr;
    ~Code() { pcre2_code_free(code); }
};

// The scratch space pcre2_match writes its results to, sized for the pattern's capture groups.
// Copying is deleted because two owners would free the same block.
struct Regex::MatchData {
    pcre2_match_data* data = nullptr;
    explicit MatchData(const pcre2_code* code)
        : data(pcre2_match_data_create_from_pattern(code, nullptr)) {
        if (!data) throw std::bad_alloc();
    }
    ~MatchData() { pcre2_match_data_free(data); }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
};

// Fills error only on failure; the offset counts bytes of pattern.
std::optional<Regex> Regex::compile(std::string_view pattern, LetterCase letterCase, Error* error) {
    int code = 0;
    PCRE2_SIZE offset = 0;
    std::uint32_t options = letterCase == LetterCase::Ignored ? PCRE2_CASELESS : 0;
    pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()),
                                         pattern.size(), options, &code, &offset, nullptr);
    if (!compiled) {
        if (error) {
            PCRE2_UCHAR text[256];
            // A negative n means that no complete message was written, so the fixed text stands
            // in.
            int n = pcre2_get_error_message(code, text, sizeof text);
            error->offset = offset;
            error->message = n > 0
                                 ? std::string(reinterpret_cast<const char*>(text), std::size_t(n))
                                 : std::string("not a regular expression");
        }
        return std::nullopt;
    }
    // The JIT is a speed-up only: where it is missing the interpreter gives the same answers.
    pcre2_jit_compile(compiled, PCRE2_JIT_COMPLETE);
    auto holder = std::make_shared<Code>();
    holder->code = compiled;
    Regex r;
    r.m_code = std::move(holder);
    r.m_match = std::make_unique<MatchData>(compiled);
    return r;
}

// Though const, this writes to the match data behind m_match, so one Regex must not search in two
// threads at once.
bool Regex::search(std::string_view text) const {
    // An empty view may carry no pointer; PCRE2 wants one.
    const char* at = text.empty() ? "" : text.data();
    int rc = pcre2_match(m_code->code, reinterpret_cast<PCRE2_SPTR>(at), text.size(), 0, 0,
                         m_match->data, nullptr);
    // A match gives a positive count; no match (-1) and errors such as an exceeded match limit are
    // negative, and both read as false.
    return rc >= 0;
}

// other must not be moved from: its m_code is dereferenced.
Regex::Regex(const Regex& other)
    : m_code(other.m_code), m_match(std::make_unique<MatchData>(other.m_code->code)) {}

Regex& Regex::operator=(const Regex& other) {
    if (this != &other) {
        m_code = other.m_code;
        m_match = std::make_unique<MatchData>(m_code->code);
    }
    return *this;
}

// Defaulted here because destroying m_match needs MatchData complete, which the header only
// declares.
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;
Regex::~Regex() = default;

} // namespace floppex
