// The OEM code pages of DOS disks: their names, labels and descript.ion texts are bytes in
// the code page of the machine that wrote them (437 in the US, 850 in Western Europe, 852,
// 866, Shift-JIS on PC-98 machines), which the box keeps as read. A disk's code page turns
// those bytes into text and text back into those bytes; 1252 is the box's own.
#pragma once

#include "platform/profile.h"

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace floppex {

inline constexpr int kBoxCodePage = 1252;

/// The code pages a disk can be given: 437, 850, 852, 866, 932 (Shift-JIS) and 1252.
std::span<const int> knownCodePages();
bool isKnownCodePage(int codePage);
/// "437 (DOS, United States)", ...; for the choosers of both programs.
std::string codePageTitle(int codePage);

/// The code page of disks that have none of their own: [Floppex] CodePage of the profile
/// when it names a known one, else 1252.
int defaultCodePage(const Profile& profile);

/// A disk's bytes as UTF-8; a byte (or pair) the code page lacks becomes U+FFFD. 0 and
/// 1252 mean Windows-1252.
std::string codePageToUtf8(std::string_view bytes, int codePage);
/// UTF-8 as a disk's bytes; a character the code page lacks becomes replacement.
std::string utf8ToCodePage(std::string_view utf8, int codePage, char replacement = '_');

/// The disk's text as the box would show it in Windows-1252 (for what only draws in
/// 1252): characters Windows-1252 lacks become "_". Text in 1252 comes back as it is.
std::string codePageToCp1252(std::string_view bytes, int codePage);
/// Box text (Windows-1252, as a user typed it) as the disk's bytes.
std::string cp1252ToCodePage(std::string_view text, int codePage);

/// UTF-8 as a disk's bytes when the code page holds every character of it, else
/// std::nullopt with the first character it lacks (UTF-8) in missing.
std::optional<std::string> utf8ToCodePageExactly(std::string_view utf8, int codePage,
                                                 std::string* missing = nullptr);
/// UTF-8 with its letters in upper case, as DOS writes a volume label (its country's
/// case map); malformed sequences are kept as they are.
std::string utf8Upper(std::string_view utf8);
/// The length of the longest start of a disk's bytes, at most maxBytes long, that cuts no
/// double-byte character of the code page in two.
std::size_t wholeCharacterPrefix(std::string_view bytes, std::size_t maxBytes, int codePage);

/// Letter case in a code page, for matching a disk's names and comments without regard to
/// it. Each character of the disk's bytes stands for its decoded character's simple case
/// folding (dotted and dotless i fold to themselves, as outside Turkish they must), so
/// "caf\u00E9" finds "CAF\x90.TXT" on an 850 disk; in Shift-JIS only the ASCII and
/// full-width Latin letters fold, a character at a time, so that a trail byte is never
/// taken for a letter. Folded text keeps the length of its bytes.
class CaseFold {
public:
    explicit CaseFold(int codePage);
    /// Shift-JIS text without a byte from 0x80 up, which is ASCII characters only: A-Z and
    /// a-z form the only pairs, every byte a character.
    static const CaseFold& shiftJisAscii();

    int codePage() const { return m_codePage; }
    /// Shift-JIS: text is to be folded with foldInPlace before its bytes are compared, and
    /// folded() and partner() are then the identity.
    bool doubleByte() const { return m_doubleByte; }
    /// The byte that stands for b's case pair (its upper-case member, A-Z for a-z).
    unsigned char folded(unsigned char b) const { return m_folded[b]; }
    /// The other member of b's case pair; b itself when it has none. Every case pair of the
    /// single-byte code pages has at most two bytes.
    unsigned char partner(unsigned char b) const { return m_partner[b]; }
    /// Whether b or its partner lies outside A-Z, a-z while the two differ: letters that an
    /// ASCII-only fold would miss.
    bool foldsBeyondAscii(unsigned char b) const {
        return m_partner[b] != b && (b >= 0x80 || m_partner[b] >= 0x80);
    }
    /// The bytes of the character that starts with b: 2 for a Shift-JIS lead byte, else 1.
    int characterBytes(unsigned char b) const {
        return m_doubleByte && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 2 : 1;
    }
    /// The bytes whose folded form can be b (b first), the count returned: for looking up
    /// keys made from raw bytes.
    int sources(unsigned char b, unsigned char out[2]) const;

    void foldInPlace(char* text, std::size_t n) const;
    std::string fold(std::string_view bytes) const;
    /// Text typed in UTF-8 as the folded bytes of the code page; std::nullopt when a
    /// character, folded, is none of the code page's (then no text of a disk in it holds it).
    std::optional<std::string> foldUtf8(std::string_view utf8) const;

private:
    struct AsciiOnly {};
    CaseFold(int codePage, AsciiOnly);

    int m_codePage;
    bool m_doubleByte = false;
    std::array<unsigned char, 256> m_folded{};
    std::array<unsigned char, 256> m_partner{};
    // Each character's folded code point, for text typed in UTF-8: the byte standing for it.
    std::map<char32_t, unsigned char> m_byFolded;
};

/// The case folding of a known code page (1252 for any other), made once.
const CaseFold& caseFold(int codePage);

} // namespace floppex
