// Storage-box files: record encodings, recognition, reading, Save and Save As.
#include "catalogue/boxfile.h"

#include "catalogue/boxformat.h"
#include "catalogue/import.h"
#include "catalogue/sidecar.h"
#include "platform/atomicfile.h"
#include "platform/bytes.h"
#include "platform/filelock.h"
#include "platform/uniquefd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace floppex {
namespace {

namespace bf = boxformat;

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Reads the list object that must stand here: its type number and header. A missing
// list (type 0) reads as empty; any other type is one the list cannot be.
bool readList(InStream& in, ListHeader& h, std::size_t minItemBytes) {
    std::uint16_t t = in.typeNumber();
    if (!in.ok()) return false;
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
    if (!in.ok()) return false;
    if (t != expected) {
        in.fail(status::GetError);
        return false;
    }
    return true;
}

template <class L> void takeHeader(L& list, const ListHeader& h) {
    if (h.capacity >= 0 || h.growth >= 0) list.setStoredHeader(h.count, h.capacity, h.growth);
}

// Passes over a list of fixed-size records, checking each one's type number as reading
// would, and keeps nothing.
bool skipList(InStream& in, std::uint16_t itemType, std::size_t itemSize) {
    ListHeader h;
    if (!readList(in, h, itemSize)) return false;
    const std::size_t n = static_cast<std::size_t>(h.count);
    const std::uint8_t* p = in.take(n * itemSize);
    if (!p) return false;
    for (std::size_t i = 0; i < n; ++i, p += itemSize)
        if ((p[0] | p[1] << 8) != itemType) {
            in.fail(status::GetError);
            return false;
        }
    return true;
}

bool readFileList(InStream& in, FileList& files) {
    ListHeader h;
    if (!readList(in, h, bf::FileEntrySize)) return false;
    takeHeader(files, h);
    auto& items = files.items();
    for (int i = 0; i < h.count; ++i) {
        const std::uint8_t* p = in.take(bf::FileEntrySize);
        if (!p) return false;
        if ((p[0] | p[1] << 8) != stype::File) {
            in.fail(status::GetError);
            return false;
        }
        decodeFileEntry(p, items.emplace_back());
    }
    return true;
}

template <class L, class R, std::size_t N>
bool readTextList(InStream& in, L& list, std::uint16_t itemType, std::size_t itemSize,
                  FixedText<N> R::*field) {
    ListHeader h;
    if (!readList(in, h, itemSize)) return false;
    takeHeader(list, h);
    auto& items = list.items();
    for (int i = 0; i < h.count; ++i) {
        if (!expectItem(in, itemType)) return false;
        R& r = items.emplace_back();
        in.text(r.*field);
    }
    return in.ok();
}

BoxFormat formatForDtaByte(std::uint8_t b) {
    if (b == bf::DtaKindShort) return BoxFormat::Orbilog88;
    if (b == bf::DtaKindLong) return BoxFormat::Orbilog101;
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

std::string dtaTwinPath(const std::string& boxPath) {
    auto slash = boxPath.find_last_of('/');
    auto dot = boxPath.find_last_of('.');
    const bool noExtension =
        dot == std::string::npos || (slash != std::string::npos && dot < slash);
    const std::string stem = noExtension ? boxPath : boxPath.substr(0, dot);
    std::string twin = stem + ".dta";
    if (fileExists(twin)) return twin;
    // Catalogues copied from DOS disks are named in capitals (CAT.DTA): the twin is the file
    // there is whatever the case of its extension, the lower-case name when there is none.
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const std::string folder = stem.substr(0, nameAt);
    const std::string_view base = std::string_view(stem).substr(nameAt);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() == base.size() + 4 && name.compare(0, base.size(), base) == 0 &&
            equalsIgnoreCase(std::string_view(name).substr(base.size()), ".dta") &&
            fileExists(folder + name))
            return folder + name;
    }
    return twin;
}

void decodeFileEntry(const std::uint8_t* p, FileEntry& e) {
    // The record's fields in their order: type, attribute, date-time, size, depth, name,
    // directory index, comment index.
    ByteCursor c({p, bf::FileEntrySize});
    c.u16();
    e.attribute = c.u8();
    e.dateTime = c.u32();
    e.size = c.i32();
    e.depth = c.u8();
    e.name.setRaw(c.take(EntryName::width));
    e.directoryIndex = c.i16();
    e.commentIndex = c.i16();
}

