// Arbitrary bytes as a .arj archive.
#include "fuzz/archivefuzz.h"
#include "fuzz/targets.h"

int floppex::fuzz::arjArchive(const std::uint8_t* data, std::size_t size) {
    return floppex::fuzz::fuzzArchive(floppex::ArchiveKind::Arj, "Fuzz.arj", data, size);
}
