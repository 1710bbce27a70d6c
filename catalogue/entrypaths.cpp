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
    std::string folder;
    appendFolderOf(index, folder);
    return folder;
}

void EntryPaths::appendFolderOf(int index, std::string& out) const {
    const FileEntry& e = m_disk.files[index];
    int archive = archiveOf(index);
    if (archive < 0) {
        out += m_disk.directoryOf(e);
        return;
    }
    const FileEntry& a = m_disk.files[archive];
    out += m_disk.directoryOf(a);
    out += a.name.view();
    out += '\\';
}

} // namespace floppex
