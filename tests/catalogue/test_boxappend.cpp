// Saving a box that only gained disks: the new disks go past the list and then the header,
// in place; any other change writes the file anew. A writer killed at any moment leaves the
// old box or the new one, whole.
#include "catalogue/boxfile.h"
#include "support/boxbytes.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace floppex {
namespace {

using test::TempDir;

std::unique_ptr<DiskRecord> numberedDisk(int n) {
    auto d = DiskRecord::create("Disk " + std::to_string(n), "/home/me");
    d->freeSpace = n;
    d->directoryIndexFor("\\");
    for (int i = 0; i <= n % 7; ++i)
        d->files.append(FileEntry::make(0x20, packDateTime(1990, 1, 1 + i), n * 100 + i,
                                        "F" + std::to_string(n) + "_" + std::to_string(i) + ".TXT",
                                        1, 0, -1));
    return d;
}

StorageBox readBack(const std::string& path) {
    StorageBox b;
    b.path = path;
    BoxReadResult r = readBoxFile(b, {"/home/me"});
    EXPECT_TRUE(r.ok()) << path;
    return b;
}

// An open descriptor tells a file written in place (it sees the new bytes) from one
// replaced by a new file (it keeps the old one; inode numbers may come back at once).
class HeldFile {
public:
    explicit HeldFile(const std::string& path)
        : m_path(path), m_fd(::open(path.c_str(), O_RDONLY)) {}
    ~HeldFile() { ::close(m_fd); }
    bool writtenInPlace() const {
        std::vector<std::uint8_t> held(1 << 20);
        held.resize(static_cast<std::size_t>(::pread(m_fd, held.data(), held.size(), 0)));
        return held == TempDir::read(m_path);
    }

private:
    std::string m_path;
    int m_fd;
};

TEST(BoxAppend, OnlyNewDisksAreWrittenInPlaceAndTheBytesAreThoseOfAWholeSave) {
    struct Case {
        const char* name;
        std::function<void(StorageBox&, const std::string& path)> change;
        bool inPlace;
    } cases[] = {
        {"one disk added",
         [](StorageBox& b, const std::string&) { b.disks.append(numberedDisk(3)); }, true},
        {"past the list's capacity",
         [](StorageBox& b, const std::string&) {
             for (int i = 3; i < 103; ++i)
                 b.disks.append(numberedDisk(i));
         },
         true},
        {"a disk changed as well",
         [](StorageBox& b, const std::string&) {
             b.disks[0]->comment = "changed";
             b.disks[0]->saved = false;
             b.disks.append(numberedDisk(3));
         },
         false},
        {"a disk deleted, two added",
         [](StorageBox& b, const std::string&) {
             b.disks.items().erase(b.disks.items().begin() + 1);
             b.disks.append(numberedDisk(3));
             b.disks.append(numberedDisk(4));
         },
         false},
        {"the file changed since it was read",
         [](StorageBox& b, const std::string& path) {
             StorageBox other = readBack(path);
             other.disks.append(numberedDisk(9));
             ASSERT_TRUE(saveBoxAs(other, path).ok());
             b.disks.append(numberedDisk(3));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        StorageBox box;
        box.path = dir.file("a.box");
        box.disks.append(numberedDisk(1));
        box.disks.append(numberedDisk(2));
        ASSERT_TRUE(saveBox(box).ok());
        StorageBox opened = readBack(box.path);
        HeldFile before(box.path);
        c.change(opened, box.path);
        ASSERT_TRUE(saveBox(opened).ok());
        EXPECT_EQ(before.writtenInPlace(), c.inPlace);
        EXPECT_TRUE(opened.clean);
        EXPECT_FALSE(opened.hasUnsavedChanges());
        EXPECT_EQ(TempDir::read(box.path), encodeDiskList(opened.disks));
        // The next addition appends again, to the file as it now is.
        HeldFile saved(box.path);
        opened.disks.append(numberedDisk(200));
        ASSERT_TRUE(saveBox(opened).ok());
        EXPECT_TRUE(saved.writtenInPlace());
        EXPECT_EQ(TempDir::read(box.path), encodeDiskList(opened.disks));
    }
}

TEST(BoxAppend, BytesLeftPastTheListByAnInterruptedAppendAreWrittenOver) {
    TempDir dir;
    StorageBox box;
    box.path = dir.file("a.box");
    box.disks.append(numberedDisk(1));
    ASSERT_TRUE(saveBox(box).ok());
    // An append that stopped before its header: half a disk past the list.
    auto bytes = TempDir::read(box.path);
    const std::size_t whole = bytes.size();
    DiskList more(100, 50);
    more.append(numberedDisk(1));
    more.append(numberedDisk(2));
    auto two = encodeDiskList(more);
    bytes.insert(bytes.end(), two.begin() + static_cast<std::ptrdiff_t>(whole),
                 two.begin() + static_cast<std::ptrdiff_t>(whole + 40));
    dir.write("a.box", bytes);

    StorageBox opened = readBack(box.path);
    ASSERT_EQ(opened.disks.size(), 1);
    opened.disks.append(numberedDisk(5));
    ASSERT_TRUE(saveBox(opened).ok());
    StorageBox again = readBack(box.path);
    ASSERT_EQ(again.disks.size(), 2);
    EXPECT_EQ(again.disks[1]->title.view(), "Disk 5");
    EXPECT_EQ(encodeDiskList(again.disks), encodeDiskList(opened.disks));
}

TEST(BoxAppend, ABoxReadWithItsHeadersAloneCanOnlyGainDisks) {
    TempDir dir;
    StorageBox box;
    box.path = dir.file("h.box");
    for (int i = 1; i <= 3; ++i)
        box.disks.append(numberedDisk(i));
    box.disks[1]->comment = "second";
    ASSERT_TRUE(saveBox(box).ok());

    StorageBox headers;
    headers.path = box.path;
    BoxReadOptions options{"/home/me"};
    options.depth = ReadDepth::Headers;
    ASSERT_TRUE(readBoxFile(headers, options).ok());
    EXPECT_TRUE(headers.headersOnly);
    ASSERT_EQ(headers.disks.size(), 3);
    EXPECT_EQ(headers.disks[1]->title.view(), "Disk 2");
    EXPECT_EQ(headers.disks[1]->comment.view(), "second");
    EXPECT_EQ(headers.disks[1]->freeSpace, 2);
    EXPECT_EQ(headers.disks[1]->files.size(), 0);

    EXPECT_FALSE(canAppendNewDisks(headers)); // nothing new yet
    headers.disks.append(numberedDisk(4));
    EXPECT_TRUE(canAppendNewDisks(headers));
    ASSERT_TRUE(saveBox(headers).ok());
    box.disks.append(numberedDisk(4));
    EXPECT_EQ(TempDir::read(box.path), encodeDiskList(box.disks));

    // Anything but an addition would lose the entries not read: it is refused.
    headers.disks[0]->saved = false;
    headers.disks.append(numberedDisk(5));
    EXPECT_FALSE(canAppendNewDisks(headers));
    Status refused = saveBox(headers);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.reason, kHeadersOnlyReason);
    EXPECT_FALSE(saveBoxAs(headers, dir.file("other.box")).ok());
    EXPECT_EQ(TempDir::read(box.path), encodeDiskList(box.disks));
    EXPECT_FALSE(std::filesystem::exists(dir.file("other.box")));
}

TEST(BoxAppend, AWriterKilledAtAnyMomentLeavesAWholeBox) {
    TempDir dir;
    const std::string path = dir.file("k.box");
    {
        StorageBox box;
        box.path = path;
        box.disks.append(numberedDisk(0));
        ASSERT_TRUE(saveBox(box).ok());
    }
    std::mt19937 random(20261224);
    int seen = 1;
    for (int round = 0; round < 120; ++round) {
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(started[0]);
            // Appends disk after disk; every fifth save also changes a disk, so the whole
            // box is written anew through its temporary file.
            StorageBox box;
            box.path = path;
            if (!readBoxFile(box, {"/home/me"}).ok()) ::_exit(2);
            for (int n = box.disks.size();; ++n) {
                if (n % 5 == 0) {
                    box.disks[0]->freeSpace += 1;
                    box.disks[0]->saved = false;
                }
                box.disks.append(numberedDisk(n));
                if (!saveBox(box).ok()) ::_exit(3);
                if (started[1] >= 0) { // one save done: the kill comes among the next ones
                    [[maybe_unused]] auto n1 = ::write(started[1], "s", 1);
                    ::close(started[1]);
                    started[1] = -1;
                }
            }
        }
        ::close(started[1]);
        char mark = 0;
        ASSERT_EQ(::read(started[0], &mark, 1), 1)
            << "round " << round << ": the writer did not start";
        ::close(started[0]);
        timespec pause{0, static_cast<long>(std::uniform_int_distribution<int>(0, 4000)(random)) *
                              1000};
        ::nanosleep(&pause, nullptr);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the writer stopped by itself";

        StorageBox box = readBack(path);
        ASSERT_GT(box.disks.size(), seen) << "round " << round; // its first save at least
        for (int i = 1; i < box.disks.size(); ++i) {
            auto expected = numberedDisk(i);
            const DiskRecord& d = *box.disks[i];
            ASSERT_EQ(d.title.view(), expected->title.view()) << "round " << round;
            ASSERT_EQ(d.files.size(), expected->files.size()) << "round " << round << " disk " << i;
            ASSERT_EQ(d.files[d.files.size() - 1].size,
                      expected->files[expected->files.size() - 1].size);
        }
        seen = box.disks.size();
    }
}

} // namespace
} // namespace floppex
