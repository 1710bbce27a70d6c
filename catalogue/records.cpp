// Catalogue records: construction, case rules and lookups.
#include "catalogue/records.h"

namespace floppex {

// Builds catalogue records and finds them again by linear scans. An entry refers to its comment
// and directory by position in the disk's own lists: directoryIndexFor and addComment hand out the
// index, FileEntry::make stores it, and commentOf and directoryOf turn it back into text. Path and
// title lookups ignore letter case, apart from findDiskExact, and return the first match.
std::string capitalise(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        c = asciiLower(c);
    if (!out.empty()) out[0] = asciiUpper(out[0]);
    return out;
}

FileEntry FileEntry::make(std::uint8_t attribute, PackedDateTime dateTime, std::int32_t size,
                          std::string_view name, std::uint8_t depth, int directoryIndex,
                          int commentIndex) {
    FileEntry e;
    e.attribute = attribute;
    e.dateTime = dateTime;
    e.size = size;
    e.depth = depth;
    // Cut to 12 characters, since one of the 13 bytes of an EntryName ends the text.
    e.name.set(capitalise(name.substr(0, std::min<std::size_t>(name.size(), 12))));
    // Narrowing loses nothing for an index from the lists: with at most 16380 items the highest is
    // 16379, below the 16-bit limit of 32767, and -1 stays -1.
    e.directoryIndex = static_cast<std::int16_t>(directoryIndex);
    e.commentIndex = static_cast<std::int16_t>(commentIndex);
    return e;
}

std::string defaultIconPath(std::string_view homeDir) {
    return std::string(homeDir) + "/icons/none.ico";
}

std::unique_ptr<DiskRecord> DiskRecord::create(std::string_view title, std::string_view homeDir) {
    auto d = std::make_unique<DiskRecord>();
    d->title.set(title);
    d->iconFile.set(defaultIconPath(homeDir));
    return d;
}

std::string_view DiskRecord::commentOf(const FileEntry& e) const {
    if (e.commentIndex < 0 || e.commentIndex >= comments.size()) return {};
    return comments[e.commentIndex].text.view();
}

std::string_view DiskRecord::directoryOf(const FileEntry& e) const {
    if (e.directoryIndex < 0 || e.directoryIndex >= directories.size()) return {};
    return directories[e.directoryIndex].path.view();
}

int DiskRecord::findDirectory(std::string_view path) const {
    for (int i = 0; i < directories.size(); ++i)
        if (equalsIgnoreCase(directories[i].path.view(), path)) return i;
    return -1;
}

int DiskRecord::directoryIndexFor(std::string_view path) {
    int i = findDirectory(path);
    if (i >= 0) return i;
    if (!directories.append(DirectoryRecord(path))) return -1;
    return directories.size() - 1;
}

// Unlike directoryIndexFor, this does not look for an equal text first, so two entries with the
// same comment take two places in the list.
int DiskRecord::addComment(std::string_view text) {
    if (!comments.append(CommentRecord(text))) return -1;
    return comments.size() - 1;
}

StorageBox StorageBox::makeNew(std::string_view homeDir) {
    StorageBox b;
    b.path = std::string(homeDir) + "/boxes/NoName";
    b.untitled = true;
    b.clean = false;
    return b;
}

bool StorageBox::hasUnsavedChanges() const {
    if (!clean) return true;
    for (const auto& d : disks)
        if (!d->saved) return true;
    return false;
}

DiskRecord* StorageBox::findDisk(std::string_view title) const {
    int i = indexOfDisk(title);
    return i < 0 ? nullptr : disks[i].get();
}

DiskRecord* StorageBox::findDiskExact(std::string_view title) const {
    for (const auto& d : disks)
        if (d->title.view() == title) return d.get();
    return nullptr;
}

int StorageBox::indexOfDisk(std::string_view title) const {
    for (int i = 0; i < disks.size(); ++i)
        if (equalsIgnoreCase(disks[i]->title.view(), title)) return i;
    return -1;
}

void StorageBox::markAllSaved() {
    for (auto& d : disks)
        d->saved = true;
}

} // namespace floppex
