// Loading and saving a box of 1,000 disks with 1,000 entries each (about 30 MB).
// Compare with load-floor read -p and load-floor gen for 1,000,000 records in the same run.
#include "catalogue/boxfile.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <unistd.h>

using namespace floppex;

namespace {


StorageBox makeBox(int disks, int entries) {
    StorageBox box;
    for (int d = 0; d < disks; ++d) {
        auto disk = DiskRecord::create("Disk " + std::to_string(d), "/home/me/floppex");
        disk->directoryIndexFor("\\");
        for (int e = 0; e < entries; ++e)
            disk->files.items().push_back(FileEntry::make(
                0x20, packDateTime(1990 + e % 30, 1 + e % 12, 1 + e % 28), e * 37,
                "FILE" + std::to_string(e % 10000) + ".TXT", 1, 0, -1));
        box.disks.append(std::move(disk));
    }
    return box;
}

bool g_boxMade = false;

const std::string& boxPath() {
    static std::string path = [] {
        g_boxMade = true;
        std::string p = (std::filesystem::temp_directory_path() /
                         ("floppex-bench-" + std::to_string(::getpid()) + ".box"))
                            .string();
        auto box = makeBox(1000, 1000);
        if (!saveBoxAs(box, p).ok())
            std::fprintf(stderr, "the benchmark box %s could not be written\n", p.c_str());
        return p;
    }();
    return path;
}

void BM_LoadBox(benchmark::State& state) {
    const std::string& path = boxPath();
    std::size_t fileSize = std::filesystem::file_size(path);
    std::size_t heap = 0;
    for (auto _ : state) {
        std::size_t before = mallinfo2().uordblks;
        StorageBox box;
        box.path = path;
        auto r = readBoxFile(box, {"/tmp"});
        heap = mallinfo2().uordblks - before;
        benchmark::DoNotOptimize(r);
        if (!r.ok())
            state.SkipWithError("box did not load");
    }
    state.counters["records"] = 1000000;
    state.counters["ns_per_record"] = benchmark::Counter(
        1e-9 * 1000000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["memory_per_file_byte"] = double(heap) / double(fileSize);
}
BENCHMARK(BM_LoadBox)->Unit(benchmark::kMillisecond);

void BM_SaveBox(benchmark::State& state) {
    auto box = makeBox(1000, 1000);
    std::string path = boxPath() + ".save";
    box.path = path;
    for (auto _ : state) {
        bool ok = saveBox(box).ok();
        benchmark::DoNotOptimize(ok);
    }
    std::remove(path.c_str());
    state.counters["ns_per_record"] = benchmark::Counter(
        1e-9 * 1000000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SaveBox)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_boxMade)
        std::remove(boxPath().c_str());
    return 0;
}
