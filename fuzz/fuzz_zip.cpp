// Arbitrary bytes as a .zip archive.
#include "fuzz/archivefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return floppex::fuzz::fuzzArchive(floppex::ArchiveKind::Zip, "Fuzz.zip", data, size);
}
