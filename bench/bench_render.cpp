// Drawing a file rectangle for a full disk (16,379 entries) on the recording surface: the
// gathering and sorting it redoes on every Draw, the row texts and their measuring.
#include "labels/render.h"
#include "support/recordingsurface.h"

#include <benchmark/benchmark.h>
#include <string>

using namespace floppex;

namespace {

// Answers every message at once, so that no drawing waits for a user.
class SilentPort : public UserInterfacePort {
public:
    Answer messageBox(const MessageRequest&) override { return Answer::Ok; }
};

DiskRecord& fullDisk() {
    static DiskRecord d = [] {
        DiskRecord r;
        std::uint64_t s = 0x9E3779B97F4A7C15ull;
        // One entry short of the list's limit.
        for (int i = 0; i < kMaxListItems - 1; ++i) {
            s ^= s << 13, s ^= s >> 7, s ^= s << 17;
            // At most seven digits after the F keep the name within 8.3. The extension's first
            // letter varies: s % 26 = 4 gives EXT.
            std::string name = "F" + std::to_string(s % 10000000) + "." +
                               std::string(1, static_cast<char>('A' + s % 26)) + "XT";
            r.files.append(FileEntry::make(
                0x20, packDateTime(1990 + int(s % 20), 1 + int(s % 12), 1 + int(s % 28)),
                static_cast<std::int32_t>(s % 100000), name, 0, -1, -1));
        }
        return r;
    }();
    return d;
}

void BM_FileRectFullDisk(benchmark::State& state) {
    SilentPort port;
    RenderContext ctx{port, DateOrder::MonthFirst, ""};
    FileRectObject o({0, 0}, {0, 0}, 0, 300);
    o.corner2 = {90, 50};
    // The benchmark's argument picks the sort order, so each Arg below times another one.
    o.options.sortKind = static_cast<FileRectSort>(state.range(0));
    o.options.columnCount = 3;
    o.options.columns = {0, 2, 1, 0, 0, 0};
    // 300 / 25.4 is about 11.8 dots per millimetre, which puts the corner at 90, 50 near 1063, 591
    // on the device.
    o.mapToDevice({300 / 25.4, 300 / 25.4, 0, 0});
    const DiskRecord& disk = fullDisk();
    for (auto _ : state) {
        // A new surface for each drawing keeps the recorded calls from piling up over the
        // iterations.
        RecordingSurface s;
        drawObject(o, s, disk, ctx);
        benchmark::DoNotOptimize(s.calls().size());
    }
}
BENCHMARK(BM_FileRectFullDisk)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
