// Files and folders dropped on a box window: what each one is, which folders count as
// shelves of images, and the disks added through Add's dialog or as Add Images adds them,
// over real folders and images made by mtools.
#include "shell/boxdrop.h"
#include "shell/framemodel.h"
#include "support/fatfixture.h"
#include "support/scriptedport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace floppex {
namespace {

using test::ScriptedPort;
using test::TempDir;
namespace fs = std::filesystem;

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

std::string makeImage(const TempDir& dir, const std::string& name, const std::string& args) {
    std::string path = dir.file(name);
    fs::create_directories(fs::path(path).parent_path());
    EXPECT_EQ(test::mtool(path, "mformat", args + " ::").code, 0) << name;
    return path;
}

TEST(BoxDrop, EachPathIsABoxAFolderAnImageOrRefused) {
    REQUIRE_FAT_TOOLS();
    TempDir dir;
    // A DOS 1.x disk has no parameter block: 160 KB with the FAT's media byte after sector 0.
    std::vector<std::uint8_t> dos1(163840, 0);
    dos1[512] = 0xFE, dos1[513] = 0xFF, dos1[514] = 0xFF;
    fs::create_directories(dir.file("Games.box")); // a folder, whatever its name
    const struct {
        std::string path;
        DropKind kind;
    } cases[] = {
        {dir.write("main.BOX", "not read"), DropKind::Box},
        {dir.write("old.dta", "x"), DropKind::Box},
        {dir.file("Games.box"), DropKind::Folder},
        {dir.path() + "/", DropKind::Folder},
        {makeImage(dir, "disk07.img", "-C -f 1440"), DropKind::Image},
        {makeImage(dir, "odd name.raw", "-C -f 360"), DropKind::Image},
        {dir.write("dos1.dsk", dos1), DropKind::Image},
        // A sector container is known by its signature; reading it is the volume's task.
        {dir.write("cut.imd", "IMD 1.18: 01/01/2000 00:00:00\r\nshort\x1a"), DropKind::Image},
        {dir.write("notes.txt", "just text"), DropKind::Refused},
        {dir.write("empty.img", ""), DropKind::Refused},
        {dir.file("gone.img"), DropKind::Refused},
        {"https://example.org/disk.img", DropKind::Refused},
        {"", DropKind::Refused},
    };
    std::vector<std::string> paths;
    for (const auto& c : cases)
        paths.push_back(c.path);
    std::vector<DroppedPath> sorted = sortDrop(paths);
    ASSERT_EQ(sorted.size(), std::size(cases));
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        EXPECT_EQ(sorted[i].path, cases[i].path);
        EXPECT_EQ(sorted[i].kind, cases[i].kind);
    }
    EXPECT_TRUE(dropTaken(sorted));
    EXPECT_FALSE(dropTaken(std::span(sorted).subspan(8)));
}

TEST(BoxDrop, AFolderHoldsImagesAtItsTopOrOneLevelDown) {
    REQUIRE_FAT_TOOLS();
    TempDir dir;
    makeImage(dir, "top/a.img", "-C -f 360");
    makeImage(dir, "below/set1/a.img", "-C -f 360");
    makeImage(dir, "deep/x/y/a.img", "-C -f 360");
    makeImage(dir, "hidden/.a.img", "-C -f 360");
    makeImage(dir, "hiddenfolder/.set/a.img", "-C -f 360");
    dir.write("plain/README.TXT", "text");
    fs::create_directories(dir.file("plain/GAMES"));
    // Past the files looked at, an image is not seen: a folder of a thousand documents is
    // not read through to find one.
    for (int i = 0; i < kImageProbeFiles; ++i)
        dir.write("late/doc" + std::to_string(100 + i) + ".txt", "text");
    makeImage(dir, "late/zz.img", "-C -f 360");

    const std::pair<const char*, bool> cases[] = {
        {"top", true},           {"below", true},  {"deep", false}, {"hidden", false},
        {"hiddenfolder", false}, {"plain", false}, {"late", false}, {"missing", false},
    };
    for (const auto& [folder, holds] : cases) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(holdsDiskImages(dir.file(folder)), holds);
    }
}

// A frame over a temporary home with the program's own drive services.
class BoxDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        profile = Profile(home.file("win.ini"));
        frame = std::make_unique<FrameModel>(home.path(), profile);
        services = standardDiskServices(*frame);
        box = std::make_unique<BoxDocument>(*frame, frame->openedBox(home.file("b.box")));
    }
    void drop(const std::vector<std::string>& paths) {
        addDroppedDisks(*box, sortDrop(paths), port, services);
    }
    std::vector<std::string> titles() const { return box->titles().lines(); }

    TempDir home;
    Profile profile;
    std::unique_ptr<FrameModel> frame;
    DiskServices services;
    ScriptedPort port;
    std::unique_ptr<BoxDocument> box;
};

