// Whole-file writes: replaced in one step, through symbolic links, mode kept.
#include "platform/atomicfile.h"

#include "support/tempdir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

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