BoxDiskReader::BoxDiskReader(InStream& in) : m_in(in) {
    ListHeader h;
    if (readList(in, h, bf::DiskMinSize)) m_left = h.count;
}

bool BoxDiskReader::next(DiskRecord& disk, std::span<const std::uint8_t>& fileEntries) {
    m_in.releaseRead(); // the disk before is done with
    if (m_left <= 0 || !m_in.ok()) return false;
    --m_left;
    return readStoredDisk(m_in, disk, fileEntries);
}

bool readStoredDiskHeader(InStream& in, DiskRecord& disk) {
    if (!expectItem(in, stype::Disk)) return false;
    in.text(disk.title);
    in.text(disk.iconFile);
    in.text(disk.comment);
    disk.freeSpace = in.i32();
    disk.entryDate = in.u32();
    disk.updateDate = in.u32();
    disk.files.clear();
    disk.comments.clear();
    disk.directories.clear();
    return in.ok();
}

bool readStoredDiskLists(InStream& in, DiskRecord& disk) {
    disk.comments.clear();
    disk.directories.clear();
    return readTextList(in, disk.comments, stype::Comment, bf::CommentSize, &CommentRecord::text) &&
           readTextList(in, disk.directories, stype::Directory, bf::DirectorySize,
                        &DirectoryRecord::path);
}

bool readStoredDisk(InStream& in, DiskRecord& disk, std::span<const std::uint8_t>& fileEntries) {
    if (!readStoredDiskHeader(in, disk)) return false;
    // The list is read twice: its header for where the entries begin (a missing list is
    // two bytes), then item by item for their type numbers.
    const std::size_t listAt = in.position();
    ListHeader files;
    if (!readList(in, files, bf::FileEntrySize)) return false;
    const std::size_t start = in.position();
    if (!in.seek(listAt) || !skipList(in, stype::File, bf::FileEntrySize)) return false;
    fileEntries =
        in.bytes().subspan(start, static_cast<std::size_t>(files.count) * bf::FileEntrySize);
    return readStoredDiskLists(in, disk);
}

StoredDiskExtent storedDiskExtent(std::span<const std::uint8_t> bytes) {
    using Kind = StoredDiskExtent::Kind;
    auto u16at = [&bytes](std::size_t at) {
        return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
    };
    if (bytes.size() < 2) return {Kind::NeedMore, 2};
    if (u16at(0) != stype::Disk) return {Kind::Damaged, 0};
    std::size_t at = bf::DiskFixedSize;
    for (std::size_t itemSize : {bf::FileEntrySize, bf::CommentSize, bf::DirectorySize}) {
        if (bytes.size() < at + 2) return {Kind::NeedMore, at + 2};
        const std::uint16_t type = u16at(at);
        if (type == stype::None) {
            at += 2;
            continue;
        }
        if (type != stype::List) return {Kind::Damaged, 0};
        if (bytes.size() < at + bf::ListHeaderSize)
            return {Kind::NeedMore, at + bf::ListHeaderSize};
        const auto count = static_cast<std::int16_t>(u16at(at + 2));
        if (count < 0 || count > kMaxListItems) return {Kind::Damaged, 0};
        at += bf::ListHeaderSize + static_cast<std::size_t>(count) * itemSize;
    }
    if (bytes.size() < at) return {Kind::NeedMore, at};
    return {Kind::Whole, at};
}

