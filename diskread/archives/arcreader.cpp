// ARC and PAK members from the chain of 29-byte headers.
#include "diskread/archives/arcformat.h"
#include "diskread/archives/archive.h"
#include "platform/bytes.h"

#include <array>

namespace floppex {

using namespace arcfmt;

void readArcMembers(VolumeFile& file, MemberList& members) {
    std::uint64_t pos = 0;
    const std::uint64_t size = file.size();
    // Every header moves the position on by at least 29 bytes, so the chain ends.
    while (pos < size && members.size() < static_cast<std::size_t>(kMaxListItems)) {
        std::array<std::uint8_t, kHeaderSize> h{};
        if (file.readAt(pos, h.data(), h.size()) < kHeaderSize || h[kMethod] == 0) return;
        ByteCursor c(h);
        c.seek(kCompressedSize);
        std::uint32_t compressed = c.u32();
        std::uint16_t date = c.u16();
        std::uint16_t time = c.u16();
        c.seek(kUncompressedSize);
        ArchiveMember m;
        m.size = c.i32();
        m.dateTime = (std::uint32_t(date) << 16) | time;
        m.name = std::string_view(reinterpret_cast<const char*>(h.data() + kName), kNameSize);
        m.text = "  ";
        members.push_back(m);
        pos += kHeaderSize + std::uint64_t(compressed);
    }
}

} // namespace floppex
