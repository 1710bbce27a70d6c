// Arbitrary bytes as a .arc archive.
#include "fuzz/archivefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return floppex::fuzz::fuzzArchive(floppex::ArchiveKind::Arc, "Fuzz.arc", data, size);
}
