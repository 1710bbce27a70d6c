// Verifying a shelf of 1,000 floppy images of 1.44 MB against a DAT (every image read once
// for its CRC32, MD5, SHA-1 and its files' CRC32s, 8 workers) beside sha1sum of the same
// files in the same rounds; and cataloguing an ImageDisk file beside its raw image. Warm
// cache. The goals: verify at most 1.5 times sha1sum, the ImageDisk scan at most 2 times
// the raw one.
#include "diskread/imageshelf.h"
#include "diskread/scanner.h"
#include "diskread/verify.h"
#include "floorrounds.h"
#include "platform/fatimage.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>

using namespace floppex;

namespace {

constexpr int kWorkers = 8;

std::string shelfDir() {
    const char* base = std::getenv("FLOPPEX_BENCH_SHELF");
    return std::string(base ? base : "/tmp/floppex-bench-shelf") + "/1000";
}

void BM_VerifyBesideSha1sum(benchmark::State& state) {
    std::string dir = shelfDir() + "/images";
    if (!std::filesystem::exists(shelfDir() + "/complete")) {
        state.SkipWithError("no shelf: run --benchmark_filter=ScanImages first, which makes it");
        return;
    }
    ShelfListing listing = listShelf(dir, ShelfDepth::TopOnly);
    std::vector<std::string> paths;
    std::vector<std::string> sha1sum = {"sha1sum"};
    for (const ShelfFile& f : listing.files) {
        paths.push_back(f.path);
        sha1sum.push_back(f.path);
    }
    DatIndex index;
    DatFile dat;
    dat.entries.push_back({"Known (1990)(Maker)", "", {{"README.TXT", 10, 0x1234, "", "", false}}});
    index.add(dat, "bench.dat");
    auto verify = [&] {
        int known = 0;
        for (const ImageHashes& h : hashImages(paths, kWorkers))
            known += verifyDump(index, h.image, h.files).verdict != Verdict::Unknown;
        return known;
    };
    if (!bench::runQuietly(sha1sum)) {
        state.SkipWithError("sha1sum failed");
        return;
    }
    verify();
    bench::FloorRounds rounds;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        bench::runQuietly(sha1sum);
        double floor = bench::secondsSince(t0);
        t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(verify());
        double took = bench::secondsSince(t0);
        state.SetIterationTime(took);
        rounds.add(took, floor);
    }
    rounds.report(state,
                  "verify of " + std::to_string(paths.size()) + " images, " +
                      std::to_string(kWorkers) + " workers",
                  "sha1sum");
}
BENCHMARK(BM_VerifyBesideSha1sum)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// A scan of a sound image shows nothing; a message would be answered OK.
class QuietPort : public UserInterfacePort {
public:
    Answer messageBox(const MessageRequest&) override { return Answer::Ok; }
};

// One image of the shelf as ImageDisk, made by dsktrans.
void BM_ScanImageDiskBesideRaw(benchmark::State& state) {
    std::string raw = shelfDir() + "/images/disk1.img";
    std::string imd = shelfDir() + "/disk1.imd";
    if (!std::filesystem::exists(raw) ||
        (!std::filesystem::exists(imd) &&
         std::system(("dsktrans -otype imd '" + raw + "' '" + imd + "' >/dev/null 2>&1").c_str()) !=
             0)) {
        state.SkipWithError("no shelf image, or dsktrans (libdsk-utils) missing");
        return;
    }
    auto scan = [](const std::string& path) {
        int entries = 0;
        for (int i = 0; i < 50; ++i) {
            auto v = FatImageVolume::open(path);
            if (!v) return -1;
            ScanOptions options;
            QuietPort port;
            auto disk = scanDisk(**v, "Bench", "/tmp", options, port, nullptr);
            entries += disk->files.size();
        }
        return entries;
    };
    if (scan(raw) != scan(imd) || scan(raw) <= 0) {
        state.SkipWithError("the ImageDisk file does not catalogue as its raw image");
        return;
    }
    bench::FloorRounds rounds;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(scan(raw));
        double floor = bench::secondsSince(t0);
        t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(scan(imd));
        double took = bench::secondsSince(t0);
        state.SetIterationTime(took);
        rounds.add(took, floor);
    }
    rounds.report(state, "50 scans of an ImageDisk floppy", "the same scans of its raw image");
}
BENCHMARK(BM_ScanImageDiskBesideRaw)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace
