// The host-directory volume: DOS names, attributes, dates, sizes and order as a scan
// sees them, on real files in a temporary folder.
#include "platform/hostvolume.h"
#include "support/tempdir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utime.h>

using namespace floppex;
using namespace floppex::test;

namespace {

// Uses EXPECT because ASSERT cannot stand in a function that returns a value. After a failed
// listing the test goes on with whatever is in out.
std::vector<DirEntry> listing(HostVolume& v, std::string_view path = "\\") {
    std::vector<DirEntry> out;
    EXPECT_TRUE(v.list(path, out)) << path;
    return out;
}

std::vector<std::string> namesOf(const std::vector<DirEntry>& entries) {
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (const auto& e : entries)
        out.push_back(e.name);
    return out;
}

// The result points into the vector passed in and is valid only as long as that vector. Called on
// a temporary listing, it must be used within the same expression.
const DirEntry* find(const std::vector<DirEntry>& entries, std::string_view name) {
    for (const auto& e : entries)
        if (e.name == name) return &e;
    return nullptr;
}

// The iterator's own descriptor is in the folder it reads, so each count is one too high. Only
// differences between two counts mean anything, and there the extra one cancels out.
std::size_t openDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& fd : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

} // namespace

// A name that is valid once upper-cased keeps its form unless it is taken: readme.txt gets a
// number only because README.TXT is there. Otherwise the last dot starts the extension, other dots
// and spaces drop out, + and = become underscores, and the base is cut to make room for ~1. When
// nothing is left, as with three dots, an underscore stands in.
TEST(ShortNames, ValidNamesStayAndOthersGetNumberedForms) {
    struct Case {
        std::vector<std::string> in, out;
    } cases[] = {
        {{"README.TXT", "readme.txt"}, {"README.TXT", "README~1.TXT"}},
        {{"Long File Name.text"}, {"LONGFI~1.TEX"}},
        {{"LongFileName.txt", "LongFileNumber.txt"}, {"LONGFI~1.TXT", "LONGFI~2.TXT"}},
        {{"LONGFI~1.TXT", "LongFileName.txt"}, {"LONGFI~1.TXT", "LONGFI~2.TXT"}},
        {{"archive.tar.gz"}, {"ARCHIV~1.GZ"}},
        {{".bashrc"}, {"BASHRC~1"}},
        {{"a+b=c.txt"}, {"A_B_C~1.TXT"}},
        {{"NAME."}, {"NAME~1"}},
        {{"..."}, {"_~1"}},
        {{"caf\xE9.txt"}, {"CAF\xE9.TXT"}}, // Windows-1252 letters stand in short names
        {{"GAMES", "x.y.z"}, {"GAMES", "XY~1.Z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in[0]);
        EXPECT_EQ(shortNamesFor(c.in), c.out);
    }
    // Ten and more of a kind shorten the base to make room for the number.
    std::vector<std::string> many;
    many.reserve(12);
    for (int i = 0; i < 12; ++i)
        many.push_back("Document number " + std::to_string(i) + ".doc");
    auto s = shortNamesFor(many);
    // Numbered in name order: 0, 1, 10, 11, 2, ... 9.
    EXPECT_EQ(s[0], "DOCUME~1.DOC");
    EXPECT_EQ(s[10], "DOCUME~3.DOC");
    // In name order 7 comes tenth, after 0, 1, 10, 11 and 2 to 6. The two-digit number leaves five
    // letters of the base: DOCUM, the tilde and 10 make eight characters.
    EXPECT_EQ(s[7], "DOCUM~10.DOC");
    EXPECT_EQ(s[9], "DOCUM~12.DOC");
}

TEST(ShortNames, ManyLongNamesOfOneStemAreNumberedOnInNameOrder) {
    // 1,200 names of one stem, a valid name that holds one of their numbers, and names of
    // another stem whose shortened forms meet theirs once the number takes more places.
    std::vector<std::string> names;
    names.reserve(1205);
    for (int i = 0; i < 1200; ++i)
        names.push_back("Photo number " + std::to_string(i) + ".jpeg");
    for (int i = 0; i < 3; ++i)
        names.push_back("Photonx " + std::to_string(i) + ".jpeg");
    names.push_back("PHOTON~3.JPE");
    names.push_back("Zebra stripes.jpeg"); // a stem of its own starts at 1
    const auto shorts = shortNamesFor(names);
    // Builds the expected name for number k by cutting the stem so that letters, tilde and digits
    // fill eight characters: 7 gives PHOTON~7, 12 gives PHOTO~12 and 1201 gives PHO~1201.
    auto form = [](unsigned k) {
        std::string n = std::to_string(k);
        return std::string("PHOTONU", 8 - (n.size() + 1)) + "~" + n + ".JPE";
    };
    std::vector<std::size_t> order(1200);
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // order[j] becomes the index of the name that is j-th in name order. Numbers follow that order
    // and not the order of the input, where number 10 comes long after number 2.
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
    for (std::size_t j = 0; j < order.size(); ++j) {
        // Ranks 0 and 1 get 1 and 2, rank 2 skips to 4, and the last rank, 1199, gets 1201.
        const auto k = static_cast<unsigned>(j < 2 ? j + 1 : j + 2); // 3 is taken
        EXPECT_EQ(shorts[order[j]], form(k)) << names[order[j]];
    }
    // PHOTON~1 to PHO~1201 are all taken by then.
    EXPECT_EQ(shorts[1200], "PHO~1202.JPE");
    // Photonx shortens to the same letters as the photo names, so its three names continue with
    // 1202, 1203 and 1204.
    EXPECT_EQ(shorts[1202], "PHO~1204.JPE");
    EXPECT_EQ(shorts[1203], "PHOTON~3.JPE");
    EXPECT_EQ(shorts[1204], "ZEBRAS~1.JPE");
}

TEST(HostVolume, ListsSortedDosNamesWithAttributesDatesAndSizes) {
    TempDir dir;
    dir.write("d/zeta.txt", std::string(5, 'z'));
    dir.write("d/Alpha Long Name.txt", "a");
    dir.write("d/.hidden", "h");
    dir.write("d/SUB/inner.txt", "i");
    // Names are UTF-8 on disk and Windows-1252 in the listing, so the two bytes of this letter
    // become the single byte E9. Characters without a place in that code page become one
    // underscore each, which is how the CJK name below ends up as two.
    dir.write("d/caf\xC3\xA9.txt", "c");              // é
    dir.write("d/\xC3\xA9t\xC3\xA9.txt", "e");        // sorts after every ASCII name
    dir.write("d/\xE6\x97\xA5\xE6\x9C\xAC.txt", "j"); // two CJK characters
    dir.write("d/ro.txt", "r");
    ::chmod(dir.file("d/ro.txt").c_str(), 0444);
    struct utimbuf t {};
    t.modtime = 946782245; // 2000-01-02 03:04:05 UTC
    ::utime(dir.file("d/zeta.txt").c_str(), &t);
    t.modtime = 0; // 1970
    ::utime(dir.file("d/SUB/inner.txt").c_str(), &t);

    HostVolume v(dir.file("d"));
    ASSERT_TRUE(v.ready());
    auto e = listing(v);
    EXPECT_EQ(namesOf(e),
              (std::vector<std::string>{"ALPHAL~1.TXT", "CAF\xE9.TXT", "HIDDEN~1", "RO.TXT", "SUB",
                                        "ZETA.TXT", "__.TXT", "\xE9T\xE9.TXT"}));
    // Attributes are DOS bits: 0x20 archive, 0x10 directory, 0x02 hidden and 0x01 read-only. A
    // leading dot makes a file hidden and mode 0444 makes it read-only, each added to the archive
    // bit, as in 0x22 and 0x21.
    EXPECT_EQ(find(e, "ZETA.TXT")->attribute, 0x20);
    EXPECT_EQ(find(e, "ZETA.TXT")->size, 5);
    // The expected stamp is packed from the same moment in local time, so the check holds in
    // whatever time zone the test runs.
    EXPECT_EQ(find(e, "ZETA.TXT")->dateTime, packLocalTime(946782245));
    EXPECT_EQ(find(e, "SUB")->attribute, 0x10);
    EXPECT_EQ(find(e, "SUB")->size, 0);
    EXPECT_EQ(find(e, "HIDDEN~1")->attribute, 0x22);
    EXPECT_EQ(find(e, "RO.TXT")->attribute, 0x21);
    auto sub = listing(v, "\\sub\\");
    ASSERT_EQ(sub.size(), 1u);
    // DOS dates begin in 1980, so the file time of 1970 is raised to the first day that can be
    // stored.
    EXPECT_EQ(sub[0].dateTime, packDateTime(1980, 1, 1));
}

TEST(HostVolume, LinksAndSpecialFiles) {
    TempDir dir;
    dir.write("d/real.txt", "data");
    dir.write("d/sub/x.txt", "x");
    ASSERT_EQ(::symlink("real.txt", dir.file("d/link.txt").c_str()), 0);
    // This link points back at its own folder. If it were listed as a directory, a scan that goes
    // down into subfolders would never come to an end.
    ASSERT_EQ(::symlink(".", dir.file("d/sub/loop").c_str()), 0);
    ASSERT_EQ(::symlink("missing", dir.file("d/broken").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.file("d/fifo").c_str(), 0644), 0);
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string sockPath = dir.file("d/sock");
    // sun_path is a short fixed array. If the temporary folder's path is too long for it, no
    // socket is made, and the expected listing is the same either way.
    if (sockPath.size() < sizeof addr.sun_path) {
        std::strcpy(addr.sun_path, sockPath.c_str());
        ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    }
    HostVolume v(dir.file("d"));
    EXPECT_EQ(namesOf(listing(v)), (std::vector<std::string>{"LINK.TXT", "REAL.TXT", "SUB"}));
    // A link to a file shows the size of its target, the 4 bytes of "data", and not the length of
    // the link's own text.
    EXPECT_EQ(find(listing(v), "LINK.TXT")->size, 4);
    EXPECT_EQ(namesOf(listing(v, "\\SUB\\")), (std::vector<std::string>{"X.TXT"}));
    ::close(s);
}

TEST(HostVolume, OpensFilesByDosNameAndRefusesDirectories) {
    TempDir dir;
    dir.write("d/Some Folder/Long Name Here.bin", std::string("0123456789"));
    HostVolume v(dir.file("d"));
    auto f = v.open("\\SOMEFO~1\\", "longna~1.bin");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->size(), 10u);
    char buf[4] = {};
    EXPECT_EQ(f->readAt(3, buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "3456");
    // Reads return the bytes actually there: from offset 8 of 10 only two are left, and past the
    // end the count is 0 rather than an error.
    EXPECT_EQ(f->readAt(8, buf, 4), 2u);
    EXPECT_EQ(f->readAt(100, buf, 4), 0u);
    EXPECT_FALSE(v.open("\\", "SOMEFO~1"));
    EXPECT_FALSE(v.open("\\", "NOSUCH.TXT"));
    EXPECT_FALSE(v.open("\\NOSUCH\\", "X"));
    std::vector<DirEntry> out;
    EXPECT_FALSE(v.list("\\NOSUCH\\", out));
    // A step to the parent folder is refused like an unknown name.
    EXPECT_FALSE(v.list("\\..\\", out));
}

TEST(HostVolume, DescriptorsStayBoundedAndCloseWithTheVolume) {
    // More subdirectories than the volume keeps open, so that it has to close some.
    constexpr int kDirs = 150;
    TempDir dir;
    for (int i = 0; i < kDirs; ++i)
        dir.write("d/D" + std::to_string(i) + "/F.TXT", "f");
    // Taken before the volume exists, so whatever the later counts show above it belongs to the
    // volume and the files opened through it.
    const std::size_t before = openDescriptors();
    {
        HostVolume v(dir.file("d"));
        for (int i = 0; i < kDirs; ++i) {
            std::string path = "\\D" + std::to_string(i) + "\\";
            EXPECT_EQ(listing(v, path).size(), 1u) << path;
            auto f = v.open(path, "F.TXT");
            ASSERT_TRUE(f) << path;
            char c = 0;
            EXPECT_EQ(f->readAt(0, &c, 1), 1u);
        }
        // Two levels deep, the root holds 150 folders with one file in each, which makes 300
        // entries.
        EXPECT_EQ(v.countEntries("\\", 2), 2 * kDirs);
        // Listed again: one whose descriptor was closed meanwhile, one still open and read
        // to its end, and the root.
        EXPECT_EQ(listing(v, "\\D0\\").size(), 1u);
        EXPECT_EQ(listing(v, "\\D149\\").size(), 1u);
        EXPECT_EQ(listing(v, "\\").size(), std::size_t{kDirs});
        // One descriptor kept for each visited folder would reach this limit, so staying below it
        // shows that some were closed.
        EXPECT_LT(openDescriptors(), before + kDirs);
        auto held = v.open("\\D0\\", "F.TXT");
        ASSERT_TRUE(held);
        // Counted after the open, so a folder descriptor opened on the way is already included and
        // the reset can give back only the file's own.
        auto withFile = openDescriptors();
        held.reset();
        EXPECT_EQ(openDescriptors(), withFile - 1);
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST(HostVolume, OpenersOpenOnAnotherThreadAfterTheirFolderWasClosed) {
    // The openers of D0 outlive its descriptor in the volume's cache of open folders.
    constexpr int kDirs = 150;
    TempDir dir;
    for (int i = 0; i < kDirs; ++i)
        dir.write("d/D" + std::to_string(i) + "/Long File Name.txt", "file " + std::to_string(i));
    const std::size_t before = openDescriptors();
    {
        HostVolume v(dir.file("d"));
        // An opener is made now and opens its file only when called. One for a missing file or
        // folder is still callable and reports the failure by returning null.
        FileOpener first = v.opener("\\D0\\", "LONGFI~1.TXT");
        FileOpener missing = v.opener("\\D0\\", "NOSUCH.TXT");
        FileOpener noFolder = v.opener("\\NOSUCH\\", "X");
        ASSERT_TRUE(first && missing && noFolder);
        // Visiting the other 149 folders pushes D0 out of the cache before its openers are used.
        for (int i = 1; i < kDirs; ++i)
            ASSERT_TRUE(v.open("\\D" + std::to_string(i) + "\\", "LONGFI~1.TXT"));
        std::string text;
        // Both start as true, so the checks below pass only if the thread really called the
        // openers and got null.
        bool missingOpened = true, noFolderOpened = true;
        std::thread([&] {
            if (auto f = first()) {
                text.resize(f->size());
                f->readAt(0, text.data(), text.size());
            }
            missingOpened = missing() != nullptr;
            noFolderOpened = noFolder() != nullptr;
        }).join();
        EXPECT_EQ(text, "file 0");
        EXPECT_FALSE(missingOpened);
        EXPECT_FALSE(noFolderOpened);
    }
    EXPECT_EQ(openDescriptors(), before); // the openers' copy went with them
}

TEST(HostVolume, SameContentsGiveTheSameShortNames) {
    TempDir dir;
    std::vector<std::string> names = {"Long name one.txt", "Long name two.txt", "Long name 3.txt",
                                      "LONGNA~1.TXT"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        dir.write("a/" + names[i], "x");
        // Fills b in the reverse order of a, since the file system may hand entries over in an
        // order that depends on how they were created. The short names must not depend on it.
        dir.write("b/" + names[names.size() - 1 - i], "x");
    }
    HostVolume a(dir.file("a")), b(dir.file("b"));
    EXPECT_EQ(namesOf(listing(a)), namesOf(listing(b)));
}

TEST(HostVolume, FreeSpaceAndAMissingRoot) {
    TempDir dir;
    HostVolume v(dir.path());
    std::int64_t free = v.freeBytes();
    EXPECT_GT(free, 0);
    // Free space is capped at the largest signed 32-bit number, however much the disk has left.
    EXPECT_LE(free, 2147483647);
    HostVolume missing(dir.file("nope"));
    EXPECT_FALSE(missing.ready());
    // A missing root does not stop the volume from being constructed. It shows in ready(), in -1
    // for the free space, which sets it apart from a full disk with 0, and in failed listings.
    EXPECT_EQ(missing.freeBytes(), -1);
    std::vector<DirEntry> out;
    EXPECT_FALSE(missing.list("\\", out));
}

TEST(HostVolume, SizesPastTwoGigabytesAreClamped) {
    TempDir dir;
    std::string p = dir.write("d/big.bin", std::string());
    // Extending with truncate normally leaves a hole, so the file reports 3221225472 bytes while
    // taking up hardly any disk space.
    ASSERT_EQ(::truncate(p.c_str(), 3LL * 1024 * 1024 * 1024), 0);
    HostVolume v(dir.file("d"));
    auto e = listing(v);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].size, 2147483647);
}

TEST(HostVolume, VfatMountGivesTheRealShortNames) {
    TempDir dir;
    std::string img = dir.file("v.img"), mnt = dir.file("mnt");
    ::mkdir(mnt.c_str(), 0755);
    std::string make = "mkfs.fat -C '" + img + "' 1440 >/dev/null 2>&1 && mount -o loop '" + img +
                       "' '" + mnt + "' >/dev/null 2>&1";
    // Needs mkfs.fat and the right to mount, which an ordinary user rarely has, so a failure here
    // skips the test instead of failing it.
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "cannot mount a vfat image here";
    dir.write("mnt/Long File Name.txt", "x");
    dir.write("mnt/SHORT.TXT", "y");
    HostVolume v(mnt);
    EXPECT_TRUE(v.onVfat());
    EXPECT_EQ(namesOf(listing(v)), (std::vector<std::string>{"LONGFI~1.TXT", "SHORT.TXT"}));
    // Masked so that only the archive bit counts, whatever other attributes the mounted file
    // system reports.
    EXPECT_EQ(listing(v)[1].attribute & 0x20, 0x20);
    EXPECT_EQ(std::system(("umount '" + mnt + "'").c_str()), 0);
}
