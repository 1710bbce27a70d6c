// floppex-cli scan-images over folders of images made by mtools and dosfstools, and over
// the real images of other projects, checked through dump --json and the box bytes.
#include "platform/datetime.h"
#include "support/clihome.h"
#include "support/fatfixture.h"
#include "support/strace.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

using namespace floppex;
using namespace floppex::test;

namespace {

struct Cli : CliHome {
    nlohmann::json disks(const std::string& box) {
        auto r = run("dump --json " + shellQuote(box));
        EXPECT_EQ(r.code, 0) << r.err;
        return r.code == 0 ? nlohmann::json::parse(r.out)["disks"] : nlohmann::json::array();
    }
    // An image made by mformat, with a text file and a folder holding a second one.
    void image(const std::string& name, const std::string& format, const std::string& label = "") {
        std::string img = dir.file(name);
        std::filesystem::create_directories(std::filesystem::path(img).parent_path());
        int n = ++m_files;
        std::string text = dir.write("text-" + std::to_string(n) + ".txt",
                                     "file " + std::to_string(n) + " of " + name);
        ASSERT_EQ(
            mtool(img, "mformat", format + (label.empty() ? "" : " -v " + label) + " ::").code, 0);
        ASSERT_EQ(mtool(img, "mcopy", shellQuote(text) + " ::README.TXT").code, 0);
        ASSERT_EQ(mtool(img, "mmd", "::DOCS").code, 0);
        ASSERT_EQ(mtool(img, "mcopy", shellQuote(text) + " ::DOCS/NOTE.TXT").code, 0);
    }

private:
    int m_files = 0;
};

// The stamp of the run is fixed, so that two runs can give the same bytes.
class FixedStamp {
public:
    FixedStamp() { ::setenv("SOURCE_DATE_EPOCH", "1000000000", 1); }
    ~FixedStamp() { ::unsetenv("SOURCE_DATE_EPOCH"); }
};

std::vector<std::string> titles(const nlohmann::json& disks) {
    std::vector<std::string> t;
    for (const auto& d : disks)
        t.push_back(d["title"]);
    return t;
}

} // namespace

TEST(CliScanImages, OneWorkerAndEightGiveTheSameBox) {
    REQUIRE_FAT_TOOLS();
    Cli c;
    c.image("shelf/a360.img", "-C -f 360", "SMALL");
    c.image("shelf/b720.img", "-C -f 720");
    c.image("shelf/c1440.img", "-C -f 1440");
    c.image("shelf/C1440.IMA", "-C -f 1440"); // the same title, letter case aside
    c.image("shelf/d2880.img", "-C -f 2880");
    c.image("shelf/sub/a360.img", "-C -f 360");
    c.image("shelf/.hidden.img", "-C -f 1440");
    // A FAT16 hard-disk image of 16 MB made by dosfstools.
    std::string hd = c.dir.file("shelf/hd16.raw");
    ASSERT_EQ(shell("mkfs.fat -F 16 -C " + shellQuote(hd) + " 16384 >/dev/null").code, 0);
    ASSERT_EQ(mtool(hd, "mcopy", shellQuote(c.dir.write("x.txt", "x")) + " ::X.TXT").code, 0);
    // A damaged image (cut short) and a file that is no image at all.
    auto whole = TempDir::read(c.dir.file("shelf/b720.img"));
    whole.resize(whole.size() / 2);
    c.dir.write("shelf/broken.img", whole);
    c.dir.write("shelf/notes.txt", "not a disk\n");

    FixedStamp stamp;
    std::string args = "scan-images " + shellQuote(c.dir.file("shelf")) + " --recursive --box ";
    auto one = c.run(args + shellQuote(c.dir.file("one.box")) + " --jobs 1");
    auto eight = c.run(args + shellQuote(c.dir.file("eight.box")) + " --jobs 8");
    EXPECT_EQ(one.code, 2) << one.err; // files were skipped
    EXPECT_EQ(eight.code, 2);
    EXPECT_EQ(one.err, eight.err);
    EXPECT_NE(one.err.find("Skipped broken.img: image too short for its boot sector: 368640 of "
                           "737280 bytes\n"),
              std::string::npos)
        << one.err;
    EXPECT_NE(one.err.find("Skipped notes.txt: not a disk image\n"), std::string::npos) << one.err;
    EXPECT_EQ(one.err.find("hidden"), std::string::npos);
    EXPECT_NE(one.out.find("7 disks added to " + c.dir.file("one.box") + ", 2 files skipped\n"),
              std::string::npos)
        << one.out;

    auto bytesOne = TempDir::read(c.dir.file("one.box"));
    ASSERT_GT(bytesOne.size(), 8u);
    EXPECT_EQ(bytesOne, TempDir::read(c.dir.file("eight.box")));

    auto d = c.disks(c.dir.file("one.box"));
    // In the order of the sorted paths; a title taken by an earlier disk is counted on.
    EXPECT_EQ(titles(d), (std::vector<std::string>{"C1440", "a360", "b720", "c1441", "d2880",
                                                   "hd16", "a361"}));
    PackedDateTime expected = packLocalTime(1000000000);
    for (const auto& disk : d) {
        SCOPED_TRACE(disk["title"].get<std::string>());
        EXPECT_EQ(disk["entry"], expected);
        EXPECT_EQ(disk["update"], expected);
        EXPECT_EQ(disk["icon"], c.dir.path() + "/icons/none.ico");
    }
    // Each disk is what scan makes of its image alone.
    auto single = c.run("scan " + shellQuote(c.dir.file("shelf/b720.img")) + " --box " +
                        shellQuote(c.dir.file("single.box")) + " --title x");
    ASSERT_EQ(single.code, 0) << single.err;
    auto s = c.disks(c.dir.file("single.box"));
    EXPECT_EQ(d[2]["files"], s[0]["files"]);
    EXPECT_EQ(d[2]["dirs"], s[0]["dirs"]);
    EXPECT_EQ(d[2]["free"], s[0]["free"]);
    EXPECT_EQ(d[5]["files"][0]["name"], "X.txt");
}

