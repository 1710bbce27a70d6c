// The desktop program's commands beyond the disk commands of old, headless: what the status
// bar says after each command, the change list after an update, Add Images with its
// progress and cancel, and the rows of Find Duplicates with their way back to the disks.
#include "catalogue/boxfile.h"
#include "catalogue/sidecar.h"
#include "platform/checksums.h"
#include "shell/addimages.h"
#include "shell/diskcommands.h"
#include "shell/duplicateswindow.h"
#include "shell/framemodel.h"
#include "shell/verifydumps.h"
#include "support/fatfixture.h"
#include "support/scriptedport.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace floppex {
namespace {

using test::ScriptedPort;
using test::TempDir;

// A frame over a temporary home whose drive A: is the folder "disk" of that home.
class ShelfCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(home.file("disk"));
        profile = Profile(home.write("win.ini", "[Drives]\nA=" + home.file("disk") + "\n"));
        frame = std::make_unique<FrameModel>(home.path(), profile);
        frame->setStatusListener([this](const std::string& s) { heard.push_back(s); });
        services = standardDiskServices(*frame);
        box = std::make_unique<BoxDocument>(*frame, frame->openedBox(home.file("b.box")));
    }
    // Every entry of the drive written at one fixed moment, the same for every reading, so
    // that sizes alone tell readings apart (a moment taken from the clock again may fall on
    // the other side of a two-second DOS step).
    void settleTimes() {
        static const auto when =
            std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
        for (const auto& e : std::filesystem::recursive_directory_iterator(home.file("disk")))
            std::filesystem::last_write_time(e.path(), when);
    }
    void select(const std::string& title) { box->titles().select(box->titles().indexOf(title)); }

    TempDir home;
    Profile profile;
    std::unique_ptr<FrameModel> frame;
    DiskServices services;
    ScriptedPort port;
    std::unique_ptr<BoxDocument> box;
    std::vector<std::string> heard;
};

TEST_F(ShelfCommandTest, TheStatusSaysWhatEachDiskCommandDid) {
    home.write("disk/A.TXT", "a");
    home.write("disk/B.TXT", "b");
    home.write("disk/descript.ion", "B.TXT my own words\n");
    settleTimes();
    port.addDiskAnswers = {
        AddDiskAnswer{.title = "Work", .autoInc = true, .writeToDisk = false, .archCat = true}};
    addDisk(*box, "A:\\", port, services);
    EXPECT_EQ(frame->status(), "Added disk Work: 3 entries");

    std::filesystem::remove(home.file("disk/B.TXT"));
    home.write("disk/A.TXT", "a, longer");
    home.write("disk/C.TXT", "c");
    settleTimes();
    select("Work");
    manualUpdate(*box, port, services);
    EXPECT_EQ(frame->status(),
              "Updated disk Work: 1 added, 1 removed, 1 changed, 1 comment without a file");
    ASSERT_EQ(port.changeLists.size(), 1u);
    const ChangeListRequest& list = port.changeLists[0];
    EXPECT_EQ(list.caption, "Changes to Work");
    EXPECT_EQ(list.summary,
              "1 added, 1 removed, 1 changed; 0 comments carried over, 1 left without a file");
    ASSERT_EQ(list.rows.size(), 4u);
    EXPECT_EQ(list.rows[0].change, "Added");
    EXPECT_EQ(list.rows[0].name, "C.txt");
    EXPECT_EQ(list.rows[1].change, "Removed");
    EXPECT_EQ(list.rows[2].change, "Changed");
    EXPECT_EQ(list.rows[2].name, "A.txt");
    EXPECT_EQ(list.rows[2].detail.substr(0, 13), "was 1 Bytes, ");
    EXPECT_NE(list.rows[2].detail.find("; now 9 Bytes, "), std::string::npos)
        << list.rows[2].detail;
    EXPECT_EQ(list.rows[3].change, "Comment without a file");
    EXPECT_EQ(list.rows[3].folder, "\\");
    EXPECT_EQ(list.rows[3].name, "B.txt");
    EXPECT_EQ(list.rows[3].detail, "my own words");
    EXPECT_EQ(list.copyText.substr(0, 10), "+\t\\\tC.txt\n");

    // Read again unchanged: no list, and the status says so.
    select("Work");
    manualUpdate(*box, port, services);
    EXPECT_EQ(port.changeLists.size(), 1u);
    EXPECT_EQ(frame->status(), "Updated disk Work: nothing changed");

    // A label the drive cannot take: the title changes, the status says the label did not.
    frame->settings().writeToDisk = true;
    port.textAnswers = {std::optional<std::string>("Taxes.v3")};
    port.answers = {Answer::Cancel};
    select("Work");
    changeDiskTitle(*box, port, services);
    EXPECT_EQ(frame->status(), "Disk Work is now called Taxes.v3. Label of A: not written");

    port.answers = {Answer::Ok};
    select("Taxes.v3");
    deleteDisk(*box, port);
    EXPECT_EQ(frame->status(), "Deleted disk Taxes.v3");
    EXPECT_EQ(heard.back(), frame->status());
}

