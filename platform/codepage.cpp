// Code page conversions through the C library's iconv, one converter of each direction and
// code page kept for each thread.
#include "platform/codepage.h"

#include "platform/asciicase.h"
#include "platform/charset.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <iconv.h>
#include <locale.h>
#include <map>
#include <memory>
#include <vector>
#include <wctype.h>

namespace floppex {

namespace {

// Turns the bytes of a code page into UTF-8 or Windows-1252 text and back, and builds the tables
// that match such bytes without regard to case. Page 0, 1252 and unknown numbers go to the cp1252
// functions; the others run through a Converter from the calling thread's cache, with the same
// cp1252 functions as fallback when iconv cannot open the page. For single-byte pages CaseFold
// fills its tables by decoding every byte with codePageToUtf8, so folding rests on the
// conversions. The folds that caseFold() hands out are built on its first call and only read
// afterwards.
constexpr std::array<int, 6> kCodePages = {437, 850, 852, 866, 932, 1252};

// Numbers without a case of their own get CP1252; the conversions below send such numbers
// elsewhere before they ask for a converter.
const char* iconvName(int codePage) {
    switch (codePage) {
    case 437:
        return "CP437";
    case 850:
        return "CP850";
    case 852:
        return "CP852";
    case 866:
        return "CP866";
    case 932:
        return "CP932";
    default:
        return "CP1252";
    }
}

// Owns one iconv descriptor and closes it in the destructor, so a copy would close it twice. A
// failed open still makes an object: ok() must be asked before run().
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // iconv_open() says it failed with (iconv_t)-1, so that value must be formed.
    bool ok() const {
        return m_cd != reinterpret_cast<iconv_t>(-1); // NOLINT(performance-no-int-to-ptr)
    }