TEST(CliScanImages, TitlesFromLabelsAppendToABoxAndNothingIsWrittenForNoDisk) {
    REQUIRE_FAT_TOOLS();
    Cli c;
    c.image("shelf/a.img", "-C -f 720", "SMALL");
    c.image("shelf/b.img", "-C -f 720", "BACKUP");
    c.image("shelf/c.img", "-C -f 720", "BACKUP");
    c.image("shelf/d.img", "-C -f 720");
    c.image("shelf/deeper/e.img", "-C -f 720", "DEEPER"); // not without --recursive
    std::string box = c.dir.file("b.box");
    ASSERT_EQ(
        c.run("scan " + shellQuote(c.dir.file("shelf/a.img")) + " --box " + shellQuote(box)).code,
        0);

    auto r = c.run("scan-images " + shellQuote(c.dir.file("shelf")) + " --title-from label --box " +
                   shellQuote(box));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(titles(c.disks(box)),
              (std::vector<std::string>{"Small", "Small 2", "Backup", "Backup 2", "No Label"}));

    // Nothing under the folder is an image: the box is not made, and the exit code says so.
    c.dir.write("junk/a.txt", "text");
    std::string none = c.dir.file("none.box");
    r = c.run("scan-images " + shellQuote(c.dir.file("junk")) + " --box " + shellQuote(none));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("Skipped a.txt: "), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(none));

    r = c.run("scan-images " + shellQuote(c.dir.file("missing")) + " --box " + shellQuote(none));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("Error: " + c.dir.file("missing") + ": "), std::string::npos) << r.err;
    EXPECT_EQ(
        c.run("scan-images " + shellQuote(c.dir.file("shelf")) + " --box x.box --jobs 0").code, 1);
    EXPECT_EQ(
        c.run("scan-images " + shellQuote(c.dir.file("shelf")) + " --box x.box --title-from size")
            .code,
        1);
}

