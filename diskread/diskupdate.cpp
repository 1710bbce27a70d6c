// Add and update of a disk, without their dialogs.
#include "diskread/diskupdate.h"

#include "platform/datetime.h"

#include <string>
#include <unordered_map>

namespace floppex {

std::unique_ptr<DiskRecord> scanNewDisk(Volume& volume, std::string_view title,
                                        std::string_view homeDir, const ScanOptions& options,
                                        UserInterfacePort& port, ScanReport* report) {
    auto disk = scanDisk(volume, title, homeDir, options, port, report);
    // One clock reading fills both fields, so a new disk starts with equal dates.
    disk->entryDate = disk->updateDate = nowPacked();
    return disk;
}

// The disk is taken by value, so the caller has given it up even when the result is false.
bool appendDisk(StorageBox& box, std::unique_ptr<DiskRecord> disk) {
    if (!box.disks.append(std::move(disk))) return false;
    box.clean = false;
    return true;
}

namespace {
// Old and fresh entries are both looked up by this text, so any change to it changes which
// comments find their file.
std::string keyOf(const DiskRecord& d, const FileEntry& e) {
    return std::string(d.directoryOf(e)) + std::string(e.name.view());
}

// The first old entry of each key is the one that counts.
std::unordered_map<std::string, int> firstOldEntries(const DiskRecord& old) {
    std::unordered_map<std::string, int> oldByKey;
    oldByKey.reserve(static_cast<std::size_t>(old.files.size()));
    for (int i = 0; i < old.files.size(); ++i) {
        const FileEntry& e = old.files[i];
        if (e.directoryIndex < 0 || e.directoryIndex >= old.directories.size()) continue;
        // emplace leaves an existing key alone, so of two old entries with the same key the lower
        // index stays.
        oldByKey.emplace(keyOf(old, e), i);
    }
    return oldByKey;
}
} // namespace

// Repeats the matching of carryCommentsOver without changing either record; the two must stay in
// step. The flags are indexed like old.files, and several fresh entries with one key set the same
// flag.
std::vector<bool> commentsCarriedOver(const DiskRecord& old, const DiskRecord& fresh) {
    std::vector<bool> carried(static_cast<std::size_t>(old.files.size()), false);
    std::unordered_map<std::string, int> oldByKey = firstOldEntries(old);
    for (const FileEntry& e : fresh.files) {
        if (e.directoryIndex < 0) continue;
        auto it = oldByKey.find(keyOf(fresh, e));
        if (it != oldByKey.end() && !old.commentOf(old.files[it->second]).empty())
            carried[static_cast<std::size_t>(it->second)] = true;
    }
    return carried;
}

void carryCommentsOver(const DiskRecord& old, DiskRecord& fresh) {
    std::unordered_map<std::string, int> oldByKey = firstOldEntries(old);
    for (FileEntry& e : fresh.files) {
        if (e.directoryIndex < 0) continue;
        auto it = oldByKey.find(keyOf(fresh, e));
        if (it == oldByKey.end()) continue;
        std::string_view oldText = old.commentOf(old.files[it->second]);
        if (oldText.empty()) continue;
        // An index outside the comment list means that the entry has no comment yet.
        if (e.commentIndex < 0 || e.commentIndex >= fresh.comments.size()) {
            int ci = fresh.addComment(oldText);
            if (ci >= 0) e.commentIndex = static_cast<std::int16_t>(ci);
            continue;
        }
        CommentRecord& c = fresh.comments[e.commentIndex];
        // A fresh "Setup" and an old "Boot" give "Setup Boot", while "BOOT" against "Boot" stays
        // as it is. A second run over the same records would find "Setup Boot" different from
        // "Boot" and join it again, so carry over once.
        if (!equalsIgnoreCase(c.text.view(), oldText))
            c.text = std::string(c.text.view()) + " " + std::string(oldText);
    }
}

bool updateDisk(StorageBox& box, int diskIndex, Volume& volume, std::string_view homeDir,
                const ScanOptions& options, UserInterfacePort& port, ScanReport* report,
                DiskChanges* changes) {
    if (diskIndex < 0 || diskIndex >= box.disks.size()) return false;
    const DiskRecord& old = *box.disks[diskIndex];
    auto fresh = scanDisk(volume, old.title.view(), homeDir, options, port, report);
    carryCommentsOver(old, *fresh);
    // Has to follow the carry-over, whose results it counts, and precede the removal, since it
    // reads both records.
    if (changes) *changes = diskChanges(old, *fresh);
    fresh->entryDate = old.entryDate;
    fresh->updateDate = nowPacked();
    fresh->comment = old.comment.view();
    fresh->iconFile = old.iconFile.view();
    fresh->saved = false;
    // The reference old points into the box, so everything needed from it is copied before this.
    // Later disks move down one place: with five disks, updating index 1 leaves the new record at
    // index 4.
    box.disks.removeAt(diskIndex);
    box.disks.append(std::move(fresh));
    return true;
}

} // namespace floppex
