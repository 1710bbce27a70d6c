// Arbitrary bytes as a DAT file, and the index verification builds of what it gives.
#include "catalogue/datfile.h"
#include "diskread/verify.h"
#include "fuzz/targets.h"

int floppex::fuzz::datFile(const std::uint8_t* data, std::size_t size) {
    auto dat = floppex::parseDatFile(std::span(data, size));
    if (dat) {
        floppex::DatIndex index;
        index.add(*dat, "fuzz.dat");
        floppex::Checksums none;
        (void)floppex::verifyDump(index, none, {{"\\A.TXT", 0, 0}});
        for (const auto& e : dat->entries) {
            (void)e.badDump();
            (void)floppex::diskOfSet(e.name);
            (void)floppex::titleFromDatName(e.name);
        }
    }
    return 0;
}
