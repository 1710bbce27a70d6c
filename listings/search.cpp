// File search: name patterns, comment hits and the guarded result list.
#include "listings/search.h"

#include "catalogue/boxfile.h"
#include "catalogue/boxformat.h"
#include "catalogue/sidecar.h"
#include "listings/textforms.h"
#include "platform/charset.h"
#include "platform/codepage.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace floppex {
namespace {

NamePattern::Part makePart(std::string_view text) {
    NamePattern::Part p;
    p.text = std::string(text);
    p.length = static_cast<int>(text.size());
    std::size_t star = text.find('*');
    p.star = star == std::string_view::npos ? p.length : static_cast<int>(star);
    for (std::size_t i = 0; i < 16 && i < text.size(); ++i) {
        if (text[i] == '?') continue;
        p.value[i / 8] |= std::uint64_t(static_cast<unsigned char>(text[i])) << (8 * (i % 8));
        p.care[i / 8] |= std::uint64_t(0xFF) << (8 * (i % 8));
    }
    for (int n = 0; n <= 12; ++n)
        p.tailOk[n] = n < p.star ? text[static_cast<std::size_t>(n)] == '?'
                                 : (p.star < p.length || n == p.length);
    return p;
}

// Word-wise helpers over little-endian 8-byte words.
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// 0x80 in each byte of x that is 0, exactly (no false positives from borrows).
inline std::uint64_t zeroBytes(std::uint64_t x) {
    return ~(((x & ~kHighs) + ~kHighs) | x) & kHighs;
}

// a-z to A-Z in each byte; bytes from 0x80 up are left alone.
inline std::uint64_t foldWord(std::uint64_t w) {
    std::uint64_t h = w & ~kHighs;
    std::uint64_t geA = h + (0x80 - 'a') * kOnes, gtZ = h + (0x80 - 'z' - 1) * kOnes;
    return w - (((geA & ~gtZ) & ~w & kHighs) >> 2);
}

// The low n bytes set; n below 0 counts as 0 and above 8 as 8. Branch-free, since name
// lengths vary from entry to entry and a mispredicted branch costs more than the match.
inline std::uint64_t lowBytes(int n) {
    n = n < 0 ? 0 : n;
    return ((std::uint64_t(1) << ((8 * n) & 63)) - 1) | (std::uint64_t(0) - std::uint64_t(n >= 8));
}

inline std::uint64_t load64(const unsigned char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

#ifdef __SIZEOF_INT128__
constexpr bool kWordWise = std::endian::native == std::endian::little;
__extension__ using Word128 = unsigned __int128;
#else
constexpr bool kWordWise = false;
#endif

constexpr std::size_t kSearchedCommentChars = 50;
constexpr std::size_t kShownCommentChars = 40;

} // namespace

// The part rule compares positions 0 up to and including the shorter length, so the
// end of the shorter part takes part too: "*" ends with a match; "?" takes any character
// and also the end of the name part; any other character must be equal. Worked out once
// for the pattern, that is: the positions before the name's end and before the first "*"
// agree, and then either the name ended on a "?", or the pattern has a "*" there, or both
// parts end together.
bool NamePattern::Part::matches(const char* name, int nameLength, const CaseFold& fold) const {
    const int compared = nameLength < star ? nameLength : star;
    for (int i = 0; i < compared; ++i) {
        const char p = text[static_cast<std::size_t>(i)];
        if (p != '?' &&
            static_cast<unsigned char>(p) != fold.folded(static_cast<unsigned char>(name[i])))
            return false;
    }
    if (nameLength < star) return text[static_cast<std::size_t>(nameLength)] == '?';
    return star < length || nameLength == length;
}

bool NamePattern::Part::matchesWords(std::uint64_t w0, std::uint64_t w1, int nameLength) const {
    const int compared = nameLength < star ? nameLength : star; // at most 12
    std::uint64_t m0 = lowBytes(compared), m1 = lowBytes(compared - 8);
    std::uint64_t differ = ((w0 ^ value[0]) & care[0] & m0) | ((w1 ^ value[1]) & care[1] & m1);
    return (differ == 0) & tailOk[nameLength];
}

// Base part and extension part at the last period; a text without one has its first 8
// characters as base and three blanks as extension.
NamePattern::NamePattern(std::string_view searchText, const CaseFold& fold) : m_fold(&fold) {
    const std::string upper = fold.fold(searchText);
    for (char c : upper)
        m_beyondAscii |= fold.foldsBeyondAscii(static_cast<unsigned char>(c));
    std::string_view text(upper);
    std::size_t dot = text.rfind('.');
    if (dot == std::string_view::npos) {
        m_base = makePart(text.substr(0, 8));
        m_ext = makePart("   ");
    } else {
        m_base = makePart(text.substr(0, dot));
        m_ext = makePart(text.substr(dot));
    }
    m_extWithoutPeriod = m_ext.matches("   ", 3, fold);
    // A name's byte matches a pattern's when it is the byte or its case partner.
    auto lanes = [&fold](const Part& part, Lanes& l, int at, unsigned& care) {
        for (std::size_t i = 0; i < part.text.size() && at + int(i) < 16; ++i) {
            char c = part.text[i];
            l.upper[std::size_t(at) + i] = static_cast<unsigned char>(c);
            l.lower[std::size_t(at) + i] = fold.partner(static_cast<unsigned char>(c));
            if (c != '?' && i < 16) care |= 1u << i;
        }
    };
    lanes(m_base, m_baseLanes, 0, m_baseCare);
    for (std::size_t i = 0; i < 8 && i < m_base.text.size(); ++i) {
        const char c = m_base.text[i];
        // The prefix is compared after the word-wise fold, which knows only A-Z.
        if (c == '*' || c == '?' || fold.foldsBeyondAscii(static_cast<unsigned char>(c))) break;
        m_prefix |= std::uint64_t(static_cast<unsigned char>(c)) << (8 * i);
        m_prefixMask |= std::uint64_t(0xFF) << (8 * i);
    }
    for (int at = 0; at < 13; ++at) {
        unsigned ignored = 0;
        lanes(m_ext, m_extLanes[at], at, at == 0 ? m_extCare : ignored);
    }
    if (fold.doubleByte())
        m_ascii = std::make_shared<const NamePattern>(upper, CaseFold::shiftJisAscii());
}

bool NamePattern::matchesEntry(const FileEntry& entry) const {
    // The 13 name bytes and the entry's padding behind them lie within the entry.
    static_assert(offsetof(FileEntry, name) + 16 <= sizeof(FileEntry));
    return matchesRaw(reinterpret_cast<const unsigned char*>(&entry) + offsetof(FileEntry, name));
}

bool NamePattern::matchesDoubleByte(const unsigned char* at) const {
    // Shift-JIS names without a byte from 0x80 up are ASCII; others are folded a
    // character at a time before they are compared.
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const unsigned zeros =
        unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()))) | 0x1000u;
    const int n = std::countr_zero(zeros);
    if ((unsigned(_mm_movemask_epi8(v)) & ((1u << n) - 1)) == 0)
        return m_ascii->matchesRawAs<false>(at);
