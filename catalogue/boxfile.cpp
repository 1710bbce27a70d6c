// Storage-box files: record encodings, recognition, reading, Save and Save As.
#include "catalogue/boxfile.h"

#include "catalogue/boxformat.h"
#include "platform/atomicfile.h"

#include <array>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace floppex {
namespace {

namespace bf = boxformat;

std::array<ImportHook, 5>& hooks() {
    static std::array<ImportHook, 5> h;
    return h;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// Reads the list object that must stand here: its type number and header. A missing
// list (type 0) reads as empty; any other type is one the list cannot be.
bool readList(InStream& in, ListHeader& h, std::size_t minItemBytes) {
    std::uint16_t t = in.typeNumber();
    if (!in.ok())
        return false;
    if (t == stype::None) {
        h = {0, -1, -1};
        return true;
    }
    if (t != stype::List) {
        in.fail(status::GetError);
        return false;
    }
    return in.listHeader(h, minItemBytes);
}

// Checks the type number of a list item: only the expected record can stand there.
bool expectItem(InStream& in, std::uint16_t expected) {
    std::uint16_t t = in.typeNumber();
    if (!in.ok())
        return false;
    if (t != expected) {
        in.fail(status::GetError);
        return false;
    }
    return true;
}

template <class L> void takeHeader(L& list, const ListHeader& h) {
    if (h.capacity >= 0 || h.growth >= 0)
        list.setStoredHeader(h.count, h.capacity, h.growth);
}

bool readFileList(InStream& in, FileList& files) {
    ListHeader h;
    if (!readList(in, h, bf::FileEntrySize))
        return false;
    takeHeader(files, h);
    auto& items = files.items();
    for (int i = 0; i < h.count; ++i) {
        const std::uint8_t* p = in.take(bf::FileEntrySize);
        if (!p)
            return false;
        std::uint16_t t = le16(p);
        if (t != stype::File) {
            in.fail(status::GetError);
            return false;
        }
        FileEntry& e = items.emplace_back();
        e.attribute = p[bf::FileAttribute];
        e.dateTime = le32(p + bf::FileDateTime);
        e.size = static_cast<std::int32_t>(le32(p + bf::FileSize));
        e.depth = p[bf::FileDepth];
        e.name.setRaw(p + bf::FileName);
        e.directoryIndex = static_cast<std::int16_t>(le16(p + bf::FileDirIndex));
        e.commentIndex = static_cast<std::int16_t>(le16(p + bf::FileCommentIndex));
    }
    return true;
}

template <class L, class R, std::size_t N>
bool readTextList(InStream& in, L& list, std::uint16_t itemType, std::size_t itemSize,
                  FixedText<N> R::*field) {
    ListHeader h;
    if (!readList(in, h, itemSize))
        return false;
    takeHeader(list, h);
    auto& items = list.items();
    for (int i = 0; i < h.count; ++i) {
        if (!expectItem(in, itemType))
            return false;
        R& r = items.emplace_back();
        in.text(r.*field);
    }
    return in.ok();
}

BoxFormat formatForDtaByte(std::uint8_t b) {
    if (b == bf::DtaKindShort)
        return BoxFormat::Orbilog88;
    if (b == bf::DtaKindLong)
        return BoxFormat::Orbilog101;
    return BoxFormat::Unrecognised;
}

} // namespace

std::string_view boxFormatName(BoxFormat f) {
    switch (f) {
    case BoxFormat::Current:
        return "current";
    case BoxFormat::Legacy:
        return "legacy";
    case BoxFormat::Orbilog88:
        return "orbilog-88";
    case BoxFormat::Orbilog101:
        return "orbilog-101";
    default:
        return "unrecognised";
    }
}

void setImportHook(BoxFormat format, ImportHook hook) {
    hooks()[static_cast<std::size_t>(format)] = std::move(hook);
}

std::string dtaTwinPath(const std::string& boxPath) {
    auto slash = boxPath.find_last_of('/');
    auto dot = boxPath.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return boxPath + ".dta";
    return boxPath.substr(0, dot) + ".dta";
}

std::unique_ptr<DiskRecord> readDiskRecord(InStream& in) {
    if (!expectItem(in, stype::Disk))
        return nullptr;
    auto d = std::make_unique<DiskRecord>();
    in.text(d->title);
    in.text(d->iconFile);
    in.text(d->comment);
    d->freeSpace = in.i32();
    d->entryDate = in.u32();
    d->updateDate = in.u32();
    if (!readFileList(in, d->files))
        return nullptr;
    if (!readTextList(in, d->comments, stype::Comment, bf::CommentSize, &CommentRecord::text))
        return nullptr;
    if (!readTextList(in, d->directories, stype::Directory, bf::DirectorySize,
                      &DirectoryRecord::path))
        return nullptr;
    return d;
}

int decodeDiskList(std::span<const std::uint8_t> bytes, DiskList& disks) {
    InStream in(bytes);
    return readDiskList(in, disks);
}

int readDiskList(InStream& in, DiskList& disks) {
    ListHeader h;
    if (!readList(in, h, bf::DiskMinSize))
        return in.status();
    takeHeader(disks, h);
    for (int i = 0; i < h.count; ++i) {
        auto d = readDiskRecord(in);
        if (!d)
            break;
        disks.items().push_back(std::move(d));
    }
    return in.status();
}

void writeFileEntry(OutStream& out, const FileEntry& e) {
    std::uint8_t b[bf::FileEntrySize];
    b[0] = static_cast<std::uint8_t>(stype::File & 0xFF);
    b[1] = static_cast<std::uint8_t>(stype::File >> 8);
    b[bf::FileAttribute] = e.attribute;
    for (int i = 0; i < 4; ++i) {
        b[bf::FileDateTime + i] = static_cast<std::uint8_t>(e.dateTime >> (8 * i));
        b[bf::FileSize + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(e.size) >> (8 * i));
    }
    b[bf::FileDepth] = e.depth;
    std::memcpy(b + bf::FileName, e.name.raw(), 13);
    auto dir = static_cast<std::uint16_t>(e.directoryIndex);
    auto com = static_cast<std::uint16_t>(e.commentIndex);
    b[bf::FileDirIndex] = static_cast<std::uint8_t>(dir);
    b[bf::FileDirIndex + 1] = static_cast<std::uint8_t>(dir >> 8);
    b[bf::FileCommentIndex] = static_cast<std::uint8_t>(com);
    b[bf::FileCommentIndex + 1] = static_cast<std::uint8_t>(com >> 8);
    out.write(b, sizeof b);
}

void writeDiskRecord(OutStream& out, const DiskRecord& d) {
    if (!out.typeNumber(stype::Disk))
        return;
    out.text(d.title);
    out.text(d.iconFile);
    out.text(d.comment);
    out.i32(d.freeSpace);
    out.u32(d.entryDate);
    out.u32(d.updateDate);
    out.listHeader(stype::List, d.files.size(), d.files.capacity(), d.files.growth());
    for (const auto& e : d.files)
        writeFileEntry(out, e);
    out.listHeader(stype::List, d.comments.size(), d.comments.capacity(), d.comments.growth());
    for (const auto& c : d.comments) {
        out.typeNumber(stype::Comment);
        out.text(c.text);
    }
    out.listHeader(stype::List, d.directories.size(), d.directories.capacity(),
                   d.directories.growth());
    for (const auto& r : d.directories) {
        out.typeNumber(stype::Directory);
        out.text(r.path);
    }
}

void writeDiskList(OutStream& out, const DiskList& disks) {
    std::size_t estimate = bf::ListHeaderSize;
    for (const auto& d : disks)
        estimate += bf::DiskMinSize + std::size_t(d->files.size()) * bf::FileEntrySize +
                    std::size_t(d->comments.size()) * bf::CommentSize +
                    std::size_t(d->directories.size()) * bf::DirectorySize;
    out.reserve(estimate);
    out.listHeader(stype::List, disks.size(), disks.capacity(), disks.growth());
    for (const auto& d : disks)
        writeDiskRecord(out, *d);
}

std::vector<std::uint8_t> encodeDiskList(const DiskList& disks) {
    OutStream out;
    writeDiskList(out, disks);
    return out.bytes();
}

BoxFormat recogniseBoxFile(const std::string& boxPath, std::string* dtaPath) {
    if (fileExists(boxPath)) {
        InStream in = InStream::openFile(boxPath);
        if (!in.ok())
            return BoxFormat::Unrecognised;
        in.seek(bf::BoxDiskCount);
        std::int16_t count = in.i16();
        if (in.ok() && count == 0)
            return BoxFormat::Current;
        in.seek(bf::BoxFirstDisk);
        std::uint8_t b = in.u8();
        if (!in.ok())
            return BoxFormat::Unrecognised;
        if (b == bf::CurrentFormatByte)
            return BoxFormat::Current;
        if (b == bf::LegacyFormatByte)
            return BoxFormat::Legacy;
        return BoxFormat::Unrecognised;
    }
    std::string dta = dtaTwinPath(boxPath);
    if (dtaPath)
        *dtaPath = dta;
    if (!fileExists(dta))
        return BoxFormat::Unrecognised;
    int fd = ::open(dta.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return BoxFormat::Unrecognised;
    std::uint8_t b = 0;
    ssize_t n = ::pread(fd, &b, 1, bf::DtaKindOffset);
    ::close(fd);
    return n == 1 ? formatForDtaByte(b) : BoxFormat::Unrecognised;
}

BoxReadResult readBoxFile(StorageBox& box, UserInterfacePort& port) {
    BoxReadResult r;
    std::string dta;
    r.format = recogniseBoxFile(box.path, &dta);
    switch (r.format) {
    case BoxFormat::Current: {
        InStream in = InStream::openFile(box.path);
        r.streamStatus = in.ok() ? readDiskList(in, box.disks) : in.status();
        if (r.streamStatus != status::Ok) {
            box.disks.clear();
            r.windowCloses = true;
            port.message(kCorruptedText, std::string(streamStatusMessage(r.streamStatus)),
                         Buttons::Ok, Icon::None, Owner::None);
            return r;
        }
        box.markAllSaved();
        box.clean = true;
        return r;
    }
    case BoxFormat::Legacy:
    case BoxFormat::Orbilog88:
    case BoxFormat::Orbilog101:
        if (const auto& hook = hooks()[static_cast<std::size_t>(r.format)]) {
            r.streamStatus = hook(box, r.format == BoxFormat::Legacy ? box.path : dta, port);
            return r;
        }
        break;
    case BoxFormat::Unrecognised:
        break;
    }
    r.format = BoxFormat::Unrecognised;
    port.message(kUnreadableText, "Error", Buttons::Ok, Icon::None, Owner::Window);
    return r;
}

namespace {

// Streams the list to a temporary file beside path and renames it over path; the empty
// string on success, else the reason.
std::string writeBoxFile(const std::string& path, const DiskList& disks) {
    OutStream out;
    out.beginFile(path);
    if (out.ok()) {
        out.listHeader(stype::List, disks.size(), disks.capacity(), disks.growth());
        for (const auto& d : disks)
            writeDiskRecord(out, *d);
    }
    std::string reason = out.commit();
    if (!out.ok() && reason.empty())
        reason = std::string(streamStatusMessage(out.status()));
    return out.ok() ? std::string() : reason;
}

bool reportWriteFailure(const std::string& path, const std::string& reason,
                        UserInterfacePort& port) {
    port.message("Cannot save " + path + (reason.empty() ? "" : ": " + reason), "Error",
                 Buttons::Ok, Icon::Stop, Owner::Window);
    return false;
}

} // namespace

bool saveBox(StorageBox& box, UserInterfacePort& port) {
    std::string reason = writeBoxFile(box.path, box.disks);
    const bool written = reason.empty();
    if (!written)
        return reportWriteFailure(box.path, reason, port);
    box.markAllSaved();
    box.clean = true;
    return true;
}

bool saveBoxAs(StorageBox& box, const std::string& newPath, UserInterfacePort& port) {
    std::string reason = writeBoxFile(newPath, box.disks);
    if (!reason.empty())
        return reportWriteFailure(newPath, reason, port);
    box.clean = true;
    box.markAllSaved();
    box.untitled = false;
    box.path = newPath;
    return true;
}

} // namespace floppex