TEST_F(BoxDropTest, FoldersAndImagesGoThroughTheAddDiskDialogInTheirOrder) {
    REQUIRE_FAT_TOOLS();
    home.write("Work/REPORT.DOC", "words");
    fs::create_directories(home.file("Work/OLD"));
    std::string plain = makeImage(home, "drop/disk07.img", "-C -f 1440");
    ASSERT_EQ(test::mtool(plain, "mcopy", "-m " + home.write("g.exe", "MZ") + " ::GAME.EXE").code,
              0);
    std::string labelled = makeImage(home, "drop/b.img", "-C -f 720 -v BACKUP");
    std::string notes = home.write("drop/notes.txt", "text");
    port.addDiskAnswers = {
        AddDiskAnswer{.title = "Work", .autoInc = true, .writeToDisk = true, .archCat = true},
        std::nullopt,
        AddDiskAnswer{.title = "Backup", .autoInc = true, .writeToDisk = true, .archCat = true}};
    drop({home.file("Work"), notes, plain, labelled});

    // The refused file is named first, then each disk has its dialog: a folder without a
    // label is proposed by its name, an image by its file name, a labelled one by its label.
    ASSERT_EQ(port.shown.size(), 2u);
    EXPECT_EQ(port.shown[0].text,
              "Only folders and disk images are added as disks; this one was not:\n\nnotes.txt");
    // Write Title to Disk on a folder says once that it cannot be done; the disk stays.
    EXPECT_EQ(port.shown[1].caption, "Unable to write Disk Title");
    EXPECT_EQ(port.shown[1].text.rfind("A label cannot be written on the folder ", 0), 0u);
    ASSERT_EQ(port.addDiskRequests.size(), 3u);
    EXPECT_EQ(port.addDiskRequests[0].title, "Work");
    EXPECT_EQ(sorted(port.addDiskRequests[0].rootEntries),
              (std::vector<std::string>{"[old]", "report.doc"}));
    EXPECT_EQ(port.addDiskRequests[1].title, "disk07");
    EXPECT_EQ(port.addDiskRequests[1].rootEntries, std::vector<std::string>{"game.exe"});
    EXPECT_EQ(port.addDiskRequests[2].title, "Backup");

    // The cancelled image is passed over; the others are disks of the box, read from the
    // folder and the image, and Write Title to Disk labels the image it was asked for.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Backup", "Work"}));
    ASSERT_EQ(box->box().disks.size(), 2);
    EXPECT_EQ(box->box().disks[0]->files.size(), 2);
    EXPECT_NE(box->box().findDiskExact("Work"), nullptr);
    EXPECT_FALSE(box->box().clean);
    EXPECT_EQ(test::mlabelShows(labelled), "BACKUP     ");
    EXPECT_EQ(frame->status(), "Added disk Backup: 0 entries. Label of b.img set to BACKUP");
}

TEST_F(BoxDropTest, AFolderOfImagesAsksWhetherItIsAShelfOrOneDisk) {
    REQUIRE_FAT_TOOLS();
    makeImage(home, "shelf/Tools.img", "-C -f 360");
    makeImage(home, "shelf/more/Games.img", "-C -f 720 -v GAMES");
    home.write("shelf/index.txt", "list");
    frame->imageFolderChoice() = {.folder = "", .recursive = false, .titlesFromLabels = false};
    const std::string shelf = home.file("shelf");

    // Cancel: nothing. No: the folder is one disk, its images files on it.
    port.answers = {Answer::Cancel, Answer::No};
    port.addDiskAnswers = {
        AddDiskAnswer{.title = "Shelf", .autoInc = true, .writeToDisk = false, .archCat = true}};
    drop({shelf});
    EXPECT_TRUE(port.addDiskRequests.empty());
    drop({shelf});
    ASSERT_EQ(port.shown.size(), 2u);
    EXPECT_EQ(port.shown[0].caption, "Add Images");
    EXPECT_EQ(port.shown[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(port.shown[0].icon, Icon::Question);
    EXPECT_EQ(port.shown[0].text,
              "The folder shelf holds disk images.\n\nAdd each image in it as a disk, as Add "
              "Images does (without its subfolders, titles from the file names)?\n\nNo adds the "
              "folder itself as one disk.");
    ASSERT_EQ(port.addDiskRequests.size(), 1u);
    EXPECT_EQ(port.addDiskRequests[0].title, "shelf");
    EXPECT_EQ(sorted(port.addDiskRequests[0].rootEntries),
              (std::vector<std::string>{"[more]", "index.txt", "tools.img"}));
    EXPECT_EQ(titles(), std::vector<std::string>{"Shelf"});

    // Yes: the images, as Add Images with the last choice adds them (here the top folder
    // only), with no folder dialog; the folder becomes the next Add Images' start.
    port.answers = {Answer::Yes};
    drop({shelf});
    EXPECT_TRUE(port.folderRequests.empty());
    EXPECT_EQ(titles(), (std::vector<std::string>{"Shelf", "Tools"}));
    EXPECT_EQ(frame->imageFolderChoice().folder, shelf);
    EXPECT_EQ(frame->status(), "Added 1 disk from " + shelf + "; 1 file skipped");

    frame->imageFolderChoice().recursive = true;
    port.answers = {Answer::Yes};
    drop({shelf});
    EXPECT_NE(port.shown[port.shown.size() - 2].text.find("(with its subfolders, "),
              std::string::npos);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Games", "Shelf", "Tools", "Tools 2"}));
}

TEST_F(BoxDropTest, AnImageThatCannotBeReadSaysWhyAndAddsNothing) {
    std::string cut = home.write("cut.imd", "IMD 1.18: 01/01/2000 00:00:00\r\nshort\x1a");
    drop({cut});
    EXPECT_TRUE(port.addDiskRequests.empty());
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].caption, "Add Disk to Storage Box");
    EXPECT_EQ(port.shown[0].icon, Icon::Stop);
    EXPECT_EQ(port.shown[0].text.rfind(
                  "cut.imd cannot be added as a disk:\n" + cut + ": ImageDisk image: ", 0),
              0u)
        << port.shown[0].text;
    EXPECT_TRUE(box->box().disks.empty());
}

} // namespace
} // namespace floppex
