// The older box format and Orbilog catalogues turned into a new, untitled storage box.
#include "catalogue/import.h"

#include "catalogue/importformat.h"
#include "platform/asciicase.h"
#include "platform/bytes.h"

#include <unordered_map>
#include <unordered_set>

namespace floppex {
namespace {

namespace lf = legacyformat;
namespace df = dtaformat;

// One LegacyDiskRecord, type number included; nullptr when the stream fails inside it, so
// that only whole disks are kept from a damaged file.
std::unique_ptr<DiskRecord> readLegacyDisk(InStream& in, std::string_view homeDir,
                                           PackedDateTime now) {
    std::uint16_t type = in.typeNumber();
    if (!in.ok()) return nullptr;
    if (type != stype::LegacyDisk) {
        in.fail(status::GetError);
        return nullptr;
    }
    DiskTitle title;
    in.text(title);
    in.u8();
    std::int16_t count = in.i16();
    std::int32_t freeSpace = in.i32();
    if (!in.ok()) return nullptr;
    // A count the list cannot hold or the file does not contain is a damaged file.
    if (count < 0 || count > kMaxListItems || std::size_t(count) * lf::ItemSize > in.remaining()) {
        in.fail(status::ReadError);
        return nullptr;
    }
    const std::uint8_t* items = in.take(std::size_t(count) * lf::ItemSize);
    if (!items) return nullptr;

    auto d = DiskRecord::create(title.view(), homeDir);
    d->saved = false;
    d->freeSpace = freeSpace;
    d->entryDate = now;
    d->updateDate = now;
    // The items carry no list header: the FileList grows from its own 20 by 10, as
    // appending one entry after the other does, so a saved box records that capacity.
    d->files.items().reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // The item's fields in their order: attribute, date-time, size, name, depth.
        ByteCursor c({items + std::size_t(i) * lf::ItemSize, lf::ItemSize});
        std::uint8_t attribute = c.u8();
        PackedDateTime dateTime = c.u32();
        std::int32_t size = c.i32();
        EntryName name;
        name.setRaw(c.take(EntryName::width));
        std::uint8_t depth = c.u8();
        d->files.append(FileEntry::make(attribute, dateTime, size, name.view(), depth, -1, -1));
    }
    return d;
}

} // namespace

int convertLegacyBox(std::span<const std::uint8_t> bytes, StorageBox& box, std::string_view homeDir,
                     PackedDateTime now) {
    InStream in(bytes);
    return convertLegacyBox(in, box, homeDir, now);
}

int convertLegacyBox(InStream& in, StorageBox& box, std::string_view homeDir, PackedDateTime now) {
    std::uint16_t type = in.typeNumber();
    if (!in.ok()) return in.status();
    if (type != stype::List) {
        in.fail(status::GetError);
        return in.status();
    }
    ListHeader h;
    if (!in.listHeader(h, lf::FixedSize)) return in.status();
    for (int i = 0; i < h.count; ++i) {
        auto d = readLegacyDisk(in, homeDir, now);
        if (!d) break;
        box.disks.append(std::move(d));
    }
    return in.status();
}

std::string dtaField(const std::uint8_t* field, std::size_t maxChars) {
    std::size_t n = field[0] > maxChars ? maxChars : field[0];
    std::string s(reinterpret_cast<const char*>(field + 1), n);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

ImportLeftOut importOrbilog(std::span<const std::uint8_t> bytes, OrbilogKind kind, StorageBox& box,
                            std::string_view homeDir, PackedDateTime now) {
    ImportLeftOut left;
    // The disks by title, letter case aside (a catalogue may hold thousands); the titles
    // of the disks left out and the disks that lost entries, to count each once.
    std::unordered_map<std::string, DiskRecord*> byTitle;
    std::unordered_set<std::string> outside;
    std::unordered_set<const DiskRecord*> full;
    const bool longKind = kind == OrbilogKind::Long101;
    const std::size_t recordSize = longKind ? df::LongRecord : df::ShortRecord;
    const std::size_t commentMax = longKind ? df::LongCommentMax : df::ShortCommentMax;
    constexpr std::size_t kCommentCut = 40;
    // Every whole record is imported, the last one included; a piece shorter than a
    // record at the end of the file is not a record.
    const std::size_t records = bytes.size() / recordSize;
    for (std::size_t r = 0; r < records; ++r) {
        const std::uint8_t* rec = bytes.data() + r * recordSize;
        std::string title = dtaField(rec + df::Title, df::TitleMax);
        std::string directory = dtaField(rec + df::Directory, df::DirectoryMax);

        const std::string key = asciiLower(title);
        auto found = byTitle.find(key);
        DiskRecord* disk = found == byTitle.end() ? nullptr : found->second;
        std::unique_ptr<DiskRecord> fresh;
        if (!disk) {
            if (box.disks.full()) {
                ++left.entriesOfDisks;
                if (outside.insert(key).second) ++left.disks;
                continue;
            }
            fresh = DiskRecord::create(title, homeDir);
            disk = fresh.get();
            byTitle.emplace(key, disk);
        }
        if (disk->files.full()) {
            ++left.entries;
            if (full.insert(disk).second) ++left.fullDisks;
            continue;
        }
        int dirIndex = disk->directoryIndexFor(directory);

        std::string comment;
        std::string archive = dtaField(rec + df::Archive, df::ArchiveMax);
        if (archive != df::NoArchive) comment = "Archived within " + archive + " ";
        std::string own = dtaField(rec + df::Comment, commentMax);
        if (longKind && own.size() > kCommentCut) own.resize(kCommentCut);
        comment += own;
        if (comment.size() > kCommentCut) comment.resize(kCommentCut);
        int commentIndex = disk->addComment(comment);

        ByteCursor fields({rec, recordSize});
        fields.seek(df::Size);
        disk->files.append(FileEntry::make(
            0, 0, fields.i32(), dtaField(rec + df::Name, df::NameMax), 0, dirIndex, commentIndex));
        if (fresh) {
            fresh->saved = false;
            fresh->freeSpace = 0;
            fresh->entryDate = now;
            fresh->updateDate = now;
            box.disks.append(std::move(fresh));
        }
    }
    box.markAllSaved();
    return left;
}

std::string importLimitMessage(const ImportLeftOut& left) {
    if (!left.any()) return {};
    auto count = [](int n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string text = "Not all of the catalogue could be imported:";
    if (left.disks > 0)
        text += " the box is full (" + std::to_string(kMaxListItems) + " disks), " +
                count(left.disks, "disk", "disks") + " with " +
                count(left.entriesOfDisks, "entry", "entries") + " left out;";
    if (left.entries > 0)
        text += (left.fullDisks == 1
                     ? std::string(" the file list of 1 disk is full")
                     : " the file lists of " + std::to_string(left.fullDisks) + " disks are full") +
                " (" + std::to_string(kMaxListItems) + " entries), " +
                count(left.entries, "entry", "entries") + " left out;";
    text.back() = '.';
    return text;
}

void finishImport(StorageBox& box) {
    box.clean = false;
    box.untitled = true;
}

} // namespace floppex
