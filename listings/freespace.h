// The free-space list of a storage box: every disk with its free space, largest first.
#pragma once

#include "catalogue/records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace floppex {

struct FreeSpaceLine {
    DiskTitle title;
    std::int32_t freeSpace = 0;
};

/// The disks of box ordered by free space, largest first; a disk added later stands
/// before earlier disks of equal free space.
std::vector<FreeSpaceLine> freeSpaceList(const StorageBox& box);

/// The list line: the title, a TAB, and the size text of the free space.
std::string freeSpaceLineText(const FreeSpaceLine& line);

} // namespace floppex
