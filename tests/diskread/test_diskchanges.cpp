// What an update changed: files added, removed and changed, comments carried over and
// comments left without a file, on records built entry by entry.
#include "diskread/diskchanges.h"
#include "diskread/diskupdate.h"

#include <gtest/gtest.h>

using namespace floppex;

namespace {

struct Entry {
    const char* dir;
    const char* name;
    std::int32_t size = 0;
    PackedDateTime date = 0;
    const char* comment = "";
    std::uint8_t attribute = attr::Archive;
};

std::unique_ptr<DiskRecord> diskOf(std::initializer_list<Entry> entries) {
    auto d = DiskRecord::create("D", "/h");
    for (const Entry& e : entries) {
        int di = std::string(e.dir).empty() ? -1 : d->directoryIndexFor(e.dir);
        int ci = std::string(e.comment).empty() ? -1 : d->addComment(e.comment);
        d->files.append(FileEntry::make(e.attribute, e.date, e.size, e.name, 1, di, ci));
    }
    return d;
}

constexpr std::uint8_t kMember = attr::Archive | attr::ArchiveMember;
const PackedDateTime kDay1 = packDateTime(1994, 3, 5, 9, 30);
const PackedDateTime kDay2 = packDateTime(1995, 1, 2, 10, 0);

// The update's own order: comments carried over first, then the changes looked at.
DiskChanges changesOf(const DiskRecord& old, DiskRecord& fresh) {
    carryCommentsOver(old, fresh);
    return diskChanges(old, fresh);
}

} // namespace

TEST(DiskChanges, FilesAddedRemovedChangedAndCommentsLeftBehind) {
    auto old = diskOf({{"\\", "A.txt", 10, kDay1},
                       {"\\", "B.txt", 20, kDay1, "mine"},
                       {"\\", "C.txt", 30, kDay1},
                       {"\\Docs\\", "D.txt", 40, kDay1, "keep this note"},
                       {"\\", "Pack.zip", 50, kDay1},
                       {"\\", "In.txt", 5, kDay1, "  Archived within Pack.zip", kMember},
                       {"\\", "Old.txt", 6, kDay1, "typed on a member", kMember},
                       {"\\", "Same.txt", 7, kDay1, "described"}});
    auto fresh = diskOf({{"\\", "A.txt", 10, kDay1},
                         {"\\", "B.txt", 20, kDay2, "new description"},
                         {"\\", "E.txt", 60, kDay2},
                         {"\\", "Pack.zip", 55, kDay2},
                         {"\\", "In.txt", 5, kDay1, "  Archived within Pack.zip", kMember},
                         {"\\", "New.txt", 8, kDay2, "  Archived within Pack.zip", kMember},
                         {"\\", "Same.txt", 7, kDay1, "described"}});
    DiskChanges c = changesOf(*old, *fresh);
    EXPECT_EQ(changeLines(c), "+\t\\\tE.txt\n"
                              "+\t\\Pack.zip\\\tNew.txt\n"
                              "-\t\\\tC.txt\n"
                              "-\t\\Docs\\\tD.txt\n"
                              "-\t\\Pack.zip\\\tOld.txt\n"
                              "~\t\\\tB.txt\n"
                              "~\t\\\tPack.zip\n"
                              "!\t\\Docs\\\tD.txt\tkeep this note\n"
                              "!\t\\Pack.zip\\\tOld.txt\ttyped on a member\n");
    EXPECT_EQ(c.added, 2);
    EXPECT_EQ(c.removed, 3);
    EXPECT_EQ(c.changed, 2);
    // B's own comment lives on beside its new description; Same.txt kept its equal one;
    // the member comments the scanner writes are counted neither way.
    EXPECT_EQ(c.commentsCarried, 2);
    EXPECT_EQ(c.commentsOrphaned, 2);
    EXPECT_EQ(fresh->commentOf(fresh->files[1]), "new description mine");
    EXPECT_EQ(c.changes[5].oldDate, kDay1);
    EXPECT_EQ(c.changes[5].newDate, kDay2);
    EXPECT_EQ(c.changes[6].oldSize, 50);
    EXPECT_EQ(c.changes[6].newSize, 55);
    EXPECT_EQ(changeSummary(c),
              "2 added, 3 removed, 2 changed; 2 comments carried over, 2 left without a file");
}

TEST(DiskChanges, PlacesMatchAsTheCarryOverMatchesThem) {
    struct Case {
        const char* what;
        std::unique_ptr<DiskRecord> old, fresh;
        const char* lines;
        int carried;
    };
    Case cases[] = {
        {"nothing changed", diskOf({{"\\", "A.txt", 1, kDay1, "note"}}),
         diskOf({{"\\", "A.txt", 1, kDay1}}), "", 1},
        // The carry-over matches letter case exactly, so a folder spelt otherwise is another.
        {"folder case", diskOf({{"\\Sub\\", "A.txt", 1, kDay1, "note"}}),
         diskOf({{"\\SUB\\", "A.txt", 1, kDay1}}),
         "+\t\\SUB\\\tA.txt\n-\t\\Sub\\\tA.txt\n!\t\\Sub\\\tA.txt\tnote\n", 0},
        // Of two old entries of one place, the second has no file left; only the first
        // one's comment is carried.
        {"one place twice",
         diskOf({{"\\", "A.txt", 1, kDay1, "first"}, {"\\", "A.txt", 1, kDay1, "second"}}),
         diskOf({{"\\", "A.txt", 1, kDay1}}), "-\t\\\tA.txt\n!\t\\\tA.txt\tsecond\n", 1},
        {"attribute alone", diskOf({{"\\", "A.txt", 1, kDay1}}),
         diskOf({{"\\", "A.txt", 1, kDay1, "", attr::ReadOnly}}), "", 0},
        {"empty disks", diskOf({}), diskOf({}), "", 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiskChanges got = changesOf(*c.old, *c.fresh);
        EXPECT_EQ(changeLines(got), c.lines);
        EXPECT_EQ(got.commentsCarried, c.carried);
        EXPECT_EQ(got.anything(), std::string(c.lines) != "");
    }
}