#else
    int n = 0;
    while (n < 13 && at[n])
        ++n;
    if ((((load64(at) & lowBytes(n)) | (load64(at + 8) & lowBytes(n - 8))) & kHighs) == 0)
        return m_ascii->matchesRawAs<false>(at);
#endif
    unsigned char folded[16];
    std::memcpy(folded, at, sizeof folded);
    m_fold->foldInPlace(reinterpret_cast<char*>(folded), std::size_t(n));
    return matchesRawAs<true>(folded);
}

template <bool Prefolded> bool NamePattern::matchesRawAs(const unsigned char* at) const {
    // A name that matches begins with the base part's characters before its first wildcard
    // (a name shorter than them, or with its period among them, matches no more than one
    // that differs in them).
    const std::uint64_t head = Prefolded ? load64(at) : foldWord(load64(at));
    if ((head & m_prefixMask) != m_prefix) return false;
#if defined(__SSE2__)
    // The 13 name bytes and the three behind them, read as one vector; bytes from the
    // name's zero on (or from the 13th, which ends every name) are masked out.
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    unsigned zeros = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()))) | 0x1000u;
    int length = std::countr_zero(zeros); // at most 12: the 13th byte is always 0
    unsigned live = (1u << length) - 1;
    unsigned dots = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')))) & live;
    auto equal = [&v](const Lanes& l) {
        __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l.upper));
        __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l.lower));
        return unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, up), _mm_cmpeq_epi8(v, lo))));
    };
    auto partOk = [](const Part& p, unsigned eq, unsigned care, int from, int n) {
        int compared = n < p.star ? n : p.star;
        unsigned differ = ~eq & (care << from) & (((1u << compared) - 1) << from);
        return (differ == 0) & p.tailOk[n];
    };
    if (dots == 0)
        return m_extWithoutPeriod &
               partOk(m_base, equal(m_baseLanes), m_baseCare, 0, length < 8 ? length : 8);
    int dot = 31 - std::countl_zero(dots);
    // Both parts are worked out and then combined, without a branch between them.
    bool base = partOk(m_base, equal(m_baseLanes), m_baseCare, 0, dot);
    bool ext = partOk(m_ext, equal(m_extLanes[dot]), m_extCare, dot, length - dot);
    return base & ext;
#else
    EntryName field;
    field.setRaw(at);
    return matchesField(field);
#endif
}

bool NamePattern::matchesRaw(const unsigned char* at) const {
    if (m_fold->doubleByte()) [[unlikely]]
        return matchesDoubleByte(at);
    return matchesRawAs<false>(at);
}

bool NamePattern::matches(std::string_view name) const {
    if (m_fold->doubleByte()) return matchesFolded(m_fold->fold(name));
    return matchesFolded(name);
}

bool NamePattern::matchesFolded(std::string_view name) const {
    const CaseFold& fold = *m_fold;
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return m_base.matches(name.data(), static_cast<int>(name.size() < 8 ? name.size() : 8),
                              fold) &&
               m_ext.matches("   ", 3, fold);
    return m_base.matches(name.data(), static_cast<int>(dot), fold) &&
           m_ext.matches(name.data() + dot, static_cast<int>(name.size() - dot), fold);
}

bool NamePattern::matchesField(const EntryName& field) const {
#ifdef __SIZEOF_INT128__
    if (kWordWise && !m_beyondAscii && !m_fold->doubleByte()) {
        // The 13 stored bytes as two words read straight from the field (the second read
        // overlaps the first so as not to pass the field's end).
        const auto* raw = reinterpret_cast<const unsigned char*>(field.raw());
        std::uint64_t w0 = load64(raw), w1 = load64(raw + 5) >> 24;
        // The 13th byte is always 0, so a zero byte is found.
        std::uint64_t z0 = zeroBytes(w0), z1 = zeroBytes(w1 | ~lowBytes(5));
        int length = (std::countr_zero(z0) >> 3) + ((std::countr_zero(z1) >> 3) & -int(z0 == 0));
        std::uint64_t k0 = lowBytes(length), k1 = lowBytes(length - 8);
        w0 = foldWord(w0 & k0);
        w1 = foldWord(w1 & k1);
        constexpr std::uint64_t dots = '.' * kOnes;
        std::uint64_t d0 = zeroBytes(w0 ^ dots) & k0, d1 = zeroBytes(w1 ^ dots) & k1;
        // The last period: its byte's high bit is the highest bit set of d1:d0.
        const bool hasDot = (d0 | d1) != 0;
        int top = d1 ? 127 - std::countl_zero(d1) : 63 - std::countl_zero(d0);
        int dot = hasDot ? top >> 3 : 0;
        // Without a period: the first 8 characters, and three blanks as extension.
        int baseLength = hasDot ? dot : (length < 8 ? length : 8);
        Word128 ext = ((Word128(w1) << 64) | w0) >> (8 * dot);
        std::uint64_t e0 = hasDot ? std::uint64_t(ext) : 0x202020u;
        std::uint64_t e1 = hasDot ? std::uint64_t(ext >> 64) : 0;
        int extLength = hasDot ? length - dot : 3;
        bool baseOk = m_base.matchesWords(w0, hasDot ? w1 : 0, baseLength);
        bool extOk = m_ext.matchesWords(e0, e1, extLength);
        return baseOk & extOk;
    }
#endif
    return matchesFieldBytewise(field);
}

