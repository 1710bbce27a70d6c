// What an update changed on a disk: the files added, removed and changed (size or date)
// between the old record and the new reading, the comments that were carried over to the
// new reading and those left without a file.
#pragma once

#include "catalogue/records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace floppex {

enum class ChangeKind { Added, Removed, Changed, OrphanedComment };

struct FileChange {
    ChangeKind kind = ChangeKind::Added;
    /// "\Games\", or "\Games\Pack.zip\" for a member of that archive.
    std::string folder;
    std::string name;
    /// The old entry's size and date (Removed, Changed, OrphanedComment), the new one's
    /// (Added, Changed).
    std::int32_t oldSize = 0, newSize = 0;
    PackedDateTime oldDate = 0, newDate = 0;
    /// The comment left without a file (OrphanedComment).
    std::string comment;
};

struct DiskChanges {
    /// The added files, then the removed, the changed and the orphaned comments, each in
    /// the order of its disk.
    std::vector<FileChange> changes;
    int added = 0;
    int removed = 0;
    int changed = 0;
    /// Comments of the old record that an entry of the new one has (taken over, joined
    /// with a new description, or equal to it).
    int commentsCarried = 0;
    /// Comments of the old record that no entry of the new one took over.
    int commentsOrphaned = 0;
    bool anything() const { return !changes.empty(); }
};

/// Compares the old record with the new reading of the same disk, after its comments were
/// carried over. Files are matched by folder and name (letter case counts, as the
/// carry-over matches them), the n-th file of a name with the n-th of the same name.
/// The comments that the scanner gives archive members are left out of both counts.
DiskChanges diskChanges(const DiskRecord& old, const DiskRecord& fresh);

/// "+", "-", "~" or "!".
char changeMark(ChangeKind kind);

/// One line a change: its mark, folder and name separated by TABs, and for an orphaned
/// comment the comment as a fourth field; each line ends with a line feed.
std::string changeLines(const DiskChanges& changes);

/// "3 added, 1 removed, 2 changed; 5 comments carried over, 1 left without a file".
std::string changeSummary(const DiskChanges& changes);

} // namespace floppex