TEST_F(ShelfCommandTest, ALabelWrittenOnAnImageIsNamedInTheStatus) {
    REQUIRE_FAT_TOOLS();
    std::string img = home.file("floppy.img");
    ASSERT_EQ(test::mtool(img, "mformat", "-C -f 720 ::").code, 0);
    profile.writeString("Drives", "A", img);
    frame->settings().writeToDisk = true;
    port.addDiskAnswers = {
        AddDiskAnswer{.title = "Taxes.v3", .autoInc = true, .writeToDisk = true, .archCat = true}};
    addDisk(*box, "A:\\", port, services);
    EXPECT_EQ(frame->status(), "Added disk Taxes.v3: 0 entries. Label of A: set to TAXES@V3");
    EXPECT_EQ(test::mlabelShows(img), "TAXES@V3   ");
}

TEST_F(ShelfCommandTest, AddImagesAddsAShelfOrNothingWhenCancelled) {
    REQUIRE_FAT_TOOLS();
    std::filesystem::create_directories(home.file("shelf"));
    for (const char* name : {"shelf/one.img", "shelf/two.img", "shelf/three.img"})
        ASSERT_EQ(test::mtool(home.file(name), "mformat", "-C -f 360 -v SHELF ::").code, 0);
    home.write("shelf/notes.txt", "no disk");
    ImageFolderAnswer answer{
        .folder = home.file("shelf"), .recursive = false, .titlesFromLabels = false};

    port.folderAnswers = {answer};
    port.cancelAtStep = 1;
    addImages(*box, port);
    EXPECT_EQ(box->box().disks.size(), 0);
    EXPECT_EQ(box->titles().size(), 0);
    EXPECT_TRUE(port.shown.empty());
    EXPECT_FALSE(port.progressOpen);
    EXPECT_EQ(frame->status(), "Add Images cancelled: no disk was added");

    port.cancelAtStep = 0;
    port.progressSteps.clear();
    port.folderAnswers = {answer};
    addImages(*box, port);
    ASSERT_EQ(port.progressRequests.size(), 2u);
    EXPECT_EQ(port.progressRequests[1].caption, "Add Images");
    EXPECT_EQ(port.progressRequests[1].total, 4);
    ASSERT_FALSE(port.progressSteps.empty());
    EXPECT_EQ(port.progressSteps.back().done, 4);
    EXPECT_FALSE(port.progressOpen);
    EXPECT_EQ(box->titles().lines(), (std::vector<std::string>{"one", "three", "two"}));
    EXPECT_EQ(box->box().disks[0]->title.view(), "one"); // in the order of the files
    EXPECT_TRUE(box->box().hasUnsavedChanges());
    EXPECT_EQ(frame->status(), "Added 3 disks from " + home.file("shelf") + "; 1 file skipped");
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].caption, "Add Images");
    EXPECT_EQ(port.shown[0].text, "1 file was not added:\n\nnotes.txt: not a disk image");

    // The dialog starts where the last run left it; titles from labels count on.
    answer.titlesFromLabels = true;
    port.folderAnswers = {answer};
    addImages(*box, port);
    EXPECT_EQ(port.folderRequests[2].folder, home.file("shelf"));
    EXPECT_EQ(box->box().disks.size(), 6);
    EXPECT_EQ(box->box().disks[3]->title.view(), "Shelf");
    EXPECT_EQ(box->box().disks[4]->title.view(), "Shelf 2");

    port.folderAnswers = {ImageFolderAnswer{
        .folder = home.file("none"), .recursive = false, .titlesFromLabels = false}};
    addImages(*box, port);
    EXPECT_EQ(port.lastCaption(), "Add Images");
    EXPECT_EQ(port.lastText().substr(0, 22), "Cannot read the folder");
    std::filesystem::create_directories(home.file("empty"));
    port.folderAnswers = {ImageFolderAnswer{
        .folder = home.file("empty"), .recursive = true, .titlesFromLabels = false}};
    addImages(*box, port);
    EXPECT_EQ(port.lastText(), "There are no files in " + home.file("empty"));
}

