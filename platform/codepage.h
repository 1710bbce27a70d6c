// The OEM code pages of DOS disks: their names, labels and descript.ion texts are bytes in
// the code page of the machine that wrote them (437 in the US, 850 in Western Europe, 852,
// 866, Shift-JIS on PC-98 machines), which the box keeps as read. A disk's code page turns
// those bytes into text and text back into those bytes; 1252 is the box's own.
#pragma once

#include "platform/profile.h"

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

} // namespace floppex
