// Arbitrary bytes as a .lzh archive.
#include "fuzz/archivefuzz.h"
#include "fuzz/targets.h"

int floppex::fuzz::lzhArchive(const std::uint8_t* data, std::size_t size) {
    return floppex::fuzz::fuzzArchive(floppex::ArchiveKind::Lzh, "Fuzz.lzh", data, size);
}
