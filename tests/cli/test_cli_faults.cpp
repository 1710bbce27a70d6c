// floppex-cli stopped, killed and failed at chosen system calls of its saves (strace's
// injection): a box is always whole, the old one or the new one, a failure is reported
// with what the box holds, nothing is left beside it, and a box cut short while it is read
// gives a message instead of a crash.
#include "catalogue/boxfile.h"
#include "support/runcli.h"
#include "support/strace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace floppex::test {
namespace {

namespace fs = std::filesystem;

// A folder with a disk to scan and a box that holds it once, as "One".
struct Scene {
    TempDir dir;
    std::string box = dir.file("b.box");
    std::string disk = dir.file("disk");
    std::vector<std::uint8_t> first;

    Scene() {
        dir.write("disk/A.TXT", "a");
        dir.write("disk/SUB/B.TXT", "bb");
        EXPECT_EQ(runCli(scan("One")).code, 0);
        first = TempDir::read(box);
    }
    std::string scan(const std::string& title) const {
        return "scan " + shellQuote(disk) + " --box " + shellQuote(box) + " --title " + title;
    }
    std::string update() const {
        return "update " + shellQuote(box) + " --title One " + shellQuote(disk);
    }
    std::string cli(const std::string& args) const { return shellQuote(FLOPPEX_CLI) + " " + args; }
    void restore() const {
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename() != "disk") fs::remove(e.path());
        dir.write("b.box", first);
    }
    /// The titles of the box, read as a box window reads it; empty when it is not whole.
    std::vector<std::string> titles() const {
        StorageBox b;
        b.path = box;
        if (!readBoxFile(b, {dir.path()}).ok()) return {};
        std::vector<std::string> t;
        for (const auto& d : b.disks)
            t.push_back(d->title.str());
        return t;
    }
    /// The names beside the disk folder.
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename() != "disk") n.push_back(e.path().filename());
        std::sort(n.begin(), n.end());
        return n;
    }
};

using Titles = std::vector<std::string>;