std::unique_ptr<DiskRecord> readDiskRecord(InStream& in, ReadDepth depth) {
    if (!expectItem(in, stype::Disk)) return nullptr;
    auto d = std::make_unique<DiskRecord>();
    in.text(d->title);
    in.text(d->iconFile);
    in.text(d->comment);
    d->freeSpace = in.i32();
    d->entryDate = in.u32();
    d->updateDate = in.u32();
    if (depth == ReadDepth::Headers) {
        if (!skipList(in, stype::File, bf::FileEntrySize) ||
            !skipList(in, stype::Comment, bf::CommentSize) ||
            !skipList(in, stype::Directory, bf::DirectorySize))
            return nullptr;
        return d;
    }
    if (!readFileList(in, d->files)) return nullptr;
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

int readDiskList(InStream& in, DiskList& disks, ReadDepth depth) {
    ListHeader h;
    if (!readList(in, h, bf::DiskMinSize)) return in.status();
    takeHeader(disks, h);
    for (int i = 0; i < h.count; ++i) {
        auto d = readDiskRecord(in, depth);
        if (!d) break;
        disks.items().push_back(std::move(d));
        in.releaseRead();
    }
    return in.status();
}

void writeFileEntry(OutStream& out, const FileEntry& e) {
    // Written whole, as one record of a list that may hold thousands.
    std::uint8_t b[bf::FileEntrySize];
    ByteEncoder w(b);
    w.u16(stype::File);
    w.u8(e.attribute);
    w.u32(e.dateTime);
    w.i32(e.size);
    w.u8(e.depth);
    w.bytes(e.name.raw(), EntryName::width);
    w.i16(e.directoryIndex);
    w.i16(e.commentIndex);
    out.write(b, sizeof b);
}

void writeDiskRecord(OutStream& out, const DiskRecord& d) {
    if (!out.typeNumber(stype::Disk)) return;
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

std::string boxPathFor(std::string_view chosen) {
    std::string path(chosen);
    auto sep = path.find_last_of("\\/");
    auto dot = path.rfind('.');
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep) &&
        equalsIgnoreCase(std::string_view(path).substr(dot), ".dta"))
        path.replace(dot, std::string::npos, ".box");
    return path;
}

namespace {

BoxFormat recogniseDtaBytes(std::span<const std::uint8_t> bytes) {
    return bytes.size() > bf::DtaKindOffset ? formatForDtaByte(bytes[bf::DtaKindOffset])
                                            : BoxFormat::Unrecognised;
}

MessageRequest corruptedMessage(int streamStatus, const std::string& path) {
    std::string_view m = streamStatusMessage(streamStatus);
    return {kCorruptedText, m.empty() ? std::string("Error") : std::string(m),
            Buttons::Ok,    Icon::None,
            Owner::None,    path};
}

// The one text covers every cause; the details tell them apart.
MessageRequest unreadableMessage(const std::string& path, const std::string& reason) {
    return {kUnreadableText, "Error", Buttons::Ok, Icon::None, Owner::Window, path + ": " + reason};
}

// Why a path holds no box to read, when neither it nor its .dta twin is a file.
std::string missingReason(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? "is a directory" : "not a file";
    return errno == ENOENT ? "no such file" : errorText(errno);
}

MessageRequest changedWhileReadMessage(const std::string& path) {
    return {kChangedWhileReadText, "Error", Buttons::Ok, Icon::None, Owner::None, path};
}

// A current box: the whole DiskList, or nothing and a closing window.
void readCurrentBox(InStream& in, StorageBox& box, BoxReadResult& r, ReadDepth depth) {
    r.streamStatus = readDiskList(in, box.disks, depth);
    if (r.streamStatus != status::Ok) {
        box.disks.clear();
        r.windowCloses = true;
        r.message = in.file().faulted() ? changedWhileReadMessage(box.path)
                                        : corruptedMessage(r.streamStatus, box.path);
        return;
    }
    box.markAllSaved();
    box.clean = true;
    box.headersOnly = depth == ReadDepth::Headers;
    // The stamp after the read: an append that came meanwhile shows in the disk count
    // stored, which Save compares as well.
    if (std::optional<FileStamp> stamp = in.file().stampNow()) {
        box.fileMark = BoxFileMark{*stamp, in.position(), {}};
        box.fileMark->keep(box.disks);
    }
}

// Whether the file a stream read changed while it was read: cut short under the mapping,
// its stamp or its list header no longer those it was opened with.
bool changedWhileRead(const InStream& in) {
    if (in.file().faulted() || in.file().stampNow() != in.fileStamp()) return true;
    std::uint8_t now[bf::BoxFirstDisk] = {};
    const std::size_t n = std::min(in.size(), sizeof now);
    return in.file().readNow(0, now, sizeof now) < n ||
           !std::equal(now, now + n, in.bytes().begin());
}

// An older box: the disks read before a fault stay, and the user is told that the file is
// damaged rather than left with a silently shortened box.
void readLegacyBox(InStream& in, StorageBox& box, const BoxReadOptions& o, BoxReadResult& r) {
    r.streamStatus = convertLegacyBox(in, box, o.homeDir, o.now);
    finishImport(box);
    if (r.streamStatus != status::Ok) r.message = corruptedMessage(r.streamStatus, box.path);
}

} // namespace

