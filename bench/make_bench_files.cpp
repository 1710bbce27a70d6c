// The files the command-line benchmarks (bench/cli-paths) work on:
//   make_bench_files box SCANNED.box OUT.box N   the first disk of a scanned box, copied N
//                                                times under the titles "Disk 0001" and on
//   make_bench_files labels HOME                 label.typ (a sheet of 3 x 6) and label.des
//                                                (a design with a file rectangle) in HOME
//   make_bench_files flat BOX OUT                the box as the flat file json-floor reads
#include "catalogue/boxfile.h"
#include "catalogue/stream.h"
#include "support/printhome.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

using namespace floppex;

namespace {

// The first disk is encoded once and decoded anew for each copy, so every copy is a record of its
// own that can take its own title.
int makeBox(const char* scanned, const char* out, int copies) {
    StorageBox source;
    source.path = scanned;
    BoxReadResult read = readBoxFile(source, {});
    // The size check also guards disks[0] below, because a box can be read whole and still list no
    // disks.
    if (!read.ok() || source.disks.size() == 0) {
        std::fprintf(stderr, "%s: not a whole box with a disk\n", scanned);
        return 1;
    }
    OutStream one;
    writeDiskRecord(one, *source.disks[0]);
    const std::vector<std::uint8_t> bytes = one.bytes();
    StorageBox box;
    box.path = out;
    for (int i = 1; i <= copies; ++i) {
        // Each copy needs a fresh stream, since reading a record moves the stream to its end.
        InStream in(bytes);
        auto disk = readDiskRecord(in);
        // Sixteen bytes hold the longest title an int can give: "Disk " is 5, 2147483647 is 10
        // digits, and the ending null makes 16.
        char title[16];
        std::snprintf(title, sizeof title, "Disk %04d", i);
        disk->title = title;
        box.disks.append(std::move(disk));
    }
    if (!saveBox(box).ok()) {
        std::fprintf(stderr, "%s could not be saved\n", out);
        return 1;
    }
    return 0;
}

int makeLabels(const std::string& home) {
    LabelTypeList types;
    auto t = std::make_unique<LabelType>(test::sheetType());
    types.insert(t);
    LabelDesignList designs;
    auto d = test::standardDesign();
    designs.insert(d);
    // The designs are written only once the types are saved, so a failure on the designs can leave
    // a new label.typ behind.
    if (!saveLabelTypes(home, types).ok() || !saveLabelDesigns(home, designs).ok()) {
        std::fprintf(stderr, "the label files could not be written in %s\n", home.c_str());
        return 1;
    }
    return 0;
}

// The layout json-floor.c describes: little-endian numbers, texts as a length byte and
// their Windows-1252 bytes.
int makeFlat(const char* boxPath, const char* out) {
    StorageBox box;
    box.path = boxPath;
    if (!readBoxFile(box, {}).ok()) {
        std::fprintf(stderr, "%s: not a whole box\n", boxPath);
        return 1;
    }
    std::string bytes;
    // Appends the low n bytes of v, lowest first: 0x1234 with n = 2 gives 34 12.
    auto le = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes += static_cast<char>(v >> (8 * i));
    };
    // The length has one byte, so a text may be at most 255 bytes long, or the reader would lose
    // its place.
    auto text = [&](std::string_view t) {
        le(static_cast<std::uint32_t>(t.size()), 1);
        bytes += t;
    };
    le(static_cast<std::uint32_t>(box.disks.size()), 4);
    for (const auto& d : box.disks) {
        // The reader finds fields by position alone, so this order must match json-floor's main;
        // the box's own records put the icon before the comment.
        text(d->title.view());
        text(d->comment.view());
        text(d->iconFile.view());
        le(static_cast<std::uint32_t>(d->freeSpace), 4);
        le(d->entryDate, 4);
        le(d->updateDate, 4);
        le(static_cast<std::uint32_t>(d->files.size()), 4);
        for (const FileEntry& e : d->files) {
            le(e.attribute, 1);
            le(e.dateTime, 4);
            le(static_cast<std::uint32_t>(e.size), 4);
            le(e.depth, 1);
            // A negative index survives the cast: -1 is stored as FF FF, which i16() in json-floor
            // turns back into -1.
            le(static_cast<std::uint16_t>(e.directoryIndex), 2);
            le(static_cast<std::uint16_t>(e.commentIndex), 2);
            text(e.name.view());
        }
        le(static_cast<std::uint32_t>(d->comments.size()), 4);
        for (const auto& c : d->comments)
            text(c.text.view());
        le(static_cast<std::uint32_t>(d->directories.size()), 4);
        for (const auto& r : d->directories)
            text(r.path.view());
    }
    std::ofstream f(out, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened fails here too, as the write then does nothing.
    return f ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // The argument count is tested before argv[1] is read. A COPIES that is not a number becomes 0
    // and gives a box without disks.
    if (argc == 5 && std::strcmp(argv[1], "box") == 0)
        return makeBox(argv[2], argv[3], std::atoi(argv[4]));
    if (argc == 3 && std::strcmp(argv[1], "labels") == 0) return makeLabels(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "flat") == 0) return makeFlat(argv[2], argv[3]);
    std::fprintf(stderr, "usage: %s box SCANNED.box OUT.box COPIES | labels HOME | flat BOX OUT\n",
                 argv[0]);
    return 2;
}
