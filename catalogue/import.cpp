// The older box format and Orbilog catalogues turned into a new, untitled storage box.
#include "catalogue/import.h"

#include "platform/atomicfile.h"

#include <filesystem>

namespace floppex {
namespace {

namespace lf = legacyformat;
namespace df = dtaformat;

std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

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
    FixedText<21> title;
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
        const std::uint8_t* p = items + std::size_t(i) * lf::ItemSize;
        FixedText<13> name;
        name.setRaw(p + lf::ItemName);
        d->files.append(FileEntry::make(p[lf::ItemAttribute], le32(p + lf::ItemDateTime),
                                        static_cast<std::int32_t>(le32(p + lf::ItemSizeField)),
                                        name.view(), p[lf::ItemDepth], -1, -1));
    }
    return d;
}

std::string currentDirectory() {
    std::error_code ec;
    std::string cwd = std::filesystem::current_path(ec).string();
    return ec ? std::string() : cwd;
}

std::string messageForStatus(int code) {
    std::string_view m = streamStatusMessage(code);
    return m.empty() ? std::string("Error") : std::string(m);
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

void importOrbilog(std::span<const std::uint8_t> bytes, OrbilogKind kind, StorageBox& box,
                   std::string_view homeDir, PackedDateTime now) {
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

        DiskRecord* disk = box.findDisk(title);
        std::unique_ptr<DiskRecord> fresh;
        if (!disk) {
            if (box.disks.full()) continue;
            fresh = DiskRecord::create(title, homeDir);
            disk = fresh.get();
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

        disk->files.append(FileEntry::make(0, 0, static_cast<std::int32_t>(le32(rec + df::Size)),
                                           dtaField(rec + df::Name, df::NameMax), 0, dirIndex,
                                           commentIndex));
        if (fresh) {
            fresh->saved = false;
            fresh->freeSpace = 0;
            fresh->entryDate = now;
            fresh->updateDate = now;
            box.disks.append(std::move(fresh));
        }
    }
    box.markAllSaved();
}

void finishImport(StorageBox& box) {
    box.clean = false;
    box.untitled = true;
}

void installImporters(std::function<std::string()> homeDirectory) {
    auto home = [homeDirectory] { return homeDirectory ? homeDirectory() : currentDirectory(); };

    setImportHook(BoxFormat::Legacy, [home](StorageBox& box, const std::string& path,
                                            UserInterfacePort& port) {
        InStream in = InStream::openFile(path);
        int st = in.ok() ? convertLegacyBox(in, box, home(), nowPacked()) : in.status();
        finishImport(box);
        // The conversion keeps the disks read before the fault, and the user is told that
        // the file is damaged rather than left with a silently shortened box.
        if (st != status::Ok)
            port.message(kCorruptedText, messageForStatus(st), Buttons::Ok, Icon::None,
                         Owner::None);
        return st;
    });

    auto orbilog = [home](OrbilogKind kind) {
        return [home, kind](StorageBox& box, const std::string& path, UserInterfacePort& port) {
            auto bytes = readWholeFile(path);
            if (!bytes) {
                port.message(kUnreadableText, "Error", Buttons::Ok, Icon::None, Owner::Window);
                return status::InitError;
            }
            importOrbilog(*bytes, kind, box, home(), nowPacked());
            finishImport(box);
            return status::Ok;
        };
    };
    setImportHook(BoxFormat::Orbilog88, orbilog(OrbilogKind::Short88));
    setImportHook(BoxFormat::Orbilog101, orbilog(OrbilogKind::Long101));
}

} // namespace floppex
