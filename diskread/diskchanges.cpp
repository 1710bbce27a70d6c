// The changes of an update, found by matching the entries of both readings by place.
#include "diskread/diskchanges.h"

#include "catalogue/entrypaths.h"
#include "diskread/diskupdate.h"
#include "platform/charset.h"

#include <deque>
#include <unordered_map>

namespace floppex {

namespace {

// A member's comment as the scanner makes it ("<text> Archived within <archive>"): the
// next reading makes it again, so it is no comment of the user's to keep.
bool scannerMadeComment(const FileEntry& e, std::string_view comment) {
    // Both tests must hold: an ordinary file whose comment happens to contain the phrase still has
    // a comment of the user's.
    return e.isArchiveMember() && comment.find(" Archived within ") != std::string_view::npos;
}

// Fills only what all kinds of change share; the caller adds sizes, dates and comment. The paths
// must be those of the same disk, since one index serves both.
FileChange changeOf(ChangeKind kind, const EntryPaths& paths, const DiskRecord& disk, int index) {
    FileChange c;
    c.kind = kind;
    c.folder = paths.folderOf(index);
    c.name = disk.files[index].name.str();
    return c;
}

} // namespace

// Pairs fresh entries with old ones by folder and name in a first pass, which yields the added and
// changed files. A second pass over the old entries reports those left unpaired as removed and
// settles what became of each user comment. It must come second, because matched is complete only
// then.
DiskChanges diskChanges(const DiskRecord& old, const DiskRecord& fresh) {
    DiskChanges out;
    EntryPaths oldPaths(old), freshPaths(fresh);
    // One place can hold several entries of the same name, so each key keeps a queue of old
    // indexes, in ascending order.
    std::unordered_map<std::string, std::deque<int>> oldByPlace;
    oldByPlace.reserve(static_cast<std::size_t>(old.files.size()));
    for (int i = 0; i < old.files.size(); ++i)
        oldByPlace[oldPaths.folderOf(i) + std::string(old.files[i].name.view())].push_back(i);

    std::vector<bool> matched(static_cast<std::size_t>(old.files.size()), false);
    std::vector<FileChange> added, changed;
    for (int i = 0; i < fresh.files.size(); ++i) {
        const FileEntry& e = fresh.files[i];
        auto it = oldByPlace.find(freshPaths.folderOf(i) + std::string(e.name.view()));
        // A queue that has been used up stays in the map, so finding the key is not enough. With
        // two old entries at a place and three fresh ones, the third is Added.
        if (it == oldByPlace.end() || it->second.empty()) {
            FileChange c = changeOf(ChangeKind::Added, freshPaths, fresh, i);
            c.newSize = e.size;
            c.newDate = e.dateTime;
            added.push_back(std::move(c));
            continue;
        }
        // Taking the index off the queue lets an old entry pair only once; duplicates pair first
        // with first, second with second.
        int o = it->second.front();
        it->second.pop_front();
        matched[static_cast<std::size_t>(o)] = true;
        const FileEntry& before = old.files[o];
        // Only size and date-time decide; a differing attribute or comment does not make a file
        // Changed.
        if (before.size != e.size || before.dateTime != e.dateTime) {
            FileChange c = changeOf(ChangeKind::Changed, freshPaths, fresh, i);
            c.oldSize = before.size;
            c.oldDate = before.dateTime;
            c.newSize = e.size;
            c.newDate = e.dateTime;
            changed.push_back(std::move(c));
        }
    }

    std::vector<FileChange> removed, orphaned;
    // Whether a comment survives is decided by commentsCarriedOver, not by the pairing above; the
    // result is indexed by old entry.
    std::vector<bool> carried = commentsCarriedOver(old, fresh);
    for (int i = 0; i < old.files.size(); ++i) {
        const FileEntry& e = old.files[i];
        // No continue follows here: a removed file whose comment is lost gives two changes, one
        // Removed and one OrphanedComment.
        if (!matched[static_cast<std::size_t>(i)]) {
            FileChange c = changeOf(ChangeKind::Removed, oldPaths, old, i);
            c.oldSize = e.size;
            c.oldDate = e.dateTime;
            removed.push_back(std::move(c));
        }
        std::string_view comment = old.commentOf(e);
        if (comment.empty() || scannerMadeComment(e, comment)) continue;
        // Carried comments are only counted and get no change of their own.
        if (carried[static_cast<std::size_t>(i)]) {
            ++out.commentsCarried;
            continue;
        }
        FileChange c = changeOf(ChangeKind::OrphanedComment, oldPaths, old, i);
        c.oldSize = e.size;
        c.oldDate = e.dateTime;
        c.comment = std::string(comment);
        orphaned.push_back(std::move(c));
    }

    out.added = static_cast<int>(added.size());
    out.removed = static_cast<int>(removed.size());
    out.changed = static_cast<int>(changed.size());
    out.commentsOrphaned = static_cast<int>(orphaned.size());
    // Fixes the order of the report: added, removed, changed, orphaned, with the order of the disk
    // kept inside each group.
    for (auto* part : {&added, &removed, &changed, &orphaned})
        for (FileChange& c : *part)
            out.changes.push_back(std::move(c));
    return out;
}

char changeMark(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::Added:
        return '+';
    case ChangeKind::Removed:
        return '-';
    case ChangeKind::Changed:
        return '~';
    case ChangeKind::OrphanedComment:
        return '!';
    }
    // Reached only by a value outside the enumeration.
    return '?';
}

std::string changeLines(const DiskChanges& changes) {
    std::string text;
    for (const FileChange& c : changes.changes) {
        // Names and comments from the disk go out with their control characters escaped:
        // the lines are shown on terminals and kept in text files.
        text += changeMark(c.kind);
        text += '\t';
        appendEscapedControls(text, c.folder);
        text += '\t';
        appendEscapedControls(text, c.name);
        // Lines have three columns separated by tabs (mark, folder, name); only an orphaned
        // comment adds a fourth.
        if (c.kind == ChangeKind::OrphanedComment) {
            text += '\t';
            appendEscapedControls(text, c.comment);
        }
        text += '\n';
    }
    return text;
}

// Gives, for example, "2 added, 0 removed, 1 changed; 1 comment carried over, 3 left without a
// file". Only the carried count needs a singular form, as the other numbers stand without a noun.
std::string changeSummary(const DiskChanges& c) {
    auto count = [](int n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    return std::to_string(c.added) + " added, " + std::to_string(c.removed) + " removed, " +
           std::to_string(c.changed) + " changed; " +
           count(c.commentsCarried, "comment", "comments") + " carried over, " +
           std::to_string(c.commentsOrphaned) + " left without a file";
}

} // namespace floppex
