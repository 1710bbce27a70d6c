// Loading and saving a box of 1,000 disks with 1,000 entries each (about 30 MB), and
// loading a realistic box over 32 MB: 1,000 disks of 1,073 entries with directories and
// comments, as scanning a gen-tree.py tree of 1,000 files gives (FLOPPEX_HEAVY_BOX names
// such a box made by bench/cli-paths; without it one of that shape is made here).
// Compare with load-floor read -p and load-floor gen for the same record counts in the same
// run (bench/cli-paths does).
#include "catalogue/boxfile.h"
#include "catalogue/sidecar.h"
#include "floorrounds.h"
#include "listings/boxindex.h"
#include "platform/filebytes.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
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
            disk->files.items().push_back(
                FileEntry::make(0x20, packDateTime(1990 + e % 30, 1 + e % 12, 1 + e % 28), e * 37,
                                "FILE" + std::to_string(e % 10000) + ".TXT", 1, 0, -1));
        box.disks.append(std::move(disk));
    }
    return box;
}

// Per disk: 55 directories, 1,018 files spread over them, a comment for one file in
// eight, names of 8.3 and of mixed length, as a scanned tree has.
StorageBox makeRealisticBox(int disks) {
    StorageBox box;
    for (int d = 0; d < disks; ++d) {
        auto disk = DiskRecord::create("Disk " + std::to_string(d), "/home/me/floppex");
        disk->comment = "A disk of tools and games";
        std::vector<int> dirs;
        dirs.push_back(disk->directoryIndexFor("\\"));
        for (int k = 1; k < 55; ++k) {
            std::string path = "\\DIR" + std::to_string(k % 7) + "\\SUB" + std::to_string(k);
            dirs.push_back(disk->directoryIndexFor(path));
            disk->files.items().push_back(FileEntry::make(0x10, packDateTime(1995, 1 + k % 12, 1),
                                                          0, "SUB" + std::to_string(k), 1 + k % 5,
                                                          dirs.front(), -1));
        }
        for (int e = 0; e < 1018; ++e) {
            int comment = -1;
            if (e % 8 == 0)
                comment =
                    disk->addComment("Comment number " + std::to_string(e) + " about this file");
            std::string name = e % 2 ? "FILE" + std::to_string(e) + ".TXT"
                                     : "Lng" + std::to_string(e % 97) + ".doc";
            disk->files.items().push_back(
                FileEntry::make(0x20, packDateTime(1981 + e % 43, 1 + e % 12, 1 + e % 28),
                                e * 37 + 11, name, static_cast<std::uint8_t>(1 + e % 9),
                                dirs[static_cast<std::size_t>(e % 55)], comment));
        }
        box.disks.append(std::move(disk));
    }
    return box;
}

bool g_boxMade = false;
bool g_realisticMade = false;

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
        if (!r.ok()) state.SkipWithError("box did not load");
    }
    state.counters["records"] = 1000000;
    state.counters["ns_per_record"] =
        benchmark::Counter(1e-9 * 1000000, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
    state.counters["memory_per_file_byte"] = double(heap) / double(fileSize);
}
BENCHMARK(BM_LoadBox)->Unit(benchmark::kMillisecond);

const std::string& realisticBoxPath() {
    static std::string path = [] {
        if (const char* given = std::getenv("FLOPPEX_HEAVY_BOX"); given && *given)
            return std::string(given);
        g_realisticMade = true;
        std::string p = (std::filesystem::temp_directory_path() /
                         ("floppex-bench-real-" + std::to_string(::getpid()) + ".box"))
                            .string();
        auto box = makeRealisticBox(1000);
        if (!saveBoxAs(box, p).ok())
            std::fprintf(stderr, "the benchmark box %s could not be written\n", p.c_str());
        return p;
    }();
    return path;
}