TEST_F(ShelfCommandTest, LongReportsOfSkippedFilesAreCut) {
    ShelfListing listing;
    ShelfRead read;
    ShelfAdded added;
    for (int i = 0; i < 25; ++i)
        added.skipped.push_back({"f" + std::to_string(i), "no image"});
    auto report = addImagesReport(listing, read, added, 20);
    ASSERT_TRUE(report);
    EXPECT_NE(report->text.find("\nf19: no image\n\n... and 5 more."), std::string::npos)
        << report->text;
    EXPECT_EQ(report->text.find("f20"), std::string::npos);
    EXPECT_FALSE(addImagesReport(listing, read, ShelfAdded{}));
}

TEST_F(ShelfCommandTest, DuplicateRowsLeadBackToTheirDisks) {
    BoxCreation c;
    c.path = "/b/second.box";
    c.captionName = "second.box";
    BoxDocument second(*frame, c);
    for (auto [doc, title] : {std::pair{box.get(), "First"}, std::pair{&second, "Second"}}) {
        auto d = DiskRecord::create(title, "/h");
        int root = d->directoryIndexFor("\\");
        d->files.append(
            FileEntry::make(0x20, packDateTime(1994, 1, 1), 10, "SAME.TXT", 1, root, -1));
        d->files.append(
            FileEntry::make(0x20, packDateTime(1994, 1, 1), 10, "PACK.ZIP", 1, root, -1));
        d->files.append(FileEntry::make(0x60, packDateTime(1994, 1, 1), 5, "IN.TXT", 0, 0, -1));
        doc->box().disks.append(std::move(d));
    }
    DuplicateRows rows = duplicatesOfOpenBoxes(*frame, kDefaultDuplicateKey);
    ASSERT_EQ(rows.groups.size(), 3u);
    EXPECT_EQ(rows.groups[0].name, "In.txt");
    EXPECT_EQ(rows.groups[0].size, "5 Bytes");
    EXPECT_EQ(rows.groups[0].date, ""); // not part of the key
    EXPECT_EQ(rows.groups[0].disks, 2);
    EXPECT_EQ(rows.groups[0].line, "In.txt\t5 Bytes\t2 disks");
    ASSERT_EQ(rows.groups[0].places.size(), 2u);
    const DuplicateRowPlace& member = rows.groups[0].places[1];
    EXPECT_EQ(rows.folderOf(member), "\\Pack.zip\\");
    EXPECT_EQ(rows.boxNameOf(member), "second.box");
    EXPECT_EQ(duplicatePlaceText(rows, member, DateOrder::MonthFirst),
              "\tsecond.box\tSecond\t\\Pack.zip\\\t5 Bytes\tJan 1,1994\t12:00 am");
    auto place = locateHit(*frame, rows.hitOf(member));
    ASSERT_TRUE(place);
    EXPECT_EQ(place->box, &second);
    EXPECT_EQ(place->entryIndex, 2);
    EXPECT_EQ(duplicatesCaption(DuplicateKey::NameSizeDate),
              "Duplicates (same name, size and date)");

    second.box().disks[0]->files.removeAt(2);
    EXPECT_FALSE(locateHit(*frame, rows.hitOf(member)));
}

