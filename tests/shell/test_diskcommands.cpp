// The disk commands' flows with the scripted port and a volume held in memory.
#include "diskread/titles.h"
#include "shell/diskcommands.h"
#include "shell/framemodel.h"
#include "support/scriptedport.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <map>

namespace floppex {
namespace {

using test::ScriptedPort;
using test::TempDir;

// Runs the add, delete, update and retitle commands against scripted parts: a volume in memory, a
// port that answers the dialogs from prepared lists, and service functions that record their
// calls. A test builds a box, queues the answers, runs a command, then compares the records, the
// title list, the messages and the calls logged. Answers must be queued before the command,
// because it runs through all its dialogs in one call. The last test uses the program's own
// services on real folders instead.
class MemoryVolume : public Volume {
public:
    std::string description() const override { return "memory"; }
    bool ready() override { return true; }
    std::int64_t freeBytes() override { return 1000; }
    // The folder argument is ignored, so a listing of any folder gives the root entries, and
    // whatever out held before is replaced.
    bool list(std::string_view, std::vector<DirEntry>& out) override {
        out = root;
        return true;
    }
    std::unique_ptr<VolumeFile> open(std::string_view, std::string_view) override {
        return nullptr;
    }
    std::optional<std::string> readLabel() override { return label; }
    std::vector<DirEntry> root{{"README.TXT", attr::Archive, 0, 10},
                               {"GAMES", attr::Directory, 0, 0}};
    std::optional<std::string> label;
};

// Logs what a command asks of a box's windows in one list, so a test can check the order of the
// calls as well as their number.
class Recorder : public BoxView {
public:
    void closeReportWindows() override { log.push_back("reports"); }
    // The title is read during the call, so the record must still exist here. The pointer kept in
    // closed serves only to compare identity, since the record may be gone once the command
    // returns.
    void closeDiskWindow(const DiskRecord& d) override {
        log.push_back("disk " + d.title.str());
        closed.push_back(&d);
    }
    void bringToFront() override { log.push_back("front"); }
    std::vector<std::string> log;
    std::vector<const DiskRecord*> closed;
};

// Holds the scripted services and the state they share with the tests. The lambdas read the
// members when they are called, so a test can change label or driveReady between two commands.
class DiskCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        profile = Profile(home.file("win.ini"));
        frame = std::make_unique<FrameModel>(home.path(), profile);
        services.enterDrive = [this](char letter) -> std::unique_ptr<Volume> {
            // Logged before the readiness check, so a failed attempt also shows up in entered.
            entered.push_back(letter);
            if (!driveReady) return nullptr;
            auto v = std::make_unique<MemoryVolume>();
            v->label = label;
            return v;
        };
        // Goes through enterDrive, so it logs the letter too. The port is not used: any message
        // about a missing disk in these tests comes from the command itself.
        services.driveReady = [this](char letter, UserInterfacePort&) {
            return services.enterDrive(letter);
        };
        services.scan = [this](Volume&, const std::string& title, bool archCat,
                               const std::function<void(int)>& progress, UserInterfacePort&) {
            scannedArchCat = archCat;
            progress(1);
            auto d = DiskRecord::create(title, home.path());
            // The running count serves as the free space, which gives each scanned record a
            // different value.
            d->freeSpace = ++scans;
            return d;
        };
        // Stands in for a rescan by replacing the record: the new one goes to the end of the box
        // and is marked unsaved. Its free space is above 1000, so a test can tell it from an
        // untouched record, which has 0.
        services.update = [this](StorageBox& box, int index, Volume&, bool,
                                 const std::function<void(int)>&, UserInterfacePort&) {
            // The title is a view into the old record, so the new record has to be made before
            // removeAt drops the old one.
            auto d = DiskRecord::create(box.disks[index]->title.view(), home.path());
            d->freeSpace = 1000 + ++scans;
            d->saved = false;
            box.disks.removeAt(index);
            box.disks.append(std::move(d));
            return true;
        };
        services.writeTitle = [this](Volume&, const std::string& l, TitlePair m,
                                     UserInterfacePort&) {
            written.emplace_back(l, m);
            return true;
        };
        // A fixed clock lets the tests compare entry and update dates exactly.
        services.now = [] { return packDateTime(2026, 12, 22, 3, 0, 0); };
        services.busy = [this](bool b) { busyLog.push_back(b); };
    }
    // Puts the records straight into the box without the Add command, so the title list has to be
    // rebuilt here before a test can select from it.
    std::unique_ptr<BoxDocument> makeBox(const std::vector<std::string>& titles) {
        auto doc = std::make_unique<BoxDocument>(*frame, frame->openedBox(home.file("b.box")));
        for (auto& t : titles)
            doc->box().disks.append(DiskRecord::create(t, home.path()));
        doc->rebuildTitles();
        return doc;
    }
    /// The dialog closed with OK on title, the check boxes as they come.
    static AddDiskAnswer ok(std::string title) { return {.title = std::move(title)}; }

