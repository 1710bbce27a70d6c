// Disks and icon files that the rendering and printing tests draw.
#pragma once

#include "catalogue/records.h"
#include "support/lebytes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace floppex::test {

/// A disk with a file, a directory with two files (one with a comment) and an archive
/// member inside the directory:
///   Readme.txt 100  | \Src (dir) | " Main.c" 2000 "entry point" | " Util.c" 100 |
///   "  Inner.txt" 7 (archive member)
inline std::unique_ptr<DiskRecord> sampleDisk(const std::string& title = "Disk 1") {
    auto d = std::make_unique<DiskRecord>();
    d->title = title;
    d->comment = "Games and tools";
    d->freeSpace = 123456;
    d->entryDate = packDateTime(1994, 12, 21, 14, 5);
    d->updateDate = packDateTime(1995, 1, 2, 9, 30);
    d->directories.append(DirectoryRecord("\\SRC"));
    d->comments.append(CommentRecord("entry point"));
    PackedDateTime t = packDateTime(1994, 12, 21, 14, 5);
    d->files.append(FileEntry::make(0x20, t, 100, "README.TXT", 0, -1, -1));
    d->files.append(FileEntry::make(0x10, t, 0, "SRC", 0, -1, -1));
    d->files.append(FileEntry::make(0x20, t, 2000, "MAIN.C", 1, 0, 0));
    d->files.append(FileEntry::make(0x20, packDateTime(1993, 5, 1), 100, "UTIL.C", 1, 0, -1));
    d->files.append(FileEntry::make(0x40, t, 7, "INNER.TXT", 2, 0, -1));
    return d;
}

/// A 16-colour 32 x 32 icon file: the top row red, the left half of the other rows
/// green, the rest blue; index 0 (black) nowhere. bits per pixel can be set to make
/// other kinds of file.
inline std::vector<std::uint8_t> iconFile(std::uint16_t bitsPerPixel = 4) {
    LeBytes b;
    b.u16(0).u16(1).u16(1);                      // reserved, type 1 (icon), one image
    b.bytes({32, 32, 16, 0});                    // width, height, colours, reserved
    b.u16(1).u16(bitsPerPixel).u32(744).u32(22); // planes, bits, bytes, offset
    b.u32(40).u32(32).u32(64).u16(1).u16(bitsPerPixel).u32(0).u32(640);
    b.u32(0).u32(0).u32(0).u32(0);
    const std::uint8_t palette[16][4] = {
        {0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
    for (const auto& p : palette)
        b.bytes(p);
    for (int stored = 0; stored < 32; ++stored) { // bottom row first
        bool top = stored == 31;
        for (int x = 0; x < 32; x += 2) {
            std::uint8_t index = top ? 1 : (x < 16 ? 2 : 3);
            b.u8(static_cast<std::uint8_t>(index << 4 | index));
        }
    }
    return b.fill(128).b; // the mask, not used
}

} // namespace floppex::test