// An error injected at each write and flush of an append (and of a save written anew):
// exit 3 with the reason, and the box as it was, its bytes and its stamp, so that trying
// again adds the disk once. When putting the box back fails as well, the message says
// what the box holds.
TEST(CliFaults, AFailedSaveLeavesTheBoxAsItWasOrSaysWhatItHolds) {
    if (!haveStrace()) GTEST_SKIP() << "strace missing";
    Scene s;
    struct Case {
        const char* what;
        std::string command;
        std::string inject;
        std::string reason;
        Titles holds;
    } cases[] = {
        {"the new disk's flush",
         s.scan("Two"),
         "fsync:error=EIO:when=1",
         "input/output error",
         {"One"}},
        {"the count's flush",
         s.scan("Two"),
         "fsync:error=EIO:when=2",
         "input/output error",
         {"One"}},
        {"the count's flush, disk full",
         s.scan("Two"),
         "fsync:error=ENOSPC:when=2",
         "no space left on device",
         {"One"}},
        {"the new disk's write",
         s.scan("Two"),
         "pwrite64:error=ENOSPC:when=1",
         "no space left on device",
         {"One"}},
        {"the count's write",
         s.scan("Two"),
         "pwrite64:error=EIO:when=2",
         "input/output error",
         {"One"}},
        {"every flush from the count's on",
         s.scan("Two"),
         "fsync:error=EIO:when=2+",
         "input/output error; putting the box back as it was failed too (input/output "
         "error): it lists the 1 disk it had",
         {"One"}},
        {"the count's flush and its putting back",
         s.scan("Two"),
         "fsync:error=EIO:when=2+ -e inject=pwrite64:error=EIO:when=3+",
         "input/output error; putting the box back as it was failed too (input/output "
         "error): it now lists 2 disks, the new ones included, which a system crash may "
         "still lose",
         {"One", "Two"}},
        {"the flush of a box written anew",
         s.update(),
         "fsync:error=EIO:when=1",
         "input/output error",
         {"One"}},
        {"its rename", s.update(), "rename:error=EIO:when=1", "input/output error", {"One"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.restore();
        const auto stamp = fileStamp(s.box);
        auto r = runShell(kStrace + " -o /dev/null -e inject=" + c.inject + " " + s.cli(c.command));
        EXPECT_EQ(r.code, 3);
        EXPECT_EQ(r.err, "Error: Cannot save " + s.box + ": " + c.reason + "\n");
        EXPECT_EQ(s.titles(), c.holds);
        EXPECT_EQ(s.names(), Titles{"b.box"});
        if (c.holds.size() == 1) {
            EXPECT_EQ(TempDir::read(s.box), s.first);
            EXPECT_EQ(fileStamp(s.box), stamp);
            EXPECT_EQ(runCli(c.command).code, 0);
            EXPECT_EQ(s.titles().size(), c.command == s.update() ? 1u : 2u);
        } else {
            auto again = runCli(c.command);
            EXPECT_EQ(again.code, 1);
            EXPECT_EQ(again.err, "Error: This disk title already exists\n");
        }
    }
}

// A save killed right after each of its system calls, from taking the lock to its end,
// appending a disk and writing a box anew: the box reads whole, the old one or the new
// one, and what a kill left beside it (a lock file, a temporary) the next save removes.
TEST(CliFaults, ASaveKilledAtEverySystemCallLeavesAWholeBox) {
    if (!haveStrace()) GTEST_SKIP() << "strace missing";
    Scene s;
    struct Command {
        const char* what;
        std::string args;
        Titles after;
    } commands[] = {
        {"append", s.scan("Two"), {"One", "Two"}},
        {"written anew", s.update(), {"One"}},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        s.restore();
        std::vector<TracedCall> calls = traceCalls(s.cli(c.args));
        auto from = std::find_if(calls.begin(), calls.end(), [](const TracedCall& t) {
            return t.line.find(".b.box.lock") != std::string::npos;
        });
        ASSERT_NE(from, calls.end()) << "the save took no lock";
        int kills = 0, leftovers = 0;
        for (auto at = from; at != calls.end(); ++at) {
            if (at->name == "exit_group") break;
            SCOPED_TRACE(at->line);
            s.restore();
            auto r = runShell(kStrace + " -o /dev/null -e inject=" + at->name +
                              ":signal=SIGKILL:when=" + std::to_string(at->ordinal) + " " +
                              s.cli(c.args) + "; exit $?");
            ++kills;
            ASSERT_NE(r.code, 0) << "not killed";
            const Titles t = s.titles();
            EXPECT_TRUE(t == Titles{"One"} || t == c.after) << t.size();
            if (s.names() != Titles{"b.box"}) {
                ++leftovers;
                ASSERT_EQ(runCli(s.scan("Three")).code, 0);
                EXPECT_EQ(s.names(), Titles{"b.box"});
            }
        }
        EXPECT_GT(kills, 20);
        EXPECT_GT(leftovers, 0); // the lock file at least, while it was held
    }
}

// A box cut short while floppex-cli reads it (stopped right after it mapped the box) gives
// a message and exit 2, where it was killed by a bus error; one replaced by another box in
// place (cp) is read again as it now is.
TEST(CliFaults, ABoxCutShortWhileReadIsAMessageNotACrash) {
    if (!haveStrace()) GTEST_SKIP() << "strace missing";
    TempDir dir;
    for (int i = 0; i < 3000; ++i)
        dir.write("disk/F" + std::to_string(i) + ".TXT", "x");
    const std::string box = dir.file("big.box"), small = dir.file("small.box");
    for (int n = 0; n < 20; ++n)
        ASSERT_EQ(runCli("scan " + shellQuote(dir.file("disk")) + " --box " + shellQuote(box) +
                         " --title D" + std::to_string(n))
                      .code,
                  0);
    ASSERT_GT(fs::file_size(box), FileBytes::kReadBelow);
    dir.write("one/A.TXT", "a");
    ASSERT_EQ(runCli("scan " + shellQuote(dir.file("one")) + " --box " + shellQuote(small) +
                     " --title Small")
                  .code,
              0);
    const auto whole = TempDir::read(box);
    for (const char* command : {"dump", "report"}) {
        SCOPED_TRACE(command);
        dir.write("big.box", whole);
        const std::string line = shellQuote(FLOPPEX_CLI) + " " + command + " " + shellQuote(box);
        std::vector<TracedCall> calls = traceCalls(line);
        std::string fd;
        int ordinal = 0;
        for (const auto& c : calls) {
            if (c.name == "openat" && c.line.find(box) != std::string::npos)
                fd = c.line.substr(c.line.rfind('=') + 2);
            if (c.name == "mmap" && !fd.empty() &&
                c.line.find(", " + fd + ", 0)") != std::string::npos) {
                ordinal = c.ordinal;
                break;
            }
        }
        ASSERT_GT(ordinal, 0) << "the box was not mapped";
        struct Case {
            const char* what;
            std::string change;
            int code;
            std::string out;
        } cases[] = {
            {"cut short", "truncate -s 40960 " + shellQuote(box), 2, ""},
            {"replaced in place", "cp " + shellQuote(small) + " " + shellQuote(box), 0, "Small"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            dir.write("big.box", whole);
            StoppedCommand stopped(line, "mmap:signal=SIGSTOP:when=" + std::to_string(ordinal));
            ASSERT_TRUE(stopped.waitStopped());
            ASSERT_EQ(std::system(c.change.c_str()), 0);
            CliResult r = stopped.resume();
            EXPECT_EQ(r.code, c.code) << r.err;
            if (c.code == 2)
                EXPECT_NE(r.err.find("Please use backup: " + box), std::string::npos) << r.err;
            else
                EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        }
    }
}

} // namespace
} // namespace floppex::test