// Each place's folder and disk as the disk itself has them, on disks whose directories are
// numbered differently, with an archive's members beside a file of the archive's own
// directory; a folder's text is kept once however many disks have it.
TEST_F(ShelfCommandTest, DuplicateRowsKeepEachPlacesOwnFolderAndDisk) {
    const char* const layouts[][3] = {
        {"\\", "\\A\\", "\\B\\"}, {"\\B\\", "\\", "\\A\\"}, {"\\A\\", "\\B\\", "\\"}};
    int n = 0;
    for (const auto& layout : layouts) {
        auto d = DiskRecord::create("Disk " + std::to_string(++n), "/h");
        for (const char* dir : layout)
            d->directoryIndexFor(dir);
        const PackedDateTime t = packDateTime(1994, 1, 1);
        for (const char* dir : {"\\", "\\A\\", "\\B\\"}) {
            int at = d->directoryIndexFor(dir);
            d->files.append(FileEntry::make(0x20, t, 10, "SAME.TXT", 1, at, -1));
            d->files.append(FileEntry::make(0x20, t, 20, "PACK.ZIP", 1, at, -1));
            d->files.append(FileEntry::make(0x60, t, 10, "SAME.TXT", 0, at, -1));
        }
        box->box().disks.append(std::move(d));
    }
    DuplicateRows rows = duplicatesOfOpenBoxes(*frame, kDefaultDuplicateKey);
    ASSERT_EQ(rows.groups.size(), 2u); // Pack.zip, then Same.txt
    ASSERT_EQ(rows.groups[1].places.size(), 18u);
    std::set<std::string> folders;
    for (const DuplicateRowGroup& g : rows.groups)
        for (const DuplicateRowPlace& p : g.places) {
            const DiskRecord* disk = nullptr;
            for (const auto& d : box->box().disks)
                if (d->title.view() == rows.diskTitleOf(p)) disk = d.get();
            ASSERT_NE(disk, nullptr) << rows.diskTitleOf(p);
            EXPECT_EQ(rows.folderOf(p), EntryPaths(*disk).folderOf(p.entryIndex))
                << rows.diskTitleOf(p) << " entry " << p.entryIndex;
            folders.insert(rows.folderOf(p));
        }
    // \, \A\, \B\ and the three archives' folders.
    EXPECT_EQ(folders.size(), 6u);
    EXPECT_EQ(rows.folders.size(), 6u);
}

