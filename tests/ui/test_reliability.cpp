// The desktop program beside floppex-cli and against odd files: nothing another program
// added is lost by a Save.
#include "catalogue/boxfile.h"
#include "shell/commandids.h"
#include "support/fatfixture.h"
#include "support/strace.h"
#include "ui/framestatusbar.h"
#include "ui/guifixture.h"
#include "ui/programwindows.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace floppex {
namespace {

using test::FrameFixture;

std::vector<std::string> titlesIn(const std::string& path) {
    StorageBox b;
    b.path = path;
    if (!readBoxFile(b, {"/"}).ok()) return {};
    std::vector<std::string> t;
    for (const auto& d : b.disks)
        t.push_back(d->title.str());
    return t;
}

// floppex-cli scan stopped right after it made its new disk's records durable, the box
// opened in the window meanwhile; the scan ends ("Added disk CLI1", exit 0) on a file
// system that keeps times to the second (the count's write leaves the stamp as it was);
// then a disk is added in the window and saved. CLI1 stays, the window lists it, and the
// window's disk follows it, without a question.
TEST(Reliability, ADiskFloppexCliAddedIsKeptByTheWindowsSave) {
    if (!test::haveStrace()) GTEST_SKIP() << "strace missing";
    FrameFixture f;
    f.home.write("cli/A.TXT", "from the command line");
    f.home.write("gui/B.TXT", "from the window");
    f.profile->writeString("Drives", "A", f.home.file("gui"));
    const std::string box = f.home.file("boxes/b.box");
    {
        StorageBox first;
        first.path = box;
        first.disks.append(DiskRecord::create("One", f.home.path()));
        ASSERT_TRUE(saveBox(first).ok());
    }
    test::StoppedCommand scan(test::shellQuote(FLOPPEX_CLI) + " --home " +
                                  test::shellQuote(f.home.path()) + " scan " +
                                  test::shellQuote(f.home.file("cli")) + " --box " +
                                  test::shellQuote(box) + " --title CLI1",
                              "fsync:signal=SIGSTOP:when=1");
    ASSERT_TRUE(scan.waitStopped());

    FrameWindow& w = f.frame();
    BoxWindow* window = w.openBox(f.model->openedBox(box));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->titleList()->count(), 1);
    const auto stamp = fileStamp(box);
    test::CliResult r = scan.resume();
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Added disk \"CLI1\""), std::string::npos) << r.out;
    const timespec times[2] = {{0, UTIME_OMIT},
                               {stamp->modifiedNs / 1000000000, stamp->modifiedNs % 1000000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, box.c_str(), times, 0), 0);
    ASSERT_EQ(fileStamp(box), stamp);

    f.port.addDiskAnswers = {
        AddDiskAnswer{.title = "GUI1", .autoInc = true, .writeToDisk = false, .archCat = false}};
    w.command(cmd::Add);
    ASSERT_EQ(window->document().box().disks.size(), 2);
    w.command(cmd::Save);
    EXPECT_TRUE(f.port.shown.empty()) << f.port.lastText();
    EXPECT_EQ(w.frameStatusBar()->message(), "Saved b.box with 1 disk another program added");
    EXPECT_EQ(titlesIn(box), (std::vector<std::string>{"One", "CLI1", "GUI1"}));
    QStringList listed;
    for (int i = 0; i < window->titleList()->count(); ++i)
        listed << window->titleList()->item(i)->text();
    EXPECT_EQ(listed, (QStringList{"CLI1", "GUI1", "One"}));
    EXPECT_FALSE(window->document().box().hasUnsavedChanges());
}

