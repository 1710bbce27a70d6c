// The duplicates: every file's key in one flat array, sorted once, read off in runs.
#include "listings/duplicates.h"

#include "listings/search.h"
#include "platform/charset.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace floppex {

namespace {

// 24 bytes a file in three integers that order as the key and then the place do, so that
// one comparison orders groups by key and places within a group by box, disk and entry:
// the upper-cased name as big-endian integers (which order as its bytes do), the size with
// its sign bit flipped (so that it orders as a signed number), the date, and the entry
// counted over every disk of every box.
struct KeyedPlace {
    std::uint64_t name;     // bytes 0 to 7 of the name
    std::uint64_t nameSize; // bytes 8 to 11, then the size
    std::uint64_t dateOrdinal;

    std::uint32_t ordinal() const { return static_cast<std::uint32_t>(dateOrdinal); }
};
static_assert(sizeof(KeyedPlace) == 24);

bool sameKey(const KeyedPlace& a, const KeyedPlace& b) {
    return a.name == b.name && a.nameSize == b.nameSize &&
           (a.dateOrdinal >> 32) == (b.dateOrdinal >> 32);
}

bool placeLess(const KeyedPlace& a, const KeyedPlace& b) {
    if (a.name != b.name) return a.name < b.name;
    if (a.nameSize != b.nameSize) return a.nameSize < b.nameSize;
    return a.dateOrdinal < b.dateOrdinal;
}

// Where each disk's entries begin in the count of ordinals.
struct DiskStart {
    std::uint32_t first;
    int box, disk;
};

const FileEntry& entryOf(std::span<const StorageBox* const> boxes, const DuplicatePlace& p) {
    return boxes[static_cast<std::size_t>(p.box)]->disks[p.disk]->files[p.entry];
}

// Every group of the key in its order, handed to f one at a time (the group is reused).
template <class F>
void forEachDuplicate(std::span<const StorageBox* const> boxes, DuplicateKey key, F&& f) {
    std::vector<DiskStart> starts;
    std::size_t total = 0;
    for (std::size_t bi = 0; bi < boxes.size(); ++bi)
        for (int di = 0; di < boxes[bi]->disks.size(); ++di) {
            starts.push_back({static_cast<std::uint32_t>(total), static_cast<int>(bi), di});
            total += static_cast<std::size_t>(boxes[bi]->disks[di]->files.size());
        }
    std::vector<KeyedPlace> all;
    all.reserve(total);
    std::uint32_t ordinal = 0;
    for (const StorageBox* box : boxes)
        for (const auto& disk : box->disks)
            for (const FileEntry& e : disk->files) {
                const std::uint32_t at = ordinal++;
                if (e.isDirectory() || e.size == 0) continue;
                unsigned char name[12] = {};
                std::string_view text = e.name.view();
                for (std::size_t i = 0; i < text.size() && i < sizeof name; ++i)
                    name[i] = static_cast<unsigned char>(asciiUpper(text[i]));
                KeyedPlace k{};
                for (int i = 0; i < 8; ++i)
                    k.name = k.name << 8 | name[i];
                for (int i = 8; i < 12; ++i)
                    k.nameSize = k.nameSize << 8 | name[i];
                const std::uint32_t size = key != DuplicateKey::Name
                                               ? static_cast<std::uint32_t>(e.size) ^ 0x80000000u
                                               : 0;
                k.nameSize = k.nameSize << 32 | size;
                const std::uint64_t date = key == DuplicateKey::NameSizeDate ? e.dateTime : 0;
                k.dateOrdinal = date << 32 | at;
                all.push_back(k);
            }
    std::sort(all.begin(), all.end(), placeLess);

    DuplicateGroup g;
    for (std::size_t i = 0; i < all.size();) {
        std::size_t end = i + 1;
        while (end < all.size() && sameKey(all[i], all[end]))
            ++end;
        if (end - i >= 2) {
            g.places.clear();
            g.disks = 0;
            // The places ascend, so each disk is looked for from the one before.
            auto from = starts.begin();
            const DiskStart* last = nullptr;
            for (std::size_t j = i; j < end; ++j) {
                auto it = std::upper_bound(
                              from, starts.end(), all[j].ordinal(),
                              [](std::uint32_t o, const DiskStart& s) { return o < s.first; }) -
                          1;
                from = it;
                if (&*it != last) ++g.disks;
                last = &*it;
                g.places.push_back(
                    {it->box, it->disk, static_cast<int>(all[j].ordinal() - it->first)});
            }
            if (g.disks >= 2) f(static_cast<const DuplicateGroup&>(g));
        }
        i = end;
    }
}

// The text of groups, made a line at a time into a buffer handed to the sink when full;
// the texts of a size and of a date are made once for a run of places that share them.
class DuplicatesTextMaker {
public:
    DuplicatesTextMaker(std::span<const StorageBox* const> boxes, DuplicateKey key, DateOrder order,
                        const std::function<void(std::string_view)>* sink)
        : m_boxes(boxes), m_folders(boxes), m_key(key), m_order(order), m_sink(sink) {
        // Each disk's "\tbox\ttitle\t" at hand: the places of a file lie on every disk.
        for (const StorageBox* box : boxes) {
            m_firstDisk.push_back(m_heads.size());
            for (const auto& disk : box->disks)
                m_heads.push_back('\t' + std::string(boxNameOf(box->path)) + '\t' +
                                  disk->title.str() + '\t');
        }
    }
    ~DuplicatesTextMaker() { flush(); }