    // Members are destroyed in reverse order: the frame goes before the profile it was made with,
    // and the temporary folder goes last. Boxes are locals of the test body and are gone before
    // any of these.
    TempDir home;
    Profile profile;
    std::unique_ptr<FrameModel> frame;
    ScriptedPort port;
    DiskServices services;
    bool driveReady = true;
    std::optional<std::string> label;
    std::vector<char> entered;
    // Shared by scan and update, so the number keeps rising across both.
    int scans = 0;
    bool scannedArchCat = false;
    std::vector<std::pair<std::string, TitlePair>> written;
    std::vector<bool> busyLog;
};

TEST_F(DiskCommandTest, AddProposesFromTheLabelThenCountsOnFromTheLastTitle) {
    auto box = makeBox({});
    // Padded with blanks to 11 characters; the proposed title drops the padding and keeps only the
    // first letter in upper case.
    label = "BACKUP     ";
    port.addDiskAnswers = {ok("Disk 9")};
    addDisk(*box, "a:\\", port, services);
    EXPECT_EQ(entered, std::vector<char>{'A'});
    ASSERT_EQ(port.addDiskRequests.size(), 1u);
    EXPECT_EQ(port.addDiskRequests[0].title, "Backup");
    EXPECT_EQ(port.addDiskRequests[0].rootEntries,
              (std::vector<std::string>{"readme.txt", "[games]"}));
    ASSERT_EQ(box->box().disks.size(), 1);
    const DiskRecord& d = *box->box().disks[0];
    EXPECT_EQ(d.title.view(), "Disk 9");
    EXPECT_EQ(d.entryDate, packDateTime(2026, 12, 22, 3, 0, 0));
    EXPECT_EQ(d.updateDate, d.entryDate);
    EXPECT_TRUE(d.saved);
    EXPECT_FALSE(box->box().clean);
    EXPECT_EQ(box->titles().lines(), std::vector<std::string>{"Disk 9"});
    EXPECT_TRUE(frame->menu().enabled(cmd::Delete));
    EXPECT_EQ(busyLog, (std::vector<bool>{true, false}));

    // Disk 10 is proposed; Cancel still uses it up, so the next Add proposes Disk 11.
    addDisk(*box, "A:\\", port, services);
    // The one scripted answer was used above, so this dialog is cancelled. The number is counted
    // as a number: 9 is followed by 10.
    EXPECT_EQ(port.addDiskRequests.back().title, "Disk 10");
    EXPECT_EQ(frame->settings().lastTitle.view(), "Disk 10");
    port.addDiskAnswers = {ok("Disk 11")};
    addDisk(*box, "A:\\", port, services);
    EXPECT_EQ(port.addDiskRequests.back().title, "Disk 11");
    // Disk 9 and Disk 11; the cancelled Disk 10 left no record.
    EXPECT_EQ(box->box().disks.size(), 2);
    EXPECT_TRUE(port.shown.empty());
}

TEST_F(DiskCommandTest, AddRefusesDuplicatesAndEmptyTitlesUntilAGoodOne) {
    auto box = makeBox({"Disk 1"});
    // One call takes all three answers, because the dialog comes back after each refusal. The
    // first is refused although its case differs from the title in the box.
    port.addDiskAnswers = {ok("DISK 1"), ok(""),
                           AddDiskAnswer{.title = "A title longer than twenty",
                                         .autoInc = false,
                                         .writeToDisk = false,
                                         .archCat = false}};
    addDisk(*box, "b:\\", port, services);
    ASSERT_EQ(port.addDiskRequests.size(), 3u);
    ASSERT_EQ(port.shown.size(), 1u); // the empty title is refused silently
    EXPECT_EQ(port.shown[0].text, "This disk title already exists");
    EXPECT_EQ(port.shown[0].caption, "Error");
    EXPECT_EQ(port.shown[0].icon, Icon::Information);
    EXPECT_EQ(port.addDiskRequests[1].title, "DISK 1"); // shown again as the user left it
    // The title is cut to 20 characters, and the blank at the end is the twentieth.
    EXPECT_EQ(box->box().disks.back()->title.view(), "A title longer than ");
    EXPECT_FALSE(scannedArchCat);
    EXPECT_EQ(profile.value("Floppex", "AutoInc"), "False");
    EXPECT_EQ(profile.value("Floppex", "WritetoDisk"), "False");
    EXPECT_EQ(profile.value("Floppex", "ArchCat"), "False");
    EXPECT_FALSE(frame->settings().autoInc);
}

