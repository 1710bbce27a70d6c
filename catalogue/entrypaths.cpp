// The archive each member follows, found in one pass over the FileList.
#include "catalogue/entrypaths.h"

namespace floppex {

EntryPaths::EntryPaths(const DiskRecord& disk) : m_disk(disk) {
    m_archive.resize(static_cast<std::size_t>(disk.files.size()), -1);
    // The scanner puts an archive's members right after the archive's own entry.
    int archive = -1;
    for (int i = 0; i < disk.files.size(); ++i) {
        if (disk.files[i].isArchiveMember())
            m_archive[static_cast<std::size_t>(i)] = archive;
        else
            archive = i;
    }
}

std::string EntryPaths::folderOf(int index) const {
    const FileEntry& e = m_disk.files[index];
    int archive = archiveOf(index);
    if (archive < 0) return std::string(m_disk.directoryOf(e));
    const FileEntry& a = m_disk.files[archive];
    return std::string(m_disk.directoryOf(a)) + std::string(a.name.view()) + "\\";
}

} // namespace floppex
