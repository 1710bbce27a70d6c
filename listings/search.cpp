// File search: name patterns, comment hits and the guarded result list.
#include "listings/search.h"

#include "listings/textforms.h"

#include <cstring>
#include <new>

namespace floppex {
namespace {

inline char up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string upperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = up(c);
    return out;
}

// Base part and extension part at the last period; a text without one has its first 8
// characters as base and three blanks as extension.
void splitName(std::string_view s, std::string_view& base, std::string_view& ext) {
    std::size_t dot = s.rfind('.');
    if (dot == std::string_view::npos) {
        base = s.substr(0, 8);
        ext = "   ";
    } else {
        base = s.substr(0, dot);
        ext = s.substr(dot);
    }
}

// The part rule: positions 0 up to and including the shorter length are compared, so the
// end of the shorter part takes part too. "*" ends with a match; "?" takes any character
// and also the end of the name part. pattern is upper case; name is folded here.
bool partMatches(std::string_view name, std::string_view pattern) {
    std::size_t n = name.size() < pattern.size() ? name.size() : pattern.size();
    for (std::size_t i = 0; i <= n; ++i) {
        char p = i < pattern.size() ? pattern[i] : '\0';
        if (p == '*')
            return true;
        if (p == '?')
            continue;
        char c = i < name.size() ? up(name[i]) : '\0';
        if (p != c)
            return false;
    }
    return true;
}

constexpr std::size_t kSearchedCommentChars = 50;
constexpr std::size_t kShownCommentChars = 40;

} // namespace

NamePattern::NamePattern(std::string_view searchText) {
    std::string upper = upperCase(searchText);
    std::string_view base, ext;
    splitName(upper, base, ext);
    m_base = std::string(base);
    m_ext = std::string(ext);
}

bool NamePattern::matches(std::string_view name) const {
    std::string_view base, ext;
    splitName(name, base, ext);
    return partMatches(base, m_base) && partMatches(ext, m_ext);
}

bool nameMatches(std::string_view name, std::string_view pattern) {
    return NamePattern(pattern).matches(name);
}

bool containsUpper(std::string_view text, std::string_view needle) {
    if (needle.empty())
        return true;
    if (needle.size() > text.size())
        return false;
    const char first = needle[0];
    const std::size_t last = text.size() - needle.size();
    for (std::size_t i = 0; i <= last; ++i) {
        if (up(text[i]) != first)
            continue;
        std::size_t k = 1;
        while (k < needle.size() && up(text[i + k]) == needle[k])
            ++k;
        if (k == needle.size())
            return true;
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

SearchMatcher::SearchMatcher(std::string_view searchText)
    : m_upper(upperCase(searchText)), m_pattern(searchText) {}

std::string_view SearchMatcher::commentText(const DiskRecord& disk, const FileEntry& e,
                                            bool& hasComment) {
    // An index outside the disk's comments (a damaged catalogue) counts as no comment.
    hasComment = e.commentIndex >= 0 && e.commentIndex < disk.comments.size();
    if (!hasComment)
        return {};
    return disk.comments[e.commentIndex].text.view().substr(0, kSearchedCommentChars);
}

bool SearchMatcher::hits(const DiskRecord& disk, const FileEntry& e) const {
    bool hasComment = false;
    std::string_view comment = commentText(disk, e, hasComment);
    if (hasComment && containsUpper(comment, m_upper))
        return true;
    return m_pattern.matches(e.name.view());
}

SearchResultList::SearchResultList(MemoryProbe probe) : m_probe(std::move(probe)) {}

bool SearchResultList::guardedInsert(SearchResult result, UserInterfacePort& port) {
    const int count = static_cast<int>(m_results.size());
    bool refused = false;
    if (count >= m_capacity && m_probe &&
        !m_probe(static_cast<std::size_t>(m_capacity + m_growth) * 4))
        refused = true;
    else if (count >= kMaxListItems)
        refused = true;
    if (!refused) {
        try {
            // The capacity is the list's bookkeeping for the memory test; the storage
            // itself grows geometrically, so that collecting stays linear.
            m_results.push_back(std::move(result));
            if (count >= m_capacity)
                m_capacity += m_growth;
            return true;
        } catch (const std::bad_alloc&) {
            refused = true;
        }
    }
    // The caption goes by the count alone, as it always has.
    port.message(kPartialSearchText,
                 count >= kMaxListItems - 1 ? kSearchFileLimitCaption : kOutOfMemoryCaption,
                 Buttons::Ok, Icon::None, Owner::None);
    return false;
}

SearchOutcome searchBoxes(std::span<const StorageBox* const> boxes, std::string_view searchText,
                          UserInterfacePort& port, MemoryProbe probe) {
    SearchResultList list(std::move(probe));
    SearchOutcome outcome;
    forEachHit(boxes, searchText,
               [&](const StorageBox& box, const DiskRecord& disk, const FileEntry& e) {
                   bool hasComment = false;
                   std::string_view text = SearchMatcher::commentText(disk, e, hasComment);
                   SearchResult r;
                   r.dateTime = e.dateTime;
                   r.size = e.size;
                   r.name = e.name.str();
                   if (hasComment)
                       r.comment = std::string(commentShown(text));
                   r.diskTitle = disk.title.str();
                   r.boxName = std::string(boxNameOf(box.path));
                   if (list.guardedInsert(std::move(r), port))
                       return true;
                   outcome.partial = true;
                   return false;
               });
    outcome.results = list.take();
    return outcome;
}

} // namespace floppex