bool NamePattern::matchesFieldBytewise(const EntryName& field) const {
    // One pass over the stored bytes for the length and the last period.
    const char* s = field.raw();
    int length = 0, dot = -1;
    for (; length < 12 && s[length]; ++length)
        if (s[length] == '.') dot = length;
    char folded[13];
    if (m_fold->doubleByte()) {
        std::memcpy(folded, s, std::size_t(length));
        m_fold->foldInPlace(folded, std::size_t(length));
        s = folded;
    }
    const CaseFold& fold = *m_fold;
    if (dot < 0)
        return m_base.matches(s, length < 8 ? length : 8, fold) && m_ext.matches("   ", 3, fold);
    return m_base.matches(s, dot, fold) && m_ext.matches(s + dot, length - dot, fold);
}

bool nameMatches(std::string_view name, std::string_view pattern, const CaseFold& fold) {
    return NamePattern(pattern, fold).matches(name);
}

bool containsUpper(std::string_view text, std::string_view needle, const CaseFold& fold) {
    if (needle.empty()) return true;
    if (needle.size() > text.size()) return false;
    if (fold.doubleByte()) {
        // Folded a character at a time (on the stack for a comment's few bytes), and
        // matched only where a character starts.
        char small[64];
        std::string large;
        char* at = small;
        if (text.size() > sizeof small) {
            large.assign(text);
            at = large.data();
        } else {
            std::memcpy(small, text.data(), text.size());
        }
        fold.foldInPlace(at, text.size());
        const std::string_view folded(at, text.size());
        for (std::size_t i = 0; i + needle.size() <= folded.size();
             i += std::size_t(fold.characterBytes(static_cast<unsigned char>(folded[i]))))
            if (folded[i] == needle[0] && folded.compare(i, needle.size(), needle) == 0)
                return true;
        return false;
    }
    auto f = [&fold](char c) {
        return static_cast<char>(fold.folded(static_cast<unsigned char>(c)));
    };
    const char first = needle[0];
    const std::size_t last = text.size() - needle.size();
    for (std::size_t i = 0; i <= last; ++i) {
        if (f(text[i]) != first) continue;
        std::size_t k = 1;
        while (k < needle.size() && f(text[i + k]) == needle[k])
            ++k;
        if (k == needle.size()) return true;
    }
    return false;
}

std::string_view commentShown(std::string_view commentText) {
    std::size_t at = commentText.find("Archive");
    if (at != std::string_view::npos && at >= 5)
        return commentText.substr(0, at < kShownCommentChars ? at : kShownCommentChars);
    return commentText;
}

