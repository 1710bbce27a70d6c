// Scanning a full 1.44 MB FAT image of 200 files (made by mtools) beside reading the
// image file once from start to end, as cat to /dev/null would; warm cache. The ratio
// ScanFatImage/ReadImageOnce is the figure to watch (goal: at most 2).
#include "diskread/scanner.h"
#include "platform/fatimage.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

using namespace floppex;

namespace {

class NullPort : public UserInterfacePort {
public:
    Answer messageBox(const MessageRequest&) override { return Answer::Ok; }
};

// 100 files in the root and 100 in a subdirectory, 7,000 bytes each, and a descript.ion
// describing the root files: 1.4 MB of the disk's 1.44 MB in use. Made once per run.
std::string image() {
    static std::string path = [] {
        namespace fs = std::filesystem;
        fs::path dir = fs::temp_directory_path() / "floppex-bench-fat";
        fs::remove_all(dir);
        fs::create_directories(dir / "root");
        fs::create_directories(dir / "sub");
        std::vector<char> bytes(7000, 'x');
        std::ofstream desc(dir / "root" / "descript.ion");
        for (int i = 0; i < 200; ++i) {
            std::string name = "FILE" + std::to_string(i) + ".DAT";
            std::ofstream(dir / (i < 100 ? "root" : "sub") / name, std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (i < 100) desc << name << " file number " << i << "\n";
        }
        desc.close();
        std::string img = (dir / "disk.img").string();
        std::string cmd = "MTOOLS_SKIP_CHECK=1 mformat -C -f 1440 -v BENCH -i '" + img +
                          "' :: && MTOOLS_SKIP_CHECK=1 mcopy -i '" + img + "' '" +
                          (dir / "root").string() + "'/* :: && MTOOLS_SKIP_CHECK=1 mmd -i '" + img +
                          "' ::SUB && MTOOLS_SKIP_CHECK=1 mcopy -i '" + img + "' '" +
                          (dir / "sub").string() + "'/* ::SUB";
        return std::system(cmd.c_str()) == 0 ? img : std::string();
    }();
    return path;
}

void ReadImageOnce(benchmark::State& state) {
    std::string img = image();
    if (img.empty()) {
        state.SkipWithError("mtools missing");
        return;
    }
    std::vector<char> buf(std::size_t{128} * 1024);
    for (auto _ : state) {
        int fd = ::open(img.c_str(), O_RDONLY);
        std::size_t total = 0;
        for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;)
            total += static_cast<std::size_t>(n);
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(ReadImageOnce)->Unit(benchmark::kMicrosecond);

void ScanFatImage(benchmark::State& state) {
    std::string img = image();
    if (img.empty()) {
        state.SkipWithError("mtools missing");
        return;
    }
    NullPort port;
    ScanOptions options;
    for (auto _ : state) {
        auto volume = std::move(*FatImageVolume::open(img));
        auto disk = scanDisk(*volume, "Bench", "/tmp", options, port);
        benchmark::DoNotOptimize(disk->files.size());
    }
}
BENCHMARK(ScanFatImage)->Unit(benchmark::kMicrosecond);

} // namespace
