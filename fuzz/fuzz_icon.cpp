// Arbitrary bytes as an icon file of a disk.
#include "labels/render.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (auto b = floppex::decodeIconImage({data, size})) (void)b->valid();
    return 0;
}