std::string_view boxNameOf(std::string_view path) {
    std::size_t sep = path.find_last_of("/\\");
    return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

CaseBlindNeedle::CaseBlindNeedle(std::string_view text, const CaseFold& fold)
    : m_fold(&fold), m_upper(fold.fold(text)) {
#if defined(__SSE2__)
    auto lanes = [this](std::size_t i, __m128i& upper, __m128i& lower) {
        char c = i < m_upper.size() ? m_upper[i] : '\0';
        upper = _mm_set1_epi8(c);
        lower = _mm_set1_epi8(static_cast<char>(m_fold->partner(static_cast<unsigned char>(c))));
    };
    lanes(0, m_firstUpper, m_firstLower);
    lanes(1, m_secondUpper, m_secondLower);
#endif
    if (fold.doubleByte())
        m_ascii = std::make_shared<const CaseBlindNeedle>(m_upper, CaseFold::shiftJisAscii());
}

SearchMatcher::SearchMatcher(std::string_view searchText, const CaseFold& fold)
    : m_needle(searchText, fold), m_pattern(searchText, fold) {}

std::string_view SearchMatcher::commentText(const DiskRecord& disk, const FileEntry& e,
                                            bool& hasComment) {
    // An index outside the disk's comments (a damaged catalogue) counts as no comment.
    hasComment = e.commentIndex >= 0 && e.commentIndex < disk.comments.size();
    if (!hasComment) return {};
    return disk.comments[e.commentIndex].text.view().substr(0, kSearchedCommentChars);
}

bool CaseBlindNeedle::inComment(const CommentText& comment) const {
    const std::size_t n = m_upper.size();
    if (n == 0) return true;
    if (m_fold->doubleByte()) {
        // A comment without a byte from 0x80 up is ASCII.
        const auto* s = reinterpret_cast<const unsigned char*>(comment.raw());
        for (std::size_t k = 0; k < 5; ++k) {
            const std::uint64_t w = load64(s + 8 * k), z = zeroBytes(w);
            const std::uint64_t live = z ? (z ^ (z - 1)) >> 1 : ~std::uint64_t(0);
            if (w & live & kHighs) return inCommentBytewise(comment);
            if (z) break;
        }
        return m_ascii->inComment(comment);
    }
#if defined(__SSE2__)
    {
        // Where the needle's first two characters stand (either case), over the field's 41
        // bytes read as three overlapping vectors; the scalar check runs only there.
        const auto* s = reinterpret_cast<const unsigned char*>(comment.raw());
        __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 25));
        auto where = [&](__m128i a, __m128i b) {
            auto m = [&](__m128i v) {
                return std::uint64_t(unsigned(
                    _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)))));
            };
            return m(v0) | (m(v1) << 16) | (m(v2) << 25);
        };
        std::uint64_t zeros = where(_mm_setzero_si128(), _mm_setzero_si128());
        int length = std::countr_zero(zeros); // at most 40: the 41st byte is always 0
        if (std::size_t(length) < n) return false;
        std::uint64_t cand = where(m_firstUpper, m_firstLower) &
                             ((std::uint64_t(1) << (std::size_t(length) - n + 1)) - 1);
        if (n > 1) cand &= where(m_secondUpper, m_secondLower) >> 1;
        for (; cand; cand &= cand - 1) {
            std::size_t i = std::size_t(std::countr_zero(cand));
            std::size_t j = 2;
            while (j < n && m_fold->folded(s[i + j]) == static_cast<unsigned char>(m_upper[j]))
                ++j;
            if (j >= n) return true;
        }
        return false;
    }
#endif
    if (!kWordWise || m_fold->foldsBeyondAscii(static_cast<unsigned char>(m_upper[0])))
        return inCommentBytewise(comment);
    // Candidates for the needle's first character, found eight bytes at a time over the
    // first 40 bytes (the 41st is the field's closing zero), up to the text's end.
    const auto* s = reinterpret_cast<const unsigned char*>(comment.raw());
    const std::uint64_t first = std::uint64_t(static_cast<unsigned char>(m_upper[0])) * kOnes;
    for (std::size_t k = 0; k < 5; ++k) {
        std::uint64_t w = load64(s + 8 * k);
        std::uint64_t z = zeroBytes(w);
        // Bytes up to the text's end count (the end itself cannot be a candidate).
        std::uint64_t live = z ? (z ^ (z - 1)) >> 1 : ~std::uint64_t(0);
        std::uint64_t cand = zeroBytes(foldWord(w) ^ first) & live & kHighs;
        for (; cand; cand &= cand - 1) {
            std::size_t i = 8 * k + std::size_t(std::countr_zero(cand) >> 3);
            std::size_t j = 1;
            while (j < n && i + j < 40 && s[i + j] &&
                   m_fold->folded(s[i + j]) == static_cast<unsigned char>(m_upper[j]))
                ++j;
            if (j == n) return true;
        }
        if (z) return false;
    }
    return false;
}

