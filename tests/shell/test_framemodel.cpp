// The frame's menu, graying rules, box windows' closing and the desktop, without widgets.
#include "catalogue/boxfile.h"
#include "catalogue/sidecar.h"
#include "shell/configdialogs.h"
#include "shell/framemodel.h"
#include "shell/recentboxes.h"
#include "shell/statustexts.h"
#include "support/scriptedport.h"
#include "support/tempdir.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>

namespace floppex {
namespace {

using test::ScriptedPort;
using test::TempDir;

TEST(FrameMenu, ItemsSeparatorsAndAccelerators) {
    const auto& menu = frameMenu();
    ASSERT_EQ(menu.size(), 6u);
    EXPECT_EQ(menu[kWindowMenuIndex].title, "&Window");
    EXPECT_TRUE(menu[5].rightAligned);
    struct Case {
        int id;
        const char* text;
        bool separator;
    } cases[] = {
        {101, "&Open...", false},         {102, "&New\tF3", true},
        {104, "S&ave As...", true},       {109, "Search For &File...", true},
        {144, "Fr&ee Space", true},       {106, "E&xit", false},
        {107, "&Add...\tF2", false},      {152, "&Change Disk Title", true},
        {105, "&Print Labels...", false}, {112, "&Disk Drive...", true},
        {151, "&Save DeskTop", false},    {24337, "&Cascade\tShift+F5", false},
        {24338, "Close &all", false},     {141, "&Using Help", true},
        {142, "&About Floppex", false},   {170, "Add &Images...", false},
        {171, "Find &Duplicates", false}, {179, "&Open\tEnter", false},
        {190, "&Find...", false},         {173, "&Verify Dumps...", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const MenuItem* item = findMenuItem(c.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text, c.text);
        EXPECT_EQ(item->separatorAfter, c.separator);
    }
    int separators = 0, items = 0;
    for (const Menu& m : menu)
        for (const MenuItem& i : m.items) {
            ++items;
            separators += i.separatorAfter;
        }
    EXPECT_EQ(items, 29);
    EXPECT_EQ(separators, 7);
    EXPECT_EQ(frameAccelerators().size(), 9u);
    EXPECT_EQ(frameAccelerators()[0].command, cmd::Add);
    // A disk window hands F2 to F5 (and Ctrl+S, Ctrl+N, Ctrl+P) to the frame for its box.
    std::vector<int> diskKeys;
    for (const Accelerator& a : diskWindowAccelerators())
        diskKeys.push_back(a.command);
    EXPECT_EQ(diskKeys, (std::vector<int>{cmd::Add, cmd::New, cmd::ManualUpdate, cmd::AutoUpdate,
                                          cmd::Save, cmd::New, cmd::PrintLabels}));
}

// The desktop's keys stand beside table 100, never on a key it uses, and the menus name
// them after the keys the items already had.
TEST(FrameMenu, DesktopKeysBesideTheTableAndInTheMenuTexts) {
    for (const Accelerator& a : desktopAccelerators())
        for (const Accelerator& b : frameAccelerators())
            EXPECT_FALSE(a.key == b.key && a.modifier == b.modifier) << keyText(a);
    struct Case {
        int id;
        const char* label;
    } cases[] = {
        {cmd::Open, "&Open...\tCtrl+O"}, {cmd::New, "&New\tF3, Ctrl+N"},
        {cmd::Save, "&Save\tCtrl+S"},    {cmd::Search, "Search For &File...\tCtrl+Shift+F"},
        {cmd::Find, "&Find...\tCtrl+F"}, {cmd::PrintLabels, "&Print Labels...\tCtrl+P"},
        {cmd::Exit, "E&xit\tCtrl+Q"},    {cmd::HelpIndex, "&Floppex Help\tF1"},
        {cmd::Add, "&Add...\tF2"},       {cmd::SaveAs, "S&ave As..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(findMenuItem(c.id), nullptr);
        EXPECT_EQ(menuLabel(*findMenuItem(c.id)), c.label);
    }
    EXPECT_EQ(keyText({Key::F5, Modifier::Shift, cmd::Cascade}), "Shift+F5");
}

TEST(RecentBoxes, TheLastTenMostRecentFirstEachOnceKeptInTheProfile) {
    TempDir dir;
    Profile profile(dir.file("win.ini"));
    RecentBoxes recent(profile);
    EXPECT_TRUE(recent.paths().empty());
    for (int i = 1; i <= 12; ++i)
        EXPECT_TRUE(recent.add(dir.file("boxes/b" + std::to_string(i) + ".box")));
    // Opened again, by another spelling of its path: it moves to the top, listed once.
    EXPECT_TRUE(recent.add(dir.file("boxes/../boxes/b5.box")));
    ASSERT_EQ(recent.paths().size(), 10u);
    EXPECT_EQ(recent.paths()[0], dir.file("boxes/b5.box"));
    EXPECT_EQ(recent.paths()[1], dir.file("boxes/b12.box"));
    EXPECT_EQ(recent.paths()[9], dir.file("boxes/b3.box"));

    Profile again(dir.file("win.ini"));
    RecentBoxes reread(again);
    EXPECT_EQ(reread.paths(), recent.paths());
    EXPECT_EQ(again.value(kRecentSection, "File1"), dir.file("boxes/b5.box"));
    EXPECT_EQ(reread.menuText(0), "&1 b5.box  (" + dir.file("boxes") + ")");
    EXPECT_EQ(reread.menuText(9).substr(0, 12), "1&0 b3.box  ");

    EXPECT_TRUE(reread.remove(dir.file("boxes/b12.box")));
    EXPECT_EQ(reread.paths().size(), 9u);
    EXPECT_TRUE(reread.clear());
    Profile cleared(dir.file("win.ini"));
    EXPECT_TRUE(RecentBoxes(cleared).paths().empty());
}

TEST(RecentBoxes, AmpersandsInAPathAreShownNotTakenAsMnemonics) {
    TempDir dir;
    Profile profile(dir.file("win.ini"));
    RecentBoxes recent(profile);
    recent.add("/data/Tom & Jerry/a&b.box");
    EXPECT_EQ(recent.menuText(0), "&1 a&&b.box  (/data/Tom && Jerry)");
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(home.file("boxes"));
        profile = Profile(home.file("win.ini"));
        frame = std::make_unique<FrameModel>(home.path(), profile);
    }
    std::unique_ptr<BoxDocument> open(const BoxCreation& c) {
        auto doc = std::make_unique<BoxDocument>(*frame, c);
        doc->setUp(port);
        return doc;
    }
    /// boxes/main.box saved with one disk, "One".
    StorageBox savedMainBox() {
        StorageBox saved;
        saved.path = home.file("boxes/main.box");
        saved.disks.append(DiskRecord::create("One", home.path()));
        EXPECT_TRUE(saveBox(saved).ok());
        return saved;
    }
    std::unique_ptr<BoxDocument> boxWithDisk(const std::string& name, const std::string& title) {
        auto doc =
            std::make_unique<BoxDocument>(*frame, frame->openedBox(home.file("boxes/" + name)));
        doc->box().disks.append(DiskRecord::create(title, home.path()));
        doc->rebuildTitles();
        return doc;
    }

    TempDir home;
    Profile profile;
    std::unique_ptr<FrameModel> frame;
    ScriptedPort port;
};

TEST_F(FrameTest, MenuUpdateAndDeactivationGrayTheBoxItems) {
    EXPECT_TRUE(frame->menu().enabled(cmd::Save));
    auto box = open(frame->newBox());
    box->menuUpdate();
    const MenuState& m = frame->menu();
    EXPECT_EQ(frame->activeBox(), box.get());
    EXPECT_FALSE(m.enabled(cmd::Save)); // untitled
    EXPECT_TRUE(m.enabled(cmd::SaveAs));
    EXPECT_TRUE(m.enabled(cmd::Add));
    for (int id : {cmd::PrintLabels, cmd::Search, cmd::Report, cmd::Delete, cmd::ManualUpdate,
                   cmd::AutoUpdate, cmd::ChangeTitle})
        EXPECT_FALSE(m.enabled(id)) << id;
    EXPECT_TRUE(m.enabled(cmd::FreeSpace));

    box->box().disks.append(DiskRecord::create("Disk 1", home.path()));
    box->menuUpdate();
    for (int id : {cmd::PrintLabels, cmd::Search, cmd::Report, cmd::Delete, cmd::ManualUpdate,
                   cmd::AutoUpdate, cmd::ChangeTitle})
        EXPECT_TRUE(m.enabled(id)) << id;

    box->deactivate();
    EXPECT_EQ(frame->activeBox(), nullptr);
    for (int id : {cmd::PrintLabels, cmd::Search, cmd::Report, cmd::Save, cmd::SaveAs, cmd::Add,
                   cmd::Delete, cmd::ManualUpdate, cmd::AutoUpdate})
        EXPECT_FALSE(m.enabled(id)) << id;
    // Free Space and Change Disk Title keep their state.
    EXPECT_TRUE(m.enabled(cmd::FreeSpace));
    EXPECT_TRUE(m.enabled(cmd::ChangeTitle));
    // Frame items are never touched.
    EXPECT_TRUE(m.enabled(cmd::Open));
    EXPECT_TRUE(m.enabled(cmd::SaveDeskTop));
}

TEST_F(FrameTest, NewBoxAndOpenOfADtaFile) {
    auto fresh = open(frame->newBox());
    EXPECT_EQ(fresh->caption(), "NoName");
    EXPECT_EQ(fresh->box().path, home.file("boxes/NoName"));
    EXPECT_TRUE(fresh->box().untitled);
    EXPECT_FALSE(fresh->box().clean);

    auto opened = std::make_unique<BoxDocument>(*frame, frame->openedBox(home.file("boxes/X.DTA")));
    EXPECT_EQ(opened->box().path, home.file("boxes/X.box"));
    EXPECT_EQ(opened->caption(), "X");
    EXPECT_EQ(frame->openBoxes().size(), 2u);
    opened.reset();
    EXPECT_EQ(frame->openBoxes().size(), 1u);
    EXPECT_EQ(fileNameOf("C:main.box"), "main.box");
}

TEST_F(FrameTest, CanCloseAsksAboutUnsavedChanges) {
    auto fresh = open(frame->newBox());
    port.answers = {Answer::Cancel};
    EXPECT_FALSE(fresh->canClose(port));
    EXPECT_EQ(port.lastText(), "Save Changes to NoName?");
    EXPECT_EQ(port.lastCaption(), "Floppex");
    EXPECT_EQ(port.shown.back().buttons, Buttons::YesNoCancel);
    EXPECT_EQ(port.shown.back().icon, Icon::Question);

    // Yes on an untitled box runs Save As; a cancelled Save As keeps the window.
    port.answers = {Answer::Yes};
    EXPECT_FALSE(fresh->canClose(port));
    ASSERT_EQ(port.fileRequests.size(), 1u);
    EXPECT_EQ(port.fileRequests[0].kind, FileKind::BoxSave);

    // Yes and a chosen file: written, captioned after it, and may close.
    port.answers = {Answer::Yes};
    port.fileAnswers = {home.file("boxes/Mine.box")};
    EXPECT_TRUE(fresh->canClose(port));
    EXPECT_TRUE(std::filesystem::exists(home.file("boxes/Mine.box")));
    EXPECT_EQ(fresh->caption(), "Mine");
    EXPECT_FALSE(fresh->box().untitled);

    // Closing it untouched asks nothing; a retitled disk (saved flag clear) asks again.
    std::size_t asked = port.shown.size();
    EXPECT_TRUE(fresh->canClose(port));
    EXPECT_EQ(port.shown.size(), asked);
    fresh->box().disks.append(DiskRecord::create("Disk", home.path()));
    fresh->box().disks.back()->saved = false;
    port.answers = {Answer::No};
    EXPECT_TRUE(fresh->canClose(port));
    EXPECT_EQ(port.lastText(), "Save Changes to Mine.box?");
    EXPECT_TRUE(fresh->box().clean);
}

TEST_F(FrameTest, CloseAllStopsAtTheFirstRefusal) {
    auto a = open(frame->newBox());
    auto b = open(frame->newBox());
    port.answers = {Answer::Cancel};
    EXPECT_FALSE(frame->canCloseAll(port));
    EXPECT_EQ(port.shown.size(), 1u);
    port.answers = {Answer::No, Answer::Cancel};
    EXPECT_FALSE(frame->canCloseAll(port));
    port.answers = {Answer::No, Answer::No};
    // a already agreed (clean after No), so only b is asked.
    EXPECT_TRUE(frame->canCloseAll(port));
    EXPECT_EQ(port.shown.size(), 4u);
}

TEST_F(FrameTest, SetUpReadsTheBoxIntoTheSortedTitleList) {
    StorageBox saved;
    saved.path = home.file("boxes/main.box");
    for (const char* t : {"zeta", "Alpha", "beta"})
        saved.disks.append(DiskRecord::create(t, home.path()));
    ASSERT_TRUE(saveBox(saved).ok());

    auto startup = frame->startupBoxes();
    ASSERT_EQ(startup.size(), 1u);
    EXPECT_EQ(startup[0].placement.w, 500);
    EXPECT_EQ(startup[0].placement.h, 300);
    auto doc = open(startup[0]);
    EXPECT_EQ(doc->caption(), "main");
    EXPECT_EQ(doc->titles().lines(), (std::vector<std::string>{"Alpha", "beta", "zeta"}));
    EXPECT_EQ(frame->activeBox(), doc.get());
    EXPECT_TRUE(frame->menu().enabled(cmd::Save));
    EXPECT_TRUE(doc->canClose(port));
    EXPECT_TRUE(port.shown.empty());
}

TEST_F(FrameTest, DesktopSaveAndRestoreWithAMinimisedSecondBox) {
    auto first = boxWithDisk("one.box", "A");
    auto second = boxWithDisk("two.box", "B");
    ScreenRect frameRect{-30, 10, 570, 410};
    std::vector<DesktopEntry> entries = {
        desktopEntryFor(first->box().path, false, first->created(), frameRect,
                        {-30 + 4 + 15, 10 + 42 + 20, -30 + 4 + 15 + 300, 10 + 42 + 20 + 200}),
        desktopEntryFor(second->box().path, true, {7, 8, 9, 10}, frameRect, {}),
    };
    ASSERT_TRUE(frame->saveDesktop(frameRect, entries, port));
    EXPECT_EQ(profile.value("Floppex", "X"), "0");
    EXPECT_EQ(profile.value("Floppex", "Y"), "10");
    EXPECT_EQ(profile.value("Floppex", "W"), "600");
    EXPECT_EQ(profile.value("Floppex", "H"), "400");

    auto restored = frame->startupBoxes();
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[0].path, first->box().path);
    EXPECT_EQ(restored[0].captionName, "one.box");
    EXPECT_FALSE(restored[0].minimised);
    EXPECT_EQ(restored[0].placement.x, 15);
    EXPECT_EQ(restored[0].placement.y, 20);
    EXPECT_EQ(restored[0].placement.w, 300);
    EXPECT_EQ(restored[0].placement.h, 200);
    EXPECT_TRUE(restored[1].minimised);
    EXPECT_EQ(restored[1].placement.x, 7);
    EXPECT_EQ(restored[1].placement.h, 10);

    // An empty desktop opens nothing, not even main.box.
    StorageBox mainBox;
    mainBox.path = home.file("boxes/main.box");
    ASSERT_TRUE(saveBox(mainBox).ok());
    ASSERT_TRUE(frame->saveDesktop(frameRect, {}, port));
    EXPECT_TRUE(frame->startupBoxes().empty());
    // A damaged desktop file counts as none: main.box opens.
    home.write("DeskTop.cfg", "garbage");
    EXPECT_EQ(frame->startupBoxes().size(), 1u);
}

TEST_F(FrameTest, RestoringADeletedBoxLeavesAnEmptyWindow) {
    BoxCreation c = frame->openedBox(home.file("boxes/gone.box"));
    auto doc = std::make_unique<BoxDocument>(*frame, c);
    EXPECT_TRUE(doc->setUp(port));
    EXPECT_EQ(port.lastText(), kUnreadableText);
    EXPECT_EQ(doc->titles().size(), 0);
}

// A file that could not be read is never replaced by Save: the user is told and Save As
// opens; cancelling it leaves the file as it was.
TEST_F(FrameTest, AnUnreadableBoxIsSavedOnlyThroughSaveAs) {
    const std::string path = home.write("boxes/odd.box", std::string(3000, 'x'));
    auto doc = open(frame->openedBox(path));
    EXPECT_EQ(port.lastText(), kUnreadableText);
    EXPECT_EQ(port.shown.back().details, path + ": not a storage box");
    EXPECT_TRUE(doc->fileUnreadable());
    doc->box().disks.append(DiskRecord::create("New disk", home.path()));
    doc->box().clean = false;

    EXPECT_FALSE(doc->save(port));
    EXPECT_EQ(port.lastText(), "odd.box could not be read when it was opened; save the box under "
                               "a name of its own");
    ASSERT_EQ(port.fileRequests.size(), 1u);
    EXPECT_EQ(port.fileRequests[0].kind, FileKind::BoxSave);
    EXPECT_EQ(TempDir::read(path), std::vector<std::uint8_t>(3000, 'x'));

    // Closing with Yes goes the same way; a name of its own then saves it.
    port.answers = {Answer::Yes};
    port.fileAnswers = {home.file("boxes/new.box")};
    EXPECT_TRUE(doc->canClose(port));
    EXPECT_EQ(TempDir::read(path), std::vector<std::uint8_t>(3000, 'x'));
    StorageBox back;
    back.path = home.file("boxes/new.box");
    EXPECT_TRUE(readBoxFile(back, {home.path()}).ok());
    EXPECT_EQ(back.disks.size(), 1);
    EXPECT_FALSE(doc->fileUnreadable());
}

// A box changed on disk since it was read (floppex-cli added a disk) is not overwritten
// without asking: Cancel keeps the file, Save As writes elsewhere, Overwrite writes.
TEST_F(FrameTest, SaveAsksBeforeOverwritingAFileChangedOnDisk) {
    StorageBox saved = savedMainBox();
    auto doc = open(frame->openedBox(saved.path));
    ASSERT_EQ(doc->box().disks.size(), 1);
    // Unchanged on disk: no question.
    EXPECT_TRUE(doc->save(port));
    EXPECT_TRUE(port.shown.empty());

    saved.disks.append(DiskRecord::create("From the command line", home.path()));
    ASSERT_TRUE(saveBox(saved).ok());
    const auto changed = TempDir::read(saved.path);
    doc->box().disks.append(DiskRecord::create("In the window", home.path()));

    port.answers = {Answer::Cancel};
    EXPECT_FALSE(doc->save(port));
    ASSERT_EQ(port.shown.size(), 1u);
    const MessageRequest& ask = port.shown[0];
    EXPECT_EQ(ask.text, "main.box has been changed on disk since it was read. Overwrite it and "
                        "lose those changes?");
    EXPECT_EQ(ask.buttons, Buttons::YesNoCancel);
    EXPECT_EQ(ask.yesLabel, "Overwrite");
    EXPECT_EQ(ask.noLabel, "Save As...");
    EXPECT_EQ(TempDir::read(saved.path), changed);

    port.answers = {Answer::No};
    port.fileAnswers = {home.file("boxes/copy.box")};
    EXPECT_TRUE(doc->save(port));
    EXPECT_EQ(TempDir::read(saved.path), changed);
    EXPECT_EQ(doc->box().path, home.file("boxes/copy.box"));

    // The copy is the window's file now; changed behind its back, Overwrite writes it.
    StorageBox other;
    other.path = doc->box().path;
    ASSERT_TRUE(saveBox(other).ok());
    port.shown.clear();
    port.answers = {Answer::Yes};
    EXPECT_TRUE(doc->save(port));
    EXPECT_EQ(port.shown.size(), 1u);
    StorageBox back;
    back.path = doc->box().path;
    ASSERT_TRUE(readBoxFile(back, {home.path()}).ok());
    EXPECT_EQ(back.disks.size(), 2);
}

// floppex-cli appended a disk while the window read the box (its records were there, its
// count not yet), on a file system whose times cannot tell the count's write: Save takes
// the disk in, lists it, and appends the window's own after it, without a question.
TEST_F(FrameTest, SaveKeepsADiskAnotherProgramAppendedMeanwhile) {
    StorageBox saved = savedMainBox();
    const auto oneDisk = TempDir::read(saved.path);
    saved.disks.append(DiskRecord::create("CLI1", home.path()));
    ASSERT_TRUE(saveBox(saved).ok());
    auto twoDisks = TempDir::read(saved.path);
    const auto stamp = fileStamp(saved.path);
    // Read while the count still said one disk.
    std::copy(oneDisk.begin() + 2, oneDisk.begin() + 8, twoDisks.begin() + 2);
    home.write("boxes/main.box", twoDisks);
    auto doc = open(frame->openedBox(saved.path));
    ASSERT_EQ(doc->titles().lines(), std::vector<std::string>{"One"});
    // The count written; the file's stamp is as before.
    twoDisks[2] = 2;
    home.write("boxes/main.box", twoDisks);
    const timespec times[2] = {{0, UTIME_OMIT},
                               {stamp->modifiedNs / 1000000000, stamp->modifiedNs % 1000000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, saved.path.c_str(), times, 0), 0);

    doc->box().disks.append(DiskRecord::create("GUI1", home.path()));
    doc->titles().add("GUI1");
    doc->box().clean = false;
    EXPECT_TRUE(doc->save(port));
    EXPECT_TRUE(port.shown.empty()) << port.lastText();
    EXPECT_EQ(doc->disksTakenIn(), 1);
    EXPECT_EQ(savedStatus(doc->box().path, doc->disksTakenIn()),
              "Saved main.box with 1 disk another program added");
    EXPECT_EQ(doc->titles().lines(), (std::vector<std::string>{"CLI1", "GUI1", "One"}));
    StorageBox back;
    back.path = saved.path;
    ASSERT_TRUE(readBoxFile(back, {home.path()}).ok());
    std::vector<std::string> titles;
    for (const auto& d : back.disks)
        titles.push_back(d->title.str());
    EXPECT_EQ(titles, (std::vector<std::string>{"One", "CLI1", "GUI1"}));
}

// A Save that failed on a full disk (here a file-size limit) leaves the box as it was, so
// the next Save does not take the program's own failed write for another program's.
TEST_F(FrameTest, SaveAfterAFailedSaveAsksNothing) {
    StorageBox saved = savedMainBox();
    auto doc = open(frame->openedBox(saved.path));
    doc->box().disks.append(DiskRecord::create("Two", home.path()));
    doc->box().clean = false;
    {
        struct rlimit old {};
        ::getrlimit(RLIMIT_FSIZE, &old);
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tight = old;
        tight.rlim_cur = std::filesystem::file_size(saved.path) + 40;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
        EXPECT_FALSE(doc->save(port));
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
    }
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.lastText(), "Cannot save " + saved.path + ": file too large");
    port.answers = {Answer::Cancel}; // were it asked
    EXPECT_TRUE(doc->save(port));
    EXPECT_EQ(port.shown.size(), 1u) << port.lastText();
    StorageBox back;
    back.path = saved.path;
    ASSERT_TRUE(readBoxFile(back, {home.path()}).ok());
    EXPECT_EQ(back.disks.size(), 2);
}

// The box is what Save is for: a sidecar that cannot be written is told as a warning after
// the save, the save still counts, and the window's box is clean.
TEST_F(FrameTest, SaveAndSaveAsTellASidecarThatCouldNotBeWritten) {
    StorageBox saved = savedMainBox();
    auto doc = open(frame->openedBox(saved.path));
    std::filesystem::create_directory(saved.path + ".meta");
    changeFacts(doc->box(), *doc->box().disks[0]).codePage = 850;
    doc->box().clean = false;
    EXPECT_TRUE(doc->save(port));
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.lastText().rfind(saved.path + " was saved, but its extra data", 0), 0u)
        << port.lastText();
    EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
    EXPECT_FALSE(doc->box().hasUnsavedChanges());

