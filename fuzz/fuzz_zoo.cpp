// Arbitrary bytes as a .zoo archive.
#include "fuzz/archivefuzz.h"
#include "fuzz/targets.h"

int floppex::fuzz::zooArchive(const std::uint8_t* data, std::size_t size) {
    return floppex::fuzz::fuzzArchive(floppex::ArchiveKind::Zoo, "Fuzz.zoo", data, size);
}
