// The fuzz targets' bodies, one function a target. Each target's program hands libFuzzer's
// input to its body (fuzz/entry.cpp); the regression test replays through the same bodies
// every input that ever made one fail.
#pragma once

#include <cstddef>
#include <cstdint>

namespace floppex::fuzz {

int arcArchive(const std::uint8_t* data, std::size_t size);
int arjArchive(const std::uint8_t* data, std::size_t size);
int lzhArchive(const std::uint8_t* data, std::size_t size);
int zipArchive(const std::uint8_t* data, std::size_t size);
int zooArchive(const std::uint8_t* data, std::size_t size);
int boxReader(const std::uint8_t* data, std::size_t size);
int descriptions(const std::uint8_t* data, std::size_t size);
int desktopFile(const std::uint8_t* data, std::size_t size);
int iconFile(const std::uint8_t* data, std::size_t size);
int imports(const std::uint8_t* data, std::size_t size);
int labelFiles(const std::uint8_t* data, std::size_t size);
int scanDisk(const std::uint8_t* data, std::size_t size);
int fatImage(const std::uint8_t* data, std::size_t size);
int fatScan(const std::uint8_t* data, std::size_t size);
int imageDisk(const std::uint8_t* data, std::size_t size);
int teleDisk(const std::uint8_t* data, std::size_t size);
int copyQm(const std::uint8_t* data, std::size_t size);
int datFile(const std::uint8_t* data, std::size_t size);
int query(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name; // the program, and the folder of its seeds and regressions
    int (*body)(const std::uint8_t* data, std::size_t size);
};

inline constexpr Target kTargets[] = {
    {"fuzz_arc", arcArchive},        {"fuzz_arj", arjArchive},        {"fuzz_lzh", lzhArchive},
    {"fuzz_zip", zipArchive},        {"fuzz_zoo", zooArchive},        {"fuzz_boxreader", boxReader},
    {"fuzz_descript", descriptions}, {"fuzz_desktop", desktopFile},   {"fuzz_icon", iconFile},
    {"fuzz_import", imports},        {"fuzz_labelfiles", labelFiles}, {"fuzz_scan", scanDisk},
    {"fuzz_fatimage", fatImage},     {"fuzz_fatscan", fatScan},       {"fuzz_imagedisk", imageDisk},
    {"fuzz_teledisk", teleDisk},     {"fuzz_copyqm", copyQm},         {"fuzz_datfile", datFile},
    {"fuzz_query", query},
};

} // namespace floppex::fuzz
