// Archives and pictures read ahead on reader threads: a scan with readers gives the same
// catalogue, messages, progress and report as one without, on trees of real archives,
// with damaged ones and with lists that fill part way; a fault or a cancel stops it the
// same way. The volume here is slow to open files, as a device that must seek is, so that
// the scan does read ahead.
#include "catalogue/boxfile.h"
#include "diskread/readahead.h"
#include "diskread/scanner.h"
#include "platform/hostvolume.h"
#include "support/lebytes.h"
#include "support/scriptedport.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace floppex;
using namespace floppex::test;

namespace {

bool haveTool(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

void run(const std::string& dir, const std::string& cmd) {
    std::string full = "cd '" + dir + "' && " + cmd + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(full.c_str()), 0) << cmd;
}

class Throwing : public VolumeFile {
public:
    std::uint64_t size() const override { return 100; }
    std::size_t readAt(std::uint64_t, void*, std::size_t) override {
        throw std::runtime_error("read fault");
    }
};

// A host folder whose files take a while to open, on whichever thread opens them; a file
// named THROW.ZIP throws when read.
class SlowVolume : public Volume {
public:
    explicit SlowVolume(const std::string& root) : m_host(root) {}
    std::string description() const override { return m_host.description(); }
    bool ready() override { return m_host.ready(); }
    std::int64_t freeBytes() override { return m_host.freeBytes(); }
    bool list(std::string_view p, std::vector<DirEntry>& out) override {
        return m_host.list(p, out);
    }
    long countEntries(std::string_view p, int levels) override {
        return m_host.countEntries(p, levels);
    }
    std::unique_ptr<VolumeFile> open(std::string_view p, std::string_view name) override {
        ++openedHere;
        return slowly(name, [&] { return m_host.open(p, name); });
    }
    FileOpener opener(std::string_view p, std::string_view name) override {
        FileOpener inner = m_host.opener(p, name);
        if (!inner) return {};
        const auto caller = std::this_thread::get_id();
        return [this, inner, caller, throws = name == "THROW.ZIP"] {
            if (std::this_thread::get_id() != caller) ++openedElsewhere;
            return slowly(throws ? "THROW.ZIP" : "", inner);
        };
    }
    std::atomic<int> openedElsewhere = 0;
    int openedHere = 0; // by open(), on the scanning thread

private:
    template <class Open>
    static std::unique_ptr<VolumeFile> slowly(std::string_view name, const Open& open) {
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        if (name == "THROW.ZIP") return std::make_unique<Throwing>();
        return open();
    }
    HostVolume m_host;
};

// Everything a scan shows or keeps.
struct Outcome {
    std::vector<std::uint8_t> box;
    std::vector<std::string> messages, progress, archivesNotRead;
    std::string limit;
    std::string error;
    int openedHere = 0;
};

Outcome scanWith(const std::string& root, int readers, int* openedElsewhere = nullptr,
                 int cancelAt = -1) {
    SlowVolume volume(root);
    ScriptedPort port;
    Outcome out;
    ScanOptions options;
    options.readers = readers;
    options.progress = [&](const ScanProgress& p) {
        if (static_cast<int>(out.progress.size()) == cancelAt) throw std::runtime_error("cancel");
        out.progress.push_back(std::to_string(p.entries) + " " + std::string(p.directory));
    };
    ScanReport report;
    try {
        auto disk = scanDisk(volume, "Disk", "/home/me", options, port, &report);
        disk->entryDate = disk->updateDate = packDateTime(1995, 1, 2, 3, 4);
        DiskList disks(100, 50);
        disks.append(std::move(disk));
        out.box = encodeDiskList(disks);
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    for (const auto& m : port.shown)
        out.messages.push_back(m.caption + ": " + m.text);
    for (const auto& g : report.archivesNotRead)
        out.archivesNotRead.push_back(g.path + " " + g.why);
    out.limit = limitMessage(report);
    if (openedElsewhere) *openedElsewhere = volume.openedElsewhere;
    out.openedHere = volume.openedHere;
    return out;
}

void expectSame(const Outcome& one, const Outcome& many) {
    EXPECT_EQ(one.box, many.box);
    EXPECT_EQ(one.messages, many.messages);
    EXPECT_EQ(one.progress, many.progress);
    EXPECT_EQ(one.archivesNotRead, many.archivesNotRead);
    EXPECT_EQ(one.limit, many.limit);
    EXPECT_EQ(one.error, many.error);
}

std::vector<std::uint8_t> gif(unsigned w, unsigned h) {
    return LeBytes().text("GIF89a", 6).u16(w).u16(h).u8(0xF7).fill(2).b;
}

// A ZIP of n members built from its central directory alone, as the reader needs it.
std::vector<std::uint8_t> zipOf(int n) {
    LeBytes b;
    for (int i = 0; i < n; ++i) {
        std::string name = "M" + std::to_string(i) + ".TXT";
        b.u32(0x02014b50).fill(8).u32(0x2A214C00).fill(4).fill(4).u32(10u + i);
        b.u16(static_cast<std::uint16_t>(name.size())).u16(0).u16(0).fill(4).u32(0x20).u32(0);
        b.text(name, name.size());
    }
    const auto size = static_cast<std::uint32_t>(b.b.size());
    b.u32(0x06054b50).u16(0).u16(0).u16(static_cast<std::uint16_t>(n));
    b.u16(static_cast<std::uint16_t>(n)).u32(size).u32(0).u16(0);
    return b.b;
}

// Real archives of three small files, by every archiver installed, and a ZIP whose second
// central header is broken.
struct Archives {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> made;
    std::vector<std::uint8_t> broken;
};

Archives makeArchives(const TempDir& work) {
    Archives a;
    work.write("a.txt", std::string("alpha"));
    work.write("b.txt", std::string(300, 'b'));
    work.write("c.txt", std::string("gamma"));
    const struct {
        const char *tool, *command, *file;
    } tools[] = {{"zip", "zip -q t.zip a.txt b.txt c.txt", "t.zip"},
                 {"arj", "arj a t.arj a.txt b.txt c.txt", "t.arj"},
                 {"arc", "arc a t.arc a.txt b.txt c.txt", "t.arc"},
                 {"lha", "lha a t.lzh a.txt b.txt c.txt", "t.lzh"}};
    for (const auto& t : tools) {
        if (!haveTool(t.tool)) continue;
        run(work.path(), t.command);
        a.made.emplace_back(t.file, TempDir::read(work.file(t.file)));
    }
    if (haveTool("zip")) {
        a.broken = TempDir::read(work.file("t.zip"));
        int seen = 0;
        for (std::size_t i = 0; i + 4 <= a.broken.size(); ++i)
            if (a.broken[i] == 'P' && a.broken[i + 1] == 'K' && a.broken[i + 2] == 1 &&
                a.broken[i + 3] == 2 && ++seen == 2)
                a.broken[i + 2] = 9;
    }
    return a;
}

// Twelve folders, some nested, each with a copy of every archive (one under a long name
// that gets a generated short name), two pictures, plain files, and in some a descript.ion;
// damaged ZIPs in FIVE and at the root's end.
void makeTree(const TempDir& dir, const Archives& a) {
    const std::string folders[] = {"",      "ONE",    "ONE/TWO", "ONE/TWO/THREE", "Long Folder",
                                   "FOUR",  "FOUR/A", "FOUR/B",  "FOUR/B/C",      "FIVE",
                                   "SIX/X", "SIX/X/Y"};
    int k = 0;
    for (const auto& f : folders) {
        const std::string at = "disk/" + (f.empty() ? f : f + "/");
        ++k;
        for (const auto& [file, bytes] : a.made) {
            dir.write(
                std::string(at).append("P").append(std::to_string(k)).append("_").append(file),
                bytes);
            dir.write(std::string(at)
                          .append("Packed files ")
                          .append(std::to_string(k))
                          .append(" ")
                          .append(file),
                      bytes);
        }
        dir.write(at + "PIC" + std::to_string(k) + ".GIF", gif(320 + k, 200));
        dir.write(at + "shot " + std::to_string(k) + ".gif", gif(640, 480 + k));
        dir.write(at + "README.TXT", std::string("text"));
        if (k % 3 == 0)
            dir.write(at + "DESCRIPT.ION", "PIC" + std::to_string(k) + ".GIF the picture\r\n" +
                                               "README.TXT read me first\r\n");
        if (k == 10 && !a.broken.empty()) dir.write(at + "BROKEN.ZIP", a.broken);
    }
    if (!a.broken.empty()) dir.write("disk/ZZLAST.ZIP", a.broken);
    dir.write("disk/EMPTY.ARJ", std::string());
}

// Scans a folder on one thread and with three readers; the two must agree, and the second
// must have used what its readers read rather than reading the files again.
Outcome scanBothWays(const std::string& path) {
    int elsewhere = 0;
    Outcome one = scanWith(path, 0);
    const Outcome many = scanWith(path, 3, &elsewhere);
    expectSame(one, many);
    EXPECT_GT(elsewhere, 0) << "nothing was read ahead";
    EXPECT_LT(many.openedHere, one.openedHere / 2);
    return one;
}

TEST(ReadAhead, ScanIsTheSameWithReadersAsWithout) {
    if (!haveTool("zip")) GTEST_SKIP() << "zip is not installed";
    TempDir work;
    const Archives archives = makeArchives(work);
    TempDir dir;
    makeTree(dir, archives);
    const Outcome one = scanBothWays(dir.file("disk"));
    EXPECT_TRUE(one.error.empty()) << one.error;
    EXPECT_EQ(one.progress.size(), 13u); // the root and twelve folders
    ASSERT_EQ(one.messages.size(), 2u);
    EXPECT_EQ(one.messages[0], "File Error: Broken.zip is corrupted, not all file info available");
    EXPECT_EQ(one.messages[1], "File Error: Zzlast.zip is corrupted, not all file info available");
}

TEST(ReadAhead, ListsFullLeaveTheSameEntriesOut) {
    // Pictures first, so that the scan reads ahead by the time the archives fill the file
    // list; the pictures after them were read ahead and are then left out.
    TempDir dir;
    for (int i = 0; i < 40; ++i) {
        dir.write("disk/A/P" + std::to_string(i) + ".GIF", gif(10, 10 + i));
        dir.write("disk/B/Q" + std::to_string(i) + ".GIF", gif(20, 10 + i));
        dir.write("disk/C/R" + std::to_string(i) + ".GIF", gif(30, 10 + i));
    }
    dir.write("disk/B/ZZA.ZIP", zipOf(9000));
    dir.write("disk/B/ZZB.ZIP", zipOf(9000));
    for (int i = 0; i < 10; ++i)
        dir.write("disk/B/ZZC" + std::to_string(i) + ".GIF", gif(40, 10 + i));
    const Outcome one = scanBothWays(dir.file("disk"));
    EXPECT_NE(one.limit.find("the file list is full"), std::string::npos) << one.limit;
}

TEST(ReadAhead, FaultsAndCancelStopTheScanAtTheSamePlace) {
    if (!haveTool("zip")) GTEST_SKIP() << "zip is not installed";
    TempDir work;
    const Archives archives = makeArchives(work);
    struct Case {
        const char* what;
        const char* throwing; // a folder that gets THROW.ZIP, or none
        int cancelAt;         // progress calls before a cancel, or -1
        const char* error;
    } cases[] = {
        {"an archive that throws as it is read", "disk/FOUR/B/", -1, "read fault"},
        {"a cancel from the progress", nullptr, 6, "cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        makeTree(dir, archives);
        if (c.throwing) dir.write(std::string(c.throwing) + "THROW.ZIP", archives.made[0].second);
        const Outcome one = scanWith(dir.file("disk"), 0, nullptr, c.cancelAt);
        const Outcome many = scanWith(dir.file("disk"), 3, nullptr, c.cancelAt);
        expectSame(one, many);
        EXPECT_EQ(one.error, c.error);
        EXPECT_TRUE(one.box.empty());
        // The damaged ZIP in FIVE was met before either stop; the one at the root's end not.
        EXPECT_EQ(one.messages.size(), 1u);
    }
}

// The pool alone: results come back whoever did the job, a job never begun by a reader is
// done by the taker, and what a job throws reaches the taker.
TEST(ReadAhead, PoolGivesEveryResultToTheTaker) {
    struct Square : ReadAhead::Job {
        int in = 0, out = 0;
        void run() override {
            if (in == 13) throw std::runtime_error("thirteen");
            out = in * in;
        }
    };
    ReadAhead pool(2, 8);
    std::vector<std::shared_ptr<Square>> jobs;
    for (int i = 0; i < 40; ++i) {
        auto j = std::make_shared<Square>();
        j->in = i;
        jobs.push_back(j);
    }
    std::size_t posted = 0, taken = 0;
    while (taken < jobs.size()) {
        while (posted < jobs.size() && pool.hasRoom())
            pool.post(jobs[posted++]);
        Square& j = *jobs[taken++];
        if (j.in == 13) {
            EXPECT_THROW(pool.take(j), std::runtime_error);
            continue;
        }
        if (j.in % 10 == 9) {
            pool.drop(j);
            continue;
        }
        pool.take(j);
        EXPECT_EQ(j.out, j.in * j.in) << j.in;
    }
    EXPECT_TRUE(pool.hasRoom());
    // Without readers nothing is handed over.
    EXPECT_FALSE(ReadAhead(0, 8).hasRoom());
    EXPECT_EQ(ReadAhead::defaultReaders(1), 0);
    EXPECT_EQ(ReadAhead::defaultReaders(2), 1);
    EXPECT_EQ(ReadAhead::defaultReaders(64), 3);
}

} // namespace
