// MD5 and SHA-1 against the published test vectors and against md5sum and sha1sum, and
// the framing of bytes given in pieces of every awkward size.
#include "platform/atomicfile.h"
#include "platform/checksums.h"
#include "support/fatfixture.h"
#include "support/shell.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace floppex;
using namespace floppex::test;

namespace {

// Compares checksumsOf, which takes a whole buffer, and ChecksumRun, which takes it in pieces,
// with digests from elsewhere: fixed vectors, generated bytes at chosen lengths, and unpacked
// floppy images. Where a tool is the judge, the bytes lie in a file under a TempDir and the first
// word the tool prints is the digest expected. Those tests skip when a tool is missing; the fixed
// vectors need none.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The first word of a digest tool's line for a file.
std::string toolDigest(const std::string& tool, const std::string& path) {
    std::string line = runCommand(tool + " " + shellQuote(path));
    // With no space in the line, find gives npos and the whole line is returned, so output of
    // another form shows up as a mismatch.
    return line.substr(0, line.find(' '));
}

// A xorshift generator with a fixed start, so each run tests the same bytes and a failure can be
// repeated. The start must not be zero: shifts and xors of zero stay zero.
std::vector<std::uint8_t> pattern(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    std::uint32_t x = 2463534242u;
    for (auto& b : v) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    return v;
}

} // namespace

TEST(Checksums, PublishedTestVectors) {
    struct Case {
        // An empty digest means that the case has no value for that algorithm; its comparison is
        // then left out, while the size is still checked.
        std::string text, md5, sha1;
    };
    const std::string digits =
        "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"a", "0cc175b9c0f1b6a831c399e269772661", ""},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", ""},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b", ""},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f", ""},
        {digits, "57edf4a22be3c955ac49da2e2107b67a", ""},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "", "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Case& c : cases) {
        const Checksums sums = checksumsOf(bytesOf(c.text));
        // Cut to 20 characters, so that a failure on the million letters stays readable.
        const std::string shown = c.text.substr(0, 20);
        if (!c.md5.empty()) {
            EXPECT_EQ(sums.md5, c.md5) << shown;
        }
        if (!c.sha1.empty()) {
            EXPECT_EQ(sums.sha1, c.sha1) << shown;
        }
        EXPECT_EQ(sums.size, c.text.size());
    }
}

// Every length about the padding's edges (55, 56, 64 bytes and their multiples), whole and
// in pieces that straddle the blocks, beside md5sum and sha1sum of the same file.
TEST(Checksums, PaddingEdgesAndPiecesMatchTheTools) {
    if (!haveTool("md5sum") || !haveTool("sha1sum")) GTEST_SKIP() << "md5sum or sha1sum missing";
    TempDir dir;
    const std::vector<std::uint8_t> all = pattern(200);
    // The padding adds one marker byte and an eight-byte length: 55 + 9 = 64 just fills a block,
    // while 56 needs a second one. 119 and 120 are the same edge one block later.
    for (std::size_t n :
         {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 129u, 200u}) {
        const std::vector<std::uint8_t> bytes(all.begin(),
                                              all.begin() + static_cast<std::ptrdiff_t>(n));
        const std::string path = dir.write("f" + std::to_string(n), bytes);
        const std::string md5 = toolDigest("md5sum", path);
        const std::string sha1 = toolDigest("sha1sum", path);
        const Checksums whole = checksumsOf(bytes);
        EXPECT_EQ(whole.md5, md5) << n << " bytes";
        EXPECT_EQ(whole.sha1, sha1) << n << " bytes";
        for (std::size_t piece : {1u, 7u, 63u, 64u, 65u}) {
            ChecksumRun run;
            // The last piece is cut to what is left: 129 bytes in pieces of 63 go in as 63, 63 and
            // 3. For n = 0 nothing is added, and finish works on an empty run.
            for (std::size_t at = 0; at < n; at += piece)
                run.add(std::span(bytes).subspan(at, std::min(piece, n - at)));
            const Checksums pieces = run.finish();
            EXPECT_EQ(pieces.md5, md5) << n << " bytes in pieces of " << piece;
            EXPECT_EQ(pieces.sha1, sha1) << n << " bytes in pieces of " << piece;
            // Neither tool gives a CRC-32, so the pieces are held against the whole buffer's value
            // only.
            EXPECT_EQ(pieces.crc32, whole.crc32);
        }
    }
}

// Real floppy images of other projects, as md5sum and sha1sum see them.
TEST(Checksums, RealImagesMatchTheTools) {
    const std::filesystem::path made = std::filesystem::path(FLOPPEX_REALWORLD) / "made";
    if (!std::filesystem::is_directory(made)) GTEST_SKIP() << "no real images beside the checkout";
    if (!haveTool("md5sum") || !haveTool("sha1sum") || !haveTool("gzip"))
        GTEST_SKIP() << "md5sum, sha1sum or gzip missing";
    TempDir dir;
    int seen = 0;
    for (const auto& e : std::filesystem::directory_iterator(made)) {
        if (e.path().extension() != ".gz") continue;
        // stem takes off just the last extension: a.img.gz is unpacked as a.img.
        const std::string image = dir.file(e.path().stem().string());
        ASSERT_EQ(
            shell("gzip -dc " + shellQuote(e.path().string()) + " > " + shellQuote(image)).code, 0);
        auto bytes = readFileBytes(image);
        ASSERT_TRUE(bytes) << image;
        const Checksums sums = checksumsOf(*bytes);
        EXPECT_EQ(sums.md5, toolDigest("md5sum", image)) << image;
        EXPECT_EQ(sums.sha1, toolDigest("sha1sum", image)) << image;
        ++seen;
    }
    // A folder without a .gz file fails here; otherwise the test would pass having compared
    // nothing.
    EXPECT_GT(seen, 0);
}
