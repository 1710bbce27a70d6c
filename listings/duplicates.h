// Files that occur on more than one disk of a set of boxes, grouped by name (letter case
// aside), by name and size, or by name, size and date; directories and empty files are
// left out.
#pragma once

#include "catalogue/entrypaths.h"
#include "catalogue/records.h"
#include "listings/textforms.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace floppex {

enum class DuplicateKey { Name, NameSize, NameSizeDate };

/// "name", "name+size" or "name+size+date".
std::string_view duplicateKeyText(DuplicateKey key);
std::optional<DuplicateKey> duplicateKeyFromText(std::string_view text);

/// One occurrence: indexes of the box (in the order given), of the disk in its DiskList
/// and of the entry in the disk's FileList.
struct DuplicatePlace {
    int box = 0;
    int disk = 0;
    int entry = 0;
    friend bool operator==(const DuplicatePlace&, const DuplicatePlace&) = default;
};

/// The occurrences of one file on two disks or more, in box, disk and entry order.
struct DuplicateGroup {
    std::vector<DuplicatePlace> places;
    /// How many different disks the places lie on (at least 2).
    int disks = 0;
};

/// The groups in the order of their key: name (letter case aside), then size, then date
/// and time of day, as far as the key goes. A date counts with its time of day, since
/// copies of one file carry the same stamp.
std::vector<DuplicateGroup> findDuplicates(std::span<const StorageBox* const> boxes,
                                           DuplicateKey key);

/// The groups as text: for each a line of its key (the name as on its first place, the size
/// and the date and time as the key has them) and the number of disks, then a line a
/// place beginning with a TAB: box file name, disk title, folder, size, date and time, all
/// separated by TABs. Windows-1252, each line ending with a line feed.
std::string duplicatesText(std::span<const StorageBox* const> boxes,
                           std::span<const DuplicateGroup> groups, DuplicateKey key,
                           DateOrder order);

/// The same text as duplicatesText of findDuplicates, handed to sink in pieces of some
/// kilobytes as it is made, so that neither the groups nor the text are ever held whole.
void writeDuplicatesText(std::span<const StorageBox* const> boxes, DuplicateKey key,
                         DateOrder order, const std::function<void(std::string_view)>& sink);

/// The folders of places ("\Games\", or "\Games\Pack.zip\" for an archive member), each
/// disk's archives worked out once. The boxes must stay as they are while it is used.
class DuplicateFolders {
public:
    explicit DuplicateFolders(std::span<const StorageBox* const> boxes);
    std::string folderOf(const DuplicatePlace& p);
    void appendFolderOf(const DuplicatePlace& p, std::string& out);
    /// A number that two places share when they lie in one folder of one disk: the disk
    /// counted over the boxes, with the archive that a member follows or else the entry's
    /// directory. Places of different disks never share one, even where their folders read
    /// the same.
    std::uint64_t folderIdOf(const DuplicatePlace& p);

private:
    const EntryPaths& pathsOf(const DuplicatePlace& p);

    std::span<const StorageBox* const> m_boxes;
    // Each box's disks, made as first asked for, at m_firstDisk[box] + disk.
    std::vector<std::size_t> m_firstDisk;
    std::vector<std::unique_ptr<EntryPaths>> m_paths;
};

/// The key line of a group and the line of one place, without line feeds.
std::string duplicateGroupLine(std::span<const StorageBox* const> boxes,
                               const DuplicateGroup& group, DuplicateKey key, DateOrder order);
std::string duplicatePlaceLine(std::span<const StorageBox* const> boxes, const DuplicatePlace& p,
                               std::string_view folder, DateOrder order);
/// The same line from the place's own texts.
std::string duplicatePlaceLine(std::string_view boxName, std::string_view diskTitle,
                               std::string_view folder, std::int32_t size, PackedDateTime date,
                               DateOrder order);

} // namespace floppex
