// Makes the heavy box the command-line benchmarks use: the first disk of a scanned box,
// copied N times under titles "Disk 0001" and on, saved as one storage box.
#include "catalogue/boxfile.h"
#include "catalogue/stream.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace floppex;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SCANNED.box OUT.box COPIES\n", argv[0]);
        return 2;
    }
    StorageBox source;
    source.path = argv[1];
    BoxReadResult read = readBoxFile(source, {});
    if (!read.ok() || source.disks.size() == 0) {
        std::fprintf(stderr, "%s: not a whole box with a disk\n", argv[1]);
        return 1;
    }
    OutStream one;
    writeDiskRecord(one, *source.disks[0]);
    const std::vector<std::uint8_t> bytes = one.bytes();
    StorageBox heavy;
    heavy.path = argv[2];
    const int copies = std::atoi(argv[3]);
    for (int i = 1; i <= copies; ++i) {
        InStream in(bytes);
        auto disk = readDiskRecord(in);
        char title[16];
        std::snprintf(title, sizeof title, "Disk %04d", i);
        disk->title = title;
        heavy.disks.append(std::move(disk));
    }
    Status saved = saveBox(heavy);
    if (!saved.ok()) {
        std::fprintf(stderr, "%s could not be saved\n", argv[2]);
        return 1;
    }
    return 0;
}