    // Converts in; an input sequence it cannot take is skipped (one byte, or one UTF-8
    // character) and stands as bad in the output.
    std::string run(std::string_view in, std::string_view bad, bool utf8Input) {
        std::string out;
        out.reserve(in.size() * 2);
        // The descriptor is reused from call to call, so any state left by the last text is
        // dropped first.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t left = in.size();
        char buffer[256];
        while (left > 0) {
            char* dst = buffer;
            std::size_t room = sizeof buffer;
            std::size_t r = iconv(m_cd, &src, &left, &dst, &room);
            // iconv stops at a bad sequence after writing what came before it, so the output is
            // taken before r is looked at.
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            // After a success left is 0 and the loop ends. With E2BIG the buffer was merely full,
            // and the next turn goes on from the moved src.
            if (r != static_cast<std::size_t>(-1)) continue;
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: a sequence the code page lacks, or one cut off at the end.
            std::size_t skip = 1;
            // src stands at the start of the refused sequence. The lead byte gives its length:
            // 0xE2 skips 3 bytes, so one character leaves one replacement and not three. A stray
            // continuation byte skips 1.
            if (utf8Input) {
                const auto lead = static_cast<unsigned char>(*src);
                skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
                // left is unsigned: a character cut off at the end would wrap it round, and the
                // loop would run past the input.
                if (skip > left) skip = left;
            }
            // bad goes out unconverted, so it has to be in the output's encoding already.
            out += bad;
            src += skip;
            left -= skip;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t m_cd;
};

// A descriptor carries conversion state, so two threads must not use one at once; the thread_local
// map needs no lock. A converter that failed to open stays cached too, which is why callers check
// ok() on every use. Entries are not removed, so the reference holds until the thread ends.
Converter& converter(int codePage, bool toUtf8) {
    thread_local std::map<std::pair<int, bool>, std::unique_ptr<Converter>> converters;
    auto& c = converters[{codePage, toUtf8}];
    if (!c)
        c = toUtf8 ? std::make_unique<Converter>("UTF-8", iconvName(codePage))
                   : std::make_unique<Converter>(iconvName(codePage), "UTF-8");
    return *c;
}

// Unknown numbers count as the box's page, so a page that gets past this test is 437, 850, 852,
// 866 or 932.
bool isBoxCodePage(int codePage) {
    return codePage == 0 || codePage == kBoxCodePage || !isKnownCodePage(codePage);
}

} // namespace

std::span<const int> knownCodePages() {
    return kCodePages;
}

bool isKnownCodePage(int codePage) {
    for (int c : kCodePages)
        if (c == codePage) return true;
    return false;
}

std::string codePageTitle(int codePage) {
    switch (codePage) {
    case 437:
        return "437 (DOS, United States)";
    case 850:
        return "850 (DOS, Western Europe)";
    case 852:
        return "852 (DOS, Central Europe)";
    case 866:
        return "866 (DOS, Cyrillic)";
    case 932:
        return "932 (Shift-JIS, Japanese)";
    case 1252:
        return "1252 (Windows, Western)";
    default:
        return std::to_string(codePage);
    }
}

int defaultCodePage(const Profile& profile) {
    const int chosen = profile.getInt("Floppex", "CodePage", kBoxCodePage);
    return isKnownCodePage(chosen) ? chosen : kBoxCodePage;
}

// The replacement is U+FFFD written in UTF-8. Refused bytes are skipped singly here, so the byte
// after a refused Shift-JIS lead byte is tried again as the start of a character.
std::string codePageToUtf8(std::string_view bytes, int codePage) {
    if (isBoxCodePage(codePage)) return cp1252ToUtf8(bytes);
    Converter& c = converter(codePage, true);
    if (!c.ok()) return cp1252ToUtf8(bytes);
    return c.run(bytes, "\xEF\xBF\xBD", false);
}

std::string utf8ToCodePage(std::string_view utf8, int codePage, char replacement) {
    if (isBoxCodePage(codePage)) return utf8ToCp1252(utf8, replacement);
    Converter& c = converter(codePage, false);
    if (!c.ok()) return utf8ToCp1252(utf8, replacement);
    return c.run(utf8, std::string_view(&replacement, 1), true);
}

// The text goes through UTF-8, so a character can be replaced in either step: when the disk's page
// lacks the byte, or when Windows-1252 lacks the character.
std::string codePageToCp1252(std::string_view bytes, int codePage) {
    if (isBoxCodePage(codePage)) return std::string(bytes);
    return utf8ToCp1252(codePageToUtf8(bytes, codePage));
}

std::string cp1252ToCodePage(std::string_view text, int codePage) {
    if (isBoxCodePage(codePage)) return std::string(text);
    return utf8ToCodePage(cp1252ToUtf8(text), codePage);
}

std::optional<std::string> utf8ToCodePageExactly(std::string_view utf8, int codePage,
                                                 std::string* missing) {
    // A character is held when it comes back from the disk's bytes as itself; the text is
    // taken apart character by character only when the whole does not.
    std::string bytes = utf8ToCodePage(utf8, codePage, '\x1A');
    // A character the page lacks was turned into 0x1A and does not come back as itself, so the
    // comparison fails.
    if (codePageToUtf8(bytes, codePage) == utf8) return bytes;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        n = std::min(n, utf8.size() - i);
        const std::string_view one = utf8.substr(i, n);
        // The same round trip for one character; the first to fail is the one reported.
        if (codePageToUtf8(utf8ToCodePage(one, codePage, '\x1A'), codePage) != one) {
            if (missing) *missing = std::string(one);
            return std::nullopt;
        }
        i += n;
    }
    // Each character alone is held, but not the whole (a malformed sequence): refused too.
    if (missing) missing->clear();
    return std::nullopt;
}

std::string utf8Upper(std::string_view utf8) {
    // The case map of Unicode, whatever locale the process runs in.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A single byte, a sequence longer than the text that remains, or no locale: one byte is
        // dealt with and the loop starts afresh at the next. A text ending in E2 61 thus has E2
        // copied and 61 made 41.
        if (n == 1 || i + n > utf8.size() || unicode == nullptr) {
            out += n == 1 ? asciiUpper(utf8[i]) : utf8[i];
            ++i;
            continue;
        }
        // 0x7F >> n keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        char32_t c = lead & (0x7F >> n);
        bool ok = true;
        for (std::size_t k = 1; k < n; ++k) {
            const auto b = static_cast<unsigned char>(utf8[i + k]);
            ok = ok && (b & 0xC0) == 0x80;
            c = (c << 6) | (b & 0x3F);
        }
        const auto upper =
            ok ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), unicode)) : c;
        // A malformed sequence or a character without another upper case keeps its original bytes.
        if (!ok || upper == c) {
            out.append(utf8.substr(i, n));
        } else if (upper < 0x800) {
            out += static_cast<char>(0xC0 | (upper >> 6));
            out += static_cast<char>(0x80 | (upper & 0x3F));
        } else if (upper < 0x10000) {
            out += static_cast<char>(0xE0 | (upper >> 12));
            out += static_cast<char>(0x80 | ((upper >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (upper & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (upper >> 18));
            out += static_cast<char>(0x80 | ((upper >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((upper >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (upper & 0x3F));
        }
        i += n;
    }
    return out;
}

std::size_t wholeCharacterPrefix(std::string_view bytes, std::size_t maxBytes, int codePage) {
    if (bytes.size() <= maxBytes && codePage != 932) return bytes.size();
    if (codePage != 932) return maxBytes;
    // Shift-JIS has to be walked from the start, since a trail byte can have the value of a lead
    // byte. With 41 82 A0 and maxBytes 2, the walk takes 41, finds that the pair would end at 3
    // and returns 1. A lead byte without its trail at the end of bytes is left out as well.
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[at]);
        const std::size_t n = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
        if (at + n > maxBytes || at + n > bytes.size()) break;
        at += n;
    }
    return at;
}

namespace {

locale_t unicodeLocale() {
    // Made once and kept for the life of the process; null when the system lacks the locale, and
    // then only ASCII folds.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return unicode;
}

// The code point of the UTF-8 sequence at text[i], i moved past it; std::nullopt for a
// malformed one.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t n = lead < 0x80    ? 1
                          : lead >= 0xF0 ? 4
                          : lead >= 0xE0 ? 3
                          : lead >= 0xC0 ? 2
                                         : 0;
    // n is 0 for a stray continuation byte. On each failure i stays where it was, so a caller must
    // stop or move it itself.
    if (n == 0 || i + n > text.size()) return std::nullopt;
    char32_t c = n == 1 ? lead : lead & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (b & 0x3F);
    }
    i += n;
    return c;
}

// Simple case folding as the C library's lower-case map gives it; the Turkish i's keep
// their own (İ would otherwise join i, and ı would join I through its upper case).
char32_t foldedCodePoint(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    if (c == 0x130 || c == 0x131 || unicodeLocale() == nullptr) return c;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), unicodeLocale()));
}