TEST_F(DiskCommandTest, AddWritesTheTitleAsLabelAndReportsADriveNotReady) {
    auto box = makeBox({});
    port.addDiskAnswers = {
        AddDiskAnswer{.title = "Pics.1994 and more", .autoInc = true, .writeToDisk = true}};
    addDisk(*box, "a:\\", port, services);
    ASSERT_EQ(written.size(), 1u);
    // The first 12 characters of the title, "Pics.1994 an", in upper case and with @ in place of
    // the dot.
    EXPECT_EQ(written[0].first, "PICS@1994 AN");
    EXPECT_EQ(written[0].second, TitlePair::Adding);
    EXPECT_EQ(profile.value("Floppex", "WritetoDisk"), "True");

    driveReady = false;
    addDisk(*box, "a:\\", port, services);
    EXPECT_EQ(port.lastText(), "Insert Disk or Select Another Drive");
    EXPECT_EQ(port.lastCaption(), "Drive Not Ready");
    EXPECT_EQ(port.shown.back().icon, Icon::Stop);
    // Still the one request from the first Add: without a ready drive the dialog does not open.
    EXPECT_EQ(port.addDiskRequests.size(), 1u);
}

TEST_F(DiskCommandTest, DeleteAsksThenRemovesAndClosesTheBoxWindows) {
    auto box = makeBox({"Disk 1", "Disk 2"});
    Recorder view;
    box->setView(&view);
    deleteDisk(*box, port);
    EXPECT_EQ(port.lastText(), "Please Select Volume to Delete");
    EXPECT_EQ(port.lastCaption(), "No Volume Selected");

    // From here on a disk is selected, so the command gets as far as its question.
    box->titles().select(1);
    port.answers = {Answer::Cancel};
    deleteDisk(*box, port);
    EXPECT_EQ(port.lastText(), "Disk 2 will be deleted");
    EXPECT_EQ(port.shown.back().buttons, Buttons::OkCancel);
    EXPECT_EQ(box->box().disks.size(), 2);

    port.answers = {Answer::Ok};
    deleteDisk(*box, port);
    EXPECT_EQ(box->box().disks.size(), 1);
    EXPECT_EQ(box->titles().lines(), std::vector<std::string>{"Disk 1"});
    EXPECT_FALSE(box->box().clean);
    // Holds the calls of the confirmed delete alone, so neither the missing selection nor the
    // cancelled question closed a window.
    EXPECT_EQ(view.log, (std::vector<std::string>{"reports", "disk Disk 2"}));
}

// A disk window belongs to its record: the record it shows is closed by Delete, also after
// the disk was retitled, and before the record goes.
TEST_F(DiskCommandTest, DeleteClosesTheWindowOfARetitledDisk) {
    auto box = makeBox({"Disk 1", "Disk 2"});
    Recorder view;
    box->setView(&view);
    // Taken before the commands run, because the title changes and the record is deleted on the
    // way.
    const DiskRecord* shown = box->box().disks[0].get();
    box->titles().select(0);
    port.textAnswers = {"Photos"};
    changeDiskTitle(*box, port, services);
    // The title list is in title order, not record order, so the row is looked up again after the
    // change.
    box->titles().select(box->titles().indexOf("Photos"));
    port.answers = {Answer::Ok};
    deleteDisk(*box, port);
    ASSERT_EQ(view.closed.size(), 1u);
    // Compares the addresses only; the record itself no longer exists.
    EXPECT_EQ(view.closed[0], shown);
    EXPECT_EQ(view.log, (std::vector<std::string>{"reports", "disk Photos"}));
    EXPECT_EQ(box->box().disks.size(), 1);
}

TEST_F(DiskCommandTest, ManualUpdateReplacesTheSelectedDisk) {
    auto box = makeBox({"Disk 1", "Disk 2"});
    manualUpdate(*box, port, services);
    EXPECT_EQ(port.lastCaption(), "No Disk Selected");
    box->titles().select(0);
    // The selection stays on Disk 1 while the drive is not ready, so the next call can update it
    // without a new select.
    driveReady = false;
    manualUpdate(*box, port, services);
    EXPECT_EQ(port.lastText(), "Please insert Disk 1");
    driveReady = true;
    manualUpdate(*box, port, services);
    ASSERT_EQ(box->box().disks.size(), 2);
    EXPECT_EQ(box->box().disks[1]->title.view(), "Disk 1"); // the new record stands last
    EXPECT_FALSE(box->box().disks[1]->saved);
    EXPECT_TRUE(box->box().hasUnsavedChanges());
    // The list is sorted by title, so it does not show that the records now stand as Disk 2, Disk
    // 1.
    EXPECT_EQ(box->titles().lines(), (std::vector<std::string>{"Disk 1", "Disk 2"}));
}

