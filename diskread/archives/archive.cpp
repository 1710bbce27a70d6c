// The frame every archive read shares, and archive members turned into disk entries.
#include "diskread/archives/archive.h"

#include "platform/asciicase.h"

namespace floppex {

// A file name's three-letter extension selects an archive kind, the kind selects the reader that
// fills a member list, and addMembersToDisk turns that list into comments and file entries of a
// disk. The functions share no state, so the caller carries the list from one step to the next.
// The message for a damaged archive is built from its name alone.
ArchiveKind archiveKindOf(std::string_view fileName) {
    std::size_t dot = fileName.rfind('.');
    // The difference counts the period too: "A.ZIP" gives 5 - 1 = 4 and goes on, "A.Z" gives 2 and
    // is None.
    if (dot == std::string_view::npos || fileName.size() - dot != 4) return ArchiveKind::None;
    // The three letters after the period, folded to lower case, as one number.
    std::uint32_t ext = 0;
    // "ZIP" and "zip" both end as 0x7A6970, the number key("zip") yields.
    for (std::size_t i = dot + 1; i < fileName.size(); ++i)
        ext = ext << 8 | static_cast<unsigned char>(asciiLower(fileName[i]));
    constexpr auto key = [](const char(&e)[4]) {
        return std::uint32_t{static_cast<unsigned char>(e[0])} << 16 |
               std::uint32_t{static_cast<unsigned char>(e[1])} << 8 |
               static_cast<unsigned char>(e[2]);
    };
    static constexpr std::pair<std::uint32_t, ArchiveKind> kinds[] = {
        {key("zip"), ArchiveKind::Zip}, {key("arc"), ArchiveKind::Arc},
        {key("pak"), ArchiveKind::Pak}, {key("zoo"), ArchiveKind::Zoo},
        {key("lzh"), ArchiveKind::Lzh}, {key("arj"), ArchiveKind::Arj}};
    for (const auto& [e, k] : kinds)
        if (ext == e) return k;
    return ArchiveKind::None;
}

MessageRequest damagedArchiveMessage(std::string_view archiveName) {
    return {std::string(archiveName) + kZipCorruptedSuffix, kZipCorruptedCaption, Buttons::Ok,
            Icon::None, Owner::Frame};
}

MembersRead readArchiveMembers(VolumeFile& file, ArchiveKind kind, MemberList& members) {
    switch (kind) {
    case ArchiveKind::Zip:
        return readZipMembers(file, members);
    case ArchiveKind::Arc:
    case ArchiveKind::Pak:
        readArcMembers(file, members);
        break;
    case ArchiveKind::Zoo:
        readZooMembers(file, members);
        break;
    case ArchiveKind::Lzh:
        readLzhMembers(file, members);
        break;
    case ArchiveKind::Arj:
        readArjMembers(file, members);
        break;
    case ArchiveKind::None:
        break;
    }
    return {};
}

bool addMembersToDisk(const MemberList& members, std::string_view archiveName, DiskRecord& disk) {
    bool complete = true;
    for (const ArchiveMember& m : members) {
        // Tested before the comment is added, so a full file list leaves no comment behind without
        // its entry.
        if (disk.files.full()) return false;
        std::string comment =
            std::string(m.text.view()) + " Archived within " + std::string(archiveName);
        int ci = disk.addComment(comment);
        // A comment that could not be added costs only itself: the entry is still appended, with
        // the negative index, and the loop goes on.
        if (ci < 0) complete = false;
        disk.files.append(
            FileEntry::make(static_cast<std::uint8_t>(m.attribute | attr::ArchiveMember),
                            m.dateTime, m.size, m.name.view(), 0, 0, ci));
    }
    return complete;
}

} // namespace floppex
