// The file search over every open storage box: one search text serves as an 8.3 name
// pattern with "*" and "?" and as a piece of comment text; hits are collected with the
// guarded insertion and its limit messages.
#pragma once

#include "catalogue/records.h"
#include "catalogue/sidecar.h"
#include "platform/codepage.h"
#include "platform/message.h"
#include "platform/systemsettings.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace floppex {

class InStream;

/// One hit; each text is a copy of its own.
struct SearchResult {
    PackedDateTime dateTime = 0;
    std::int32_t size = 0;
    std::string name;
    /// The comment shown: empty when the entry has none.
    std::string comment;
    std::string diskTitle;
    std::string boxName;
    /// Where the hit was found, to go back to it: the box's path and the entry's index in
    /// its disk's FileList.
    std::string boxPath;
    int entryIndex = -1;
    /// The code page of name and comment (the disk title and box name are 1252).
    int codePage = 1252;
    /// The image the disk came from is damaged where the entry lies (its box's sidecar
    /// says so); set by whoever holds the boxes' facts.
    bool damaged = false;
};

/// The seven columns of a hit as the results window and floppex-cli show them: box name,
/// name, size, date, time, disk title, comment.
inline constexpr int kSearchColumns = 7;
std::string searchCell(const SearchResult& r, int column, DateOrder order);
/// The same in UTF-8, name and comment read in the hit's code page.
std::string searchCellUtf8(const SearchResult& r, int column, DateOrder order);
/// The hit as one line in UTF-8: the seven columns separated by TABs (no line end).
std::string searchLine(const SearchResult& r, DateOrder order);

/// At most this many characters of a search text count.
inline constexpr std::size_t kSearchTextChars = 12;

/// A name pattern made once from the search text, in the bytes of the code page whose case
/// folding it matches with (1252 unless given).
class NamePattern {
public:
    explicit NamePattern(std::string_view searchText, const CaseFold& fold = caseFold(1252));
    /// The name matches when its base part and its extension part (split at the last
    /// period; without one: the first 8 characters and three blanks) match the pattern's.
    bool matches(std::string_view name) const;
    /// The same on a stored 13-byte name field (zero-terminated within its 13 bytes).
    bool matchesField(const EntryName& name) const;
    /// The same one byte at a time (the reference for the word-wise match).
    bool matchesFieldBytewise(const EntryName& name) const;
    /// The match of an entry's name, vectorised where the processor allows: the search's
    /// hot path.
    bool matchesEntry(const FileEntry& entry) const;
    /// The same on a 13-byte name field with 16 bytes readable from at (a stored record's
    /// name, which is followed by the record's last three bytes).
    bool matchesRaw(const unsigned char* at) const;

    /// A pattern part: its text, length and the position of its first "*" (the length
    /// when it has none).
    struct Part {
        std::string text;
        int length = 0;
        int star = 0;
        /// The pattern's first 16 characters as words, with a care mask that is 0 for "?".
        std::uint64_t value[2] = {0, 0};
        std::uint64_t care[2] = {0, 0};
        /// What decides after the compared positions, by the name part's length (0-12).
        bool tailOk[13] = {};
        /// name's bytes compared as fold folds them.
        bool matches(const char* name, int nameLength, const CaseFold& fold) const;
        /// The same on a name part held as two words of upper-cased bytes.
        bool matchesWords(std::uint64_t w0, std::uint64_t w1, int nameLength) const;
    };

private:
    bool matchesFolded(std::string_view name) const;
    template <bool Prefolded> bool matchesRawAs(const unsigned char* at) const;
    bool matchesDoubleByte(const unsigned char* at) const;