TEST_F(DiskCommandTest, AutoUpdateAcrossTwoBoxesWithNoThenYes) {
    auto first = makeBox({"Other", "Disk 1"});
    auto second = makeBox({"My disk 12", "Disk 10"});
    Recorder v1, v2;
    first->setView(&v1);
    second->setView(&v2);
    // The search text is "disk 1", matched without case and anywhere in a title. It finds "Disk 1"
    // in the first box, then "My disk 12" and "Disk 10" in the second. The first answer is No and
    // the second Yes, so "Disk 10" is not asked about.
    label = "DISK 1     ";
    port.answers = {Answer::No, Answer::Yes};
    autoUpdate(*frame, port, services);
    ASSERT_EQ(port.shown.size(), 2u);
    EXPECT_EQ(port.shown[0].text, "Is this the correct disk to update?");
    EXPECT_EQ(port.shown[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(first->box().disks[1]->freeSpace, 0); // "Disk 1" said No to
    EXPECT_EQ(second->titles().selectedTitle(), "My disk 12");
    EXPECT_EQ(second->box().disks.back()->title.view(), "My disk 12");
    EXPECT_GT(second->box().disks.back()->freeSpace, 1000);
    // The box comes to the front for the question, but after No none of its windows are closed.
    EXPECT_EQ(v1.log, std::vector<std::string>{"front"});
    EXPECT_EQ(v2.log, (std::vector<std::string>{"front", "reports", "disk My disk 12"}));

    // No to every candidate: "Please choose manual update".
    port.answers = {Answer::No, Answer::No, Answer::No};
    autoUpdate(*frame, port, services);
    // Two questions from the first run, three from this one, and the closing message.
    EXPECT_EQ(port.shown.size(), 6u);
    EXPECT_EQ(port.lastText(), "Please choose manual update");
    EXPECT_EQ(port.lastCaption(), "Disk Label does not match any Disk Titles");

    // An unlabelled disk looks for NO LABEL; Cancel stops at once.
    label.reset();
    auto third = makeBox({"no label 3", "No Label"});
    port.answers = {Answer::Cancel};
    std::size_t before = port.shown.size();
    autoUpdate(*frame, port, services);
    // Both titles in the third box would match, but after Cancel there is neither a second
    // question nor the advice to update manually.
    EXPECT_EQ(port.shown.size(), before + 1);
}

// A mounted medium may carry a label longer than a DOS label; the disk commands know it by
// its first 11 characters, the same text Add proposed as the title.
TEST_F(DiskCommandTest, AutoUpdateSearchesWithTheElevenCharacterLabel) {
    auto box = makeBox({"Backups 202"});
    // The first 11 characters are "BACKUPS 202", which matches the title; the whole label would
    // not.
    label = "BACKUPS 2024 DISKS";
    port.answers = {Answer::Yes};
    autoUpdate(*frame, port, services);
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text, "Is this the correct disk to update?");
    EXPECT_GT(box->box().disks[0]->freeSpace, 1000);
}

TEST_F(DiskCommandTest, ChangeTitleRefusesTheSameTitleAndWritesTheChangingLabel) {
    auto box = makeBox({"Disk 1", "Disk 2"});
    box->titles().select(0);
    frame->settings().writeToDisk = true;
    frame->settings().defaultDrive = 'b';
    // The disk's own title in another case is refused with a message and the empty one silently,
    // so three inputs leave one message. The third is accepted.
    port.textAnswers = {"disk 1", "", "Photos.95"};
    changeDiskTitle(*box, port, services);
    ASSERT_EQ(port.inputs.size(), 3u);
    EXPECT_EQ(port.inputs[0].caption, "Change Disk Title");
    EXPECT_EQ(port.inputs[0].prompt, "Please enter new disk title");
    EXPECT_EQ(port.inputs[0].initial, "Disk 1");
    EXPECT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(box->titles().lines(), (std::vector<std::string>{"Disk 2", "Photos.95"}));
    // The record keeps its place in the box while its title moves to the end of the sorted list.
    EXPECT_EQ(box->box().disks[0]->title.view(), "Photos.95");
    EXPECT_FALSE(box->box().disks[0]->saved);
    EXPECT_EQ(entered.back(), 'B');
    ASSERT_EQ(written.size(), 1u);
    // Unlike the label written by Add, this one keeps the case of the title; the dot still becomes
    // @.
    EXPECT_EQ(written[0].first, "Photos@95");
    EXPECT_EQ(written[0].second, TitlePair::Changing);
}

// Both title inputs refuse control characters and a title that differs from one in the box
// only by trailing blanks, and ask again.
TEST_F(DiskCommandTest, TitleInputsRefuseControlCharactersAndTrailingBlankTwins) {
    // The stored title ends in a blank, so a plain comparison with "Demo disk3" would not find the
    // twin.
    auto box = makeBox({"Demo disk3 "});
    port.addDiskAnswers = {ok("Two\nlines"), ok("Demo disk3"), ok("Demo disk4")};
    addDisk(*box, "b:\\", port, services);
    ASSERT_EQ(port.addDiskRequests.size(), 3u);
    ASSERT_EQ(port.shown.size(), 2u);
    EXPECT_EQ(port.shown[0].text, kControlCharacterTitleText);
    EXPECT_EQ(port.shown[0].caption, "Error");
    EXPECT_EQ(port.shown[1].text, "This disk title already exists");
    EXPECT_EQ(box->box().disks.back()->title.view(), "Demo disk4");

    port.shown.clear();
    box->titles().select(box->titles().indexOf("Demo disk4"));
    // The second answer has two trailing blanks where the stored title has one, and still counts
    // as the same title.
    port.textAnswers = {"Tab\there", "Demo disk3  ", "Demo disk5"};
    changeDiskTitle(*box, port, services);
    ASSERT_EQ(port.shown.size(), 2u);
    EXPECT_EQ(port.shown[0].text, kControlCharacterTitleText);
    EXPECT_EQ(port.shown[1].text, "This disk title already exists");
    EXPECT_EQ(box->box().disks.back()->title.view(), "Demo disk5");
}

TEST_F(DiskCommandTest, DriveButtonsNeedAnOpenBox) {
    driveButtonPressed(*frame, 102, port, services);
    EXPECT_EQ(port.lastText(), "Please open a Storage Box");
    EXPECT_EQ(port.lastCaption(), "Error - No Storage Box Opened");
    auto box = makeBox({});
    box->menuUpdate();
    driveButtonPressed(*frame, 103, port, services);
    // Only C was entered, so the press without an open box did not reach a drive.
    EXPECT_EQ(entered, std::vector<char>{'C'});
}

TEST(DiskLabels, SearchTextFromTheLabel) {
    // Reverses what is done to a title when it becomes a label: @ turns back into a dot and the
    // padding goes.
    EXPECT_EQ(searchTextFromLabel("PICS@1994  "), "PICS.1994");
}

} // namespace
} // namespace floppex

