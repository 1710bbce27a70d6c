// Arbitrary bytes as a FAT image (fatimagebytes.h) catalogued as a disk is: the scanner
// walks the image's tree with archives on, then updates the disk from it again.
#include "diskread/diskupdate.h"
#include "fuzz/fatimagebytes.h"
#include "fuzz/targets.h"
#include "platform/fatimage.h"

#include <string>

namespace {

using namespace floppex;

struct QuietPort : UserInterfacePort {
    Answer messageBox(const MessageRequest&) override { return Answer::Ok; }
};

} // namespace

int floppex::fuzz::fatScan(const std::uint8_t* data, std::size_t size) {
    UniqueFd fd = fatImageFile(data, size);
    if (!fd) return 0;
    auto opened = FatImageVolume::open("/proc/self/fd/" + std::to_string(fd.get()));
    if (!opened) return 0;
    QuietPort port;
    ScanReport report;
    StorageBox box;
    box.disks.append(scanNewDisk(**opened, "Fuzz", "/h", {}, port, &report));
    (void)limitMessage(report);
    updateDisk(box, 0, **opened, "/h", {}, port);
    return 0;
}