// Verify Dumps over a box: the DATs chosen, the images read under a progress dialog that
// can cancel (and then changes nothing), the verdicts kept in the sidecar of a saved box at
// once, and only the offered titles the user ticks given.
TEST_F(ShelfCommandTest, VerifyDumpsJudgesTheImagesAndGivesOnlyTheTitlesTicked) {
    const std::string known = home.write("shelf/known.img", std::string(4096, '\xF6'));
    const std::string other = home.write("shelf/other.img", std::string(4096, 'x'));
    std::vector<std::uint8_t> bytes(4096, 0xF6);
    const Checksums sums = checksumsOf(bytes);
    const std::string dat = home.write(
        "known.dat",
        "<?xml version=\"1.0\"?>\n<datafile><header><name>Test</name></header>\n"
        "<game name=\"Known Dump (1990)(Maker)\"><rom name=\"known.img\" size=\"4096\" "
        "crc=\"" +
            crc32Text(sums.crc32) + "\" sha1=\"" + sums.sha1 + "\"/></game>\n</datafile>\n");
    StorageBox& b = box->box();
    for (const char* title : {"Known", "Other", "Gone", "Typed in", "Kept"}) {
        b.disks.append(DiskRecord::create(title, home.path()));
        box->titles().add(title);
    }
    changeFacts(b, *b.disks[0]).imagePath = known;
    changeFacts(b, *b.disks[1]).imagePath = other;
    changeFacts(b, *b.disks[2]).imagePath = home.file("shelf/gone.img");
    // An image gone whose checksums the sidecar kept, one of them damaged: judged by the
    // others, never a crash.
    DiskFacts& kept = changeFacts(b, *b.disks[4]);
    kept.imagePath = home.file("shelf/kept.img");
    kept.sha1 = std::string(40, '0');
    kept.crc32 = "not hex";
    ASSERT_TRUE(saveBox(b).ok());
    const auto boxBytes = TempDir::read(b.path);

    // Nothing chosen: nothing read. Cancelled while reading: nothing changed.
    verifyDumps(*box, port);
    ASSERT_EQ(port.fileRequests.size(), 1u);
    EXPECT_EQ(port.fileRequests[0].kind, FileKind::Dat);
    EXPECT_TRUE(port.progressRequests.empty());
    const DiskFacts before = *factsOf(b, *b.disks[0]);
    port.filesAnswers = {std::vector<std::string>{dat}};
    port.cancelAtStep = 1;
    verifyDumps(*box, port);
    EXPECT_EQ(frame->status(), "Verify Dumps cancelled: nothing was changed");
    EXPECT_TRUE(port.verifyResults.empty());
    EXPECT_EQ(*factsOf(b, *b.disks[0]), before);

    port.cancelAtStep = 0;
    port.filesAnswers = {std::vector<std::string>{dat}};
    verifyDumps(*box, port);
    ASSERT_EQ(port.verifyResults.size(), 1u);
    const VerifyResultsRequest& r = port.verifyResults[0];
    EXPECT_EQ(r.summary, "1 disk of 4 disks read from images verified; 1 disk of b.box not read "
                         "from an image");
    ASSERT_EQ(r.rows.size(), 4u);
    EXPECT_EQ(r.rows[0].result, "verified");
    EXPECT_EQ(r.rows[0].datEntry, "Known Dump (1990)(Maker)");
    EXPECT_EQ(r.rows[1].result, "unknown");
    EXPECT_EQ(r.rows[2].result, "not verified");
    EXPECT_NE(r.rows[2].note.find("gone.img"), std::string::npos) << r.rows[2].note;
    EXPECT_EQ(r.rows[3].result, "unknown");
    ASSERT_EQ(r.offers.size(), 1u);
    EXPECT_EQ(r.offers[0].offered, "Known Dump (1990)(Ma");
    // Closed without a tick: the saved box keeps its file, its sidecar has the verdicts.
    EXPECT_EQ(TempDir::read(b.path), boxBytes);
    EXPECT_FALSE(box->box().hasUnsavedChanges());
    StorageBox reread;
    reread.path = b.path;
    ASSERT_TRUE(readBoxFile(reread, {home.path()}).ok());
    ASSERT_NE(factsOf(reread, *reread.disks[0]), nullptr);
    EXPECT_EQ(factsOf(reread, *reread.disks[0])->verdict, Verdict::Verified);
    EXPECT_EQ(factsOf(reread, *reread.disks[0])->datFile, "Test"); // the DAT's own name

    // Another program added a disk with facts of its own meanwhile: the verdicts wait for
    // Save, which takes that disk in, rather than write a sidecar without its facts.
    reread.disks.append(DiskRecord::create("Elsewhere", home.path()));
    changeFacts(reread, *reread.disks.back()).codePage = 850;
    ASSERT_TRUE(saveBox(reread).ok());
    port.filesAnswers = {std::vector<std::string>{dat}};
    verifyDumps(*box, port);
    EXPECT_TRUE(box->box().hasUnsavedChanges());
    StorageBox third;
    third.path = b.path;
    ASSERT_TRUE(readBoxFile(third, {home.path()}).ok());
    ASSERT_EQ(third.disks.size(), 6);
    EXPECT_EQ(codePageOf(third, *third.disks[5]), 850);
    box->box().clean = true; // as if saved, for what follows

    // The offer ticked: the disk takes the title, in its record and in the title list.
    port.filesAnswers = {std::vector<std::string>{dat}};
    port.verifyOffersTaken = {0};
    verifyDumps(*box, port);
    EXPECT_EQ(b.disks[0]->title.str(), "Known Dump (1990)(Ma");
    EXPECT_GE(box->titles().indexOf("Known Dump (1990)(Ma"), 0);
    EXPECT_EQ(box->titles().indexOf("Known"), -1);
    EXPECT_TRUE(box->box().hasUnsavedChanges());
    EXPECT_EQ(frame->status(), "1 disk given the title the DAT offers");

    // A DAT that cannot be read is named, and nothing is read.
    port.filesAnswers = {std::vector<std::string>{home.write("bad.dat", "<datafile><game>")}};
    const std::size_t progressBefore = port.progressRequests.size();
    verifyDumps(*box, port);
    EXPECT_EQ(port.lastText().rfind("Cannot read the DAT file " + home.file("bad.dat") + ": ", 0),
              0u)
        << port.lastText();
    EXPECT_EQ(port.progressRequests.size(), progressBefore);
}

} // namespace
} // namespace floppex