// Add Images with an image swapped for a FIFO after the folder was listed (here as the
// progress dialog opens): the FIFO is skipped with its reason and the other images are
// added, where the run hung on the FIFO before. A helper lets a hung run go after a few
// seconds, so that a fault fails the test rather than stopping it.
TEST(Reliability, AddImagesSkipsAFifoPutInAnImagesPlace) {
    REQUIRE_FAT_TOOLS();
    FrameFixture f;
    for (const char* n : {"shelf/a.img", "shelf/b.img"}) {
        std::filesystem::create_directories(f.home.file("shelf"));
        ASSERT_EQ(test::mtool(f.home.file(n), "mformat", "-C -f 720 ::").code, 0);
    }
    const std::string fifo = f.home.file("shelf/b.img");
    f.port.onOpenProgress = [&] {
        std::filesystem::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    };
    std::atomic<bool> finished{false};
    std::thread unblocker([&] {
        for (int i = 0; i < 100 && !finished; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (finished) return;
        int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (w >= 0) ::close(w);
    });
    f.port.folderAnswers = {ImageFolderAnswer{
        .folder = f.home.file("shelf"), .recursive = false, .titlesFromLabels = false}};
    f.windows = programWindows(f.port);
    FrameWindow& w = f.frame();
    BoxWindow* box = w.openBox(f.model->newBox());
    ASSERT_NE(box, nullptr);
    w.command(cmd::AddImages);
    finished = true;
    unblocker.join();
    EXPECT_EQ(box->titleList()->count(), 1);
    ASSERT_EQ(f.port.shown.size(), 1u);
    EXPECT_NE(f.port.shown[0].text.find("b.img: a FIFO, not a disk image file"), std::string::npos)
        << f.port.shown[0].text;
}

// A profile whose frame is 32767 pixels square and far off to the right: the frame opens
// on the screen, no larger than it, and the profile keeps what it said.
TEST(Reliability, AFrameFromAnOddProfileOpensOnTheScreen) {
    FrameFixture f;
    f.profile->writeString("Floppex", "X", "99999");
    f.profile->writeString("Floppex", "W", "32767");
    f.profile->writeString("Floppex", "H", "32767");
    FrameWindow& w = f.frame();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(QRect(w.pos(), w.size())))
        << w.x() << "," << w.y() << " " << w.width() << "x" << w.height();
    EXPECT_LE(w.width(), area.width());
    EXPECT_EQ(f.profile->value("Floppex", "X"), "99999");
    EXPECT_EQ(f.profile->value("Floppex", "W"), "32767");
}

// The desktop program opening a box that is cut short while it reads it (stopped right
// after it mapped the box): it says the file is damaged and goes on, where a bus error
// killed it with the unsaved disks of its other windows.
TEST(Reliability, ABoxCutShortWhileTheProgramOpensItKillsNothing) {
    if (!test::haveStrace()) GTEST_SKIP() << "strace missing";
    test::TempDir home;
    for (int i = 0; i < 3000; ++i)
        home.write("disk/F" + std::to_string(i) + ".TXT", "x");
    const std::string box = home.file("boxes/big.box");
    std::filesystem::create_directories(home.file("boxes"));
    for (int n = 0; n < 20; ++n)
        ASSERT_EQ(std::system(
                      (test::shellQuote(FLOPPEX_CLI) + " --home " + test::shellQuote(home.path()) +
                       " scan " + test::shellQuote(home.file("disk")) + " --box " +
                       test::shellQuote(box) + " --title D" + std::to_string(n) + " >/dev/null")
                          .c_str()),
                  0);
    ASSERT_GT(std::filesystem::file_size(box), FileBytes::kReadBelow);
    const std::string profile = home.write("win.ini", "[Floppex]\n");
    test::StoppedCommand app("-P " + test::shellQuote(box) + " env QT_QPA_PLATFORM=offscreen " +
                                 test::shellQuote(FLOPPEX_APP) + " --home " +
                                 test::shellQuote(home.path()) + " --profile " +
                                 test::shellQuote(profile) + " " + test::shellQuote(box),
                             "mmap:signal=SIGSTOP:when=1");
    ASSERT_TRUE(app.waitStopped());
    ASSERT_EQ(::truncate(box.c_str(), 40960), 0);
    // Still running after a few seconds: its message waits for an answer.
    test::CliResult r = app.resume(std::chrono::seconds(3));
    EXPECT_EQ(r.code, -2) << "it ended: " << r.err;
}

} // namespace
} // namespace floppex
