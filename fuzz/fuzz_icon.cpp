// Arbitrary bytes as an icon file of a disk.
#include "fuzz/targets.h"
#include "labels/render.h"

int floppex::fuzz::iconFile(const std::uint8_t* data, std::size_t size) {
    if (auto b = floppex::decodeIconImage({data, size})) (void)b->valid();
    return 0;
}
