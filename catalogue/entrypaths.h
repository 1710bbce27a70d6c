// Where an entry of a disk lies as a user reads it: the path of its directory, and for a
// member of an archive the archive itself, since members carry the root as their directory.
#pragma once

#include "catalogue/records.h"

#include <string>
#include <vector>

namespace floppex {

class EntryPaths {
public:
    /// The disk must outlive this object and keep its FileList unchanged meanwhile.
    explicit EntryPaths(const DiskRecord& disk);

    /// "\Games\" for an entry of \Games\; "\Games\Pack.zip\" for a member of the archive
    /// Pack.zip in \Games\; the entry's own directory for a member with no archive before it.
    std::string folderOf(int index) const;
    /// The same folder, appended to out.
    void appendFolderOf(int index, std::string& out) const;
    /// The index of the archive entry that a member follows, or -1 for any other entry.
    int archiveOf(int index) const { return m_archive[static_cast<std::size_t>(index)]; }

private:
    const DiskRecord& m_disk;
    std::vector<int> m_archive;
};

} // namespace floppex
