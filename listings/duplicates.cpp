// The duplicates: every file's key in one flat array, sorted once, read off in runs.
#include "listings/duplicates.h"

#include "listings/search.h"
#include "platform/charset.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace floppex {

namespace {

// 32 bytes a file: the key first, then where the file is, so that one comparison orders
// groups by key and places within a group by box, disk and entry.
struct KeyedPlace {
    std::array<char, 12> name;
    std::int32_t size;
    std::uint32_t date;
    std::int32_t box, disk, entry;
};

bool keyLess(const KeyedPlace& a, const KeyedPlace& b) {
    if (int c = std::memcmp(a.name.data(), b.name.data(), a.name.size())) return c < 0;
    if (a.size != b.size) return a.size < b.size;
    return a.date < b.date;
}

bool sameKey(const KeyedPlace& a, const KeyedPlace& b) {
    return a.size == b.size && a.date == b.date &&
           std::memcmp(a.name.data(), b.name.data(), a.name.size()) == 0;
}

bool placeLess(const KeyedPlace& a, const KeyedPlace& b) {
    if (keyLess(a, b)) return true;
    if (keyLess(b, a)) return false;
    if (a.box != b.box) return a.box < b.box;
    if (a.disk != b.disk) return a.disk < b.disk;
    return a.entry < b.entry;
}

const FileEntry& entryOf(std::span<const StorageBox* const> boxes, const DuplicatePlace& p) {
    return boxes[static_cast<std::size_t>(p.box)]->disks[p.disk]->files[p.entry];
}

} // namespace

std::string_view duplicateKeyText(DuplicateKey key) {
    switch (key) {
    case DuplicateKey::Name:
        return "name";
    case DuplicateKey::NameSize:
        return "name+size";
    case DuplicateKey::NameSizeDate:
        return "name+size+date";
    }
    return "name";
}

std::optional<DuplicateKey> duplicateKeyFromText(std::string_view text) {
    for (DuplicateKey k : {DuplicateKey::Name, DuplicateKey::NameSize, DuplicateKey::NameSizeDate})
        if (duplicateKeyText(k) == text) return k;
    return std::nullopt;
}

std::vector<DuplicateGroup> findDuplicates(std::span<const StorageBox* const> boxes,
                                           DuplicateKey key) {
    std::size_t total = 0;
    for (const StorageBox* b : boxes)
        for (const auto& d : b->disks)
            total += static_cast<std::size_t>(d->files.size());
    std::vector<KeyedPlace> all;
    all.reserve(total);
    for (std::size_t bi = 0; bi < boxes.size(); ++bi) {
        const DiskList& disks = boxes[bi]->disks;
        for (int di = 0; di < disks.size(); ++di) {
            const FileList& files = disks[di]->files;
            for (int ei = 0; ei < files.size(); ++ei) {
                const FileEntry& e = files[ei];
                if (e.isDirectory() || e.size == 0) continue;
                KeyedPlace k{};
                std::string_view name = e.name.view();
                for (std::size_t i = 0; i < name.size() && i < k.name.size(); ++i)
                    k.name[i] = asciiUpper(name[i]);
                if (key != DuplicateKey::Name) k.size = e.size;
                if (key == DuplicateKey::NameSizeDate) k.date = e.dateTime;
                k.box = static_cast<std::int32_t>(bi);
                k.disk = di;
                k.entry = ei;
                all.push_back(k);
            }
        }
    }
    std::sort(all.begin(), all.end(), placeLess);

    std::vector<DuplicateGroup> groups;
    for (std::size_t i = 0; i < all.size();) {
        std::size_t end = i + 1;
        int disks = 1;
        for (; end < all.size() && sameKey(all[i], all[end]); ++end)
            if (all[end].box != all[end - 1].box || all[end].disk != all[end - 1].disk) ++disks;
        if (disks >= 2) {
            DuplicateGroup g;
            g.disks = disks;
            g.places.reserve(end - i);
            for (std::size_t j = i; j < end; ++j)
                g.places.push_back({all[j].box, all[j].disk, all[j].entry});
            groups.push_back(std::move(g));
        }
        i = end;
    }
    return groups;
}

std::string duplicateGroupLine(std::span<const StorageBox* const> boxes,
                               const DuplicateGroup& group, DuplicateKey key, DateOrder order) {
    const FileEntry& first = entryOf(boxes, group.places.front());
    std::string line = escapeControls(first.name.view()); // the lines go to terminals
    if (key != DuplicateKey::Name) line += '\t' + sizeText(first.size);
    if (key == DuplicateKey::NameSizeDate)
        line += '\t' + dateText(first.dateTime, order) + '\t' + timeText(first.dateTime);
    return line + '\t' + std::to_string(group.disks) + " disks";
}

std::string DuplicateFolders::folderOf(const DuplicatePlace& p) {
    auto& paths = m_paths[{p.box, p.disk}];
    if (!paths)
        paths =
            std::make_unique<EntryPaths>(*m_boxes[static_cast<std::size_t>(p.box)]->disks[p.disk]);
    return paths->folderOf(p.entry);
}

std::string duplicatePlaceLine(std::span<const StorageBox* const> boxes, const DuplicatePlace& p,
                               std::string_view folder, DateOrder order) {
    const StorageBox& box = *boxes[static_cast<std::size_t>(p.box)];
    const DiskRecord& disk = *box.disks[p.disk];
    const FileEntry& e = disk.files[p.entry];
    return duplicatePlaceLine(boxNameOf(box.path), disk.title.view(), folder, e.size, e.dateTime,
                              order);
}

std::string duplicatePlaceLine(std::string_view boxName, std::string_view diskTitle,
                               std::string_view folder, std::int32_t size, PackedDateTime date,
                               DateOrder order) {
    std::string line = "\t";
    appendEscapedControls(line, boxName);
    line += '\t';
    appendEscapedControls(line, diskTitle);
    line += '\t';
    appendEscapedControls(line, folder);
    return line + '\t' + sizeText(size) + '\t' + dateText(date, order) + '\t' + timeText(date);
}

std::string duplicatesText(std::span<const StorageBox* const> boxes,
                           std::span<const DuplicateGroup> groups, DuplicateKey key,
                           DateOrder order) {
    std::string text;
    DuplicateFolders folders(boxes);
    for (const DuplicateGroup& g : groups) {
        text += duplicateGroupLine(boxes, g, key, order) + '\n';
        for (const DuplicatePlace& p : g.places)
            text += duplicatePlaceLine(boxes, p, folders.folderOf(p), order) + '\n';
    }
    return text;
}

} // namespace floppex