namespace floppex {
namespace {

// The program's own services: a drive letter mapped to a folder is read as a disk, a
// letter mapped to nothing (or to a path that is gone) is a drive that is not ready.
TEST(StandardDiskServices, DriveLettersMappedToFolders) {
    TempDir home;
    // One file in the root and one inside a folder: the count of 3 below holds only if the scan
    // goes into the folder and also counts the folder itself.
    home.write("floppy/README.TXT", "hello");
    home.write("floppy/GAMES/CHESS.EXE", "x");
    Profile profile(home.file("win.ini"));
    profile.writeString("Drives", "A", home.file("floppy"));
    profile.writeString("Drives", "B", home.file("gone"));
    FrameModel frame(home.path(), profile);
    DiskServices s = standardDiskServices(frame);
    ScriptedPort port;
    EXPECT_EQ(s.enterDrive('B'), nullptr);
    EXPECT_EQ(s.enterDrive('Q'), nullptr);
    auto volume = s.enterDrive('A');
    ASSERT_NE(volume, nullptr);
    // A mapped folder gives no label, which is not the same as a drive that is not ready.
    EXPECT_FALSE(volume->readLabel());
    int progressCalls = 0;
    auto disk = s.scan(
        *volume, "Folder", true, [&](int) { ++progressCalls; }, port);
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(disk->title.view(), "Folder");
    EXPECT_EQ(disk->files.size(), 3); // Readme.txt, Games, Chess.exe
    EXPECT_GT(progressCalls, 0);
    EXPECT_TRUE(port.shown.empty());
}

} // namespace
} // namespace floppex
