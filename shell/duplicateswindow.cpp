// Find Duplicates over the open boxes, made into the window's rows.
#include "shell/duplicateswindow.h"

#include "shell/statustexts.h"

#include <algorithm>
#include <unordered_map>

namespace floppex {

DuplicateRows duplicatesOfOpenBoxes(const FrameModel& frame, DuplicateKey key) {
    std::vector<const StorageBox*> boxes;
    for (const BoxDocument* doc : frame.openBoxes())
        boxes.push_back(&doc->box());
    DuplicateRows rows;
    rows.key = key;
    DuplicateFolders folders(boxes);
    // Each box's names and each disk's title made once, each folder kept once: a file's
    // places lie on every disk, and reading a title from its record at each place costs a
    // trip to memory.
    std::vector<std::uint32_t> firstDisk;
    for (const StorageBox* box : boxes) {
        rows.boxNames.emplace_back(boxNameOf(box->path));
        rows.boxPaths.push_back(box->path);
        firstDisk.push_back(static_cast<std::uint32_t>(rows.diskTitles.size()));
        for (const auto& disk : box->disks)
            rows.diskTitles.push_back(disk->title.str());
    }
    // A folder's text is made once a folder of a disk, the first time a place lies in it,
    // and kept once however many disks have it.
    std::unordered_map<std::uint64_t, std::uint32_t> folderOfDiskFolder;
    std::unordered_map<std::string, std::uint32_t> folderNumbers;
    std::string folder;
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
        group.places.reserve(g.places.size());
        for (const DuplicatePlace& p : g.places) {
            const auto b = static_cast<std::size_t>(p.box);
            const FileEntry& e = boxes[b]->disks[p.disk]->files[p.entry];
            DuplicateRowPlace place;
            place.dateTime = e.dateTime;
            place.size = e.size;
            place.box = p.box;
            place.entryIndex = p.entry;
            place.disk = firstDisk[b] + static_cast<std::uint32_t>(p.disk);
            place.name = e.name.str();
            auto [known, fresh] = folderOfDiskFolder.try_emplace(folders.folderIdOf(p), 0);
            if (fresh) {
                folder.clear();
                folders.appendFolderOf(p, folder);
                auto [it, added] = folderNumbers.try_emplace(
                    folder, static_cast<std::uint32_t>(rows.folders.size()));
                if (added) rows.folders.push_back(folder);
                known->second = it->second;
            }
            place.folder = known->second;
            group.places.push_back(std::move(place));
        }
        rows.groups.push_back(std::move(group));
    }
    return rows;
}

SearchResult DuplicateRows::hitOf(const DuplicateRowPlace& p) const {
    SearchResult hit;
    hit.dateTime = p.dateTime;
    hit.size = p.size;
    hit.name = p.name;
    hit.diskTitle = diskTitleOf(p);
    hit.boxName = boxNameOf(p);
    hit.boxPath = boxPaths[static_cast<std::size_t>(p.box)];
    hit.entryIndex = p.entryIndex;
    return hit;
}

std::string duplicatePlaceText(const DuplicateRows& rows, const DuplicateRowPlace& place,
                               DateOrder order) {
    return duplicatePlaceLine(rows.boxNameOf(place), rows.diskTitleOf(place), rows.folderOf(place),
                              place.size, place.dateTime, order);
}

std::string duplicatesCaption(DuplicateKey key) {
    return "Duplicates (" + std::string(duplicateKeyWords(key)) + ")";
}

} // namespace floppex
