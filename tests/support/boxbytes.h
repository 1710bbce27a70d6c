// Box files built byte by byte for the tests.
#pragma once

#include "catalogue/records.h"
#include "support/lebytes.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace floppex::test {

/// The one-disk, one-file box: title "Disk 1", one root file "Readme.txt" (dir 0, no
/// comment), directory "\".
inline std::unique_ptr<DiskRecord> oneFileDisk() {
    auto d = DiskRecord::create("Disk 1", "/home/me");
    d->freeSpace = 1457664;
    d->entryDate = packDateTime(1994, 12, 21, 14, 5);
    d->updateDate = d->entryDate;
    d->directoryIndexFor("\\");
    d->files.append(
        FileEntry::make(0x20, packDateTime(1993, 3, 5, 9, 30), 1234, "README.TXT", 1, 0, -1));
    return d;
}

} // namespace floppex::test
