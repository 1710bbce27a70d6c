// Arbitrary bytes as a FAT image (fatimagebytes.h): list every directory, read every file,
// and replace the label.
#include "fuzz/fatimagebytes.h"
#include "fuzz/targets.h"
#include "platform/fatimage.h"
#include "platform/uniquefd.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Opens the input as a volume through a memory file's /proc path, walks the tree from the root
// reading each opened file in 1024-byte blocks, then asks for the free space and reads, deletes
// and writes the label. The descriptor outlives the volume that was opened through it.
void walk(floppex::FatImageVolume& v, const std::string& path, int depth) {
    std::vector<floppex::DirEntry> entries;
    v.list(path, entries);
    char buf[1024];
    for (const auto& e : entries) {
        if (e.attribute & floppex::attr::Directory) {
            // Directories of a damaged image can link back to themselves, so depth ends the
            // recursion: those at depth 4 are listed, their subdirectories not entered.
            if (depth < 4) walk(v, path + e.name + "\\", depth + 1);
        } else if (auto f = v.open(path, e.name)) {
            for (std::uint64_t at = 0; at < f->size() && f->readAt(at, buf, sizeof buf) > 0;)
                at += sizeof buf;
        }
    }
}

} // namespace

int floppex::fuzz::fatImage(const std::uint8_t* data, std::size_t size) {
    floppex::UniqueFd fd = floppex::fuzz::fatImageFile(data, size);
    if (fd) {
        if (auto opened =
                floppex::FatImageVolume::open("/proc/self/fd/" + std::to_string(fd.get()))) {
            auto& v = *opened;
            walk(*v, "\\", 0);
            (void)v->freeBytes();
            (void)v->readLabel();
            (void)v->deleteLabel();
            (void)v->writeLabel("FUZZ");
        }
    }
    return 0;
}
