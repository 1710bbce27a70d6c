// FAT images from a fuzzer's bytes, for the targets that read them: the bytes whole, or a
// patch over a small sound FAT12 image (when the first byte is below 0x80) so that the walks
// behind the boot-sector checks are reached.
#pragma once

#include "platform/uniquefd.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace floppex::fuzz {

// 64 sectors of 512 bytes: boot, two one-sector FATs, one root sector, 60 data clusters.
inline std::vector<std::uint8_t> templateImage() {
    std::vector<std::uint8_t> b(std::size_t{64} * 512, 0);
    const std::uint8_t bpb[] = {0xEB, 0x3C, 0x90, 'F', 'U', 'Z', 'Z', ' ', ' ', ' ',  ' ', 0x00,
                                0x02, 1,    1,    0,   2,   16,  0,   64,  0,   0xF0, 1,   0};
    std::memcpy(b.data(), bpb, sizeof bpb);
    b[38] = 0x29;
    std::memcpy(&b[43], "NO NAME    FAT12   ", 19);
    for (int fat = 0; fat < 2; ++fat) {
        const std::uint8_t t[] = {0xF0, 0xFF, 0xFF, 0x03, 0xF0, 0xFF, 0xFF, 0x0F}; // 2->3, 4, 5
        std::memcpy(&b[512 + fat * 512], t, sizeof t);
    }
    auto entry = [&](std::size_t at, const char* name, std::uint8_t attr, std::uint16_t cluster,
                     std::uint32_t size) {
        std::memcpy(&b[at], name, 11);
        b[at + 11] = attr;
        b[at + 26] = static_cast<std::uint8_t>(cluster);
        b[at + 27] = static_cast<std::uint8_t>(cluster >> 8);
        for (int i = 0; i < 4; ++i)
            b[at + 28 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    };
    const std::size_t root = std::size_t{3} * 512, data = std::size_t{4} * 512;
    entry(root, "FUZZLABEL  ", 0x08, 0, 0);
    entry(root + 32, "FILE    TXT", 0x20, 2, 900);
    entry(root + 64, "SUB        ", 0x10, 4, 0);
    // Slots that every directory walk passes over: a long-name part, a deleted file, a
    // name whose first byte stands for 0xE5, and a stale entry behind the end mark.
    entry(root + 96, "Blong name ", 0x0F, 0, 0);
    entry(root + 128, "\xE5ONE    TXT", 0x20, 2, 900);
    entry(root + 160, "\x05LITE   TXT", 0x20, 0, 0);
    entry(root + 224, "STALE   TXT", 0x20, 2, 900);
    entry(data + 2 * std::size_t{512}, ".          ", 0x10, 4, 0);
    entry(data + 2 * std::size_t{512} + 32, "..         ", 0x10, 0, 0);
    entry(data + 2 * std::size_t{512} + 64, "INNER   DAT", 0x20, 5, 100);
    return b;
}

/// The image the bytes make, in a memory file that FatImageVolume opens by its /proc path;
/// no descriptor when the memory file cannot be made.
inline UniqueFd fatImageFile(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> image;
    if (size > 0 && data[0] < 0x80) {
        // A patch: the first two bytes give where in the template the rest is written.
        image = templateImage();
        std::size_t at = size > 1 ? (std::size_t(data[0]) << 8 | data[1]) % image.size() : 0;
        for (std::size_t i = 2; i < size && at + i - 2 < image.size(); ++i)
            image[at + i - 2] = data[i];
    } else {
        image.assign(data, data + size);
    }
    UniqueFd fd(::memfd_create("fatimage", 0));
    if (!fd) return fd;
    if (::write(fd.get(), image.data(), image.size()) != static_cast<ssize_t>(image.size()))
        return UniqueFd();
    return fd;
}

} // namespace floppex::fuzz
