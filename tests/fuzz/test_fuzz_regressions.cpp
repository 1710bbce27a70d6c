// Every input that ever made a fuzz target fail, and every seed of the targets, replayed
// through the targets' own bodies. A failure found by fuzzing is kept as a file under
// fuzz/regressions/<target>/, named after what it broke; under the sanitizers of the
// core's test build, a replay that reads past its bytes or leaks fails here too.
#include "fuzz/targets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsIn(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().filename() != "README") files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Replay {
    std::string folder;
    int inputs = 0;
};

Replay replayFolder(const floppex::fuzz::Target& target, const char* folder) {
    Replay r{folder};
    for (const fs::path& file : inputsIn(fs::path(FLOPPEX_FUZZ_DIR) / folder / target.name)) {
        SCOPED_TRACE(file.string());
        std::vector<std::uint8_t> bytes = bytesOf(file);
        EXPECT_EQ(target.body(bytes.data(), bytes.size()), 0);
        ++r.inputs;
    }
    return r;
}

} // namespace

TEST(FuzzRegressions, EveryKeptInputAndSeedRunsClean) {
    int seeds = 0;
    for (const auto& target : floppex::fuzz::kTargets) {
        SCOPED_TRACE(target.name);
        replayFolder(target, "regressions");
        seeds += replayFolder(target, "corpus").inputs;
        // The empty input and one byte, which every reader meets first.
        const std::uint8_t one = 0xFF;
        EXPECT_EQ(target.body(nullptr, 0), 0);
        EXPECT_EQ(target.body(&one, 1), 0);
    }
    // The seed folders are found: a replay of nothing would prove nothing.
    EXPECT_TRUE(fs::is_directory(fs::path(FLOPPEX_FUZZ_DIR) / "regressions"));
    EXPECT_GT(seeds, 0);
}