void BM_LoadRealisticBox(benchmark::State& state) {
    const std::string& path = realisticBoxPath();
    std::size_t records = 0;
    for (auto _ : state) {
        StorageBox box;
        box.path = path;
        auto r = readBoxFile(box, {"/tmp"});
        if (!r.ok()) state.SkipWithError("box did not load");
        records = 0;
        for (const auto& d : box.disks)
            records += static_cast<std::size_t>(d->files.size());
        benchmark::DoNotOptimize(records);
    }
    state.counters["records"] = static_cast<double>(records);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_LoadRealisticBox)->Unit(benchmark::kMillisecond)->UseRealTime();

// Building the box's index for find, beside its load: its size against the box's too.
void BM_IndexRealisticBox(benchmark::State& state) {
    const std::string& path = realisticBoxPath();
    std::size_t bytes = 0;
    for (auto _ : state) {
        Result<std::vector<std::uint8_t>> index = indexBytesOf(path);
        if (!index) {
            state.SkipWithError("no index");
            break;
        }
        bytes = index->size();
        benchmark::DoNotOptimize(index->data());
    }
    state.counters["index_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["index_to_box"] =
        static_cast<double>(bytes) / static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_IndexRealisticBox)->Unit(benchmark::kMillisecond)->UseRealTime();

// The read that adding a disk makes: every disk's header, every record's type number
// checked, no entry kept.
void BM_LoadRealisticBoxHeaders(benchmark::State& state) {
    const std::string& path = realisticBoxPath();
    for (auto _ : state) {
        StorageBox box;
        box.path = path;
        BoxReadOptions o{"/tmp"};
        o.depth = ReadDepth::Headers;
        if (!readBoxFile(box, o).ok()) state.SkipWithError("box did not load");
        benchmark::DoNotOptimize(box.disks.size());
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_LoadRealisticBoxHeaders)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveBox(benchmark::State& state) {
    auto box = makeBox(1000, 1000);
    std::string path = boxPath() + ".save";
    box.path = path;
    for (auto _ : state) {
        bool ok = saveBox(box).ok();
        benchmark::DoNotOptimize(ok);
    }
    std::remove(path.c_str());
    state.counters["ns_per_record"] =
        benchmark::Counter(1e-9 * 1000000, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_SaveBox)->Unit(benchmark::kMillisecond);

// What the sidecar costs on a new box: a box of one floppy's 22 entries saved as a new file,
// as a scan of an image does, with the facts of the image (and so its sidecar) and, in the
// same round, without them (the box file alone).
void BM_SaveNewFloppyBox(benchmark::State& state) {
    const std::string dir = (std::filesystem::temp_directory_path() /
                             ("floppex-bench-new-" + std::to_string(::getpid())))
                                .string();
    std::filesystem::create_directories(dir);
    auto saveNew = [&](bool withFacts) {
        StorageBox box = makeBox(1, 22);
        box.path = dir + (withFacts ? "/facts.box" : "/plain.box");
        std::remove(box.path.c_str());
        std::remove(sidecarPath(box.path).c_str());
        if (withFacts) {
            DiskFacts& f = changeFacts(box, *box.disks[0]);
            f.imagePath = "/home/me/disks/games.img";
            f.imageKind = "raw";
            f.damageKnown = true;
        }
        auto t0 = std::chrono::steady_clock::now();
        bool ok = saveBox(box).ok() && (!withFacts || box.sidecarProblem.empty());
        double took = bench::secondsSince(t0);
        return ok ? took : -1.0;
    };
    bench::FloorRounds rounds;
    for (auto _ : state) {
        double plain = saveNew(false), facts = saveNew(true);
        if (plain < 0 || facts < 0) {
            state.SkipWithError("a save failed");
            break;
        }
        state.SetIterationTime(facts);
        rounds.add(facts, plain);
    }
    std::filesystem::remove_all(dir);
    rounds.report(state, "new floppy box with its sidecar", "box alone");
}
BENCHMARK(BM_SaveNewFloppyBox)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    keepFreedMemory(); // as the programs do
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_boxMade) std::remove(boxPath().c_str());
    if (g_realisticMade) std::remove(realisticBoxPath().c_str());
    return 0;
}
