// Whole-file writes: replaced in one step, through symbolic links, mode kept, nothing left by a
// killed write, devices and FIFOs kept.
#include "platform/atomicfile.h"

#include "support/tempdir.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace floppex;
using floppex::test::TempDir;

TEST(AtomicFile, ReplacesThroughLinksAndKeepsTheMode) {
    TempDir dir;
    auto target = dir.write("real.box", "old contents that are longer");
    ::chmod(target.c_str(), 0600);
    std::filesystem::create_symlink(target, dir.file("link.box"));
    const std::uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(writeFileAtomically(dir.file("link.box"), bytes).ok());
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.box")));
    EXPECT_EQ(TempDir::read(target), std::vector<std::uint8_t>({1, 2, 3}));
    struct stat st {};
    ::stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto back = readWholeFile(target);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), 3u);
    EXPECT_FALSE(readWholeFile(dir.file("missing")));
}

TEST(AtomicFile, AbandonedWriterLeavesNothing) {
    TempDir dir;
    {
        AtomicFileWriter w;
        ASSERT_TRUE(w.open(dir.file("x.box")).ok());
        const std::uint8_t b[] = {9};
        ASSERT_TRUE(w.write(b).ok());
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    auto r = writeFileAtomically(dir.file("no/such/x.box"), {});
    EXPECT_EQ(r.code, status::InitError);
    EXPECT_FALSE(r.reason.empty());
}

// Flushed along with another file's commit: a write after the flush began, or one that is
// abandoned, is handled as without it.
TEST(AtomicFile, AFlushBegunAheadOfItsCommit) {
    TempDir dir;
    const std::uint8_t a[] = {1, 2}, b[] = {3};
    AtomicFileWriter first, second, abandoned;
    ASSERT_TRUE(first.open(dir.file("first.box")).ok());
    ASSERT_TRUE(first.write(a).ok());
    ASSERT_TRUE(second.open(dir.file("second.box")).ok());
    ASSERT_TRUE(second.write(a).ok());
    ASSERT_TRUE(abandoned.open(dir.file("abandoned.box")).ok());
    ASSERT_TRUE(abandoned.write(a).ok());
    {
        DirectorySyncs syncs;
        syncs.flushAlong(second);
        syncs.flushAlong(abandoned);
        ASSERT_TRUE(first.commit(&syncs).ok()); // begins the other two's flushes
        ASSERT_TRUE(second.write(b).ok());
        ASSERT_TRUE(second.commit(&syncs).ok());
        abandoned.abort();
    }
    EXPECT_EQ(TempDir::read(dir.file("first.box")), std::vector<std::uint8_t>({1, 2}));
    EXPECT_EQ(TempDir::read(dir.file("second.box")), std::vector<std::uint8_t>({1, 2, 3}));
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"first.box", "second.box"}));
}

// A save killed part way (kill -9: no destructor runs) leaves no temporary file behind.
TEST(AtomicFile, AKilledWriteLeavesNothingBehind) {
    TempDir dir;
    const std::string box = dir.write("x.box", "the box as it was");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicFileWriter w;
        std::vector<std::uint8_t> chunk(1 << 20, 0x55);
        if (!w.open(box).ok()) ::_exit(1);
        for (int i = 0; i < 4; ++i)
            if (!w.write(chunk).ok()) ::_exit(1);
        ::raise(SIGKILL);
        ::_exit(2);
    }
    int st = 0;
    ASSERT_EQ(::waitpid(child, &st, 0), child);
    ASSERT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL) << st;
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"x.box"});
    auto bytes = TempDir::read(box);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "the box as it was");
}

// Where a write lands: a link's target (a dangling one is created), a device or FIFO written
// into and kept, never replaced; a loop of links, a directory and a file the user may not
// write are errors that change nothing.
TEST(AtomicFile, TargetsThatAreNotPlainFiles) {
    TempDir dir;
    const std::uint8_t bytes[] = {'n', 'e', 'w'};

    std::filesystem::create_symlink(dir.file("later/made.box"), dir.file("dangling.box"));
    std::filesystem::create_directory(dir.file("later"));
    ASSERT_TRUE(writeFileAtomically(dir.file("dangling.box"), bytes).ok());
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("dangling.box")));
    EXPECT_EQ(TempDir::read(dir.file("later/made.box")).size(), 3u);

    std::filesystem::create_symlink("loop-b.box", dir.file("loop-a.box"));
    std::filesystem::create_symlink("loop-a.box", dir.file("loop-b.box"));
    Status loop = writeFileAtomically(dir.file("loop-a.box"), bytes);
    EXPECT_FALSE(loop.ok());
    EXPECT_EQ(loop.reason, "too many levels of symbolic links");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("loop-a.box")));

    Status isDir = writeFileAtomically(dir.file("later"), bytes);
    EXPECT_EQ(isDir.reason, "is a directory");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("later")));

    // A FIFO with a reader: the bytes go through it, and it stays a FIFO.
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(writeFileAtomically(fifo, bytes).ok());
    char got[8] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 3);
    ::close(reader);
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // Write permission counts even where the folder would let a rename replace the file;
    // root is let through by the system itself.
    if (::geteuid() != 0) {
        const std::string locked = dir.write("locked.box", "keep");
        ::chmod(locked.c_str(), 0444);
        Status denied = writeFileAtomically(locked, bytes);
        EXPECT_EQ(denied.reason, "permission denied");
        EXPECT_EQ(TempDir::read(locked).size(), 4u);
    }
}

// A write killed between naming its temporary and renaming it leaves ".NAME.XXXXXXXX.part";
// the next write of that file removes it, and leaves alone a live writer's temporary (it is
// locked), another user's, and the user's own files of like names.
TEST(AtomicFile, TheNextWriteRemovesATemporaryAKilledWriteLeft) {
    TempDir dir;
    const std::string box = dir.write("x.box", "old");
    const std::string stale = dir.write(".x.box.k1ll3d00.part", "killed");
    const std::string live = dir.write(".x.box.l1ve0000.part", "live");
    const std::string others = dir.write(".x.box.0th3rs00.part", "another user's");
    const std::vector<std::string> kept = {live, dir.write("x.box.20240101", "a backup"),
                                           dir.write(".x.box.bak.part", "mine"),
                                           dir.write(".y.box.k1ll3d00.part", "another box's")};
    int held = ::open(live.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(others.c_str(), 65534, 65534), 0);
    }
    const std::uint8_t bytes[] = {'n', 'e', 'w'};
    ASSERT_TRUE(writeFileAtomically(box, bytes).ok());
    EXPECT_FALSE(std::filesystem::exists(stale));
    for (const auto& k : kept)
        EXPECT_TRUE(std::filesystem::exists(k)) << k;
    EXPECT_EQ(std::filesystem::exists(others), root);
    ::close(held);
    // Let go of, the live one is stale too.
    removeStaleTemporaries(box);
    EXPECT_FALSE(std::filesystem::exists(live));
}
