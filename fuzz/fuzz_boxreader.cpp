// Arbitrary bytes as a storage-box file: no crash, no read past the end, no huge allocation.
#include "catalogue/boxfile.h"
#include "fuzz/targets.h"

int floppex::fuzz::boxReader(const std::uint8_t* data, std::size_t size) {
    floppex::DiskList disks(100, 50);
    floppex::decodeDiskList({data, size}, disks);
    if (!disks.empty()) (void)floppex::encodeDiskList(disks);
    return 0;
}
