// What a scan learns of a disk beyond its record, kept in the box's facts for the sidecar:
// the image it came from, its damage map, a flux dump beside it, the code page it was read in.
#pragma once

#include "catalogue/records.h"
#include "diskread/scanner.h"

namespace floppex {

/// Takes the facts of the scan into box.facts for disk (a record of box). A scan of another
/// drive leaves a disk without facts, or clears the image facts an earlier scan left.
/// codePage 0 keeps the code page the disk had.
void keepScanFacts(StorageBox& box, const DiskRecord& disk, const ScanReport& report,
                   int codePage = 0);

/// Whether a flux dump of the image's stem lies beside it (disk07.img and disk07.scp, or a
/// folder disk07/ of KryoFlux stream files).
bool fluxBeside(const std::string& imagePath);

} // namespace floppex
