// Arbitrary bytes as the sector containers of floppy dumpers. Each target makes the bytes
// pass its format's header check (the signature, TeleDisk's CRC, CopyQM's checksum) so that
// the fuzzer spends its time on the tracks, then reads the container as a disk: every
// directory, every file, and the damage map.
#include "fuzz/fatimagebytes.h"
#include "fuzz/targets.h"
#include "platform/fatimage.h"
#include "platform/sectorformat.h"
#include "platform/sectorimage.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The scanner opens a few files a directory (descriptions, pictures, archives); entering or
// opening every one of folders thousands of entries long, linked into each other, would
// time the fuzzer out without reaching anything new. A budget for the whole input bounds it.
struct Budget {
    int lists = 64;
    int opens = 64;
};

void walk(floppex::Volume& v, const std::string& path, int depth, Budget& budget) {
    if (--budget.lists < 0) return;
    std::vector<floppex::DirEntry> entries;
    v.list(path, entries);
    char buf[4096];
    for (const auto& e : entries) {
        if (e.attribute & floppex::attr::Directory) {
            if (depth < 4) walk(v, path + e.name + "\\", depth + 1, budget);
        } else if (--budget.opens >= 0) {
            if (auto f = v.open(path, e.name))
                for (std::uint64_t at = 0; at < f->size() && f->readAt(at, buf, sizeof buf) > 0;)
                    at += sizeof buf;
        }
    }
}

int readAsDisk(const Bytes& bytes) {
    floppex::UniqueFd fd(::memfd_create("container", 0));
    if (!fd || ::write(fd.get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        return 0;
    if (auto opened = floppex::FatImageVolume::open("/proc/self/fd/" + std::to_string(fd.get()))) {
        Budget budget;
        walk(**opened, "\\", 0, budget);
        (void)(*opened)->damage();
    }
    return 0;
}

Bytes withPrefix(const char* magic, std::size_t n, const std::uint8_t* data, std::size_t size) {
    Bytes b(data, data + size);
    if (b.size() < n || std::memcmp(b.data(), magic, n) != 0) b.insert(b.begin(), magic, magic + n);
    return b;
}

} // namespace

int floppex::fuzz::imageDisk(const std::uint8_t* data, std::size_t size) {
    return readAsDisk(withPrefix(sectors::kImdSignature, 4, data, size));
}

int floppex::fuzz::teleDisk(const std::uint8_t* data, std::size_t size) {
    Bytes b(data, data + size);
    if (b.size() < sectors::kTdHeaderSize) b.resize(sectors::kTdHeaderSize, 0);
    // The first byte's low bit picks the stored or the packed form. Unpacking costs far more
    // a byte than parsing, and past its first kilobyte teaches the parser nothing new.
    const bool packed = b[0] & 1;
    if (packed && b.size() > 1024) b.resize(1024);
    b[0] = packed ? 't' : 'T';
    b[1] = packed ? 'd' : 'D';
    if (packed && b[sectors::kTdVersionOffset] < sectors::kTdFirstLzhufVersion)
        b[sectors::kTdVersionOffset] = 21;
    const std::uint16_t crc = teleDiskCrc(std::span(b).first(sectors::kTdHeaderCrcOffset));
    b[sectors::kTdHeaderCrcOffset] = static_cast<std::uint8_t>(crc);
    b[sectors::kTdHeaderCrcOffset + 1] = static_cast<std::uint8_t>(crc >> 8);
    return readAsDisk(b);
}

int floppex::fuzz::copyQm(const std::uint8_t* data, std::size_t size) {
    Bytes b = withPrefix(sectors::kCqmSignature, 3, data, size);
    if (b.size() < sectors::kCqmHeaderSize) b.resize(sectors::kCqmHeaderSize, 0);
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i + 1 < sectors::kCqmHeaderSize; ++i)
        sum = static_cast<std::uint8_t>(sum + b[i]);
    b[sectors::kCqmHeaderSize - 1] = static_cast<std::uint8_t>(-sum);
    return readAsDisk(b);
}