bool CaseBlindNeedle::inCommentBytewise(const CommentText& comment) const {
    // Scans up to the field's zero byte, which ends every stored comment within its 41
    // bytes, so the text's length is never needed.
    const char* s = comment.raw();
    const std::size_t n = m_upper.size();
    if (n == 0) return true;
    constexpr std::size_t limit =
        kSearchedCommentChars < CommentText::width ? kSearchedCommentChars : CommentText::width;
    if (m_fold->doubleByte())
        return containsUpper(comment.view().substr(0, limit), m_upper, *m_fold);
    auto f = [this](char c) {
        return static_cast<char>(m_fold->folded(static_cast<unsigned char>(c)));
    };
    const char first = m_upper[0];
    for (std::size_t i = 0; i < limit && s[i]; ++i) {
        if (f(s[i]) != first) continue;
        std::size_t k = 1;
        while (k < n && i + k < limit && f(s[i + k]) == m_upper[k])
            ++k;
        if (k == n) return true;
    }
    return false;
}

bool SearchMatcher::hits(const DiskRecord& disk, const FileEntry& e) const {
    if (e.commentIndex >= 0 && e.commentIndex < disk.comments.size() &&
        commentHits(disk.comments[e.commentIndex].text))
        return true;
    return m_pattern.matchesEntry(e);
}

SearchResultList::SearchResultList(MemoryProbe probe) : m_probe(std::move(probe)) {}

MessageRequest SearchResultList::refusalMessage(int count) {
    return {kPartialSearchText,
            count >= kMaxListItems - 1 ? kSearchFileLimitCaption : kOutOfMemoryCaption, Buttons::Ok,
            Icon::None, Owner::None};
}

