// ARJ members from the chain of local file headers that follows the main header.
#include "diskread/archives/archive.h"
#include "diskread/archives/arjformat.h"
#include "platform/bytes.h"

#include <array>
#include <cstring>

namespace floppex {

using namespace arjfmt;

namespace {

struct Header {
    std::uint8_t hostOs = 0;
    std::uint32_t dateTime = 0;
    std::uint32_t compressed = 0;
    std::int32_t uncompressed = 0;
    std::string name, comment;
    std::uint64_t dataPos = 0; // where the stored data (or the next header) begins
};

enum class Read { Ok, End };

// Reads the header at pos. The fixed part is taken by its own size byte: arj 2.50 and later
// write longer fixed parts (34 bytes in main headers, 46 in file headers of arj 3.10), and
// names read from a fixed 30-byte offset would start inside them.
Read readHeader(VolumeFile& file, std::uint64_t pos, Header& out) {
    std::array<std::uint8_t, kFixedRead> fixed{};
    if (file.readAt(pos, fixed.data(), fixed.size()) < kFixedRead) return Read::End;
    ByteCursor c(fixed);
    c.seek(kBasicHeaderSize);
    std::size_t basic = c.u16();
    std::size_t first = c.u8();
    if (basic == 0 || first < kClassicFirstHeaderSize || basic < first ||
        basic > kMaxBasicHeaderSize)
        return Read::End;
    c.seek(kHostOs);
    out.hostOs = c.u8();
    c.seek(kDateTime);
    out.dateTime = c.u32();
    out.compressed = c.u32();
    out.uncompressed = c.i32();

    std::array<char, kNameCommentUsed> text{};
    std::size_t want = std::min(basic - first, text.size());
    std::size_t got = file.readAt(pos + 4 + first, text.data(), want);
    std::string_view t(text.data(), got);
    std::size_t z = t.find('\0');
    out.name = std::string(t.substr(0, z));
    out.comment.clear();
    if (z != std::string_view::npos) {
        std::string_view rest = t.substr(z + 1);
        out.comment = std::string(rest.substr(0, rest.find('\0')));
    }

    std::uint64_t after = pos + 4 + basic + kCheckSize;
    std::array<std::uint8_t, 2> ext{};
    if (file.readAt(after, ext.data(), ext.size()) < 2) return Read::End;
    after += 2;
    std::size_t extSize = std::size_t(ext[0]) | (std::size_t(ext[1]) << 8);
    if (extSize != 0) after += extSize + kCheckSize;
    out.dataPos = after;
    return Read::Ok;
}

} // namespace

void readArjMembers(VolumeFile& file, MemberList& members) {
    Header h;
    if (readHeader(file, 0, h) != Read::Ok) return;
    std::uint64_t pos = h.dataPos;
    const std::uint64_t size = file.size();
    // Each header moves the position on by at least 40 bytes, so the chain ends.
    while (pos < size && members.size() < static_cast<std::size_t>(kMaxListItems)) {
        if (readHeader(file, pos, h) != Read::Ok) return;
        ArchiveMember m;
        m.dateTime = h.dateTime;
        if (h.hostOs == kHostUnix || h.hostOs == kHostNext)
            m.dateTime = packLocalTime(static_cast<std::time_t>(h.dateTime));
        m.size = h.uncompressed;
        m.name = std::string_view(h.name).substr(0, kMemberNameChars);
        m.text = h.comment;
        members.push_back(m);
        pos = h.dataPos + h.compressed;
    }
}

} // namespace floppex
