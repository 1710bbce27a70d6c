// The query language of Find, shared by floppex-cli find and the find bar: terms that must
// all match, "|" between alternatives, "-" before a term to leave out what it matches,
// quoted phrases of comment text, fields (name: comment: disk: box: dir: ext: size: date:
// in:) and regular expressions (re:/.../). A bare term is what Search For File takes: a
// name pattern with "*" and "?", or a piece of comment text.
#pragma once

#include "catalogue/records.h"
#include "catalogue/sidecar.h"
#include "listings/regex.h"
#include "listings/search.h"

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

namespace floppex {

/// Where a term looks.
enum class QueryField : std::uint8_t { NameOrComment, Name, Comment, Disk, Box, Dir, Ext };

enum class TermKind : std::uint8_t {
    Pattern,   ///< a name pattern, matched as Search For File matches names
    Text,      ///< a piece of text, case-blind
    Regex,     ///< a regular expression
    Glob,      ///< ext: the whole extension, "*" and "?" as wildcards, case-blind
    Size,      ///< the size in bytes lies in [low, high]
    Date,      ///< the date as year * 10000 + month * 100 + day lies in [low, high]
    InArchive, ///< the entry is a member of an archive
};

struct QueryTerm {
    TermKind kind = TermKind::Pattern;
    QueryField field = QueryField::NameOrComment;
    /// The pattern, text, regular expression or extension as typed (UTF-8).
    std::string text;
    LetterCase letterCase = LetterCase::Ignored;
    std::int64_t low = 0;
    std::int64_t high = 0;
    /// Where the term begins in the query, in characters.
    std::size_t position = 0;
};

struct QueryAlternative {
    bool excluded = false;
    QueryTerm term;
};

/// Every group must match; a group matches when one of its alternatives does; an
/// alternative matches when its term does, or, excluded, when its term does not.
struct Query {
    std::vector<std::vector<QueryAlternative>> groups;
};

struct QueryError {
    /// In characters from the query's start.
    std::size_t position = 0;
    std::string message;
};

struct [[nodiscard]] QueryParse {
    std::optional<Query> query;
    QueryError error;
    bool ok() const { return query.has_value(); }
};

/// Parses a query typed in UTF-8.
QueryParse parseQuery(std::string_view utf8);

/// "MESSAGE (at character N)", N counted from 1.
std::string queryErrorText(const QueryError& error);

/// What ext: looks at: the text after a name's last period, empty without one.
std::string_view nameExtension(std::string_view name);
/// "*" takes any run of characters and "?" any one; text is compared case-blind in fold's
/// code page with glob, which must be folded.
bool globMatchesUpper(std::string_view text, std::string_view glob,
                      const CaseFold& fold = caseFold(1252));

/// The stored texts are Windows-1252; a query's texts are turned into the bytes of the
/// disks they are matched against by an encoding (UTF-8 in, stored bytes out).
using TextEncoder = std::string (*)(std::string_view utf8);
/// The encoding of every stored text: UTF-8 to Windows-1252.
std::string encodeCp1252(std::string_view utf8);
/// The bytes an entry term (a pattern, text or extension: folded; a regular expression: as
/// written) is matched with on a disk in codePage; std::nullopt when no text there can hold it.
std::optional<std::string> termBytes(const QueryTerm& term, int codePage);

/// One entry as a query sees it: its stored fields, wherever they are held.
struct EntryView {
    /// The 13-byte name field, with 16 bytes readable from here.
    const unsigned char* name = nullptr;
    std::uint8_t attribute = 0;
    std::int32_t size = 0;
    PackedDateTime dateTime = 0;
    int directoryIndex = -1;
    int commentIndex = -1;

    static EntryView of(const FileEntry& e) {
        EntryView v;
        v.name = reinterpret_cast<const unsigned char*>(&e) + offsetof(FileEntry, name);
        v.attribute = e.attribute;
        v.size = e.size;
        v.dateTime = e.dateTime;
        v.directoryIndex = e.directoryIndex;
        v.commentIndex = e.commentIndex;
        return v;
    }
    /// A stored 29-byte file entry record.
    static EntryView ofRecord(const std::uint8_t* r) {
        // The record's fields: type 2, attribute 1, date-time 4, size 4, depth 1, name 13,
        // directory index 2, comment index 2 (all little-endian).
        EntryView v;
        v.name = r + 12;
        v.attribute = r[2];
        v.dateTime = std::uint32_t(r[3]) | std::uint32_t(r[4]) << 8 | std::uint32_t(r[5]) << 16 |
                     std::uint32_t(r[6]) << 24;
        v.size = static_cast<std::int32_t>(std::uint32_t(r[7]) | std::uint32_t(r[8]) << 8 |
                                           std::uint32_t(r[9]) << 16 | std::uint32_t(r[10]) << 24);
        v.directoryIndex = static_cast<std::int16_t>(r[25] | r[26] << 8);
        v.commentIndex = static_cast<std::int16_t>(r[27] | r[28] << 8);
        return v;
    }
    bool isArchiveMember() const { return attribute & attr::ArchiveMember; }
    /// The name: the field's bytes up to its zero, at most 12.
    std::string_view nameView() const;
};

/// The code pages of the disks of a box held in memory (its sidecar's, as read with it).
std::shared_ptr<const DiskCodePages> diskCodePagesOf(const StorageBox& box);

/// A query made ready to test entries box by box and disk by disk. Not to be shared by
/// threads: each takes a copy.
class QueryMatcher {
public:
    explicit QueryMatcher(const Query& query, TextEncoder encode = encodeCp1252);

