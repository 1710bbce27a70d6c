// Arbitrary bytes as a desktop file.
#include "fuzz/targets.h"
#include "shell/desktop.h"

int floppex::fuzz::desktopFile(const std::uint8_t* data, std::size_t size) {
    if (auto entries = floppex::decodeDesktop({data, size})) (void)floppex::encodeDesktop(*entries);
    return 0;
}
