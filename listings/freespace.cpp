// The free-space list and its line text.
#include "listings/freespace.h"

#include "listings/textforms.h"
#include "platform/charset.h"

#include <algorithm>

namespace floppex {

std::vector<FreeSpaceLine> freeSpaceList(const StorageBox& box) {
    std::vector<FreeSpaceLine> lines;
    lines.reserve(static_cast<std::size_t>(box.disks.size()));
    for (const auto& d : box.disks) {
        FreeSpaceLine line{d->title, d->freeSpace};
        // Before the first line whose free space is not larger: equal sizes keep the later
        // disk in front.
        auto at = std::partition_point(lines.begin(), lines.end(), [&](const FreeSpaceLine& l) {
            return l.freeSpace > line.freeSpace;
        });
        lines.insert(at, line);
    }
    return lines;
}

std::string freeSpaceLineText(const FreeSpaceLine& line) {
    return escapeControls(line.title.view()) + '\t' + sizeText(line.freeSpace);
}

} // namespace floppex
