// ZOO members from the chain of directory entries.
#include "diskread/archives/archive.h"
#include "diskread/archives/zooformat.h"
#include "platform/bytes.h"

#include <array>
#include <cstring>

namespace floppex {

using namespace zoofmt;

void readZooMembers(VolumeFile& file, MemberList& members) {
    std::array<std::uint8_t, kArchiveHeaderSize> header{};
    if (file.readAt(0, header.data(), header.size()) < kArchiveHeaderSize) return;
    ByteCursor hc(header);
    hc.seek(kFirstEntry);
    std::uint64_t pos = hc.u32();
    const std::uint64_t size = file.size();
    while (pos < size && members.size() < static_cast<std::size_t>(kMaxListItems)) {
        std::array<std::uint8_t, kEntrySize> e{};
        if (file.readAt(pos, e.data(), e.size()) < kEntrySize) return;
        ByteCursor c(e);
        c.seek(kNextEntry);
        std::uint32_t next = c.u32();
        c.seek(kDate);
        std::uint16_t date = c.u16();
        std::uint16_t time = c.u16();
        c.seek(kUncompressedSize);
        std::int32_t length = c.i32();
        c.seek(kCommentPosition);
        std::uint32_t commentPos = c.u32();
        std::uint16_t commentSize = c.u16();

        ArchiveMember m;
        if (commentSize != 0) {
            // The text ends at the first zero and is cut to 40 characters, so no more than
            // 41 bytes of the comment are needed, whatever its stored size.
            std::array<char, kMemberTextChars + 1> text{};
            std::size_t want = std::min<std::size_t>(std::size_t(commentSize) + 1, text.size());
            std::size_t got = file.readAt(commentPos, text.data(), want);
            m.text = std::string_view(text.data(), got);
        } else {
            m.text = " ";
        }
        const char* name = reinterpret_cast<const char*>(e.data() + kName);
        if (name[0] != '\0') {
            m.dateTime = (std::uint32_t(date) << 16) | time;
            m.size = length;
            m.name = std::string_view(name, kNameSize);
            members.push_back(m);
        }
        // A chain that does not move forward (a damaged or looping archive) ends here.
        if (next == 0 || next <= pos) return;
        pos = next;
    }
}

} // namespace floppex
