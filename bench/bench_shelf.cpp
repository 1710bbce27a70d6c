// Cataloguing a shelf of 1,000 floppy images of 1.44 MB (made by mtools, 32 entries each in
// two folders) with 8 workers and saving the box, beside reading every image once with
// cat in the same rounds; warm cache. Each round runs both, so the ratio is taken on the
// same machine state; the goal is a ratio of at most 1.5.
#include "catalogue/boxfile.h"
#include "diskread/imageshelf.h"
#include "floorrounds.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>

using namespace floppex;

namespace {

constexpr int kImages = 1000;
constexpr int kWorkers = 8;

// The shelf, made once and kept for later runs (a file "complete" marks it whole).
std::string shelf() {
    static std::string dir = [] {
        const char* base = std::getenv("FLOPPEX_BENCH_SHELF");
        std::string d =
            std::string(base ? base : "/tmp/floppex-bench-shelf") + "/" + std::to_string(kImages);
        if (std::filesystem::exists(d + "/complete")) return d + "/images";
        std::filesystem::remove_all(d);
        std::string script =
            "set -e; d='" + d +
            "'; mkdir -p \"$d/src/SUB\" \"$d/images\"; cd \"$d/src\"; "
            "for i in $(seq 10 29); do head -c $((i * 700)) /dev/urandom > FILE$i.DAT; "
            "echo \"FILE$i.DAT file number $i\" >> descript.ion; done; "
            "for i in $(seq 10 19); do head -c $((i * 300)) /dev/urandom > SUB/PART$i.TXT; done; "
            "seq 1 " +
            std::to_string(kImages) +
            " | xargs -P 8 -I{} sh -c "
            "'MTOOLS_SKIP_CHECK=1 mformat -C -f 1440 -v DISK{} -i \"$0/images/disk{}.img\" :: && "
            "MTOOLS_SKIP_CHECK=1 mcopy -s -i \"$0/images/disk{}.img\" \"$0\"/src/* ::' \"$d\"; "
            "touch \"$d/complete\"";
        if (std::system(script.c_str()) != 0) return std::string();
        return d + "/images";
    }();
    return dir;
}

// cat FILE... > /dev/null
bool catAll(const std::vector<ShelfFile>& files) {
    std::vector<std::string> args = {"cat"};
    for (const ShelfFile& f : files)
        args.push_back(f.path);
    return bench::runQuietly(std::move(args));
}

// What scan-images does between reading its options and printing: list, read, title,
// append and save.
int scanShelf(const std::string& dir, const std::string& boxPath) {
    ShelfListing listing = listShelf(dir, ShelfDepth::TopOnly);
    ShelfOptions options;
    options.jobs = kWorkers;
    options.homeDir = "/tmp";
    options.stamp = nowPacked();
    ShelfRead read = readShelf(listing.files, options);
    StorageBox box;
    box.path = boxPath;
    ShelfAdded added = addShelfToBox(box, read);
    if (!saveBoxAs(box, boxPath).ok()) return -1;
    return added.added();
}

void BM_ScanImagesBesideCat(benchmark::State& state) {
    std::string dir = shelf();
    if (dir.empty()) {
        state.SkipWithError("mtools missing");
        return;
    }
    ShelfListing listing = listShelf(dir, ShelfDepth::TopOnly);
    std::string box = std::filesystem::path(dir).parent_path().string() + "/bench.box";
    // One round unmeasured, so that both start from the page cache.
    if (!catAll(listing.files) || scanShelf(dir, box) != kImages) {
        state.SkipWithError("the floor or the scan failed");
        return;
    }
    bench::FloorRounds rounds;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        catAll(listing.files);
        double floor = bench::secondsSince(t0);
        t0 = std::chrono::steady_clock::now();
        int added = scanShelf(dir, box);
        double scan = bench::secondsSince(t0);
        benchmark::DoNotOptimize(added);
        state.SetIterationTime(scan);
        rounds.add(scan, floor);
    }
    rounds.report(state,
                  "scan-images of " + std::to_string(kImages) + " images, " +
                      std::to_string(kWorkers) + " workers",
                  "cat");
}
BENCHMARK(BM_ScanImagesBesideCat)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace
