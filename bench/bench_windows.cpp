// Opening the search results window on 16,380 hits, the disk window on a disk of 16,380
// entries and the duplicates window on 100,000 entries of which every name is on several
// disks, to the first painted frame, beside the engine's time for the same work (the
// search, the disk window's entry order, the duplicates with their rows). Each window
// benchmark reports its ratio to the engine's median: (engine + window) / engine.
#include "catalogue/boxfile.h"
#include "catalogue/records.h"
#include "catalogue/stream.h"
#include "floorrounds.h"
#include "printing/reports.h"
#include "shell/diskcommands.h"
#include "support/scriptedport.h"
#include "ui/boxwindow.h"
#include "ui/diskwindow.h"
#include "ui/duplicateswindow.h"
#include "ui/findbar.h"
#include "ui/framewindow.h"
#include "ui/programwindows.h"
#include "ui/reportwindow.h"
#include "ui/searchwindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <unistd.h>

using namespace floppex;

namespace {

// The program's frame of its own, headless, over a home it never writes.
struct ProgramFrame {
    Profile profile;
    FrameModel model{"/tmp", profile};
    test::ScriptedPort port;
    DiskServices services;
    std::unique_ptr<FrameWindow> frame;

    void makeFrame() {
        frame = std::make_unique<FrameWindow>(model, port, services, std::vector<char>{},
                                              programWindows(port));
    }
};

// A frame of its own over one new box.
struct FrameWithBox : ProgramFrame {
    BoxWindow* box = nullptr;

    FrameWithBox() {
        makeFrame();
        box = frame->openBox(model.newBox());
    }
};

// The program's frame over one box of two disks: 16,380 entries hit by *.TXT, and a disk
// of a million-entry box's size in its other entries, all in memory.
struct Program : ProgramFrame {
    BoxWindow* box = nullptr;

    Program() {
        model.settings().sortOrder = SortOrder::Name;
        makeFrame();
        BoxCreation c = model.newBox();
        box = frame->openBox(c);
        auto hits = DiskRecord::create("Hits", "/tmp");
        for (int i = 0; i < kMaxListItems; ++i) {
            int comment = hits->addComment("Comment " + std::to_string(i % 977));
            hits->files.append(FileEntry::make(
                0x20, packDateTime(1990 + i % 30, 1 + i % 12, 1 + i % 28), i * 37 % 100000,
                "F" + std::to_string(i * 7919 % 100000) + ".TXT", 1, -1, comment));
        }
        box->document().box().disks.append(std::move(hits));
        box->document().rebuildTitles();
        frame->show();
    }
};

// The programs stay until the process ends: their windows must not outlive QApplication,
// which main() ends first.
Program& program() {
    static Program* p = new Program;
    return *p;
}

std::map<std::string, double>& engineMedian() {
    static std::map<std::string, double> m;
    return m;
}

void closeAndSettle(QWidget* w) {
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Delivers a new window's events until the viewport has painted: the offscreen platform
// exposes a window only when its events are delivered, and a repaint() before that paints
// nothing. False when no paint came within five seconds.
bool paintFirstFrame(QWidget& viewport) {
    struct PaintSeen : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) seen = true;
            return false;
        }
    } paint;
    viewport.installEventFilter(&paint);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!paint.seen && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents();
    viewport.removeEventFilter(&paint);
    return paint.seen;
}

