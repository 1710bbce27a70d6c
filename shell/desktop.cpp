// Reading and writing DeskTop.cfg.
#include "shell/desktop.h"

#include "catalogue/records.h"
#include "platform/atomicfile.h"

#include <filesystem>

namespace floppex {

// Turns the list of open box windows into the bytes of the desktop file and back. Reading finds
// the file whatever the case of its name, then decodes its bytes completely or returns nothing.
// Writing encodes in memory and hands the finished bytes to one atomic write. Encoder and decoder
// must keep the same order: a list header, then for each entry a type number, the path and five
// 16-bit values.
std::optional<std::string> findDesktopFile(const std::string& homeDir) {
    namespace fs = std::filesystem;
    std::string exact = desktopFilePath(homeDir);
    std::error_code ec;
    // The exact spelling wins; the directory is walked only when no regular file has it.
    if (fs::is_regular_file(exact, ec)) return exact;
    fs::path dir = homeDir.empty() ? fs::path("/") : fs::path(homeDir);
    // With ec, a directory that cannot be read ends the walk and gives nullopt instead of an
    // exception.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (equalsIgnoreCase(it->path().filename().string(), kDesktopFileName) &&
            it->is_regular_file(ec))
            return it->path().string();
    return std::nullopt;
}

std::string desktopFilePath(const std::string& homeDir) {
    return homeDir + "/" + kDesktopFileName;
}

std::optional<std::vector<DesktopEntry>> decodeDesktop(std::span<const std::uint8_t> bytes) {
    InStream in(bytes);
    std::uint16_t t = in.typeNumber();
    if (!in.ok() || t != stype::List) return std::nullopt;
    ListHeader h;
    if (!in.listHeader(h, kDesktopEntrySize)) return std::nullopt;
    std::vector<DesktopEntry> out;
    out.reserve(static_cast<std::size_t>(h.count));
    for (int i = 0; i < h.count; ++i) {
        // One entry of another type rejects the whole file, so callers never get a partial list.
        if (in.typeNumber() != stype::Desktop || !in.ok()) return std::nullopt;
        FixedText<kDesktopPathField> path;
        in.text(path);
        DesktopEntry e;
        e.path = path.str();
        e.minimised = in.i16();
        e.x = in.i16();
        e.y = in.i16();
        e.w = in.i16();
        e.h = in.i16();
        if (!in.ok()) return std::nullopt;
        out.push_back(std::move(e));
    }
    return out;
}

std::optional<std::vector<DesktopEntry>> readDesktopFile(const std::string& path) {
    // Opened as every record file is ("open" mode asks for writing too), read once.
    InStream in = InStream::openFile(path);
    if (!in.ok()) return std::nullopt;
    return decodeDesktop(in.bytes());
}

std::vector<std::uint8_t> encodeDesktop(const std::vector<DesktopEntry>& entries,
                                        std::vector<std::string>* pathsTooLong) {
    RecordList<const DesktopEntry*> list(10, 5);
    for (const auto& e : entries) {
        // The longest path stored has 79 bytes; one of 80 is reported and skipped.
        if (e.path.size() >= kDesktopPathField) {
            if (pathsTooLong) pathsTooLong->push_back(e.path);
            continue;
        }
        list.append(&e);
    }
    OutStream out;
    // The count comes from the filtered list, so it matches the entries that follow even when
    // paths were skipped.
    out.listHeader(stype::List, list.size(), list.capacity(), list.growth());
    for (const DesktopEntry* e : list) {
        out.typeNumber(stype::Desktop);
        out.text(FixedText<kDesktopPathField>(e->path));
        out.i16(e->minimised);
        out.i16(e->x);
        out.i16(e->y);
        out.i16(e->w);
        out.i16(e->h);
    }
    return out.bytes();
}

DesktopWriteResult writeDesktopFile(const std::string& path,
                                    const std::vector<DesktopEntry>& entries) {
    DesktopWriteResult r;
    auto bytes = encodeDesktop(entries, &r.pathsTooLong);
    // Skipped paths do not affect the status, so a caller must look at pathsTooLong even when ok()
    // is true.
    r.status = writeFileAtomically(path, bytes);
    return r;
}

} // namespace floppex
