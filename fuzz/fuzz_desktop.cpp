// Arbitrary bytes as a desktop file.
#include "shell/desktop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (auto entries = floppex::decodeDesktop({data, size}))
        (void)floppex::encodeDesktop(*entries);
    return 0;
}