    port.fileAnswers = {home.file("boxes/blocked.box")};
    std::filesystem::create_directory(home.file("boxes/blocked.box.meta"));
    EXPECT_TRUE(doc->saveAs(port));
    ASSERT_EQ(port.shown.size(), 2u);
    EXPECT_NE(port.lastText().find("blocked.box.meta: "), std::string::npos) << port.lastText();

    port.fileAnswers = {home.file("boxes/free.box")};
    EXPECT_TRUE(doc->saveAs(port));
    EXPECT_EQ(port.shown.size(), 2u) << port.lastText();
}

// The frame opens on the screen whatever the profile says: no larger than the available
// area, moved onto it; what fits is taken as it stands.
TEST(FramePlacement, TheFrameOpensOnTheAvailableScreen) {
    const ScreenRect screen{0, 30, 1920, 1080}; // a panel above
    struct Case {
        const char* what;
        FramePlacement stored, shown;
    } cases[] = {
        {"fits", {100, 100, 600, 400}, {100, 100, 600, 400}},
        {"huge", {0, 0, 32767, 32767}, {0, 30, 1920, 1050}},
        {"far off to the right", {99999, 200, 600, 400}, {1320, 200, 600, 400}},
        {"off the top left", {-5000, -5000, 600, 400}, {0, 30, 600, 400}},
        {"no size", {10, 40, 0, -3}, {10, 40, 200, 150}},
        {"partly off", {1800, 1000, 600, 400}, {1320, 680, 600, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FramePlacement p = frameOnScreen(c.stored, screen);
        EXPECT_EQ(std::tie(p.x, p.y, p.w, p.h),
                  std::tie(c.shown.x, c.shown.y, c.shown.w, c.shown.h));
    }
    // The window manager's frame counts: the decorated window fits, its corner where the
    // profile puts it when there is room.
    FramePlacement framed = frameOnScreen({0, 0, 32767, 32767}, screen, {4, 24, 4, 4});
    EXPECT_EQ(std::tie(framed.x, framed.y, framed.w, framed.h), std::make_tuple(0, 30, 1912, 1022));
    FramePlacement kept = frameOnScreen({100, 100, 600, 400}, screen, {4, 24, 4, 4});
    EXPECT_EQ(std::tie(kept.x, kept.y, kept.w, kept.h), std::make_tuple(100, 100, 600, 400));
    // A screen smaller than the least size gets a frame of its size.
    FramePlacement tiny = frameOnScreen({0, 0, 600, 400}, {0, 0, 160, 120});
    EXPECT_EQ(std::tie(tiny.w, tiny.h), std::make_tuple(160, 120));
}

// Opening a box that a window shows already finds that window, however the path is spelled.
TEST_F(FrameTest, ABoxOpenAlreadyIsFoundByItsFile) {
    StorageBox saved;
    saved.path = home.file("boxes/main.box");
    ASSERT_TRUE(saveBox(saved).ok());
    std::filesystem::create_symlink(saved.path, home.file("link.box"));
    auto doc = open(frame->openedBox(saved.path));
    EXPECT_EQ(frame->alreadyOpen(saved.path), doc.get());
    EXPECT_EQ(frame->alreadyOpen(home.file("boxes/../boxes/main.box")), doc.get());
    EXPECT_EQ(frame->alreadyOpen(home.file("link.box")), doc.get());
    EXPECT_EQ(frame->alreadyOpen(home.file("boxes/other.box")), nullptr);
    // A box whose file is not there yet is known by its path.
    auto gone = open(frame->openedBox(home.file("boxes/gone.box")));
    EXPECT_EQ(frame->alreadyOpen(home.file("boxes/gone.box")), gone.get());
    // New boxes have no file to share.
    auto fresh = std::make_unique<BoxDocument>(*frame, frame->newBox());
    EXPECT_EQ(frame->alreadyOpen(frame->newBox().path), nullptr);
}

TEST(ConfigDialogs, DefaultDriveLinesSelectionAndFontSizes) {
    EXPECT_EQ(defaultDriveChoices({'C', 'a'}, 'B'), (std::vector<char>{'A', 'B', 'C'}));
    EXPECT_EQ(defaultDriveChoices({}, 'A'), std::vector<char>{'A'});
    auto lines = driveListLines({'A', 'B', 'C'});
    EXPECT_EQ(lines, (std::vector<std::string>{"[-a-]", "[-b-]", "[-c-]"}));
    EXPECT_EQ(driveSelection(lines, driveTransferText('B')), 1);
    EXPECT_EQ(driveSelection(lines, driveTransferText('Z')), -1);
    EXPECT_EQ(driveLetterOfLine("[-c-]", 'A'), 'c');
    const double r = 300.0 / 25.4; // a printer of 300 dots per inch
    EXPECT_EQ(heightFromTenths(120, r), 50);
    EXPECT_EQ(pointsFromHeight(50, r), 12);
    EXPECT_EQ(catalogHeaderFrom(std::string(35, 'x')).size(), 29u);
}

// Each letter of the default drive dialog says what it reads, and the lines still begin
// with "[-a-]" so that the selection and the letter chosen work as before.
TEST(ConfigDialogs, DriveLinesShowTheFolderOrImageOfEachLetter) {
    test::TempDir dir;
    std::string folder = dir.file("usb0");
    std::filesystem::create_directories(folder);
    std::string image = dir.write("disk07.img", std::string(1474560, '\0'));
    Profile profile(dir.write("win.ini", "[Drives]\nA=" + folder + "\nB=" + image +
                                             "\nD=" + dir.file("gone.img") + "\n"));
    SystemPaths none;
    none.mountInfo = dir.write("mountinfo", "");
    DriveTable drives = DriveTable::build(profile, none);
    auto lines = driveListLines({'A', 'B', 'C', 'D'}, &drives);
    EXPECT_EQ(lines, (std::vector<std::string>{"[-a-]  " + folder, "[-b-]  " + image,
                                               "[-c-]  (no folder or image)",
                                               "[-d-]  " + dir.file("gone.img") + " (not found)"}));
    EXPECT_EQ(driveSelection(lines, driveTransferText('B')), 1);
    EXPECT_EQ(driveLetterOfLine(lines[3], 'A'), 'd');
}

} // namespace
} // namespace floppex