// The gap from 0xA0 to 0xDF holds the single-byte half-width katakana.
bool isLeadByte932(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

} // namespace

// m_doubleByte stays false although the page is 932, so foldInPlace and foldUtf8 take their table
// paths.
CaseFold::CaseFold(int codePage, AsciiOnly) : m_codePage(codePage) {
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        m_folded[std::size_t(b)] = static_cast<unsigned char>(asciiUpper(c));
        m_partner[std::size_t(b)] =
            static_cast<unsigned char>(c >= 'a' && c <= 'z'   ? asciiUpper(c)
                                       : c >= 'A' && c <= 'Z' ? asciiLower(c)
                                                              : c);
    }
    // Both cases share one key: 'A' and 'a' give key 'a' with byte 0x41, and the second emplace
    // changes nothing.
    for (char32_t c = 0; c < 0x80; ++c)
        m_byFolded.emplace(foldedCodePoint(c), static_cast<unsigned char>(asciiUpper(char(c))));
}

const CaseFold& CaseFold::shiftJisAscii() {
    static const CaseFold ascii(932, AsciiOnly{});
    return ascii;
}

// m_doubleByte is worked out from m_codePage, so the header must keep declaring m_codePage first.
CaseFold::CaseFold(int codePage)
    : m_codePage(isKnownCodePage(codePage) ? codePage : kBoxCodePage),
      m_doubleByte(m_codePage == 932) {
    // Identity first: bytes that decode to nothing usable are skipped below and keep standing for
    // themselves.
    for (int b = 0; b < 256; ++b)
        m_folded[std::size_t(b)] = m_partner[std::size_t(b)] = static_cast<unsigned char>(b);
    if (m_doubleByte) return;
    // Each byte's character, folded; the bytes of one folded character form a case pair.
    std::array<char32_t, 256> decoded{};
    std::map<char32_t, std::vector<unsigned char>> pairs;
    for (int b = 0; b < 256; ++b) {
        const char one = static_cast<char>(b);
        const std::string utf8 = codePageToUtf8(std::string_view(&one, 1), m_codePage);
        std::size_t at = 0;
        const std::optional<char32_t> c = nextCodePoint(utf8, at);
        if (!c || *c == 0xFFFD || at != utf8.size()) continue;
        decoded[std::size_t(b)] = *c;
        pairs[foldedCodePoint(*c)].push_back(static_cast<unsigned char>(b));
    }
    for (auto& [key, bytes] : pairs) {
        // The upper-case member stands for the pair; a character without a case, for itself.
        unsigned char stand = bytes.front();
        for (unsigned char b : bytes)
            if (decoded[b] != key) stand = b;
        // A capital whose small letter the page lacks is still filed under the small one, so
        // foldUtf8 finds it from either.
        m_byFolded.emplace(key, stand);
        for (unsigned char b : bytes)
            m_folded[b] = stand;
        if (bytes.size() == 2) {
            m_partner[bytes[0]] = bytes[1];
            m_partner[bytes[1]] = bytes[0];
        }
    }
}

