// Opening the search results window on 16,380 hits and the disk window on a disk of 16,380
// entries, to the first painted frame, beside the engine's time for the same work (the
// search, and the disk window's entry order). Each window benchmark reports its ratio to
// the engine's median: (engine + window) / engine.
#include "catalogue/records.h"
#include "shell/diskcommands.h"
#include "support/scriptedport.h"
#include "ui/boxwindow.h"
#include "ui/diskwindow.h"
#include "ui/framewindow.h"
#include "ui/programwindows.h"
#include "ui/searchwindow.h"

#include <QApplication>
#include <QListView>
#include <QListWidget>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>

using namespace floppex;

namespace {

// The program's frame over one box of two disks: 16,380 entries hit by *.TXT, and a disk
// of a million-entry box's size in its other entries, all in memory.
struct Program {
    Profile profile;
    FrameModel model{"/tmp", profile};
    test::ScriptedPort port;
    DiskServices services;
    std::unique_ptr<FrameWindow> frame;
    BoxWindow* box = nullptr;

    Program() {
        model.settings().sortOrder = SortOrder::Name;
        frame = std::make_unique<FrameWindow>(model, port, services, std::vector<char>{},
                                              programWindows(port));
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

Program& program() {
    static Program p;
    return p;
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
        double ms = timed([&] {
            w = SearchWindow::open(*p.frame, "*.TXT", p.port);
            w->repaint();
            w->view()->viewport()->repaint();
        });
        times.push_back(ms);
        state.PauseTiming();
        if (w->view()->model()->rowCount() != kMaxListItems) state.SkipWithError("not every hit");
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
        double ms = timed([&] {
            w = p.box->openDiskWindow("Hits");
            w->repaint();
            static_cast<DiskWindow*>(w)->fileList()->viewport()->repaint();
        });
        times.push_back(ms);
        state.PauseTiming();
        closeAndSettle(w);
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    reportRatio(state, "disk", times[times.size() / 2]);
}
BENCHMARK(BM_DiskWindowToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(15);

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
