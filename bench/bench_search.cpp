// The file search over 1,000,000 entries (a wildcard pattern and a comment text) and
// collecting and sorting 16,380 report rows, on the names and comments the search floor
// generates. With FLOPPEX_SEARCH_FLOOR set to the floor program (search-floor.c built with
// gcc -O2) the floor runs first in the same process run and each benchmark reports its
// ratio to the floor's median.
#include "listings/search.h"
#include "printing/reports.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace floppex;

namespace {

constexpr long kEntries = 1000000;
constexpr long kRows = 16380;
constexpr const char* kPattern = "AB?.TXT";
constexpr const char* kComment = "game";

// The floor's generator, step for step, so that both see the same names and comments.
struct FloorData {
    std::uint64_t state = 0x243F6A8885A308D3ull;
    std::uint64_t rnd() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Dull;
    }
    std::string makeName() {
        static const char al[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
        static const char* exts[] = {"TXT", "EXE", "COM", "BAT", "DOC", "ZIP", "GIF", "DAT",
                                     "SYS", "INI", "",    "",    "HLP", "C",   "H",   "BAK"};
        static char b[14]; // kept between calls, as the floor's stack buffer is
        int n = 1 + int(rnd() % 8), i = 0;
        for (; i < n; i++)
            b[i] = al[rnd() % (sizeof al - 1)];
        if (rnd() % 50 == 0) b[0] = 'A', b[1] = 'B', n = i = 2 + int(rnd() % 2);
        b[i] = 0;
        const char* e = exts[rnd() % 16];
        if (*e) std::snprintf(b + i, sizeof b - std::size_t(i), ".%s", e);
        if (rnd() % 4 == 0)
            for (char* p = b; *p; p++)
                if (*p >= 'A' && *p <= 'Z') *p += 32;
        return b;
    }

    std::vector<std::string> comments;
    std::vector<std::string> names;
    std::vector<int> commentIndex;

    FloorData() {
        static const char* words[] = {"game",      "Game",  "demo",    "utility", "Disk",
                                      "backup",    "music", "letters", "Tax",     "GAME",
                                      "shareware", "font",  "driver"};
        long ncom = kEntries / 4 > 16000 ? 16000 : kEntries / 4;
        for (long i = 0; i < ncom; i++) {
            std::string b;
            int w = 1 + int(rnd() % 5);
            for (int k = 0; k < w; k++) {
                std::string x = words[rnd() % 13];
                if (b.size() + x.size() + 1 < 40) b += (k ? " " : "") + x;
            }
            comments.push_back(b);
        }
        for (long i = 0; i < kEntries; i++) {
            names.push_back(makeName());
            commentIndex.push_back(rnd() % 4 ? -1 : int(rnd() % std::uint64_t(ncom)));
        }
    }
};

const FloorData& data() {
    static FloorData d;
    return d;
}

// The entries in disks of 16,000 (a list holds at most 16,380). Each commented entry gets
// a CommentRecord of its own with the floor's text for it, appended in entry order as the
// scanner does, so the texts are the floor's and the layout is that of a real box.
const StorageBox& searchBox() {
    static StorageBox box = [] {
        StorageBox b;
        b.path = "/bench/boxes/main.box";
        const FloorData& f = data();
        constexpr long perDisk = 16000;
        for (long first = 0; first < kEntries; first += perDisk) {
            auto d = DiskRecord::create("Disk " + std::to_string(first / perDisk), "/bench");
            for (long i = first; i < first + perDisk && i < kEntries; ++i) {
                int c = f.commentIndex[std::size_t(i)];
                int own = c < 0 ? -1 : d->addComment(f.comments[std::size_t(c)]);
                d->files.items().push_back(FileEntry::make(0x20, packDateTime(1994, 12, 21), 1000,
                                                           f.names[std::size_t(i)], 1, -1, own));
            }
            b.disks.items().push_back(std::move(d));
        }
        return b;
    }();
    return box;
}

class NullPort : public UserInterfacePort {
public:
    Answer messageBox(const MessageRequest&) override { return Answer::Ok; }
};

// Medians in ns of the floor's tests ("wild", "comment", "insert", ...). The floor runs
// again just before each benchmark, so that both are measured under the same load.
std::map<std::string, double>& floorMedians() {
    static std::map<std::string, double> m;
    return m;
}

void runFloor() {
    floorMedians() = [] {
        std::map<std::string, double> r;
        const char* floor = std::getenv("FLOPPEX_SEARCH_FLOOR");
        if (!floor || !*floor) return r;
        std::string cmd = std::string("'") + floor + "' -n " + std::to_string(kEntries) + " -k " +
                          std::to_string(kRows) + " -p '" + kPattern + "' -c '" + kComment + "'";
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return r;
        char line[512];
        while (std::fgets(line, sizeof line, p)) {
            char test[32];
            long count = 0;
            double ms = 0;
            if (std::sscanf(line, "%31s %*s %ld median %lf ms", test, &count, &ms) == 3)
                r[test] = ms * 1e6;
            std::fputs(line, stderr);
        }
        ::pclose(p);
        return r;
    }();
}

void reportRatio(benchmark::State& state, const char* floorTest, double nsPerIteration) {
    const auto& m = floorMedians();
    auto it = m.find(floorTest);
    if (it != m.end() && it->second > 0)
        state.counters[std::string("x_") + floorTest] = nsPerIteration / it->second;
}

template <class Fn> double medianNs(benchmark::State& state, Fn&& fn) {
    std::vector<double> t;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        fn();
        t.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0)
                        .count());
    }
    std::sort(t.begin(), t.end());
    return t.empty() ? 0 : t[t.size() / 2];
}