bool SearchResultList::guardedInsert(SearchResult result) {
    const int count = static_cast<int>(m_results.size());
    const bool refused = (count >= m_capacity && m_probe &&
                          !m_probe(static_cast<std::size_t>(m_capacity + m_growth) * 4)) ||
                         count >= kMaxListItems;
    if (refused) return false;
    try {
        // The capacity is the list's bookkeeping for the memory test; the storage
        // itself grows geometrically, so that collecting stays linear.
        m_results.push_back(std::move(result));
        if (count >= m_capacity) m_capacity += m_growth;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::string searchCell(const SearchResult& r, int column, DateOrder order) {
    switch (column) {
    case 0:
        return r.boxName;
    case 1:
        return r.name;
    case 2:
        return sizeText(r.size);
    case 3:
        return dateText(r.dateTime, order);
    case 4:
        return timeText(r.dateTime);
    case 5:
        return r.diskTitle;
    case 6:
        return r.comment;
    default:
        return {};
    }
}

std::string searchCellUtf8(const SearchResult& r, int column, DateOrder order) {
    if (column == 1 || column == 6) return codePageToUtf8(searchCell(r, column, order), r.codePage);
    return cp1252ToUtf8(searchCell(r, column, order));
}

std::string searchLine(const SearchResult& r, DateOrder order) {
    std::string line;
    for (int c = 0; c < kSearchColumns; ++c) {
        if (c) line += '\t';
        appendEscapedControls(line, searchCellUtf8(r, c, order)); // the line goes to terminals
    }
    return line;
}

SearchRun::SearchRun(std::string_view searchText, MemoryProbe probe)
    : m_matcher(searchText), m_utf8(cp1252ToUtf8(searchText)), m_list(std::move(probe)) {}

SearchRun SearchRun::forUtf8(std::string_view utf8, MemoryProbe probe) {
    // Folded first, so that a letter 1252 has in one case only is found in the other.
    const std::optional<std::string> folded = caseFold(kBoxCodePage).foldUtf8(utf8);
    SearchRun run((folded ? *folded : utf8ToCp1252(utf8)).substr(0, kSearchTextChars),
                  std::move(probe));
    run.m_utf8 = std::string(utf8);
    run.m_unwritableIn1252 = !folded;
    return run;
}

void SearchRun::readInCodePages(int defaultCodePage) {
    m_inCodePages = true;
    m_defaultCodePage = isKnownCodePage(defaultCodePage) ? defaultCodePage : kBoxCodePage;
}

const SearchMatcher* SearchRun::matcherFor(int codePage) {
    if (codePage == kBoxCodePage) return m_unwritableIn1252 ? nullptr : &m_matcher;
    auto it = m_matchers.find(codePage);
    if (it == m_matchers.end()) {
        std::optional<SearchMatcher> matcher;
        const CaseFold& fold = caseFold(codePage);
        if (std::optional<std::string> bytes = fold.foldUtf8(m_utf8)) {
            bytes->resize(wholeCharacterPrefix(*bytes, kSearchTextChars, codePage));
            matcher.emplace(*bytes, fold);
        }
        it = m_matchers.emplace(codePage, std::move(matcher)).first;
    }
    return it->second ? &*it->second : nullptr;
}

int SearchRun::codePageOf(const DiskRecord& disk, const DiskCodePages* pages) const {
    if (pages && !pages->empty())
        if (auto it = pages->find(sidecarKey(disk.title.view())); it != pages->end())
            if (isKnownCodePage(it->second)) return it->second;
    return m_defaultCodePage;
}

bool SearchRun::add(const std::string& boxPath, const DiskRecord& disk, const FileEntry& e,
                    int index, int codePage) {
    bool hasComment = false;
    std::string_view text = SearchMatcher::commentText(disk, e, hasComment);
    SearchResult r;
    r.dateTime = e.dateTime;
    r.size = e.size;
    r.name = e.name.str();
    if (hasComment) r.comment = std::string(commentShown(text));
    r.diskTitle = disk.title.str();
    r.boxName = std::string(boxNameOf(boxPath));
    r.boxPath = boxPath;
    r.entryIndex = index;
    r.codePage = codePage;
    const int count = static_cast<int>(m_list.results().size());
    if (m_list.guardedInsert(std::move(r))) return true;
    m_outcome.partial = true;
    m_outcome.message = SearchResultList::refusalMessage(count);
    return false;
}

bool SearchRun::search(const StorageBox& box) {
    if (stopped()) return false;
    for (const auto& disk : box.disks) {
        const int codePage =
            m_inCodePages ? effectiveCodePage(box, *disk, m_defaultCodePage) : kBoxCodePage;
        const SearchMatcher* matcher = matcherFor(codePage);
        if (!matcher) continue;
        const auto& files = disk->files.items();
        for (std::size_t i = 0; i < files.size(); ++i)
            if (matcher->hits(*disk, files[i]) &&
                !add(box.path, *disk, files[i], static_cast<int>(i), codePage))
                return false;
    }
    return true;
}

bool SearchRun::searchFile(InStream& in, const std::string& boxPath) {
    if (stopped()) return false;
    BoxDiskReader reader(in);
    DiskRecord disk;
    std::span<const std::uint8_t> entries;
    FileEntry e;
    // The code pages from the sidecar beside the file, as reading the box would take them.
    const DiskCodePages pages = m_inCodePages ? readSidecarCodePages(boxPath) : DiskCodePages{};
    while (reader.next(disk, entries)) {
        const int codePage = m_inCodePages ? codePageOf(disk, &pages) : kBoxCodePage;
        const SearchMatcher* matcher = matcherFor(codePage);
        if (!matcher) continue;
        const std::size_t count = entries.size() / boxformat::FileEntrySize;
        for (std::size_t i = 0; i < count; ++i) {
            decodeFileEntry(entries.data() + i * boxformat::FileEntrySize, e);
            if (matcher->hits(disk, e) && !add(boxPath, disk, e, static_cast<int>(i), codePage))
                return false;
        }
    }
    return in.ok();
}

SearchOutcome SearchRun::finish() {
    m_outcome.results = m_list.take();
    return std::move(m_outcome);
}

SearchOutcome searchBoxes(std::span<const StorageBox* const> boxes, std::string_view searchText,
                          MemoryProbe probe, int defaultCodePage) {
    SearchRun run(searchText, std::move(probe));
    run.readInCodePages(defaultCodePage);
    for (const StorageBox* box : boxes)
        if (!run.search(*box)) break;
    return run.finish();
}

} // namespace floppex