    const CaseFold* m_fold;
    // Shift-JIS: the same pattern for names without a byte from 0x80 up, matched as the
    // ASCII they are.
    std::shared_ptr<const NamePattern> m_ascii;
    // A character of the pattern has a case partner beyond A-Z, which the word-wise fold
    // does not know.
    bool m_beyondAscii = false;
    Part m_base;
    Part m_ext;
    // The vector form of the pattern: the base part's characters in upper and lower case
    // from position 0, the extension part's from each position a period can stand at.
    struct Lanes {
        unsigned char upper[16] = {};
        unsigned char lower[16] = {};
    };
    Lanes m_baseLanes;
    Lanes m_extLanes[13];
    unsigned m_baseCare = 0; // bit i: position i is not "?"
    unsigned m_extCare = 0;
    // The characters before the base part's first wildcard (at most 8), which every name
    // that matches begins with: most names are turned away by them at once.
    std::uint64_t m_prefix = 0;
    std::uint64_t m_prefixMask = 0;
    bool m_extWithoutPeriod = false; // the extension part against three blanks
};

/// Name match of one name against a pattern, both compared case-blind in fold's code page.
bool nameMatches(std::string_view name, std::string_view pattern,
                 const CaseFold& fold = caseFold(1252));

/// Case-blind plain substring test in fold's code page; foldedNeedle must already be
/// folded. In a double-byte code page the needle matches only from a character's start.
bool containsUpper(std::string_view text, std::string_view foldedNeedle,
                   const CaseFold& fold = caseFold(1252));

/// The comment shown for a comment text: the part before "Archive" (at most 40
/// characters) when "Archive" occurs at its sixth character or later, else the text.
std::string_view commentShown(std::string_view commentText);

/// The file name of a box path, after its last separator ("/" or "\").
std::string_view boxNameOf(std::string_view path);

/// A piece of text looked for without regard to letter case in a code page (1252 unless
/// given), text being in its bytes.
class CaseBlindNeedle {
public:
    explicit CaseBlindNeedle(std::string_view text, const CaseFold& fold = caseFold(1252));
    /// Whether the needle occurs in a stored comment field (an empty needle always does).
    bool inComment(const CommentText& comment) const;
    /// The same one byte at a time (the reference for the vector scan).
    bool inCommentBytewise(const CommentText& comment) const;
    /// Whether the needle occurs in text.
    bool in(std::string_view text) const { return containsUpper(text, m_upper, *m_fold); }
    /// The needle folded.
    const std::string& upper() const { return m_upper; }
    const CaseFold& fold() const { return *m_fold; }

private:
    const CaseFold* m_fold;
    std::string m_upper;
    // Shift-JIS: the same needle for comments without a byte from 0x80 up.
    std::shared_ptr<const CaseBlindNeedle> m_ascii;
#if defined(__SSE2__)
    // The needle's first two characters in both cases, for the vector scan.
    __m128i m_firstUpper, m_firstLower, m_secondUpper, m_secondLower;
#endif
};

/// What one search tests for each entry.
class SearchMatcher {
public:
    explicit SearchMatcher(std::string_view searchText, const CaseFold& fold = caseFold(1252));
    /// The comment text the search looks at: the first 50 characters of the entry's
    /// comment; empty view with hasComment false when the entry has none.
    static std::string_view commentText(const DiskRecord& disk, const FileEntry& e,
                                        bool& hasComment);
    bool hits(const DiskRecord& disk, const FileEntry& e) const;

    /// The comment hit on a stored comment field.
    bool commentHits(const CommentText& comment) const { return m_needle.inComment(comment); }
    /// The same one byte at a time (the reference for the word-wise scan).
    bool commentHitsBytewise(const CommentText& comment) const {
        return m_needle.inCommentBytewise(comment);
    }
    const NamePattern& pattern() const { return m_pattern; }

private:
    CaseBlindNeedle m_needle;
    NamePattern m_pattern;
};

/// Calls onHit(box, disk, entry) for every hit in search order: boxes in the given order,
/// disks in DiskList order, entries in FileList order, until onHit returns false.
template <class OnHit>
void forEachHit(std::span<const StorageBox* const> boxes, std::string_view searchText,
                OnHit&& onHit) {
    SearchMatcher matcher(searchText);
    for (const StorageBox* box : boxes)
        for (const auto& disk : box->disks)
            for (const FileEntry& e : disk->files)
                if (matcher.hits(*disk, e) && !onHit(*box, *disk, e)) return;
}

