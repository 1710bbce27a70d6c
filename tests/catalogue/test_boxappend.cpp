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
#include <sys/resource.h>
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

// Sets a file's modification time back, as a file system that keeps times to the second
// shows a write within the same second.
void setModified(const std::string& path, std::int64_t ns) {
    const timespec times[2] = {{0, UTIME_OMIT}, {ns / 1000000000, ns % 1000000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The moment another program's append stands between its disk's records and its count:
// the records of the disk past the list, the count still the old one.
std::vector<std::uint8_t> halfAppended(const DiskList& before, std::unique_ptr<DiskRecord> added) {
    auto old = encodeDiskList(before);
    DiskList after(100, 50);
    for (const auto& d : before)
        after.append(std::make_unique<DiskRecord>(*d));
    after.append(std::move(added));
    auto bytes = encodeDiskList(after);
    std::copy(old.begin() + 2, old.begin() + 8, bytes.begin() + 2);
    return bytes;
}

// A box read while another program appended a disk to its file, and saved with a disk of
// its own: the disk count tells the change where the stamp cannot, and the other's disk is
// taken in and kept, the box's own appended after it. Where the other's disk cannot be
// taken in (its title is the box's), or the file changed otherwise, the change is told.
TEST(BoxAppend, DisksAppendedByAnotherProgramAreFoundAndKept) {
    TempDir dir;
    const std::string path = dir.file("a.box");
    StorageBox first;
    first.path = path;
    first.disks.append(numberedDisk(1));
    first.disks.append(numberedDisk(2));
    ASSERT_TRUE(saveBox(first).ok());
    dir.write("a.box", halfAppended(first.disks, numberedDisk(3)));

    StorageBox opened = readBack(path);
    ASSERT_EQ(opened.disks.size(), 2);
    EXPECT_EQ(checkBoxFile(opened).change, BoxFileChange::None);
    // The other program writes its count; the time stays within the same second.
    const auto stamp = fileStamp(path);
    {
        const std::uint8_t count[] = {3, 0};
        int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_EQ(::pwrite(fd, count, 2, 2), 2);
        ::close(fd);
    }
    setModified(path, stamp->modifiedNs);
    ASSERT_EQ(fileStamp(path), stamp);

    opened.disks.append(numberedDisk(4));
    BoxFileCheck check = checkBoxFile(opened);
    ASSERT_EQ(check.change, BoxFileChange::DisksAppended);
    ASSERT_EQ(check.appended.size(), 1u);
    EXPECT_EQ(check.appended[0]->title.view(), "Disk 3");
    EXPECT_EQ(check.appended[0]->files.size(), numberedDisk(3)->files.size());
    ASSERT_TRUE(takeAppendedDisks(opened, check));
    ASSERT_EQ(opened.disks.size(), 4);
    EXPECT_EQ(opened.disks[2]->title.view(), "Disk 3");
    EXPECT_EQ(opened.disks[3]->title.view(), "Disk 4");
    EXPECT_EQ(checkBoxFile(opened).change, BoxFileChange::None);
    HeldFile held(path);
    ASSERT_TRUE(canAppendNewDisks(opened));
    ASSERT_TRUE(saveBox(opened).ok());
    EXPECT_TRUE(held.writtenInPlace());
    DiskList expected(100, 50);
    for (int n : {1, 2, 3, 4})
        expected.append(numberedDisk(n));
    EXPECT_EQ(encodeDiskList(readBack(path).disks), encodeDiskList(expected));

    // The other's disk has the title of the box's new one: nothing is taken in, and a save
    // (the user's Overwrite) writes the box whole, never over the other's records.
    StorageBox clash = readBack(path);
    StorageBox other = readBack(path);
    other.disks.append(numberedDisk(5));
    ASSERT_TRUE(saveBox(other).ok());
    clash.disks.append(numberedDisk(5));
    clash.disks.back()->comment = "the window's own";
    check = checkBoxFile(clash);
    ASSERT_EQ(check.change, BoxFileChange::DisksAppended);
    EXPECT_FALSE(takeAppendedDisks(clash, check));
    EXPECT_EQ(clash.disks.size(), 5);
    EXPECT_FALSE(canAppendNewDisks(clash));
    ASSERT_TRUE(saveBox(clash).ok());
    EXPECT_EQ(encodeDiskList(readBack(path).disks), encodeDiskList(clash.disks));

    // Changes that are no append: a file written anew, a count that fell, the same count
    // with other bytes, a file gone.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;
    } cases[] = {
        {"replaced",
         [](const std::string& p) {
             StorageBox b = readBack(p);
             b.disks[0]->saved = false;
             ASSERT_TRUE(saveBox(b).ok());
         }},
        {"fewer disks",
         [](const std::string& p) {
             StorageBox b = readBack(p);
             b.disks.items().pop_back();
             auto bytes = encodeDiskList(b.disks);
             int fd = ::open(p.c_str(), O_WRONLY | O_TRUNC);
             ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
             ::close(fd);
         }},
        {"rewritten in place",
         [](const std::string& p) {
             auto bytes = TempDir::read(p);
             bytes[20] ^= 1;
             int fd = ::open(p.c_str(), O_WRONLY);
             ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0),
                       static_cast<ssize_t>(bytes.size()));
             ::close(fd);
             setModified(p, 0);
         }},
        {"removed", [](const std::string& p) { std::filesystem::remove(p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StorageBox b = readBack(path);
        c.change(path);
        EXPECT_EQ(checkBoxFile(b).change, BoxFileChange::Changed);
    }
}

// A save that fails on a full disk (here a file-size limit) puts the file back: the old
// count, length and time, so that the box is whole and its stamp the one it read; nothing
// then looks changed by another program, and the next save appends as the first would.
TEST(BoxAppend, AFailedAppendPutsTheFileBackAsItWas) {
    TempDir dir;
    StorageBox box;
    box.path = dir.file("f.box");
    box.disks.append(numberedDisk(1));
    ASSERT_TRUE(saveBox(box).ok());
    const auto before = TempDir::read(box.path);
    const auto stamp = fileStamp(box.path);
    box.disks.append(numberedDisk(2));
    box.clean = false;
    {
        struct rlimit old {};
        ::getrlimit(RLIMIT_FSIZE, &old);
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tight = old;
        tight.rlim_cur = before.size() + 40; // the new disk fits only in part
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
        Status failed = saveBox(box);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(failed.reason, "file too large");
    }
    EXPECT_FALSE(box.clean);
    EXPECT_EQ(TempDir::read(box.path), before);
    EXPECT_EQ(fileStamp(box.path), stamp);
    EXPECT_EQ(checkBoxFile(box).change, BoxFileChange::None);
    HeldFile held(box.path);
    ASSERT_TRUE(saveBox(box).ok());
    EXPECT_TRUE(held.writtenInPlace());
    EXPECT_EQ(TempDir::read(box.path), encodeDiskList(box.disks));
}

// A box cut short while it is read (mapped, as large boxes are) is an access error of the
// stream, never a bus error.
TEST(BoxRead, ABoxCutShortWhileReadIsAnAccessError) {
    TempDir dir;
    StorageBox box;
    box.path = dir.file("big.box");
    for (int n = 0; n < 40; ++n) {
        auto d = numberedDisk(n);
        for (int i = 0; i < 1200; ++i)
            d->files.append(
                FileEntry::make(0x20, 0, i, "F" + std::to_string(i) + ".TXT", 1, 0, -1));
        box.disks.append(std::move(d));
    }
    ASSERT_TRUE(saveBox(box).ok());
    ASSERT_GT(std::filesystem::file_size(box.path), FileBytes::kReadBelow);
    InStream in = InStream::openFile(box.path);
    ASSERT_TRUE(in.ok());
    ASSERT_EQ(::truncate(box.path.c_str(), off_t{24} * 4096), 0); // at a page's end
    DiskList disks(100, 50);
    EXPECT_EQ(readDiskList(in, disks), status::AccessError);
    EXPECT_TRUE(in.file().faulted());
    EXPECT_LT(disks.size(), 40);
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