    void add(const DuplicateGroup& g) {
        const FileEntry& first = entryOf(m_boxes, g.places.front());
        m_text += first.name.view();
        if (m_key != DuplicateKey::Name) {
            m_text += '\t';
            m_text += sizeOf(first.size);
        }
        if (m_key == DuplicateKey::NameSizeDate) {
            m_text += '\t';
            m_text += dateOf(first.dateTime);
        }
        m_text += '\t';
        m_text += std::to_string(g.disks);
        m_text += " disks\n";
        for (const DuplicatePlace& p : g.places) {
            const FileEntry& e = entryOf(m_boxes, p);
            m_text += m_heads[m_firstDisk[static_cast<std::size_t>(p.box)] +
                              static_cast<std::size_t>(p.disk)];
            m_folders.appendFolderOf(p, m_text);
            m_text += '\t';
            m_text += sizeOf(e.size);
            m_text += '\t';
            m_text += dateOf(e.dateTime);
            m_text += '\n';
            if (m_sink && m_text.size() >= kPiece) flush();
        }
    }
    std::string& text() { return m_text; }

private:
    static constexpr std::size_t kPiece = 1 << 16;

    const std::string& sizeOf(std::int32_t size) {
        if (!m_size || *m_size != size) {
            m_size = size;
            m_sizeText = sizeText(size);
        }
        return m_sizeText;
    }
    // The date and the time of day, with the TAB between them.
    const std::string& dateOf(PackedDateTime date) {
        if (!m_date || *m_date != date) {
            m_date = date;
            m_dateText = dateText(date, m_order) + '\t' + timeText(date);
        }
        return m_dateText;
    }
    void flush() {
        if (!m_sink || m_text.empty()) return;
        (*m_sink)(m_text);
        m_text.clear();
    }

    std::span<const StorageBox* const> m_boxes;
    DuplicateFolders m_folders;
    DuplicateKey m_key;
    DateOrder m_order;
    const std::function<void(std::string_view)>* m_sink;
    std::vector<std::size_t> m_firstDisk;
    std::vector<std::string> m_heads;
    std::string m_text;
    std::optional<std::int32_t> m_size;
    std::string m_sizeText;
    std::optional<PackedDateTime> m_date;
    std::string m_dateText;
};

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
    std::vector<DuplicateGroup> groups;
    forEachDuplicate(boxes, key, [&](const DuplicateGroup& g) { groups.push_back(g); });
    return groups;
}

void writeDuplicatesText(std::span<const StorageBox* const> boxes, DuplicateKey key,
                         DateOrder order, const std::function<void(std::string_view)>& sink) {
    DuplicatesTextMaker maker(boxes, key, order, &sink);
    forEachDuplicate(boxes, key, [&](const DuplicateGroup& g) { maker.add(g); });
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

DuplicateFolders::DuplicateFolders(std::span<const StorageBox* const> boxes) : m_boxes(boxes) {
    std::size_t disks = 0;
    for (const StorageBox* b : boxes) {
        m_firstDisk.push_back(disks);
        disks += static_cast<std::size_t>(b->disks.size());
    }
    m_paths.resize(disks);
}

const EntryPaths& DuplicateFolders::pathsOf(const DuplicatePlace& p) {
    auto& paths =
        m_paths[m_firstDisk[static_cast<std::size_t>(p.box)] + static_cast<std::size_t>(p.disk)];
    if (!paths)
        paths =
            std::make_unique<EntryPaths>(*m_boxes[static_cast<std::size_t>(p.box)]->disks[p.disk]);
    return *paths;
}

std::string DuplicateFolders::folderOf(const DuplicatePlace& p) {
    return pathsOf(p).folderOf(p.entry);
}

void DuplicateFolders::appendFolderOf(const DuplicatePlace& p, std::string& out) {
    pathsOf(p).appendFolderOf(p.entry, out);
}

std::uint64_t DuplicateFolders::folderIdOf(const DuplicatePlace& p) {
    const std::uint64_t disk =
        m_firstDisk[static_cast<std::size_t>(p.box)] + static_cast<std::size_t>(p.disk);
    // Odd for an archive, even for a directory (from 0 for an entry without one).
    const int archive = pathsOf(p).archiveOf(p.entry);
    const int directory =
        m_boxes[static_cast<std::size_t>(p.box)]->disks[p.disk]->files[p.entry].directoryIndex;
    const std::uint64_t within = archive >= 0    ? 2 * static_cast<std::uint64_t>(archive) + 1
                                 : directory < 0 ? 0
                                                 : 2 * static_cast<std::uint64_t>(directory + 1);
    return disk << 32 | within;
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
    DuplicatesTextMaker maker(boxes, key, order, nullptr);
    for (const DuplicateGroup& g : groups)
        maker.add(g);
    return std::move(maker.text());
}

} // namespace floppex
