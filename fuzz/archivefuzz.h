// The body every archive fuzz target shares: arbitrary bytes as an archive of one kind.
// The member reader must end, read nothing past the bytes and never allocate from a
// stored count; the members it gives must go onto a disk safely.
#pragma once

#include "diskread/archives/archive.h"

namespace floppex::fuzz {

inline int fuzzArchive(ArchiveKind kind, const char* name, const std::uint8_t* data,
                       std::size_t size) {
    MemoryFile file(std::vector<std::uint8_t>(data, data + size));
    MemberList members;
    (void)readArchiveMembers(file, kind, members);
    if (!members.empty()) {
        DiskRecord disk;
        addMembersToDisk(members, name, disk);
    }
    return 0;
}

} // namespace floppex::fuzz
