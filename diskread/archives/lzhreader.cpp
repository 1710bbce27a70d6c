// LZH members from the chain of member headers.
#include "diskread/archives/archive.h"
#include "diskread/archives/lzhformat.h"
#include "platform/bytes.h"

#include <array>
#include <vector>

namespace floppex {

using namespace lzhfmt;

namespace {

// Level 2: the name from the extended headers that lie within the bytes read.
std::string_view level2Name(std::span<const std::uint8_t> h, std::size_t headerSize) {
    ByteCursor c(h.first(std::min(headerSize, h.size())));
    c.seek(kLevel2FirstExtension);
    std::size_t next = c.u16();
    // Every extension is at least 3 bytes long (type and the size of the next), so the
    // chain ends within the header.
    while (next >= 3 && next <= c.remaining()) {
        std::uint8_t type = c.u8();
        const std::uint8_t* data = c.take(next - 3);
        if (type == kExtensionFileName)
            return std::string_view(reinterpret_cast<const char*>(data), next - 3);
        next = c.u16();
    }
    return {};
}

} // namespace

void readLzhMembers(VolumeFile& file, MemberList& members) {
    std::uint64_t pos = 0;
    const std::uint64_t size = file.size();
    while (pos < size && members.size() < static_cast<std::size_t>(kMaxListItems)) {
        std::array<std::uint8_t, kReadSize> h{};
        std::size_t got = file.readAt(pos, h.data(), h.size());
        if (got == 0 || h[kHeaderSize] == 0) return;
        if (got > kLevel && h[kLevel] == kLevel2) {
            // Taken in the level-0/1 layout, a level-2 header would give a garbled name
            // and a Unix time read as a DOS one.
            ByteCursor c(std::span<const std::uint8_t>(h.data(), got));
            std::size_t total = c.u16();
            if (got < kLevel2FirstExtension + 2 || total < kLevel2FirstExtension + 2) return;
            c.seek(kCompressedSize);
            std::uint32_t compressed = c.u32();
            ArchiveMember m;
            m.size = c.i32();
            m.dateTime = packLocalTime(static_cast<std::time_t>(c.u32()));
            m.attribute = c.u8();
            // Long extended headers: the whole header (at most 64 KiB) is read again.
            std::vector<std::uint8_t> whole;
            std::span<const std::uint8_t> header(h.data(), got);
            if (total > got) {
                whole.resize(total);
                if (file.readAt(pos, whole.data(), whole.size()) < total) return;
                header = whole;
            }
            std::string_view stored = level2Name(header, total);
            std::size_t sep = stored.find_last_of("\\/:\xFF");
            m.name = sep == std::string_view::npos ? stored : stored.substr(sep + 1);
            m.text = "  ";
            members.push_back(m);
            pos += total + std::uint64_t(compressed);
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
        // Only name and extension: the directory part goes, whichever separator the
        // archiver used.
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
