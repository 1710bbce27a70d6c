// Arbitrary bytes as a .arc archive.
#include "fuzz/archivefuzz.h"
#include "fuzz/targets.h"

int floppex::fuzz::arcArchive(const std::uint8_t* data, std::size_t size) {
    return floppex::fuzz::fuzzArchive(floppex::ArchiveKind::Arc, "Fuzz.arc", data, size);
}
