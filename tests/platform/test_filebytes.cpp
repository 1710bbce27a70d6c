// Reading a file once: mapped when it is a regular file, read otherwise, and the part
// already read let go without changing what the bytes are.
#include "platform/filebytes.h"

#include "platform/atomicfile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cerrno>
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
