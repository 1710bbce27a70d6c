// The image shelf: which files a folder offers, the titles the disks get, and a run that is
// cancelled part way.
#include "diskread/imageshelf.h"
#include "support/tempdir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <thread>

using namespace floppex;
using namespace floppex::test;

namespace {

std::vector<std::string> relatives(const ShelfListing& l) {
    std::vector<std::string> r;
    for (const ShelfFile& f : l.files)
        r.push_back(f.relative);
    return r;
}

// A disk read from an image: what addShelfToBox is handed.
ShelfImage readDisk(const std::string& relative, const std::string& wanted) {
    ShelfImage image;
    image.file = {"/shelf/" + relative, relative};
    // The record starts with an empty title; addShelfToBox picks the final one from wantedTitle
    // and the titles already in use.
    image.disk = DiskRecord::create("", "/h");
    image.wantedTitle = wanted;
    return image;
}

ShelfImage skippedFile(const std::string& relative, const std::string& reason) {
    ShelfImage image;
    image.file = {"/shelf/" + relative, relative};
    // The disk stays unassigned here: a skipped file carries a reason in place of a record.
    image.skipReason = reason;
    return image;
}

} // namespace

// Just the last extension is dropped, so "games.disk2.ima" keeps its inner dot. A control
// character becomes an underscore, and the 20-character limit cuts "twenty" down to its first
// letter's neighbour, the "t" of "than".
TEST(ImageShelf, TitlesFromFileNames) {
    struct Case {
        const char* name;
        const char* title;
    } cases[] = {
        {"DISK01.IMG", "DISK01"},
        {"games.disk2.ima", "games.disk2"},
        {"noextension", "noextension"},
        {"\xC3\xA9t\xC3\xA9 94.img", "\xE9t\xE9 94"}, // UTF-8 on the host, Windows-1252 stored
        {"tab\there.img", "tab_here"},
        {"a name much longer than twenty.img", "a name much longer t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(titleFromFileName(c.name), c.title);
    }
}

// A number at the end of the title is counted up until a free title is found; it is written back
// without leading zeros, so 007 gives 8. A title without a number gets " 2" and counts from there.
// When the title is full, its text is shortened to make room: 20 letters become 18 plus " 2".
TEST(ImageShelf, TakenTitlesCountOnAsAddCountsThem) {
    struct Case {
        const char* wanted;
        std::set<std::string> taken;
        const char* title;
    } cases[] = {
        {"Disk 1", {}, "Disk 1"},
        {"Disk 1", {"Disk 1"}, "Disk 2"},
        {"Disk 1", {"Disk 1", "Disk 2", "Disk 3"}, "Disk 4"},
        {"Disk 007", {"Disk 007"}, "Disk 8"},
        {"Games", {"Games"}, "Games 2"},
        {"Games", {"Games", "Games 2"}, "Games 3"},
        {"Backup     ", {"Backup     "}, "Backup 2"}, // a label's blanks are not kept
        {"ABCDEFGHIJKLMNOPQRST", {"ABCDEFGHIJKLMNOPQRST"}, "ABCDEFGHIJKLMNOPQR 2"},
        // A count that outgrows the title, or passes 32767, gives way to a number at the end.
        {"Long title number 99", {"Long title number 99"}, "Long title number 2"},
        {"Disk 32767", {"Disk 32767"}, "Disk 32767 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        // The lookup here compares titles exactly. That letter case and trailing blanks are
        // ignored among a box's titles is tested through addShelfToBox below.
        std::string got = uniqueTitle(
            c.wanted, [&](std::string_view t) { return c.taken.count(std::string(t)) > 0; });
        EXPECT_EQ(got, c.title);
        EXPECT_LE(got.size(), DiskTitle::maxChars);
    }
}

// The box's titles and those of later images are passed over; letter case and a label's
// blanks do not make a title new; skipped files keep their place and reason.
TEST(ImageShelf, DisksAreTitledAndAppendedInFileOrder) {
    // For the first "disk1" the title is taken by DISK1, disk2 is wanted by a later image and
    // disk3 is in the box, so it becomes disk4. The image wanting disk2 then gets it unchanged,
    // and the second "disk1" moves on to disk5. A title of blanks alone falls back to "Disk 1",
    // which differs from "DISK1" by its blank.
    StorageBox box;
    box.disks.append(DiskRecord::create("disk3", "/h"));
    box.markAllSaved();
    ShelfRead read;
    read.images.push_back(readDisk("DISK1.IMA", "DISK1"));
    read.images.push_back(skippedFile("broken.img", "image too short"));
    read.images.push_back(readDisk("disk1.img", "disk1"));
    read.images.push_back(readDisk("disk2.img", "disk2"));
    read.images.push_back(skippedFile("notes.txt", "not a disk image"));
    read.images.push_back(readDisk("sub/disk1.img", "disk1"));
    read.images.push_back(readDisk("sub/x.img", "No Label"));
    read.images.push_back(readDisk("sub/y.img", "NO LABEL   "));
    read.images.push_back(readDisk("sub/z.img", "   "));

    ShelfAdded added = addShelfToBox(box, read);
    EXPECT_EQ(added.titles, (std::vector<std::string>{"DISK1", "disk4", "disk2", "disk5",
                                                      "No Label", "NO LABEL 2", "Disk 1"}));
    ASSERT_EQ(added.skipped.size(), 2u);
    EXPECT_EQ(added.skipped[0].relative, "broken.img");
    EXPECT_EQ(added.skipped[0].reason, "image too short");
    EXPECT_EQ(added.skipped[1].relative, "notes.txt");
    // One disk was there before and seven images carried a record; the two skipped files add
    // nothing to the box.
    ASSERT_EQ(box.disks.size(), 8);
    EXPECT_EQ(box.disks[0]->title.view(), "disk3");
    EXPECT_EQ(box.disks[2]->title.view(), "disk4");
    EXPECT_TRUE(box.hasUnsavedChanges());
}

TEST(ImageShelf, TheFolderListsItsFilesSortedAndEachFolderOnce) {
    TempDir d;
    d.write("shelf/b.img", "b");
    d.write("shelf/a.img", "a");
    d.write("shelf/.hidden.img", "h");
    d.write("shelf/sub/c.img", "c");
    d.write("shelf/sub/.trash/d.img", "d");
    // This name differs from a.img in letter case alone, so the test needs a file system that
    // keeps the two apart. The capital sorts first in the listings below.
    d.write("shelf/A.IMG", "A");
    // This link leads from sub back to its own parent; a recursive listing that followed it each
    // time would not end, and one that followed it once would list the files twice.
    std::filesystem::create_symlink(d.file("shelf"), d.file("shelf/sub/back"));
    std::filesystem::create_symlink(d.file("shelf/a.img"), d.file("shelf/link.img"));
    std::filesystem::create_symlink(d.file("nowhere"), d.file("shelf/dangling.img"));
    // A pipe has no contents to catalogue, and opening one to read can block until a writer
    // appears. It shows up neither among the files nor among the unreadable ones.
    ASSERT_EQ(::mkfifo(d.file("shelf/pipe").c_str(), 0600), 0);

    ShelfListing top = listShelf(d.file("shelf"), ShelfDepth::TopOnly);
    ASSERT_TRUE(top.status.ok());
    // Names starting with a dot are left out, while a link to a regular file is offered under the
    // link's own name.
    EXPECT_EQ(relatives(top), (std::vector<std::string>{"A.IMG", "a.img", "b.img", "link.img"}));
    ASSERT_EQ(top.unreadable.size(), 1u);
    EXPECT_EQ(top.unreadable[0].relative, "dangling.img");

    ShelfListing all = listShelf(d.file("shelf"), ShelfDepth::Recursive);
    EXPECT_EQ(relatives(all),
              (std::vector<std::string>{"A.IMG", "a.img", "b.img", "link.img", "sub/c.img"}));
    EXPECT_EQ(all.files.back().path, d.file("shelf") + "/sub/c.img");

    EXPECT_FALSE(listShelf(d.file("missing"), ShelfDepth::TopOnly).status.ok());
    EXPECT_FALSE(listShelf(d.file("shelf/a.img"), ShelfDepth::TopOnly).status.ok());
}

TEST(ImageShelf, ProgressComesOnTheCallingThreadAndCancelStopsTheRun) {
    TempDir d;
    std::vector<ShelfFile> files;
    files.reserve(10);
    for (int i = 0; i < 10; ++i)
        files.push_back(
            {d.write("f" + std::to_string(i), "not an image"), "f" + std::to_string(i)});
    ShelfOptions options;
    // With one job the files finish one after another, which makes the exact sequence of counts
    // predictable.
    options.jobs = 1;
    std::vector<int> seen;
    ShelfRead cancelled = readShelf(files, options, [&](const ShelfProgress& p) {
        seen.push_back(p.done);
        // Returning false asks for the stop; the third call does so, and no fourth call comes.
        return p.done < 3;
    });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(cancelled.images[2].skipReason.empty());
    // The images keep one place per file even after a cancel. The third was read and has its
    // reason, while the fourth was not reached and has neither a reason nor a result to rely on.
    EXPECT_TRUE(cancelled.images[3].skipReason.empty());

    options.jobs = 4;
    auto caller = std::this_thread::get_id();
    bool otherThread = false;
    int last = 0;
    ShelfRead whole = readShelf(files, options, [&](const ShelfProgress& p) {
        // The flag stays set once a call has come from another thread, so one stray call among the
        // ten files is enough to fail the check after the run.
        otherThread = otherThread || std::this_thread::get_id() != caller;
        // With four jobs several files may finish between two calls, so the count may jump, but it
        // must not go back and must end at 10.
        EXPECT_GE(p.done, last);
        last = p.done;
        return true;
    });
    EXPECT_FALSE(whole.cancelled);
    EXPECT_FALSE(otherThread);
    EXPECT_EQ(last, 10);
    for (const ShelfImage& image : whole.images)
        EXPECT_NE(image.skipReason.find("not a disk image"), std::string::npos)
            << image.file.relative;
}
