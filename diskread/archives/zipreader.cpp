// ZIP members from the central directory found through the end record in the file's last
// 2000 bytes.
#include "diskread/archives/archive.h"
#include "diskread/archives/zipformat.h"
#include "platform/bytes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace floppex {

using namespace zipfmt;

// Looks through the tail of the file for end records and follows each usable one to its central
// directory, whose entries become members in stored order. Every entry is read by itself into a
// small buffer, and the lengths it states lead to the next. The search then resumes behind the
// signature. A missing central header ends the whole read as Damaged, with the members gathered so
// far left in the list.
MembersRead readZipMembers(VolumeFile& file, MemberList& members) {
    std::uint64_t fileSize = file.size();
    // A file of 5000 bytes is searched from 3000 on, one of 2000 or less from its beginning.
    std::uint64_t start = fileSize > kSearchWindow ? fileSize - kSearchWindow : 0;
    std::array<std::uint8_t, kSearchWindow> window{};
    std::size_t n = file.readAt(start, window.data(), window.size());
    if (n < 5) return {};
    // At least five bytes remain from p on, so the length given to memchr is never below 1 and the
    // four-byte comparison stays within the bytes read.
    for (std::size_t p = 0; p + 5 <= n; ++p) {
        // Jump to the next 'P': most windows hold few of them.
        const void* at = std::memchr(window.data() + p, kEndSignature[0], n - 4 - p);
        if (!at) break;
        p = static_cast<std::size_t>(static_cast<const std::uint8_t*>(at) - window.data());
        if (std::memcmp(window.data() + p, kEndSignature, 4) != 0) continue;
        // An end record whose fields lie past the bytes read carries no directory.
        if (p + kEndFieldsSize > n) continue;
        ByteCursor end(std::span<const std::uint8_t>(window.data() + p, n - p));
        end.seek(kEndEntryCount);
        std::uint16_t count = end.u16();
        end.seek(kEndDirectoryOffset);
        std::uint64_t offset = end.u32();
        for (unsigned i = 0; i < count; ++i) {
            // A full list is a limit of the catalogue, not damage, so the grade stays Ok.
            if (members.size() >= static_cast<std::size_t>(kMaxListItems)) return {};
            std::array<std::uint8_t, kCentralEntryWindow> entry{};
            std::size_t got = file.readAt(offset, entry.data(), entry.size());
            if (got < kCentralFixedSize || std::memcmp(entry.data(), kCentralSignature, 4) != 0)
                return {ReadGrade::Damaged, "central entry " + std::to_string(i + 1) + " of " +
                                                std::to_string(count) + " at offset " +
                                                std::to_string(offset) + ": no central header"};
            ByteCursor c(std::span<const std::uint8_t>(entry.data(), got));
            c.seek(kCentralDateTime);
            // The time is the low half and the date the high half, the packed form a member holds.
            std::uint32_t dateTime = c.u32();
            c.seek(kCentralUncompressedSize);
            std::int32_t size = c.i32();
            c.seek(kCentralNameLength);
            std::uint16_t nameLen = c.u16();
            std::uint16_t extraLen = c.u16();
            std::uint16_t commentLen = c.u16();
            c.seek(kCentralExternalAttributes);
            std::uint8_t attribute = c.u8();

            ArchiveMember m;
            m.attribute = attribute;
            m.dateTime = dateTime;
            m.size = size;
            // Name and comment come only from the bytes read for this entry.
            auto textAt = [&](std::size_t from, std::size_t len, std::size_t keep) {
                // Without this test got - from would wrap around to a huge unsigned number when a
                // long name or extra field pushes the text beyond the buffer.
                if (from >= got) return std::string();
                std::size_t take = std::min({len, keep, got - from});
                return std::string(reinterpret_cast<const char*>(entry.data() + from), take);
            };
            m.name = textAt(kCentralFixedSize, nameLen, kMemberNameChars);
            if (commentLen == 0)
                m.text = " ";
            else
                m.text =
                    textAt(kCentralFixedSize + nameLen + extraLen, commentLen, kMemberCommentChars);
            members.push_back(m);
            // Steps by the stored lengths, not by the shortened texts: a name of 12, no extra
            // field and a comment of 30 move on 46 + 12 + 30 = 88 bytes.
            offset += kCentralFixedSize + nameLen + extraLen + commentLen;
        }
    }
    // Also reached when no end record was found, which counts as Ok with nothing added.
    return {};
}

} // namespace floppex