    /// The code page of the disks of the boxes that follow that have none of their own (the
    /// profile's); 1252 unless set.
    void setDefaultCodePage(int codePage) { m_defaultCodePage = codePage; }
    /// The code pages the disks of the box that follows were given, by sidecarKey of their
    /// titles; none: every disk is in the default code page.
    void setDiskCodePages(std::shared_ptr<const DiskCodePages> codePages) {
        m_diskCodePages = std::move(codePages);
    }
    /// The code page the current disk's names and comments are matched and shown in.
    int codePage() const { return m_codePage; }
    /// The code page a disk of the current box with this title is read in.
    int codePageOfTitle(std::string_view title) const;

    /// The box whose disks follow, by its path (box: looks at its file name).
    void beginBox(std::string_view boxPath);
    /// The disk whose entries follow; false when none of them can match (a disk: or box:
    /// term rules the disk out). The disk must stay in place until the next beginDisk.
    bool beginDisk(const DiskRecord& disk);
    /// Whether an entry of the current disk matches. archive: the entry of the archive that
    /// a member follows, when there is one (dir: takes the member's folder from it).
    bool matches(const EntryView& entry, const EntryView* archive = nullptr);
    /// Whether a term looks at folders, so that callers must say which archive a member
    /// follows.
    bool needsFolders() const { return m_needsFolders; }

    /// The hits among a disk's entries, in order: onHit(index, entry, archive) for each,
    /// archive being the entry of the archive a member follows (or nullptr), until onHit
    /// returns false (then false). beginDisk must have been called for the disk.
    template <class OnHit> bool scan(std::span<const FileEntry> files, OnHit&& onHit) {
        return scanEach(
            files.size(), [&files](std::size_t i) { return EntryView::of(files[i]); }, onHit);
    }
    /// The same over the stored 29-byte records of a disk's FileList.
    template <class OnHit> bool scanRecords(std::span<const std::uint8_t> records, OnHit&& onHit) {
        return scanEach(
            records.size() / kRecordBytes,
            [&records](std::size_t i) {
                return EntryView::ofRecord(records.data() + i * kRecordBytes);
            },
            onHit);
    }

private:
    static constexpr std::size_t kRecordBytes = 29;
    template <class View, class OnHit>
    bool scanEach(std::size_t count, View&& view, OnHit&& onHit) {
        // A member's archive is the last entry before it that is no member. It is looked up
        // only when needed: copying views entry by entry costs more than the match.
        constexpr std::size_t kNone = ~std::size_t(0);
        std::size_t archiveAt = kNone;
        const Term* lone = m_lone ? &m_groups[0][0] : nullptr;
        for (std::size_t i = 0; i < count; ++i) {
            const EntryView e = view(i);
            const bool member = e.isArchiveMember();
            if (!member) archiveAt = i;
            const bool withArchive = member && archiveAt != kNone;
            bool hit;
            if (lone) {
                hit = loneMatches(*lone, e);
            } else if (withArchive && m_needsFolders) {
                const EntryView archive = view(archiveAt);
                hit = matches(e, &archive);
            } else {
                hit = matches(e, nullptr);
            }
            if (!hit) continue;
            if (withArchive) {
                const EntryView archive = view(archiveAt);
                if (!onHit(i, e, &archive)) return false;
            } else if (!onHit(i, e, nullptr)) {
                return false;
            }
        }
        return true;
    }

    struct Term {
        TermKind kind = TermKind::Pattern;
        QueryField field = QueryField::NameOrComment;
        bool excluded = false;
        /// disk: and box: terms hold their answer for the current disk.
        bool perDisk = false;
        bool diskValue = false;
        /// The term's text has a character the current disk's code page lacks, so no text
        /// of the disk holds it.
        bool unwritable = false;
        /// The case folding the term's texts are matched with.
        const CaseFold* fold = nullptr;
        std::optional<NamePattern> pattern;
        std::optional<CaseBlindNeedle> needle;
        std::optional<Regex> regex;
        std::string glob; // upper case
        std::int64_t low = 0, high = 0;
    };
    bool termMatches(Term& t, const EntryView& e, const EntryView* archive);
    const CommentText* commentOf(const EntryView& e) const {
        return e.commentIndex >= 0 && e.commentIndex < m_commentCount
                   ? &m_comments[e.commentIndex].text
                   : nullptr;
    }
    // The query of Search For File, a lone name pattern or comment text: the hot path.
    bool loneMatches(const Term& t, const EntryView& e) const {
        if (t.unwritable) return false;
        if (t.pattern->matchesRaw(e.name)) return true;
        const CommentText* c = t.needle ? commentOf(e) : nullptr;
        return c && t.needle->inComment(*c);
    }
    std::string_view folderOf(const EntryView& e, const EntryView* archive);
    bool textMatches(Term& t, std::string_view text) const;

    // The entry terms' texts in a disk's code page: the query's bytes are made again when a
    // disk in another code page comes.
    void encodeTerms(int codePage);

    Query m_query;
    TextEncoder m_encode;
    int m_defaultCodePage = 1252;
    int m_codePage = 1252;
    std::shared_ptr<const DiskCodePages> m_diskCodePages;
    std::vector<std::vector<Term>> m_groups;
    bool m_needsFolders = false;
    std::string m_boxName;
    const DiskRecord* m_disk = nullptr;
    const CommentRecord* m_comments = nullptr;
    int m_commentCount = 0;
    bool m_lone = false;
    std::string m_folder;
};

} // namespace floppex
