// Arbitrary bytes as a .lzh archive: the member reader ends, reads nothing past the bytes
// and never allocates from a stored count.
#include "diskread/archives/archive.h"

namespace {
struct QuietPort : floppex::UserInterfacePort {
    floppex::Answer messageBox(const floppex::MessageRequest&) override { return floppex::Answer::Ok; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    floppex::MemoryFile file(std::vector<std::uint8_t>(data, data + size));
    floppex::MemberList members;
    QuietPort port;
    if (floppex::readArchiveMembers(file, floppex::ArchiveKind::Lzh, "Fuzz.lzh", port, members)) {
        floppex::DiskRecord disk;
        floppex::addMembersToDisk(members, "Fuzz.lzh", disk);
    }
    return 0;
}
