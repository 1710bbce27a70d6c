// Scanning host trees of 10,000 and 100,000 files (made by gen-tree.py) beside the floor
// scanner (floor-scan -t -D: openat + getdents64 + fstatat, DOS dates, every descript.ion)
// on the same trees in the same run. The ratio Scan/Floor is the figure to watch.
#include "diskread/scanner.h"
#include "floorrounds.h"
#include "platform/hostvolume.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

using namespace floppex;

namespace {

class NullPort : public UserInterfacePort {
public:
    Answer messageBox(const MessageRequest&) override { return Answer::Ok; }
};

std::string perfDir() {
    if (const char* p = std::getenv("FLOPPEX_PERF_DIR")) return p;
    return FLOPPEX_PERF_DIR;
}

// The tree of n files, made once and kept for later runs.
std::string tree(int n) {
    const char* base = std::getenv("FLOPPEX_BENCH_TREES");
    std::string dir =
        std::string(base ? base : "/tmp/floppex-bench-trees") + "/" + std::to_string(n);
    if (!std::filesystem::exists(dir)) {
        std::filesystem::create_directories(std::filesystem::path(dir).parent_path());
        std::string cmd = "python3 '" + perfDir() + "/gen-tree.py' " + std::to_string(n) + " '" +
                          dir + "' >/dev/null";
        if (std::system(cmd.c_str()) != 0) return {};
    }
    return dir;
}

bool runFloor(const std::string& dir) {
    return bench::runQuietly({FLOPPEX_FLOOR_SCAN, "-t", "-D", dir});
}

void Floor(benchmark::State& state) {
    std::string dir;
    if (state.range(0) == 0) {
        dir = (std::filesystem::temp_directory_path() / "floppex-bench-empty").string();
        std::filesystem::create_directories(dir);
    } else {
        dir = tree(static_cast<int>(state.range(0)));
    }
    if (dir.empty() || std::string(FLOPPEX_FLOOR_SCAN).empty()) {
        state.SkipWithError("no tree or no floor-scan");
        return;
    }
    for (auto _ : state)
        if (!runFloor(dir)) state.SkipWithError("floor-scan failed");
}

void Scan(benchmark::State& state) {
    std::string dir = tree(static_cast<int>(state.range(0)));
    if (dir.empty()) {
        state.SkipWithError("no tree");
        return;
    }
    NullPort port;
    ScanOptions options;
    options.archives = state.range(1) ? ArchiveMode::Catalogue : ArchiveMode::Skip;
    // The third argument: threads reading archives and pictures ahead (-1 the default).
    options.readers = static_cast<int>(state.range(2));
    int entries = 0, leftOut = 0;
    for (auto _ : state) {
        HostVolume volume(dir);
        ScanReport report;
        auto disk = scanDisk(volume, "T", "/home/me", options, port, &report);
        entries = disk->files.size();
        leftOut = report.entriesLeftOut;
        benchmark::DoNotOptimize(disk);
    }
    state.counters["catalogued"] = entries;
    state.counters["left_out"] = leftOut;
}

} // namespace

// Floor/0 is the cost of starting the floor process, to be taken off the floor figures.
BENCHMARK(Floor)->Arg(0)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Scan)
    ->Args({10000, 1, -1})
    ->Args({10000, 1, 0})
    ->Args({10000, 1, 1})
    ->Args({10000, 0, -1})
    ->Args({100000, 1, -1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same scan with the files' contents out of the page cache (their directories stay in
// it), as after a disk was just plugged in: the reads of archives and pictures wait for the
// device. The second argument: threads reading ahead (-1 the default, 0 none).
namespace {
void dropContents(const std::vector<std::string>& files) {
    for (const auto& f : files) {
        int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}
void ScanColdFiles(benchmark::State& state) {
    std::string dir = tree(static_cast<int>(state.range(0)));
    if (dir.empty()) {
        state.SkipWithError("no tree");
        return;
    }
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(e.path().string());
    NullPort port;
    ScanOptions options;
    options.readers = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        dropContents(files);
        state.ResumeTiming();
        HostVolume volume(dir);
        auto disk = scanDisk(volume, "T", "/home/me", options, port, nullptr);
        benchmark::DoNotOptimize(disk);
    }
}
} // namespace
BENCHMARK(ScanColdFiles)
    ->Args({10000, -1})
    ->Args({10000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Breakdown: the volume's listing alone, and the scan without reading any file.
namespace {
void walkList(Volume& v, const std::string& path, int& n) {
    std::vector<DirEntry> entries;
    v.list(path, entries);
    for (const auto& e : entries) {
        ++n;
        if (e.attribute & attr::Directory) walkList(v, path + e.name + "\\", n);
    }
}
void ListOnly(benchmark::State& state) {
    std::string dir = tree(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        HostVolume volume(dir);
        int n = 0;
        walkList(volume, "\\", n);
        benchmark::DoNotOptimize(n);
    }
}
} // namespace
BENCHMARK(ListOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
namespace {
class NoOpen : public Volume {
public:
    explicit NoOpen(Volume& v) : m_v(v) {}
    std::string description() const override { return ""; }
    bool ready() override { return true; }
    std::int64_t freeBytes() override { return m_v.freeBytes(); }
    bool list(std::string_view p, std::vector<DirEntry>& out) override { return m_v.list(p, out); }
    std::unique_ptr<VolumeFile> open(std::string_view, std::string_view) override {
        return nullptr;
    }
    Volume& m_v;
};
void ScanNoOpen(benchmark::State& state) {
    std::string dir = tree(static_cast<int>(state.range(0)));
    NullPort port;
    ScanOptions options;
    options.archives = ArchiveMode::Skip;
    for (auto _ : state) {
        HostVolume volume(dir);
        NoOpen v(volume);
        auto disk = scanDisk(v, "T", "/home/me", options, port, nullptr);
        benchmark::DoNotOptimize(disk);
    }
}
} // namespace
BENCHMARK(ScanNoOpen)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The short names of one directory of n names, half of them valid 8.3 names and half long
// names that get generated forms, as the trees above have them.
namespace {
void ShortNames(benchmark::State& state) {
    std::vector<std::string> names;
    const auto n = static_cast<int>(state.range(0));
    names.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        names.push_back(i % 2 ? "FILE" + std::to_string(i) + ".DAT"
                              : "Long file name number " + std::to_string(i) + ".text");
    for (auto _ : state)
        benchmark::DoNotOptimize(shortNamesFor(names));
    state.SetItemsProcessed(state.iterations() * n);
}
} // namespace
BENCHMARK(ShortNames)->Arg(20)->Arg(500)->Arg(5000);