/// Answers whether a block of the given number of bytes can still be had; empty means
/// memory is available (on Linux only a failed allocation says otherwise).
using MemoryProbe = std::function<bool(std::size_t bytes)>;

inline constexpr const char* kPartialSearchText = "Partial Search Complete";
inline constexpr const char* kSearchFileLimitCaption = "File Limit Exceeded (16,340 files)";
inline constexpr const char* kOutOfMemoryCaption = "Windows is out of memory";

/// The result list: capacity 300, growing by 50, at most 16,380 results.
class SearchResultList {
public:
    explicit SearchResultList(MemoryProbe probe = {});

    /// Guarded insertion: false when the search must stop; the result is then discarded
    /// and the caller shows refusalMessage of the size the list had.
    [[nodiscard]] bool guardedInsert(SearchResult result);
    /// "Partial Search Complete" with the caption chosen by the count alone (no owner,
    /// no icon, OK).
    static MessageRequest refusalMessage(int count);

    const std::vector<SearchResult>& results() const { return m_results; }
    std::vector<SearchResult> take() { return std::move(m_results); }
    int capacity() const { return m_capacity; }

private:
    std::vector<SearchResult> m_results;
    int m_capacity = 300;
    int m_growth = 50;
    MemoryProbe m_probe;
};

struct SearchOutcome {
    std::vector<SearchResult> results;
    /// True when a limit ended the search early.
    bool partial = false;
    /// The limit's message, which the caller shows before the results.
    std::optional<MessageRequest> message;
};

/// A search over boxes taken one after another in search order: boxes in memory, or boxes
/// of the current format read from their files disk by disk as the search goes, which
/// gives the same results without holding the box.
class SearchRun {
public:
    explicit SearchRun(std::string_view searchText, MemoryProbe probe = {});
    /// A search for a text typed in UTF-8 (its first 12 characters in each code page).
    static SearchRun forUtf8(std::string_view utf8, MemoryProbe probe = {});
    /// Reads each disk in its code page, disks without one of their own in codePage: the
    /// search text is matched as the bytes it has there. Without this every disk is 1252.
    void readInCodePages(int defaultCodePage);
    /// Searches a box in memory; false once the search has stopped at a limit.
    bool search(const StorageBox& box);
    /// Searches the current box whose stream in stands at its start; false once the search
    /// has stopped at a limit or the file is damaged (in's status then says so, and the
    /// run is not to be used further).
    bool searchFile(InStream& in, const std::string& boxPath);
    bool stopped() const { return m_outcome.partial; }
    SearchOutcome finish();

private:
    bool add(const std::string& boxPath, const DiskRecord& disk, const FileEntry& e, int index,
             int codePage);
    /// The matcher of a code page, made at its first disk.
    /// nullptr when the code page lacks a character of the text: no disk in it can match.
    const SearchMatcher* matcherFor(int codePage);
    int codePageOf(const DiskRecord& disk, const DiskCodePages* pages) const;

    SearchMatcher m_matcher;
    std::string m_utf8;
    bool m_inCodePages = false;
    // The text typed has a character 1252 lacks: no 1252 disk can match it.
    bool m_unwritableIn1252 = false;
    int m_defaultCodePage = 1252;
    std::map<int, std::optional<SearchMatcher>> m_matchers;
    SearchResultList m_list;
    SearchOutcome m_outcome;
};

/// The whole search as the results window runs it before it is shown.
/// Each disk is read in its code page, those without one in defaultCodePage.
SearchOutcome searchBoxes(std::span<const StorageBox* const> boxes, std::string_view searchText,
                          MemoryProbe probe = {}, int defaultCodePage = 1252);

} // namespace floppex
