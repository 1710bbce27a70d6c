// LZH members from the chain of member headers.
#include "diskread/archives/archive.h"
#include "diskread/archives/lzhformat.h"
#include "platform/bytes.h"

#include <array>
#include <vector>

namespace floppex {

using namespace lzhfmt;

namespace {

// The file and directory names of an extension chain that lies within the header. Every
// extension holds its type and the size of the next (at least 3 or 5 bytes), so the chain
// ends within the header.
struct ExtensionNames {
    std::string_view file;
    std::string_view directory;
};

ExtensionNames extensionNames(std::span<const std::uint8_t> header, std::size_t firstSizeAt,
                              std::size_t sizeBytes) {
    ExtensionNames names;
    ByteCursor c(header);
    c.seek(firstSizeAt);
    auto nextSize = [&]() -> std::size_t { return sizeBytes == 2 ? c.u16() : c.u32(); };
    std::size_t next = nextSize();
    const std::size_t least = 1 + sizeBytes;
    while (!c.failed() && next >= least && next <= c.remaining()) {
        std::uint8_t type = c.u8();
        const std::uint8_t* data = c.take(next - least);
        std::string_view text(reinterpret_cast<const char*>(data), next - least);
        if (type == kExtensionFileName && names.file.empty())
            names.file = text;
        else if (type == kExtensionDirectory && names.directory.empty())
            names.directory = text;
        next = nextSize();
    }
    return names;
}

// Only name and extension: the directory part goes, whichever separator the archiver used.
std::string_view lastPart(std::string_view stored) {
    while (!stored.empty() &&
           std::string_view("\\/:\xFF").find(stored.back()) != std::string_view::npos)
        stored.remove_suffix(1);
    std::size_t sep = stored.find_last_of("\\/:\xFF");
    return sep == std::string_view::npos ? stored : stored.substr(sep + 1);
}

// Levels 2 and 3; false when the header cannot be read. A directory's own member has no
// file name: it is named by the last part of its directory.
bool readExtendedLevel(VolumeFile& file, std::uint64_t pos, std::span<const std::uint8_t> h,
                       MemberList& members, std::uint64_t& next) {
    const bool level3 = h[kLevel] == kLevel3;
    const std::size_t sizeBytes = level3 ? 4 : 2;
    const std::size_t first = level3 ? kLevel3FirstExtension : kLevel2FirstExtension;
    ByteCursor c(h);
    std::uint64_t total = c.u16();
    if (level3) {
        c.seek(kLevel3TotalSize);
        total = c.u32();
    }
    if (h.size() < first + sizeBytes || total < first + sizeBytes) return false;
    // OS-9/68k's archiver counts its header two bytes short, as lhasa reads it.
    if (!level3 && h[kSystem] == kSystemOs9_68k) total += kOs9_68kShortBy;
    // Headers are small; one that claims more than the file holds is damage.
    if (total > file.size() - pos || total > (1u << 20)) return false;
    c.seek(kCompressedSize);
    std::uint32_t compressed = c.u32();
    ArchiveMember m;
    m.size = c.i32();
    m.dateTime = packLocalTime(static_cast<std::time_t>(c.u32()));
    m.attribute = c.u8();
    // Long extended headers: the whole header is read again.
    std::vector<std::uint8_t> whole;
    std::span<const std::uint8_t> header = h.first(std::min<std::size_t>(h.size(), total));
    if (total > h.size()) {
        whole.resize(static_cast<std::size_t>(total));
        if (file.readAt(pos, whole.data(), whole.size()) < total) return false;
        header = whole;
    }
    ExtensionNames names = extensionNames(header, first, sizeBytes);
    m.name = lastPart(names.file.empty() ? names.directory : names.file);
    m.text = "  ";
    members.push_back(m);
    next = pos + total + compressed;
    return true;
}

} // namespace

void readLzhMembers(VolumeFile& file, MemberList& members) {
    std::uint64_t pos = 0;
    const std::uint64_t size = file.size();
    while (pos < size && members.size() < static_cast<std::size_t>(kMaxListItems)) {
        std::array<std::uint8_t, kReadSize> h{};
        std::size_t got = file.readAt(pos, h.data(), h.size());
        if (got == 0 || h[kHeaderSize] == 0) return;
        if (got > kLevel && (h[kLevel] == kLevel2 || h[kLevel] == kLevel3)) {
            // Taken in the level-0/1 layout, these headers would give a garbled name and a
            // Unix time read as a DOS one.
            if (!readExtendedLevel(file, pos, std::span<const std::uint8_t>(h.data(), got), members,
                                   pos))
                return;
            continue;
        }
        // A header cut off before the end of its name cannot be read in full.
        if (got < kName || kName + std::size_t(h[kNameLength]) > got) return;
        ByteCursor c(std::span<const std::uint8_t>(h.data(), got));
        c.seek(kCompressedSize);
        std::uint32_t compressed = c.u32();
        std::int32_t length = c.i32();
        std::uint32_t dateTime = c.u32();
        std::uint8_t attribute = c.u8();
        std::string_view stored(reinterpret_cast<const char*>(h.data() + kName), h[kNameLength]);
        std::size_t sep = stored.find_last_of("\\/:\xFF");
        if (sep != std::string_view::npos) stored = stored.substr(sep + 1);
        ArchiveMember m;
        m.attribute = attribute;
        m.dateTime = dateTime;
        m.size = length;
        m.name = stored;
        m.text = "  ";
        members.push_back(m);
        pos += std::uint64_t(h[kHeaderSize]) + compressed + kSizeBase;
    }
}

} // namespace floppex
