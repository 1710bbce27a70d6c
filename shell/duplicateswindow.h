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

/// One place of a file, with what its row shows; hit leads back to the disk as a search
/// hit does (locateHit).
struct DuplicateRowPlace {
    SearchResult hit;
    std::string folder;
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
};

/// Find Duplicates over the frame's open boxes, in opening order.
DuplicateRows duplicatesOfOpenBoxes(const FrameModel& frame, DuplicateKey key);

/// A place's line of floppex-cli duplicates.
std::string duplicatePlaceText(const DuplicateRowPlace& place, DateOrder order);

/// The window's caption: "Duplicates (same name and size)".
std::string duplicatesCaption(DuplicateKey key);

inline constexpr DuplicateKey kDefaultDuplicateKey = DuplicateKey::NameSize;

} // namespace floppex
