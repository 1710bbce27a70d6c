// Duplicates over 1,000,000 entries (100 disks of 10,000 files; names drawn from 400,000,
// sizes from a few hundred) by name and size, with and without the text of the groups,
// beside `sort` of a text list of the same keys in the same rounds; the goal is a ratio
// of at most 3.
#include "floorrounds.h"
#include "listings/duplicates.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>

using namespace floppex;

namespace {

constexpr int kDisks = 100;
constexpr int kFilesPerDisk = 10000;

// The constructor fills the box and the key file in one pass, so both sides work on the same
// million entries in the same order.
struct Data {
    StorageBox box;
    std::string keysFile;
    Data() {
        // A fixed seed gives the same entries in every run. It must not be zero, since the shifts
        // and xors below would then yield zero for ever.
        std::uint64_t state = 0x9E3779B97F4A7C15ull;
        auto rnd = [&state] {
            state ^= state >> 12;
            state ^= state << 25;
            state ^= state >> 27;
            return state * 0x2545F4914F6CDD1Dull;
        };
        static const char* exts[] = {"TXT", "EXE", "COM", "DAT", "ZIP", "GIF", "DOC", "BAT"};
        keysFile =
            (std::filesystem::temp_directory_path() / "floppex-bench-duplicate-keys.txt").string();
        std::ofstream keys(keysFile);
        box.path = "/tmp/bench.box";
        for (int d = 0; d < kDisks; ++d) {
            auto disk = DiskRecord::create("Disk " + std::to_string(d + 1), "/tmp");
            int root = disk->directoryIndexFor("\\");
            for (int f = 0; f < kFilesPerDisk; ++f) {
                // A million draws from 400,000 numbers repeat each number 2.5 times on average.
                // The number settles name, extension and date.
                std::uint64_t n = rnd() % 400000;
                char name[13];
                // Six digits hold any n below 400,000, so a name takes 11 characters and its
                // terminator fits. For n = 123456, n % 8 is 0 and the name is F123456.TXT.
                std::snprintf(name, sizeof name, "F%06llu.%s", static_cast<unsigned long long>(n),
                              exts[n % 8]);
                // Sizes run from 1 to 300, and one name gets at most three of them, so entries
                // alike in name may still differ in size. For n = 123456, n * 7 % 300 is 192 and
                // the size is 193, 194 or 195.
                auto size = static_cast<std::int32_t>(1 + (n * 7 + rnd() % 3) % 300);
                auto e = FileEntry::make(attr::Archive, packDateTime(1990 + int(n % 10), 1, 1),
                                         size, name, 1, root, -1);
                // One line per entry, name and size together, so entries with equal keys become
                // equal lines. The stream is flushed and closed when the constructor ends, before
                // sort can read the file.
                keys << asciiUpper(e.name.view()) << '\t' << size << '\n';
                disk->files.append(e);
            }
            box.disks.append(std::move(disk));
        }
    }
};

const Data& data() {
    // Built on the first call and shared by both benchmarks, outside their timed parts.
    static Data d;
    return d;
}

bool sortKeys(const std::string& file) {
    // The C locale makes sort compare plain bytes, without the cost of a language's collation
    // rules.
    return bench::runQuietly({"env", "LC_ALL=C", "sort", file});
}

void duplicatesBeside(benchmark::State& state, bool withText) {
    const Data& d = data();
    const StorageBox* boxes[] = {&d.box};
    // This untimed run shows that sort works and brings the key file into the page cache before
    // the first round.
    if (!sortKeys(d.keysFile)) {
        state.SkipWithError("sort failed");
        return;
    }
    bench::FloorRounds rounds;
    std::size_t groups = 0, places = 0;
    for (auto _ : state) {
        // Both sides are timed back to back in each round, so a change in the machine's load
        // touches both.
        auto t0 = std::chrono::steady_clock::now();
        sortKeys(d.keysFile);
        double floor = bench::secondsSince(t0);
        t0 = std::chrono::steady_clock::now();
        std::size_t textSize = 0;
        if (withText) {
            // As floppex-cli writes it: the text made and handed on in pieces.
            writeDuplicatesText(boxes, DuplicateKey::NameSize, DateOrder::MonthFirst,
                                [&](std::string_view piece) { textSize += piece.size(); });
        } else {
            auto found = findDuplicates(boxes, DuplicateKey::NameSize);
            groups = found.size();
            // Reset each round, so the counter holds one round's places and not the sum of nine.
            places = 0;
            for (const auto& g : found)
                places += g.places.size();
        }
        double mine = bench::secondsSince(t0);
        benchmark::DoNotOptimize(textSize);
        // Only this program's time is reported as the iteration's; the sort's time goes to the
        // rounds alone.
        state.SetIterationTime(mine);
        rounds.add(mine, floor);
    }
    state.counters["groups"] = double(groups);
    state.counters["places"] = double(places);
    rounds.report(state,
                  std::string("duplicates") + (withText ? " with text" : "") + " of " +
                      std::to_string(kDisks * kFilesPerDisk) + " entries",
                  "sort");
}

void BM_DuplicatesBesideSort(benchmark::State& state) {
    duplicatesBeside(state, false);
}
BENCHMARK(BM_DuplicatesBesideSort)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_DuplicatesWithTextBesideSort(benchmark::State& state) {
    duplicatesBeside(state, true);
}
BENCHMARK(BM_DuplicatesWithTextBesideSort)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

} // namespace