// The images that the other projects' tests use (several geometries, a PC-98 and an Atari
// disk among them): each disk of the shelf is the disk that scan makes of that image.
TEST(CliScanImages, RealImagesOfOtherProjects) {
    std::string made = std::string(FLOPPEX_REALWORLD) + "/made";
    if (!std::filesystem::is_directory(made)) GTEST_SKIP() << made << " is not there";
    Cli c;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(made)) {
        std::string n = e.path().filename().string();
        if (n.size() < 8 || n.substr(n.size() - 7) != ".img.gz") continue;
        std::string img = c.dir.file("shelf/" + n.substr(0, n.size() - 3));
        std::filesystem::create_directories(c.dir.file("shelf"));
        ASSERT_EQ(shell("gzip -dc " + shellQuote(e.path().string()) + " > " + shellQuote(img)).code,
                  0);
        names.push_back(n.substr(0, n.size() - 7));
    }
    ASSERT_FALSE(names.empty());
    std::sort(names.begin(), names.end());
    auto r = c.run("scan-images " + shellQuote(c.dir.file("shelf")) + " --jobs 8 --box " +
                   shellQuote(c.dir.file("all.box")));
    ASSERT_EQ(r.code, 0) << r.err;
    auto all = c.disks(c.dir.file("all.box"));
    ASSERT_EQ(all.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(all[i]["title"], names[i]);
        std::string one = c.dir.file(names[i] + ".box");
        ASSERT_EQ(c.run("scan " + shellQuote(c.dir.file("shelf/" + names[i] + ".img")) +
                        " --title x --box " + shellQuote(one))
                      .code,
                  0);
        auto single = c.disks(one);
        EXPECT_EQ(all[i]["files"], single[0]["files"]);
        EXPECT_EQ(all[i]["comments"], single[0]["comments"]);
        EXPECT_EQ(all[i]["dirs"], single[0]["dirs"]);
        EXPECT_EQ(all[i]["free"], single[0]["free"]);
        EXPECT_GT(all[i]["files"].size(), 0u);
    }
}

// An image swapped for a FIFO after the folder was listed (floppex-cli stopped at the end
// of its listing): the FIFO is skipped with its reason, the other image is added, and the
// command ends, where it hung holding the box's lock.
TEST(CliScanImages, AFifoPutInAnImagesPlaceIsSkipped) {
    REQUIRE_FAT_TOOLS();
    if (!haveStrace()) GTEST_SKIP() << "strace missing";
    Cli c;
    c.image("shelf/a.img", "-C -f 720");
    c.image("shelf/b.img", "-C -f 720");
    const std::string shelf = c.dir.file("shelf"), box = c.dir.file("s.box");
    const std::string line = shellQuote(FLOPPEX_CLI) + " --home " + shellQuote(c.dir.path()) +
                             " --profile " + shellQuote(c.profile) + " scan-images " +
                             shellQuote(shelf) + " --box " + shellQuote(box) + " --jobs 1";
    // The call that ends the listing: the last read of the folder, which gives nothing.
    std::string fd;
    int ordinal = 0;
    for (const TracedCall& t : traceCalls(line)) {
        if (t.name == "openat" && t.line.find("\"" + shelf + "\"") != std::string::npos)
            fd = t.line.substr(t.line.rfind('=') + 2);
        if (t.name == "getdents64" && !fd.empty() &&
            t.line.find("getdents64(" + fd + ",") != std::string::npos &&
            t.line.substr(t.line.rfind('=')) == "= 0") {
            ordinal = t.ordinal;
            break;
        }
    }
    ASSERT_GT(ordinal, 0) << "no listing of the shelf seen";
    std::filesystem::remove(box);
    StoppedCommand scan(line, "getdents64:signal=SIGSTOP:when=" + std::to_string(ordinal));
    ASSERT_TRUE(scan.waitStopped());
    const std::string b = shelf + "/b.img";
    std::filesystem::remove(b);
    ASSERT_EQ(::mkfifo(b.c_str(), 0600), 0);
    CliResult r = scan.resume(std::chrono::seconds(20));
    EXPECT_EQ(r.code, 2) << "-2: it did not end";
    EXPECT_EQ(r.err, "Skipped b.img: a FIFO, not a disk image file\n");
    auto disks = c.disks(box);
    ASSERT_EQ(disks.size(), 1u);
    EXPECT_EQ(disks[0]["title"], "a");
}
