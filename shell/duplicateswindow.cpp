// Find Duplicates over the open boxes, made into the window's rows.
#include "shell/duplicateswindow.h"

#include "shell/statustexts.h"

#include <algorithm>

namespace floppex {

DuplicateRows duplicatesOfOpenBoxes(const FrameModel& frame, DuplicateKey key) {
    std::vector<const StorageBox*> boxes;
    for (const BoxDocument* doc : frame.openBoxes())
        boxes.push_back(&doc->box());
    DuplicateRows rows;
    rows.key = key;
    DuplicateFolders folders(boxes);
    for (const DuplicateGroup& g : findDuplicates(boxes, key)) {
        DuplicateRowGroup group;
        const DuplicatePlace& f = g.places.front();
        const FileEntry& first =
            boxes[static_cast<std::size_t>(f.box)]->disks[f.disk]->files[f.entry];
        group.name = first.name.str();
        if (key != DuplicateKey::Name) group.size = sizeText(first.size);
        if (key == DuplicateKey::NameSizeDate) {
            group.date = dateText(first.dateTime, frame.system().dateOrder);
            group.time = timeText(first.dateTime);
        }
        group.disks = g.disks;
        group.line = duplicateGroupLine(boxes, g, key, frame.system().dateOrder);
        for (const DuplicatePlace& p : g.places) {
            const StorageBox& box = *boxes[static_cast<std::size_t>(p.box)];
            const DiskRecord& disk = *box.disks[p.disk];
            const FileEntry& e = disk.files[p.entry];
            DuplicateRowPlace place;
            place.hit.dateTime = e.dateTime;
            place.hit.size = e.size;
            place.hit.name = e.name.str();
            place.hit.diskTitle = disk.title.str();
            place.hit.boxName = std::string(boxNameOf(box.path));
            place.hit.boxPath = box.path;
            place.hit.entryIndex = p.entry;
            place.folder = folders.folderOf(p);
            group.places.push_back(std::move(place));
        }
        rows.groups.push_back(std::move(group));
    }
    return rows;
}

std::string duplicatePlaceText(const DuplicateRowPlace& place, DateOrder order) {
    return duplicatePlaceLine(place.hit.boxName, place.hit.diskTitle, place.folder, place.hit.size,
                              place.hit.dateTime, order);
}

std::string duplicatesCaption(DuplicateKey key) {
    return "Duplicates (" + std::string(duplicateKeyWords(key)) + ")";
}

} // namespace floppex
