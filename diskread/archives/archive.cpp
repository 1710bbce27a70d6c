// The frame every archive read shares, and archive members turned into disk entries.
#include "diskread/archives/archive.h"

namespace floppex {

ArchiveKind archiveKindOf(std::string_view fileName) {
    std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return ArchiveKind::None;
    std::string_view ext = fileName.substr(dot);
    static constexpr std::pair<const char*, ArchiveKind> kinds[] = {
        {".zip", ArchiveKind::Zip}, {".arc", ArchiveKind::Arc}, {".pak", ArchiveKind::Pak},
        {".zoo", ArchiveKind::Zoo}, {".lzh", ArchiveKind::Lzh}, {".arj", ArchiveKind::Arj}};
    for (const auto& [e, k] : kinds)
        if (equalsIgnoreCase(ext, e)) return k;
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
        if (disk.files.full()) return false;
        std::string comment =
            std::string(m.text.view()) + " Archived within " + std::string(archiveName);
        int ci = disk.addComment(comment);
        if (ci < 0) complete = false;
        disk.files.append(
            FileEntry::make(static_cast<std::uint8_t>(m.attribute | attr::ArchiveMember),
                            m.dateTime, m.size, m.name.view(), 0, 0, ci));
    }
    return complete;
}

} // namespace floppex