template <class F> double timed(F f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void reportRatio(benchmark::State& state, const char* engine, double ms) {
    auto it = engineMedian().find(engine);
    if (it != engineMedian().end() && it->second > 0)
        state.counters["ratio_to_engine"] = ms / it->second;
}

void BM_SearchEngine(benchmark::State& state) {
    Program& p = program();
    std::vector<double> times;
    for (auto _ : state) {
        double ms = timed([&] {
            SearchOutcome o = searchOpenBoxes(p.model, "*.TXT");
            benchmark::DoNotOptimize(o.results.data());
        });
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    engineMedian()["search"] = times[times.size() / 2];
}
BENCHMARK(BM_SearchEngine)->Unit(benchmark::kMillisecond)->Iterations(15);

// Search, window, first paint: what the user waits for between OK and the results.
void BM_SearchWindowToFirstFrame(benchmark::State& state) {
    Program& p = program();
    std::vector<double> times;
    for (auto _ : state) {
        SearchWindow* w = nullptr;
        bool painted = false;
        double ms = timed([&] {
            w = SearchWindow::open(*p.frame, "*.TXT", p.port);
            painted = paintFirstFrame(*w->view()->viewport());
        });
        times.push_back(ms);
        state.PauseTiming();
        if (w->view()->model()->rowCount() != kMaxListItems) state.SkipWithError("not every hit");
        if (!painted) state.SkipWithError("the window never painted");
        closeAndSettle(w);
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    reportRatio(state, "search", times[times.size() / 2]);
}
BENCHMARK(BM_SearchWindowToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_DiskOrderEngine(benchmark::State& state) {
    Program& p = program();
    const DiskRecord& disk = *p.box->document().box().disks[0];
    std::vector<double> times;
    for (auto _ : state) {
        double ms = timed([&] {
            EntryOrder o = entryOrder(disk, SortOrder::Name);
            benchmark::DoNotOptimize(o.entries.data());
        });
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    engineMedian()["disk"] = times[times.size() / 2];
}
BENCHMARK(BM_DiskOrderEngine)->Unit(benchmark::kMillisecond)->Iterations(15);

// A double-click on the title to the disk window's first painted frame.
void BM_DiskWindowToFirstFrame(benchmark::State& state) {
    Program& p = program();
    std::vector<double> times;
    for (auto _ : state) {
        QWidget* w = nullptr;
        bool painted = false;
        double ms = timed([&] {
            w = p.box->openDiskWindow("Hits");
            painted = paintFirstFrame(*static_cast<DiskWindow*>(w)->fileList()->viewport());
        });
        times.push_back(ms);
        state.PauseTiming();
        if (!painted) state.SkipWithError("the window never painted");
        closeAndSettle(w);
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    reportRatio(state, "disk", times[times.size() / 2]);
}
BENCHMARK(BM_DiskWindowToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(15);

// A frame of its own over one box of 100 disks of 1,000 files, named from a pool of 20,000:
// about 20,000 files on five disks each.
struct ShelfProgram : FrameWithBox {
    ShelfProgram() {
        for (int d = 0; d < 100; ++d) {
            auto disk = DiskRecord::create("Disk " + std::to_string(d + 1), "/tmp");
            int root = disk->directoryIndexFor("\\");
            for (int f = 0; f < 1000; ++f) {
                int n = (d * 7919 + f * 104729) % 20000;
                disk->files.append(FileEntry::make(0x20, packDateTime(1994, 1 + n % 12, 1),
                                                   1 + n % 5000, "F" + std::to_string(n) + ".DAT",
                                                   1, root, -1));
            }
            box->document().box().disks.append(std::move(disk));
        }
        box->document().rebuildTitles();
        frame->show();
    }
};

ShelfProgram& shelfProgram() {
    static ShelfProgram* p = new ShelfProgram;
    return *p;
}

void BM_DuplicatesEngine(benchmark::State& state) {
    ShelfProgram& p = shelfProgram();
    std::vector<double> times;
    std::size_t groups = 0;
    for (auto _ : state) {
        double ms = timed([&] {
            DuplicateRows rows = duplicatesOfOpenBoxes(p.model, kDefaultDuplicateKey);
            groups = rows.groups.size();
            benchmark::DoNotOptimize(rows.groups.data());
        });
        times.push_back(ms);
    }
    state.counters["groups"] = double(groups);
    std::sort(times.begin(), times.end());
    engineMedian()["duplicates"] = times[times.size() / 2];
}
BENCHMARK(BM_DuplicatesEngine)->Unit(benchmark::kMillisecond)->Iterations(9);

// Find Duplicates to the window's first painted frame.
void BM_DuplicatesWindowToFirstFrame(benchmark::State& state) {
    ShelfProgram& p = shelfProgram();
    std::vector<double> times;
    for (auto _ : state) {
        DuplicatesWindow* w = nullptr;
        bool painted = false;
        double ms = timed([&] {
            w = DuplicatesWindow::open(*p.frame);
            painted = paintFirstFrame(*w->view()->viewport());
        });
        times.push_back(ms);
        state.PauseTiming();
        if (!painted) state.SkipWithError("the window was not painted");
        if (w->view()->model()->rowCount() == 0) state.SkipWithError("no duplicates");
        closeAndSettle(w);
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    reportRatio(state, "duplicates", times[times.size() / 2]);
}
BENCHMARK(BM_DuplicatesWindowToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(9);

// A frame over one box of N copies of a disk of 1,000 files in 40 folders: every file is on
// every disk, so each of the 1,000 files has N places. Beside the window, floppex-cli
// duplicates of the same box saved to a file, as a whole process writing to a file.
struct CopiesProgram : FrameWithBox {
    std::string boxPath;

    explicit CopiesProgram(int copies) {
        StorageBox& b = box->document().box();
        for (int d = 0; d < copies; ++d) {
            char title[16];
            std::snprintf(title, sizeof title, "Disk %04d", d + 1);
            auto disk = DiskRecord::create(title, "/tmp");
            for (int f = 0; f < 1000; ++f) {
                int dir = disk->directoryIndexFor("\\DIR" + std::to_string(f % 40));
                disk->files.append(FileEntry::make(0x20, packDateTime(1994, 1 + f % 12, 1), 100 + f,
                                                   "F" + std::to_string(f) + ".DAT", 2, dir, -1));
            }
            b.disks.append(std::move(disk));
        }
        box->document().rebuildTitles();
        boxPath = (std::filesystem::temp_directory_path() /
                   ("floppex-bench-copies-" + std::to_string(::getpid()) + "-" +
                    std::to_string(copies) + ".box"))
                      .string();
        StorageBox copy;
        copy.path = boxPath;
        for (const auto& d : b.disks) {
            OutStream out;
            writeDiskRecord(out, *d);
            InStream in(out.bytes());
            copy.disks.append(readDiskRecord(in));
        }
        if (!saveBox(copy).ok()) boxPath.clear();
        frame->show();
    }
    ~CopiesProgram() {
        if (!boxPath.empty()) std::filesystem::remove(boxPath);
    }
};

CopiesProgram& copiesProgram(int copies) {
    static std::map<int, CopiesProgram*> programs;
    auto& p = programs[copies];
    if (!p) p = new CopiesProgram(copies);
    return *p;
}

// Find Duplicates to the window's first painted frame with hundreds of places a file,
// round by round beside floppex-cli duplicates of the same box.
void BM_DuplicatesWindowBesideCli(benchmark::State& state) {
    CopiesProgram& p = copiesProgram(static_cast<int>(state.range(0)));
    if (p.boxPath.empty()) {
        state.SkipWithError("the box could not be saved");
        return;
    }
    std::string out = p.boxPath + ".txt";
    auto cli = [&] {
        return bench::runQuietly(
            {"sh", "-c",
             std::string(FLOPPEX_CLI) + " duplicates '" + p.boxPath + "' > '" + out + "'"});
    };
    bench::FloorRounds rounds;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (!cli()) state.SkipWithError("floppex-cli duplicates failed");
        double floor = bench::secondsSince(t0);
        DuplicatesWindow* w = nullptr;
        t0 = std::chrono::steady_clock::now();
        w = DuplicatesWindow::open(*p.frame);
        const bool painted = paintFirstFrame(*w->view()->viewport());
        double mine = bench::secondsSince(t0);
        state.SetIterationTime(mine);
        rounds.add(mine, floor);
        state.PauseTiming();
        if (!painted) state.SkipWithError("the window was not painted");
        if (w->view()->model()->rowCount() != 1000) state.SkipWithError("not every file");
        closeAndSettle(w);
        state.ResumeTiming();
    }
    std::filesystem::remove(out);
    rounds.report(state,
                  "duplicates window, " + std::to_string(state.range(0)) + " disks of 1,000 files",
                  "cli");
}
BENCHMARK(BM_DuplicatesWindowBesideCli)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

// The report engine alone over the heavy box: its rows gathered (up to the list's limit,
// where the box has more) and sorted by name.
void BM_ReportEngine(benchmark::State& state) {
    CopiesProgram& p = copiesProgram(1000);
    std::vector<double> times;
    for (auto _ : state) {
        double ms = timed([&] {
            auto rows = ReportRowList::forDestination(ReportDestination::Screen, ReportSort::Name);
            (void)collectReportRows(p.box->document().box(), rows, p.port);
            benchmark::DoNotOptimize(&rows[0]);
        });
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    engineMedian()["report"] = times[times.size() / 2];
}
BENCHMARK(BM_ReportEngine)->Unit(benchmark::kMillisecond)->Iterations(9);

// Report to the screen, to the window's first painted frame.
void BM_ReportWindowToFirstFrame(benchmark::State& state) {
    CopiesProgram& p = copiesProgram(1000);
    std::vector<double> times;
    for (auto _ : state) {
        ReportWindow* w = nullptr;
        bool painted = false;
        double ms = timed([&] {
            w = ReportWindow::open(*p.box, ReportSort::Name, p.port);
            painted = paintFirstFrame(*w->view()->viewport());
        });
        times.push_back(ms);
        state.PauseTiming();
        const bool full = w->view()->model()->rowCount() == kMaxListItems;
        closeAndSettle(w);
        state.ResumeTiming();
        if (!full || !painted) {
            state.SkipWithError(full ? "the window never painted" : "not a full report");
            break;
        }
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) reportRatio(state, "report", times[times.size() / 2]);
}
BENCHMARK(BM_ReportWindowToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(9);

// The frame over the heavy box (FLOPPEX_HEAVY_BOX, as bench/cli-paths makes it; else 1,000
// disks of 1,073 entries made here), read as Open reads it.
struct HeavyProgram : ProgramFrame {
    std::size_t entries = 0;

    HeavyProgram() {
        makeFrame();
        std::string path;
        if (const char* given = std::getenv("FLOPPEX_HEAVY_BOX"); given && *given) path = given;
        BoxWindow* box =
            path.empty() ? frame->openBox(model.newBox()) : frame->openBox(model.openedBox(path));
        StorageBox& b = box->document().box();
        if (path.empty()) {
            static const char* exts[] = {"TXT", "EXE", "ZIP", "DOC", "GIF", "DAT"};
            for (int d = 0; d < 1000; ++d) {
                char title[16];
                std::snprintf(title, sizeof title, "Disk %04d", d + 1);
                auto disk = DiskRecord::create(title, "/tmp");
                const int c = disk->addComment("Readme notes " + std::to_string(d % 50));
                for (int f = 0; f < 1073; ++f)
                    disk->files.append(FileEntry::make(
                        0x20, packDateTime(1985 + f % 30, 1 + f % 12, 1), 100 + f * 37,
                        "F" + std::to_string(f * 7919 % 9973) + "." + exts[f % 6], 1, -1,
                        f % 24 ? -1 : c));
                b.disks.append(std::move(disk));
            }
            box->document().rebuildTitles();
        }
        for (const auto& d : b.disks)
            entries += std::size_t(d->files.size());
        frame->resize(1000, 800);
        frame->show();
    }
};

HeavyProgram& heavyProgram() {
    static HeavyProgram* p = new HeavyProgram;
    return *p;
}

// Typing a query into the find bar, a key at a time: each key's run over every entry of the
// heavy box and the repaint of the rows shown. Reports the median and the slowest key.
void findBarTyping(benchmark::State& state, const QString& query) {
    HeavyProgram& p = heavyProgram();
    FindBar* bar = FindBar::open(*p.frame);
    std::vector<double> keys;
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bar->queryField()->clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        for (int n = 1; n <= query.size(); ++n) {
            keys.push_back(timed([&] {
                bar->queryField()->setText(query.left(n));
                bar->view()->viewport()->repaint();
            }));
        }
        rows = std::size_t(bar->view()->model()->rowCount());
    }
    std::sort(keys.begin(), keys.end());
    state.counters["entries"] = double(p.entries);
    state.counters["rows"] = double(rows);
    state.counters["key_ms_median"] = keys[keys.size() / 2];
    state.counters["key_ms_max"] = keys.back();
}

void BM_FindBarTypingName(benchmark::State& state) {
    findBarTyping(state, "readme.txt");
}
BENCHMARK(BM_FindBarTypingName)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FindBarTypingPattern(benchmark::State& state) {
    findBarTyping(state, "*.TXT");
}
BENCHMARK(BM_FindBarTypingPattern)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FindBarTypingQuery(benchmark::State& state) {
    findBarTyping(state, "ext:zip size:>10K -disk:0001");
}
BENCHMARK(BM_FindBarTypingQuery)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform says at every window what it cannot do; the figures are enough.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(floppex);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