// The format of a box file from its first bytes: an empty DiskList is a current box
// whatever follows; otherwise the low byte of the first disk's type number tells.
BoxFormat recogniseBoxBytes(std::span<const std::uint8_t> head) {
    ByteCursor c(head);
    c.seek(bf::BoxDiskCount);
    std::int16_t count = c.i16();
    if (c.ok() && count == 0) return BoxFormat::Current;
    c.seek(bf::BoxFirstDisk);
    std::uint8_t b = c.u8();
    if (c.failed()) return BoxFormat::Unrecognised;
    if (b == bf::CurrentFormatByte) return BoxFormat::Current;
    if (b == bf::LegacyFormatByte) return BoxFormat::Legacy;
    return BoxFormat::Unrecognised;
}

BoxFormat recogniseBoxFile(const std::string& boxPath) {
    const bool isBox = fileExists(boxPath);
    const std::string path = isBox ? boxPath : dtaTwinPath(boxPath);
    if (!isBox && !fileExists(path)) return BoxFormat::Unrecognised;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return BoxFormat::Unrecognised;
    std::uint8_t head[bf::DtaKindOffset + 1] = {};
    std::size_t n = preadFully(fd, 0, head, isBox ? bf::BoxFirstDisk + 1 : sizeof head);
    ::close(fd);
    std::span<const std::uint8_t> bytes(head, n);
    return isBox ? recogniseBoxBytes(bytes) : recogniseDtaBytes(bytes);
}

std::optional<InStream> openCurrentBoxFile(const std::string& path, Paging paging) {
    if (!fileExists(path)) return std::nullopt;
    InStream in = InStream::openFile(path, paging);
    if (!in.ok() || recogniseBoxBytes(in.bytes()) != BoxFormat::Current) return std::nullopt;
    return in;
}

BoxReadResult readBoxFile(StorageBox& box, const BoxReadOptions& options) {
    BoxReadResult r;
    if (fileExists(box.path)) {
        // Another Floppex program appends a disk's records before the count that takes it
        // in, so a read that ends whole saw the old box or the new one. A read that failed
        // while the file changed under it (grown past what was mapped, cut short, replaced
        // in place) is read again.
        constexpr int kTries = 3;
        for (int attempt = 1;; ++attempt) {
            r = BoxReadResult{};
            InStream in = InStream::openFile(box.path);
            r.format = in.ok() ? recogniseBoxBytes(in.bytes()) : BoxFormat::Unrecognised;
            r.fileExists = true;
            if (r.format == BoxFormat::Current) {
                readCurrentBox(in, box, r, options.depth);
                if (!r.ok() && attempt < kTries && changedWhileRead(in)) continue;
                if (r.grade() != ReadGrade::Unreadable) loadSidecar(box);
            } else if (r.format == BoxFormat::Legacy) {
                readLegacyBox(in, box, options, r);
                if (in.file().faulted()) r.message = changedWhileReadMessage(box.path);
            } else {
                r.message =
                    unreadableMessage(box.path, in.ok() ? "not a storage box" : in.openReason());
            }
            return r;
        }
    }
    // No box file: a chosen X.dta was opened as X.box, and its catalogue is imported.
    const std::string dta = dtaTwinPath(box.path);
    if (!fileExists(dta)) {
        r.message = unreadableMessage(box.path, missingReason(box.path));
        return r;
    }
    r.fileExists = true;
    Result<std::vector<std::uint8_t>> bytes = readFileBytes(dta);
    r.format = bytes ? recogniseDtaBytes(*bytes) : BoxFormat::Unrecognised;
    if (r.format == BoxFormat::Unrecognised) {
        r.message =
            unreadableMessage(dta, bytes ? "not an Orbilog catalogue" : bytes.status.reason);
        return r;
    }
    const ImportLeftOut left = importOrbilog(
        *bytes, r.format == BoxFormat::Orbilog88 ? OrbilogKind::Short88 : OrbilogKind::Long101, box,
        options.homeDir, options.now);
    finishImport(box);
    if (left.any()) {
        r.leftOut = true;
        r.message = MessageRequest{importLimitMessage(left), "Warning",     Buttons::Ok,
                                   Icon::Exclamation,        Owner::Window, {}};
    }
    return r;
}

namespace {

// Streams the list to a temporary file beside path and renames it over path; the mark of
// the file written, when it can be taken (a failed write keeps the mark it had).
Status writeBoxFile(const std::string& path, const DiskList& disks,
                    std::optional<BoxFileMark>& mark, DirectorySyncs* later) {
    OutStream out;
    out.beginFile(path);
    if (out.ok()) {
        out.listHeader(stype::List, disks.size(), disks.capacity(), disks.growth());
        for (const auto& d : disks)
            writeDiskRecord(out, *d);
    }
    const std::size_t listEnd = out.size();
    Status s = out.commit({}, later);
    // A failed write left the file as it was, and the mark with it.
    if (!s.ok()) return s;
    mark.reset();
    if (auto stamp = fileStamp(path)) {
        mark = BoxFileMark{*stamp, listEnd, {}};
        mark->keep(disks);
    }
    return s;
}

bool writeAllAt(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    while (!bytes.empty()) {
        ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// The disk count stored in an open box file, and the bytes of its list header after the
// type number; false when the file does not begin with a list header.
bool storedHeader(int fd, std::int16_t& count, std::uint8_t (&header)[6]) {
    std::uint8_t head[bf::ListHeaderSize] = {};
    if (preadFully(fd, 0, head, sizeof head) != sizeof head) return false;
    ByteCursor c(head);
    if (c.u16() != stype::List) return false;
    count = c.i16();
    std::copy(head + bf::BoxDiskCount, head + sizeof head, header);
    return true;
}

// The box's file opened for appending its new disks, when the box can be saved so: its
// first disks are those of the file, unchanged, and the file is as it was read or written
// (the same file, stamp and disk count). An error when the file is there but cannot be
// opened for writing.
struct AppendTarget {
    UniqueFd file;
    std::uint8_t header[6] = {}; // as stored: count, capacity, growth step
};

std::optional<Result<AppendTarget>> appendTarget(const StorageBox& box) {
    if (!box.fileMark) return std::nullopt;
    const BoxFileMark& mark = *box.fileMark;
    const std::size_t kept = mark.disks.size();
    if (box.disks.size() <= static_cast<int>(kept)) return std::nullopt;
    for (std::size_t i = 0; i < kept; ++i) {
        const DiskRecord* d = box.disks[static_cast<int>(i)].get();
        if (BoxFileMark::Kept{d, d->serial} != mark.disks[i] || !d->saved) return std::nullopt;
    }
    Result<std::string> target = resolveWriteTarget(box.path);
    if (!target) return Result<AppendTarget>(target.status);
    AppendTarget t;
    t.file = UniqueFd(::open(target->c_str(), O_RDWR | O_CLOEXEC));
    if (!t.file) {
        // A file gone is written anew; one that cannot be written says why.
        if (errno == ENOENT) return std::nullopt;
        return Result<AppendTarget>(Status::failure(status::InitError, errorText(errno)));
    }
    std::int16_t count = 0;
    if (fileStamp(t.file.get()) != mark.stamp || !storedHeader(t.file.get(), count, t.header) ||
        count != static_cast<std::int64_t>(kept))
        return std::nullopt; // changed since
    return Result<AppendTarget>(std::move(t));
}

// What the file holds after a failed append could not be put back as it was.
std::string stateAfterFailedRestore(int fd, int oldCount, int newCount) {
    std::int16_t count = -1;
    std::uint8_t header[6];
    if (!storedHeader(fd, count, header))
        return "its list header cannot be read back; open it again to see what it holds";
    if (count == newCount)
        return "it now lists " + std::to_string(newCount) +
               " disks, the new ones included, which a system crash may still lose";
    if (count == oldCount)
        return "it lists the " + std::to_string(oldCount) + (oldCount == 1 ? " disk" : " disks") +
               " it had";
    return "its list header now counts " + std::to_string(count) + " disks";
}

// Appends the new disks past the list and then writes the list header, each made durable
// before the next: until the header is written the file is the old box (readers stop at
// the list's end), after it the new one. Nothing when the box cannot be saved so. A step
// that fails puts the old count, length and modification time back, so that the file is
// the old box and its stamp the one the box holds.
std::optional<Status> appendNewDisks(StorageBox& box) {
    auto opened = appendTarget(box);
    if (!opened) return std::nullopt;
    if (!*opened) return opened->status;
    const int fd = (*opened)->file.get();
    const std::uint8_t(&oldHeader)[6] = (*opened)->header;
    BoxFileMark& mark = *box.fileMark;
    const int kept = static_cast<int>(mark.disks.size());

    OutStream added;
    for (int i = kept; i < box.disks.size(); ++i)
        writeDiskRecord(added, *box.disks[i]);
    std::uint8_t header[6];
    ByteEncoder h(header);
    h.i16(static_cast<std::int16_t>(box.disks.size()));
    h.i16(static_cast<std::int16_t>(box.disks.capacity()));
    h.i16(static_cast<std::int16_t>(box.disks.growth()));

    // The mark follows the file: the disks it now lists, the stamp it now has.
    auto takeAppended = [&] {
        mark.listEnd += added.bytes().size();
        mark.keep(box.disks);
    };
    auto restamp = [&] {
        if (auto stamp = fileStamp(fd))
            mark.stamp = *stamp;
        else
            box.fileMark.reset();
    };

    bool headerWritten = false;
    int err = 0;
    if (!writeAllAt(fd, added.bytes(), mark.listEnd) || ::fsync(fd) != 0) {
        err = errno;
    } else {
        headerWritten = true;
        if (!writeAllAt(fd, header, bf::BoxDiskCount) || ::fsync(fd) != 0) err = errno;
    }
    if (err != 0) {
        Status failed = Status::failure(err == ENOSPC || err == EDQUOT ? status::WriteError
                                                                       : status::AccessError,
                                        errorText(err));
        // The old count first, then the old length and time; only the count decides what
        // a reader sees, so only its failure leaves the box other than it was.
        int restoreErr = 0;
        if (headerWritten && !writeAllAt(fd, oldHeader, bf::BoxDiskCount)) restoreErr = errno;
        // The new disks' records stay where the count may still take them in. Bytes left
        // past the list are ignored by every reader; when length or time cannot be put
        // back, the box takes the file's stamp as it is, so that its own write is not
        // taken for another's.
        if (restoreErr == 0) {
            const timespec times[2] = {{0, UTIME_OMIT},
                                       {static_cast<time_t>(mark.stamp.modifiedNs / 1000000000),
                                        static_cast<long>(mark.stamp.modifiedNs % 1000000000)}};
            if (::ftruncate(fd, static_cast<off_t>(mark.stamp.size)) == 0) ::futimens(fd, times);
        }
        if (::fsync(fd) != 0 && headerWritten && restoreErr == 0) restoreErr = errno;
        if (restoreErr != 0) {
            failed.reason += "; putting the box back as it was failed too (" +
                             errorText(restoreErr) +
                             "): " + stateAfterFailedRestore(fd, kept, box.disks.size());
            std::int16_t count = -1;
            std::uint8_t now[6];
            // The file lists the new disks: the mark follows it, and the box, still
            // unsaved, is written anew by the next save.
            if (storedHeader(fd, count, now) && count == box.disks.size()) takeAppended();
        }
        restamp();
        return failed;
    }
    takeAppended();
    restamp();
    return Status{};
}

} // namespace

BoxFileCheck checkBoxFile(const StorageBox& box) {
    BoxFileCheck check;
    if (!box.fileMark) return check;
    const BoxFileMark& mark = *box.fileMark;
    UniqueFd file(::open(box.path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) return check;
    std::optional<FileStamp> stamp = fileStamp(file.get());
    std::int16_t count = 0;
    std::uint8_t header[6];
    if (!stamp || stamp->device != mark.stamp.device || stamp->inode != mark.stamp.inode ||
        !storedHeader(file.get(), count, header))
        return check;
    const int kept = static_cast<int>(mark.disks.size());
    if (count == kept) {
        if (*stamp == mark.stamp) check.change = BoxFileChange::None;
        return check;
    }
    if (count < kept) return check;
    // More disks than were read: another program appended them past the old list's end,
    // where they must stand whole.
    InStream in = InStream::openFile(box.path);
    if (!in.ok() || in.fileStamp() != stamp || !in.seek(mark.listEnd)) return check;
    const ReadDepth depth = box.headersOnly ? ReadDepth::Headers : ReadDepth::Whole;
    for (int i = kept; i < count; ++i) {
        std::unique_ptr<DiskRecord> d = readDiskRecord(in, depth);
        if (!d || !in.ok()) return check;
        check.appended.push_back(std::move(d));
    }
    check.change = BoxFileChange::DisksAppended;
    check.stamp = *stamp;
    check.listEnd = in.position();
    return check;
}

bool takeAppendedDisks(StorageBox& box, BoxFileCheck& check) {
    if (check.change != BoxFileChange::DisksAppended || !box.fileMark) return false;
    if (box.disks.size() + static_cast<int>(check.appended.size()) > kMaxListItems) return false;
    for (const auto& d : check.appended)
        if (box.findDisk(d->title.view())) return false;
    // After the disks read from the file, before the box's own new ones at its end.
    std::vector<BoxFileMark::Kept>& kept = box.fileMark->disks;
    auto fromFile = [&](const DiskRecord* d) {
        return std::find(kept.begin(), kept.end(), BoxFileMark::Kept{d, d->serial}) != kept.end();
    };
    auto& items = box.disks.items();
    auto at = items.end();
    while (at != items.begin() && !fromFile((at - 1)->get()))
        --at;
    for (auto& d : check.appended) {
        d->saved = true;
        kept.push_back({d.get(), d->serial});
    }
    items.insert(at, std::make_move_iterator(check.appended.begin()),
                 std::make_move_iterator(check.appended.end()));
    check.appended.clear();
    box.fileMark->stamp = check.stamp;
    box.fileMark->listEnd = check.listEnd;
    check.change = BoxFileChange::None;
    return true;
}

bool canAppendNewDisks(const StorageBox& box) {
    auto opened = appendTarget(box);
    return opened && *opened;
}

Status saveBox(StorageBox& box) {
    // The sidecar is written first and put in place after the box, so that a box that
    // cannot be saved leaves it as it was; a box written anew is flushed to the disk
    // together with it.
    SidecarWrite sidecar;
    sidecar.prepare(box);
    // The new names of the box and of its sidecar are made durable together.
    DirectorySyncs names;
    sidecar.flushAlong(names);
    std::optional<Status> appended = appendNewDisks(box);
    if (!appended && box.headersOnly)
        return Status::failure(status::AccessError, kHeadersOnlyReason);
    Status s = appended ? *appended : writeBoxFile(box.path, box.disks, box.fileMark, &names);
    if (!s.ok()) return s;
    box.markAllSaved();
    box.clean = true;
    // What a save killed before it could rename its temporary left beside the box goes with
    // the next save, whichever way that one writes.
    if (appended)
        if (Result<std::string> target = resolveWriteTarget(box.path))
            removeStaleTemporaries(*target);
    // The box is what counts: a sidecar that cannot be written leaves the reason in
    // box.sidecarProblem for sidecarFailureMessage, and the save still succeeds.
    box.sidecarProblem.clear();
    (void)sidecar.commit(box, &names);
    names.flush();
    return s;
}

Status saveBoxAs(StorageBox& box, const std::string& newPath) {
    if (box.headersOnly) return Status::failure(status::AccessError, kHeadersOnlyReason);
    DirectorySyncs names;
    Status s = writeBoxFile(newPath, box.disks, box.fileMark, &names);
    if (!s.ok()) return s;
    box.clean = true;
    box.markAllSaved();
    box.untitled = false;
    const bool samePath = box.path == newPath;
    box.path = newPath;
    // The copy's sidecar starts from every fact the box has.
    if (!samePath)
        for (auto& [serial, kept] : box.facts) {
            kept.changed = true;
            kept.storedKey.clear();
        }
    box.sidecarProblem.clear();
    (void)syncSidecar(box, &names);
    names.flush();
    return s;
}

MessageRequest saveFailureMessage(const std::string& path, const Status& status) {
    std::string reason = status.text();
    return {"Cannot save " + path + (reason.empty() ? "" : ": " + reason), "Error", Buttons::Ok,
            Icon::Stop, Owner::Window};
}

std::optional<MessageRequest> sidecarFailureMessage(const StorageBox& box) {
    if (box.sidecarProblem.empty()) return std::nullopt;
    return MessageRequest{box.path +
                              " was saved, but its extra data (checksums, damage maps, code "
                              "pages, verification results) was not: " +
                              box.sidecarProblem,
                          "Warning", Buttons::Ok, Icon::Exclamation, Owner::Window};
}

} // namespace floppex
