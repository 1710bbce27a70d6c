// LZH members from the chain of member headers.
#include "diskread/archives/archive.h"
#include "diskread/archives/lzhformat.h"
#include "platform/bytes.h"

#include <array>

namespace floppex {

using namespace lzhfmt;

void readLzhMembers(VolumeFile& file, MemberList& members) {
    std::uint64_t pos = 0;
    const std::uint64_t size = file.size();
    while (pos < size && members.size() < static_cast<std::size_t>(kMaxListItems)) {
        std::array<std::uint8_t, kReadSize> h{};
        std::size_t got = file.readAt(pos, h.data(), h.size());
        if (got == 0 || h[kHeaderSize] == 0)
            return;
        // A header cut off before the end of its name cannot be read in full.
        if (got < kName || kName + std::size_t(h[kNameLength]) > got)
            return;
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
        if (sep != std::string_view::npos)
            stored = stored.substr(sep + 1);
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
