// Commands run under strace(1), to stop, kill or fail them at a chosen system call: the
// n-th call of a system call is what strace's injection counts, so a trace of a first run
// tells which call to name.
#pragma once

#include "support/runcli.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace floppex::test {

/// strace -f -qq as the start of a shell line. LeakSanitizer cannot work in a process that
/// is traced, so a sanitizer build checks all but leaks there.
inline const std::string kStrace =
    "env ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -qq";

inline bool haveStrace() {
    return std::system("command -v strace >/dev/null 2>&1") == 0;
}

/// One system call of a trace: its name, which call of that name it was (from 1), and the
/// line strace wrote.
struct TracedCall {
    std::string name;
    int ordinal = 0;
    std::string line;
};

/// The calls of a shell command, traced with strace -f (one process, no threads).
inline std::vector<TracedCall> traceCalls(const std::string& line) {
    TempDir io;
    const std::string trace = io.file("trace");
    runShell(kStrace + " -o " + shellQuote(trace) + " " + line);
    std::vector<TracedCall> calls;
    std::map<std::string, int> seen;
    std::ifstream in(trace);
    static const std::regex call(R"(^\d+\s+([a-z0-9_]+)\()");
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (!std::regex_search(l, m, call)) continue;
        calls.push_back({m[1], ++seen[m[1]], l});
    }
    return calls;
}

/// A shell command run under strace that stops (SIGSTOP) right after a chosen system call,
/// to be let go on later; its stdout and stderr are captured.
class StoppedCommand {
public:
    /// inject: strace's injection, such as "fsync:signal=SIGSTOP:when=1".
    StoppedCommand(const std::string& line, const std::string& inject) {
        const std::string shell =
            "exec " + kStrace + " -o " + shellQuote(m_io.file("trace")) + " -e inject=" + inject +
            " " + line + " >" + shellQuote(m_io.file("out")) + " 2>" + shellQuote(m_io.file("err"));
        const char* argv[] = {"/bin/sh", "-c", shell.c_str(), nullptr};
        if (::posix_spawn(&m_pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) !=
            0)
            m_pid = -1;
    }
    ~StoppedCommand() {
        if (m_pid > 0) {
            if (m_stopped > 0) ::kill(m_stopped, SIGKILL);
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    StoppedCommand(const StoppedCommand&) = delete;
    StoppedCommand& operator=(const StoppedCommand&) = delete;

    /// Waits until strace says the command stopped; false when it ended or did not stop
    /// within the time.
    bool waitStopped(std::chrono::seconds limit = std::chrono::seconds(30)) {
        static const std::regex stopped(R"(^(\d+)\s+--- stopped by SIGSTOP ---)");
        const auto end = std::chrono::steady_clock::now() + limit;
        while (m_pid > 0 && std::chrono::steady_clock::now() < end) {
            std::ifstream in(m_io.file("trace"));
            for (std::string l; std::getline(in, l);) {
                std::smatch m;
                if (std::regex_search(l, m, stopped)) {
                    m_stopped = std::stoi(m[1]);
                    return true;
                }
            }
            int st = 0;
            if (::waitpid(m_pid, &st, WNOHANG) == m_pid) {
                m_status = st;
                m_pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    /// Lets the stopped command go on and waits for its end; one that has not ended
    /// within the time is killed and gets the code -2.
    CliResult resume(std::chrono::seconds limit = std::chrono::seconds(60)) {
        CliResult r;
        if (m_stopped > 0) ::kill(m_stopped, SIGCONT);
        const pid_t stopped = std::exchange(m_stopped, -1);
        bool ended = false;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (m_pid > 0 && std::chrono::steady_clock::now() < end) {
            if (::waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
                ended = true;
                m_pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended && m_pid > 0) {
            if (stopped > 0) ::kill(stopped, SIGKILL);
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        r.code = !ended ? -2 : WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
        auto o = TempDir::read(m_io.file("out"));
        auto e = TempDir::read(m_io.file("err"));
        r.out.assign(o.begin(), o.end());
        r.err.assign(e.begin(), e.end());
        return r;
    }

private:
    TempDir m_io;
    pid_t m_pid = -1;
    pid_t m_stopped = -1;
    int m_status = 0;
};

} // namespace floppex::test
