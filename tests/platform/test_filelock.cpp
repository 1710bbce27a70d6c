// The lock of a box: a lock file only writers can open, gone when let go; a reader's lock
// on the box or its folder holds no writer up; a writer waits a bounded time and then
// names who holds it.
#include "platform/filelock.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace floppex {
namespace {

using test::TempDir;

mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

const auto never = [] { return false; };

TEST(FileLock, ALockFileOnlyWritersCanOpenGoneWhenLetGo) {
    TempDir dir;
    const mode_t mask = ::umask(022);
    struct Case {
        mode_t box;
        mode_t lock;
    } cases[] = {{0644, 0600}, {0664, 0660}, {0640, 0600}, {0666, 0666}, {0444, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        const std::string box = dir.write("b.box", "box");
        ::chmod(box.c_str(), c.box);
        auto lock = FileLock::acquire(box, never);
        ASSERT_TRUE(lock.ok()) << lock.status.reason;
        EXPECT_EQ(lock->lockFile(), dir.file(".b.box.lock"));
        EXPECT_EQ(modeOf(dir.file(".b.box.lock")), c.lock);
        *lock = FileLock();
        EXPECT_FALSE(std::filesystem::exists(dir.file(".b.box.lock")));
    }
    // A box not there yet is locked the same way, with the mode a new file gets.
    auto fresh = FileLock::acquire(dir.file("new.box"), never);
    ASSERT_TRUE(fresh.ok());
    EXPECT_EQ(modeOf(dir.file(".new.box.lock")), 0600u);
    ::umask(mask);

    // A planted link in the lock file's place is not followed.
    std::filesystem::create_symlink(dir.file("elsewhere"), dir.file(".l.box.lock"));
    auto linked = FileLock::acquire(dir.file("l.box"), never);
    ASSERT_FALSE(linked.ok());
    EXPECT_EQ(linked.status.reason,
              "its lock file " + dir.file(".l.box.lock") + " is a symbolic link");
    EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere")));
}

// What a reader may lock, the box itself and its folder, leaves every writer free.
TEST(FileLock, AReadersLockHoldsNoWriterUp) {
    TempDir dir;
    const std::string box = dir.write("b.box", "box");
    int onBox = ::open(box.c_str(), O_RDONLY);
    int onFolder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(onBox, LOCK_EX), 0);
    ASSERT_EQ(::flock(onFolder, LOCK_EX), 0);
    struct flock fl {};
    fl.l_type = F_RDLCK;
    ASSERT_EQ(::fcntl(onBox, F_OFD_SETLK, &fl), 0);
    EXPECT_TRUE(FileLock::acquire(box, never).ok());
    EXPECT_TRUE(FileLock::acquire(dir.file("missing.box"), never).ok());
    ::close(onBox);
    ::close(onFolder);
}

// Another holder: given up at once when the caller will not wait, else after the time
// allowed, naming the process that holds the lock.
TEST(FileLock, AWriterWaitsABoundedTimeAndNamesTheHolder) {
    TempDir dir;
    const std::string box = dir.write("b.box", "box");
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        auto lock = FileLock::acquire(box, never);
        [[maybe_unused]] auto n = ::write(ready[1], lock.ok() ? "y" : "n", 1);
        char c;
        n = ::read(done[0], &c, 1);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');

    auto busy = FileLock::acquire(box, never);
    ASSERT_FALSE(busy.ok());
    EXPECT_EQ(busy.status.reason, kLockBusy);

    int asked = 0;
    const auto start = std::chrono::steady_clock::now();
    auto waited = FileLock::acquire(
        box,
        [&] {
            ++asked;
            return true;
        },
        std::chrono::seconds(1));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(waited.ok());
    EXPECT_EQ(asked, 1);
    EXPECT_GE(took, std::chrono::seconds(1));
    EXPECT_LT(took, std::chrono::seconds(10));
    passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    std::string comm;
    {
        std::ifstream in("/proc/self/comm");
        std::getline(in, comm);
    }
    EXPECT_EQ(waited.status.reason, "still locked after 1 second by " + comm + " (process " +
                                        std::to_string(holder) + ", user " + me->pw_name + ")");

    // Let go of, the lock is taken by one who waits.
    [[maybe_unused]] auto n = ::write(done[1], "x", 1);
    auto taken = FileLock::acquire(
        box, [] { return true; }, std::chrono::seconds(20));
    EXPECT_TRUE(taken.ok()) << taken.status.reason;
    ::waitpid(holder, nullptr, 0);
}

} // namespace
} // namespace floppex
