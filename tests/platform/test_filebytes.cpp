// Reading a file once: mapped when it is a regular file, read otherwise, and the part
// already read let go without changing what the bytes are.
#include "platform/filebytes.h"

#include "platform/atomicfile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace floppex {
namespace {

TEST(FileBytes, RegularFilesAreMappedOthersRead) {
    test::TempDir dir;
    std::vector<std::uint8_t> big(9u << 20);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
    auto mapped = FileBytes::open(dir.write("big.box", big));
    ASSERT_TRUE(mapped.ok());
    EXPECT_TRUE(mapped->mapped());
    ASSERT_EQ(mapped->bytes().size(), big.size());
    // Letting go of the first 8 MB keeps every byte as it was: they are read again.
    mapped->release(8u << 20);
    mapped->release(100); // behind what was let go: nothing happens
    EXPECT_TRUE(std::equal(big.begin(), big.end(), mapped->bytes().begin()));

    auto small = FileBytes::open(dir.write("small.box", std::string(1000, 's')));
    ASSERT_TRUE(small.ok());
    EXPECT_FALSE(small->mapped());
    EXPECT_EQ(small->bytes().size(), 1000u);

    auto empty = FileBytes::open(dir.write("empty.box", std::vector<std::uint8_t>{}));
    ASSERT_TRUE(empty.ok());
    EXPECT_FALSE(empty->mapped());
    EXPECT_TRUE(empty->bytes().empty());

    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    if (::fork() == 0) {
        int fd = ::open(fifo.c_str(), O_WRONLY);
        [[maybe_unused]] auto n = ::write(fd, "through a pipe", 14);
        ::_exit(0);
    }
    auto piped = FileBytes::open(fifo);
    ::wait(nullptr);
    ASSERT_TRUE(piped.ok());
    EXPECT_FALSE(piped->mapped());
    EXPECT_EQ(std::string(piped->bytes().begin(), piped->bytes().end()), "through a pipe");

    // A moved mapping keeps its bytes; the one moved from has none.
    FileBytes moved = std::move(*mapped);
    EXPECT_EQ(moved.bytes().size(), big.size());
    EXPECT_TRUE(mapped->bytes().empty());
}

// Another program cuts a mapped file short (cp over it, truncate) while it is read: the
// pages past its new end read as zeros and the bytes say they faulted, where the program
// was killed by a bus error before. A file read into memory keeps what was read.
TEST(FileBytes, AFileCutShortWhileMappedReadsAsZerosAndSaysSo) {
    test::TempDir dir;
    const std::vector<std::uint8_t> big(3u << 20, 0xA5);
    const std::string path = dir.write("big.box", big);
    auto mapped = FileBytes::open(path);
    ASSERT_TRUE(mapped.ok());
    ASSERT_TRUE(mapped->mapped());
    EXPECT_FALSE(mapped->faulted());
    const auto before = mapped->stampNow();
    ASSERT_EQ(::truncate(path.c_str(), 4096), 0);
    std::span<const std::uint8_t> bytes = mapped->bytes();
    EXPECT_EQ(bytes[100], 0xA5); // the page still in the file
    EXPECT_EQ(bytes[bytes.size() - 1], 0);
    EXPECT_TRUE(mapped->faulted());
    EXPECT_NE(mapped->stampNow(), before);
    EXPECT_EQ(mapped->stampNow()->size, 4096);
    std::uint8_t now[8];
    EXPECT_EQ(mapped->readNow(4090, now, sizeof now), 6u);

    // Two mappings cut at once each see their own fault; one left whole sees none.
    const std::string a = dir.write("a.box", big), b = dir.write("b.box", big),
                      c = dir.write("c.box", big);
    auto ma = FileBytes::open(a), mb = FileBytes::open(b), mc = FileBytes::open(c);
    ASSERT_TRUE(ma.ok() && mb.ok() && mc.ok());
    ASSERT_EQ(::truncate(a.c_str(), 0), 0);
    ASSERT_EQ(::truncate(b.c_str(), 0), 0);
    unsigned sum = 0;
    for (auto* m : {&*ma, &*mb, &*mc})
        sum += m->bytes()[2u << 20];
    EXPECT_EQ(sum, 0xA5u);
    EXPECT_TRUE(ma->faulted());
    EXPECT_TRUE(mb->faulted());
    EXPECT_FALSE(mc->faulted());

    // A bus error that is no mapping's still kills, as it did before.
    EXPECT_DEATH(::raise(SIGBUS), "");
}

TEST(FileBytes, WhyAFileCannotBeRead) {
    test::TempDir dir;
    auto missing = FileBytes::open(dir.file("none.box"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.status.code, status::InitError);
    EXPECT_EQ(missing.status.reason, errorText(ENOENT));
    auto folder = FileBytes::open(dir.path());
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.status.reason, errorText(EISDIR));
}

} // namespace
} // namespace floppex
