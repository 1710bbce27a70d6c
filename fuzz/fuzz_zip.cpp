// Arbitrary bytes as a .zip archive.
#include "fuzz/archivefuzz.h"
#include "fuzz/targets.h"

int floppex::fuzz::zipArchive(const std::uint8_t* data, std::size_t size) {
    return floppex::fuzz::fuzzArchive(floppex::ArchiveKind::Zip, "Fuzz.zip", data, size);
}
