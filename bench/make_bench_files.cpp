// The files the command-line benchmarks (bench/cli-paths) work on:
//   make_bench_files box SCANNED.box OUT.box N   the first disk of a scanned box, copied N
//                                                times under the titles "Disk 0001" and on
//   make_bench_files labels HOME                 label.typ (a sheet of 3 x 6) and label.des
//                                                (a design with a file rectangle) in HOME
#include "catalogue/boxfile.h"
#include "catalogue/stream.h"
#include "support/printhome.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace floppex;

namespace {

int makeBox(const char* scanned, const char* out, int copies) {
    StorageBox source;
    source.path = scanned;
    BoxReadResult read = readBoxFile(source, {});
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
        InStream in(bytes);
        auto disk = readDiskRecord(in);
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
    if (!saveLabelTypes(home, types).ok() || !saveLabelDesigns(home, designs).ok()) {
        std::fprintf(stderr, "the label files could not be written in %s\n", home.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "box") == 0)
        return makeBox(argv[2], argv[3], std::atoi(argv[4]));
    if (argc == 3 && std::strcmp(argv[1], "labels") == 0) return makeLabels(argv[2]);
    std::fprintf(stderr, "usage: %s box SCANNED.box OUT.box COPIES | labels HOME\n", argv[0]);
    return 2;
}
