// The duplicates window without its widget: Find Duplicates over every open box, a row a
// file with a row for each of its places, the places' way back to their disks, and the
// rows as text.
#pragma once

#include "listings/duplicates.h"
#include "listings/search.h"
#include "shell/framemodel.h"
#include "shell/searchwindow.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace floppex {

/// One place of a file, with what its row shows; its box, disk and folder are numbers into
/// the rows' tables, shared by the places (a million places would otherwise carry a million
/// copies of a few texts). hitOf leads it back to its disk as a search hit does.
struct DuplicateRowPlace {
    PackedDateTime dateTime = 0;
    std::int32_t size = 0;
    int box = 0;
    int entryIndex = -1;
    std::uint32_t folder = 0;
    /// The disk counted over the boxes in opening order.
    std::uint32_t disk = 0;
    std::string name;
};

struct DuplicateRowGroup {
    /// The name as on the first place, and the size, date and time as far as the key goes
    /// (empty beyond it).
    std::string name, size, date, time;
    int disks = 0;
    /// The group's line of floppex-cli duplicates, for copying.
    std::string line;
    std::vector<DuplicateRowPlace> places;
};

struct DuplicateRows {
    DuplicateKey key = DuplicateKey::NameSize;
    std::vector<DuplicateRowGroup> groups;
    /// The boxes' file names and paths, in opening order, the titles of their disks, and
    /// the folders of the places.
    std::vector<std::string> boxNames, boxPaths, diskTitles, folders;

    const std::string& folderOf(const DuplicateRowPlace& p) const { return folders[p.folder]; }
    const std::string& diskTitleOf(const DuplicateRowPlace& p) const { return diskTitles[p.disk]; }
    const std::string& boxNameOf(const DuplicateRowPlace& p) const {
        return boxNames[static_cast<std::size_t>(p.box)];
    }
    /// The place as a search hit, to find its disk and entry again (locateHit).
    SearchResult hitOf(const DuplicateRowPlace& p) const;
};

/// Find Duplicates over the frame's open boxes, in opening order.
DuplicateRows duplicatesOfOpenBoxes(const FrameModel& frame, DuplicateKey key);

/// A place's line of floppex-cli duplicates.
std::string duplicatePlaceText(const DuplicateRows& rows, const DuplicateRowPlace& place,
                               DateOrder order);

/// The window's caption: "Duplicates (same name and size)".
std::string duplicatesCaption(DuplicateKey key);

inline constexpr DuplicateKey kDefaultDuplicateKey = DuplicateKey::NameSize;

} // namespace floppex