void searchBench(benchmark::State& state, const char* text, const char* floorTest) {
    const StorageBox* boxes[] = {&searchBox()};
    runFloor();
    long hits = 0;
    double ns = medianNs(state, [&] {
        hits = 0;
        forEachHit(boxes, text, [&hits](const StorageBox&, const DiskRecord&, const FileEntry&) {
            ++hits;
            return true;
        });
        benchmark::DoNotOptimize(hits);
    });
    state.counters["hits"] = double(hits);
    state.counters["ns_per_entry"] = ns / double(kEntries);
    reportRatio(state, floorTest, ns);
}

void BM_SearchWildcard(benchmark::State& state) {
    searchBench(state, kPattern, "wild");
}
BENCHMARK(BM_SearchWildcard)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_SearchComment(benchmark::State& state) {
    searchBench(state, kComment, "comment");
}
BENCHMARK(BM_SearchComment)->Unit(benchmark::kMillisecond)->Iterations(7);

// The whole search with its result list: stops at 16,380 results like the window does.
void BM_SearchCommentResults(benchmark::State& state) {
    const StorageBox* boxes[] = {&searchBox()};
    for (auto _ : state) {
        auto o = searchBoxes(boxes, kComment);
        benchmark::DoNotOptimize(o);
    }
}
BENCHMARK(BM_SearchCommentResults)->Unit(benchmark::kMillisecond);

// A search as the results window runs it, every disk read in one code page: state.range(0)
// is the code page, state.range(1) 0 for the name pattern and 1 for a comment text. Rows of
// one kind compare a code page's query with the same query on the 1252 box.
void BM_SearchInCodePage(benchmark::State& state) {
    const int codePage = int(state.range(0));
    const char* text = state.range(1) ? "letters Tax" : kPattern;
    long hits = 0;
    double ns = medianNs(state, [&] {
        SearchRun run = SearchRun::forUtf8(text);
        run.readInCodePages(codePage);
        run.search(searchBox());
        hits = long(run.finish().results.size());
        benchmark::DoNotOptimize(hits);
    });
    state.counters["hits"] = double(hits);
    state.counters["ns_per_entry"] = ns / double(kEntries);
}
BENCHMARK(BM_SearchInCodePage)
    ->ArgsProduct({{1252, 437, 850, 852, 866, 932}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

// 16,380 rows by name from one disk of the floor's first 16,380 names.
void BM_ReportCollectAndSort(benchmark::State& state) {
    runFloor();
    StorageBox box;
    auto d = DiskRecord::create("Disk 1", "/bench");
    for (long i = 0; i < kRows; ++i)
        d->files.append(FileEntry::make(0x20, 0, 1000, data().names[std::size_t(i)], 1, -1, -1));
    box.disks.append(std::move(d));
    NullPort port;
    int rows = 0;
    double ns = medianNs(state, [&] {
        auto list = ReportRowList::forDestination(ReportDestination::File, ReportSort::Name);
        collectReportRows(box, list, port);
        rows = list.size();
        benchmark::DoNotOptimize(&list[0]); // the rows are ordered when first looked at
        benchmark::DoNotOptimize(list);
    });
    state.counters["rows"] = rows;
    reportRatio(state, "insert", ns);
    reportRatio(state, "sort", ns);
}
BENCHMARK(BM_ReportCollectAndSort)->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace
