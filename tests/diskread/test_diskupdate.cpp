// Adding a scanned disk and updating one: dates, comment carry-over, record order.
#include "diskread/diskupdate.h"
#include "diskread/scriptedvolume.h"
#include "support/scriptedport.h"

#include <gtest/gtest.h>

using namespace floppex;
using namespace floppex::test;

namespace {

// A disk whose entries are "dir|name|comment" (an empty dir gives directory index -1).
std::unique_ptr<DiskRecord> diskOf(std::initializer_list<std::array<const char*, 3>> entries) {
    auto d = DiskRecord::create("D", "/h");
    for (const auto& [dir, name, comment] : entries) {
        int di = std::string(dir).empty() ? -1 : d->directoryIndexFor(dir);
        // An empty comment adds nothing to the comment list and leaves the entry's comment index
        // at -1, the value PathCaseMustMatchExactly looks for.
        int ci = std::string(comment).empty() ? -1 : d->addComment(comment);
        d->files.append(FileEntry::make(0x20, 0, 0, name, 1, di, ci));
    }
    return d;
}

} // namespace

TEST(DiskUpdate, CommentsCarryOverByPathAndName) {
    auto old = diskOf({{"\\", "A.txt", "typed by me"},
                       {"\\", "B.txt", "old note"},
                       {"\\", "C.txt", "Same Text"},
                       {"\\Sub\\", "D.txt", "in sub"},
                       {"\\", "E.txt", "x"},
                       {"", "F.txt", "no directory"},
                       {"\\", "G.txt", "an old comment that is long enough"},
                       {"\\", "H.txt", ""}});
    auto fresh = diskOf({{"\\", "A.txt", ""},
                         {"\\", "B.txt", "new description"},
                         {"\\", "C.txt", "same text"},
                         {"\\Other\\", "D.txt", ""},
                         {"\\", "e.txt", ""}, // names are stored capitalised, so this is E.txt
                         {"\\", "F.txt", ""},
                         {"", "A.txt", ""},
                         {"\\", "G.txt", "a new one"},
                         {"\\", "H.txt", "kept"}});
    carryCommentsOver(*old, *fresh);
    std::vector<std::string> got;
    for (const auto& e : fresh->files)
        got.push_back(std::string(fresh->commentOf(e)));
    // A fresh description stays in front and the old comment follows after a blank. C.txt keeps
    // just its own text, since the two differ in letter case alone.
    EXPECT_EQ(got, (std::vector<std::string>{"typed by me", "new description old note", "same text",
                                             "", "x", "", "",
                                             "a new one an old comment that is long en", "kept"}));
    // G.txt joins 9 characters, a blank and 34 characters, which makes 44; the result is cut to
    // 40, so "enough" ends as "en".
    EXPECT_EQ(fresh->commentOf(fresh->files[7]).size(), 40u);
}

TEST(DiskUpdate, PathCaseMustMatchExactly) {
    auto old = diskOf({{"\\Sub\\", "A.txt", "note"}});
    auto fresh = diskOf({{"\\SUB\\", "A.txt", ""}});
    carryCommentsOver(*old, *fresh);
    EXPECT_EQ(fresh->files[0].commentIndex, -1);
}

TEST(DiskUpdate, AddSetsBothDatesAndMarksTheBoxChanged) {
    ScriptedVolume v;
    v.add("\\", "A.TXT", attr::Archive);
    ScriptedPort port;
    StorageBox box;
    PackedDateTime before = nowPacked();
    auto d = scanNewDisk(v, "Disk 1", "/h", {}, port);
    // The scan reads the clock after this test did, so its date can equal the earlier one but not
    // precede it. The dates are checked before the move below empties d.
    EXPECT_GE(d->entryDate, before);
    EXPECT_EQ(d->entryDate, d->updateDate);
    EXPECT_TRUE(appendDisk(box, std::move(d)));
    EXPECT_FALSE(box.clean);
    EXPECT_EQ(box.disks.size(), 1);
    // The append clears the box's clean flag but leaves the disk's own saved flag set; an update,
    // tested below, clears the disk's flag.
    EXPECT_TRUE(box.disks[0]->saved);
}

TEST(DiskUpdate, UpdateKeepsEntryDateCommentAndIconAndMovesTheDiskLast) {
    ScriptedVolume v;
    // The description file is itself catalogued as entry 0, which puts A.TXT at index 1 and B.TXT
    // at index 2 in the checks below.
    v.addText("\\", "DESCRIPT.ION", attr::Archive, "A.TXT changed\n");
    v.add("\\", "A.TXT", attr::Archive);
    v.add("\\", "B.TXT", attr::Archive);
    ScriptedPort port;
    StorageBox box;
    auto first =
        diskOf({{"\\", "A.txt", "mine"}, {"\\", "B.txt", "also mine"}, {"\\", "Gone.txt", "x"}});
    first->title = "Disk 1";
    first->comment = "Games";
    first->iconFile = "/h/icons/game.ico";
    first->entryDate = packDateTime(1994, 1, 2);
    first->updateDate = packDateTime(1994, 1, 2);
    box.disks.append(std::move(first));
    box.disks.append(DiskRecord::create("Disk 2", "/h"));
    // Everything starts out saved, so the unsaved state found after the update can come from the
    // update alone.
    box.markAllSaved();
    ASSERT_TRUE(updateDisk(box, 0, v, "/h", {}, port));
    ASSERT_EQ(box.disks.size(), 2);
    EXPECT_EQ(box.disks[0]->title.view(), "Disk 2");
    const DiskRecord& d = *box.disks[1];
    EXPECT_EQ(d.title.view(), "Disk 1");
    EXPECT_EQ(d.comment.view(), "Games");
    EXPECT_EQ(d.iconFile.view(), "/h/icons/game.ico");
    EXPECT_EQ(d.entryDate, packDateTime(1994, 1, 2));
    EXPECT_GT(d.updateDate, packDateTime(2020, 1, 1));
    EXPECT_FALSE(d.saved);
    EXPECT_TRUE(box.hasUnsavedChanges());
    ASSERT_EQ(d.files.size(), 3);
    // A.TXT joins the description from the volume with the typed comment; B.TXT has no description
    // and keeps the typed comment alone. The old Gone.txt has no counterpart on the volume and
    // disappears with its comment.
    EXPECT_EQ(d.commentOf(d.files[1]), "changed mine");
    EXPECT_EQ(d.commentOf(d.files[2]), "also mine");
    // The box holds two disks, so index 5 names none and the update reports failure.
    EXPECT_FALSE(updateDisk(box, 5, v, "/h", {}, port));
}