int CaseFold::sources(unsigned char b, unsigned char out[2]) const {
    out[0] = b;
    if (m_doubleByte) {
        // A full-width capital's trail byte also stands for the small letter's.
        if (b >= 0x60 && b <= 0x79) {
            out[1] = static_cast<unsigned char>(b + 0x21);
            return 2;
        }
        return 1;
    }
    // With a count of 1, out[1] is left unwritten.
    if (m_partner[b] == b) return 1;
    out[1] = m_partner[b];
    return 2;
}

void CaseFold::foldInPlace(char* text, std::size_t n) const {
    if (!m_doubleByte) {
        for (std::size_t i = 0; i < n; ++i)
            text[i] = static_cast<char>(m_folded[static_cast<unsigned char>(text[i])]);
        return;
    }
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    for (std::size_t i = 0; i < n;) {
        // Eight bytes below 0x80 from a character's start are eight ASCII characters: their
        // a-z are made A-Z at once.
        if (i + 8 <= n) {
            std::uint64_t w;
            // memcpy, because text + i need not be aligned for a 64-bit load.
            std::memcpy(&w, text + i, 8);
            if ((w & highs) == 0) {
                // Per byte, adding 0x1F sets the top bit from 'a' up and adding 5 sets it from '{'
                // up. Bytes below 0x80 cannot carry into their neighbour. For 'b', 0x62 gives 0x81
                // and 0x67, so the mask is 0x80, shifted to 0x20, and 0x62 - 0x20 = 0x42, 'B'.
                const std::uint64_t geA = w + (0x80 - 'a') * ones,
                                    gtZ = w + (0x80 - 'z' - 1) * ones;
                w -= ((geA & ~gtZ) & highs) >> 2;
                std::memcpy(text + i, &w, 8);
                i += 8;
                continue;
            }
        }
        const auto b = static_cast<unsigned char>(text[i]);
        if (isLeadByte932(b) && i + 1 < n) {
            // Full-width a-z (82 81-82 9A) to A-Z (82 60-82 79).
            const auto t = static_cast<unsigned char>(text[i + 1]);
            if (b == 0x82 && t >= 0x81 && t <= 0x9A) text[i + 1] = static_cast<char>(t - 0x21);
            // Both bytes are passed over together: in 83 61 the trail byte looks like 'a' and must
            // stay. A lead byte at the very end has no trail and is handled as a single byte.
            i += 2;
            continue;
        }
        text[i] = asciiUpper(text[i]);
        ++i;
    }
}

std::string CaseFold::fold(std::string_view bytes) const {
    std::string out(bytes);
    foldInPlace(out.data(), out.size());
    return out;
}

std::optional<std::string> CaseFold::foldUtf8(std::string_view utf8) const {
    if (m_doubleByte) {
        // Conversion comes before folding here, so the page must hold the text exactly as typed.
        std::optional<std::string> bytes = utf8ToCodePageExactly(utf8, m_codePage);
        if (bytes) foldInPlace(bytes->data(), bytes->size());
        return bytes;
    }
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::optional<char32_t> c = nextCodePoint(utf8, i);
        if (!c) return std::nullopt;
        // One byte comes out for each character, the same one foldInPlace writes for either case,
        // so the result can be compared byte by byte with folded disk text.
        auto it = m_byFolded.find(foldedCodePoint(*c));
        if (it == m_byFolded.end()) return std::nullopt;
        out += static_cast<char>(it->second);
    }
    return out;
}

const CaseFold& caseFold(int codePage) {
    // The order matters for the last entry: folds[5] has to stay 1252, the answer for unknown
    // pages. A new page needs an entry here as well as in kCodePages, iconvName and codePageTitle.
    static const std::array<CaseFold, 6> folds = {CaseFold(437), CaseFold(850), CaseFold(852),
                                                  CaseFold(866), CaseFold(932), CaseFold(1252)};
    for (const CaseFold& f : folds)
        if (f.codePage() == codePage) return f;
    return folds[5];
}

} // namespace floppex
