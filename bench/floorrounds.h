// What the benchmarks measured beside a floor program share: running the floor with its
// output thrown away, and rounds of both whose spread and ratio are printed with the load.
#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace floppex::bench {

/// Runs args[0] (looked up in PATH) with stdout on /dev/null; whether it ran and ended.
inline bool runQuietly(std::vector<std::string> args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return false;
    int st = 0;
    ::waitpid(pid, &st, 0);
    return WIFEXITED(st);
}

inline double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

/// The times of the measured work and of its floor, round by round.
class FloorRounds {
public:
    void add(double seconds, double floorSeconds) {
        m_mine.push_back(seconds);
        m_floor.push_back(floorSeconds);
        m_ratio.push_back(seconds / floorSeconds);
    }
    /// Counters "ratio" and "<floor>_ms" (medians), and a line on stderr with min, median
    /// and max of both and of the ratio, and the load average.
    void report(benchmark::State& state, const std::string& what, const std::string& floor) const {
        if (m_mine.empty()) return;
        Spread m = spread(m_mine), f = spread(m_floor), r = spread(m_ratio);
        double load[3] = {};
        ::getloadavg(load, 3);
        state.counters[floor + "_ms"] = f.median * 1e3;
        state.counters["ratio"] = r.median;
        std::fprintf(stderr,
                     "%s, %zu rounds: %.1f / %.1f / %.1f ms (min/median/max); %s %.1f / %.1f / "
                     "%.1f ms; ratio %.2f / %.2f / %.2f; load average %.2f %.2f %.2f\n",
                     what.c_str(), m_mine.size(), m.min * 1e3, m.median * 1e3, m.max * 1e3,
                     floor.c_str(), f.min * 1e3, f.median * 1e3, f.max * 1e3, r.min, r.median,
                     r.max, load[0], load[1], load[2]);
    }

private:
    struct Spread {
        double min, median, max;
    };
    static Spread spread(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return {v.front(), v[v.size() / 2], v.back()};
    }
    std::vector<double> m_mine, m_floor, m_ratio;
};

} // namespace floppex::bench
