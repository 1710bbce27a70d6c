// Arbitrary bytes as a descript.ion file and as the head of a GIF picture.
#include "diskread/scanner.h"
#include "fuzz/targets.h"

int floppex::fuzz::descriptions(const std::uint8_t* data, std::size_t size) {
    floppex::DescriptionList list;
    floppex::parseDescriptions({data, size}, list);
    for (const auto& e : list.entries())
        (void)list.find(e.name);
    (void)list.find("README.TXT");
    (void)floppex::gifInfo({data, size < 11 ? size : 11});
    return 0;
}
