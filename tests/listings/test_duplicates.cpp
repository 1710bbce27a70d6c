// Files on more than one disk, by each key, over two boxes built entry by entry.
#include "listings/duplicates.h"

#include <gtest/gtest.h>

using namespace floppex;

namespace {

// Two of the dates share a calendar day and differ only in the time, 9:30 against 17:00, so a key
// that compared days alone would put their entries in one group. The third date lies in another
// year.
const PackedDateTime kDay1 = packDateTime(1994, 3, 5, 9, 30);
const PackedDateTime kDay1Later = packDateTime(1994, 3, 5, 17, 0);
const PackedDateTime kDay2 = packDateTime(1995, 1, 2, 10, 0);

// The date and the attribute have defaults, so a row in the tables below spells them out only
// where the entry departs from a plain file of kDay1.
struct Entry {
    const char* dir;
    const char* name;
    std::int32_t size;
    PackedDateTime date = kDay1;
    std::uint8_t attribute = attr::Archive;
};

// Entries are appended in the order of the list, and that position is the entry number in the
// expected results. Reordering or inserting rows therefore changes strings such as "0/1/2".
void addDisk(StorageBox& box, const char* title, std::initializer_list<Entry> entries) {
    auto d = DiskRecord::create(title, "/h");
    for (const Entry& e : entries)
        d->files.append(FileEntry::make(e.attribute, e.date, e.size, e.name, 1,
                                        d->directoryIndexFor(e.dir), -1));
    box.disks.append(std::move(d));
}

// The vector holds the addresses of this object's own a and b. A copy would still point at the
// boxes of the object it was copied from, so the tests build it in place and pass it by reference.
struct TwoBoxes {
    StorageBox a, b;
    std::vector<const StorageBox*> boxes{&a, &b};
    TwoBoxes() {
        a.path = "/x/first.box";
        b.path = "/y/second.box";
        // GAMES and EMPTY.TXT come again on B1 with the same size and date, yet no expected group
        // names them: directories and files of zero bytes are not reported as duplicates.
        addDisk(a, "A1",
                {{"\\", "README.TXT", 100},
                 {"\\", "GAME.EXE", 2000},
                 {"\\", "GAMES", 0, kDay1, attr::Directory},
                 {"\\", "EMPTY.TXT", 0}});
        // The lower-case readme.txt must meet README.TXT of A1, since names group without regard
        // to case. GAME.EXE has the size of the other copies but another date, so it leaves its
        // group only when the date is part of the key.
        addDisk(a, "A2",
                {{"\\Docs\\", "readme.txt", 100},
                 {"\\", "GAME.EXE", 2000, kDay2},
                 {"\\", "NOTES.TXT", 5}});
        // ONLY.TXT lies twice on this disk and nowhere else, so it makes no group: a group needs
        // two disks, not two places. The README.TXT here has 200 bytes instead of 100 and drops
        // out as soon as the size counts.
        addDisk(b, "B1",
                {{"\\", "README.TXT", 200},
                 {"\\Old\\", "GAME.EXE", 2000, kDay1Later},
                 {"\\", "GAME.EXE", 2000},
                 {"\\", "EMPTY.TXT", 0},
                 {"\\", "GAMES", 0, kDay1, attr::Directory},
                 {"\\", "NOTES.TXT", 5},
                 {"\\Old\\", "NOTES.TXT", 5},
                 {"\\", "ONLY.TXT", 7},
                 {"\\Old\\", "ONLY.TXT", 7}});
    }
};

// Each group as "name: box/disk/entry ...".
std::vector<std::string> summary(const TwoBoxes& t, const std::vector<DuplicateGroup>& groups) {
    std::vector<std::string> out;
    for (const DuplicateGroup& g : groups) {
        // A group is named after its first place, so it must hold at least one.
        const DuplicatePlace& f = g.places.front();
        // The number in parentheses counts disks, not places. By name, GAME.EXE has four places
        // but gives "(3)", because two of them are on B1.
        std::string s = std::string(t.boxes[f.box]->disks[f.disk]->files[f.entry].name.view()) +
                        " (" + std::to_string(g.disks) + "):";
        for (const DuplicatePlace& p : g.places)
            s += " " + std::to_string(p.box) + "/" + std::to_string(p.disk) + "/" +
                 std::to_string(p.entry);
        out.push_back(s);
    }
    return out;
}

} // namespace

TEST(Duplicates, EachKeyGroupsWhatItShould) {
    TwoBoxes t;
    struct Case {
        DuplicateKey key;
        std::vector<std::string> groups;
    } cases[] = {
        {DuplicateKey::Name,
         {"Game.exe (3): 0/0/1 0/1/1 1/0/1 1/0/2", "Notes.txt (2): 0/1/2 1/0/5 1/0/6",
          "Readme.txt (3): 0/0/0 0/1/0 1/0/0"}},
        {DuplicateKey::NameSize,
         {"Game.exe (3): 0/0/1 0/1/1 1/0/1 1/0/2", "Notes.txt (2): 0/1/2 1/0/5 1/0/6",
          "Readme.txt (2): 0/0/0 0/1/0"}},
        // The time of day counts: the copy written later that day is another file.
        {DuplicateKey::NameSizeDate,
         {"Game.exe (2): 0/0/1 1/0/2", "Notes.txt (2): 0/1/2 1/0/5 1/0/6",
          "Readme.txt (2): 0/0/0 0/1/0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(duplicateKeyText(c.key)));
        // The lists are compared in order: groups go by name, and the places within a group by
        // box, then disk, then entry.
        EXPECT_EQ(summary(t, findDuplicates(t.boxes, c.key)), c.groups);
        EXPECT_EQ(duplicateKeyFromText(duplicateKeyText(c.key)), c.key);
    }
    EXPECT_EQ(duplicateKeyFromText("size"), std::nullopt);
    StorageBox empty;
    const StorageBox* none[] = {&empty};
    EXPECT_TRUE(findDuplicates(none, DuplicateKey::Name).empty());
}

TEST(Duplicates, TextNamesEveryPlaceWithItsArchive) {
    TwoBoxes t;
    // A member of an archive in \Old\ is found under that archive.
    auto& b1 = *t.b.disks[0];
    b1.files.append(FileEntry::make(attr::Archive, kDay1, 9, "PACK.ZIP", 2,
                                    b1.directoryIndexFor("\\Old\\"), -1));
    // The member directly follows its archive and is given directory index 0, yet the expected
    // folder is \Old\Pack.zip\. The folder comes from the archive in front, so nothing may be put
    // between the two. With 100 bytes the member joins the README.TXT group and raises it to three
    // disks.
    b1.files.append(
        FileEntry::make(attr::Archive | attr::ArchiveMember, kDay1, 100, "README.TXT", 0, 0, -1));
    auto groups = findDuplicates(t.boxes, DuplicateKey::NameSizeDate);
    EXPECT_EQ(duplicatesText(t.boxes, groups, DuplicateKey::NameSizeDate, DateOrder::MonthFirst),
              "Game.exe\t2000 Bytes\tMar 5,1994\t9:30 am\t2 disks\n"
              "\tfirst.box\tA1\t\\\t2000 Bytes\tMar 5,1994\t9:30 am\n"
              "\tsecond.box\tB1\t\\\t2000 Bytes\tMar 5,1994\t9:30 am\n"
              "Notes.txt\t5 Bytes\tMar 5,1994\t9:30 am\t2 disks\n"
              "\tfirst.box\tA2\t\\\t5 Bytes\tMar 5,1994\t9:30 am\n"
              "\tsecond.box\tB1\t\\\t5 Bytes\tMar 5,1994\t9:30 am\n"
              "\tsecond.box\tB1\t\\Old\\\t5 Bytes\tMar 5,1994\t9:30 am\n"
              "Readme.txt\t100 Bytes\tMar 5,1994\t9:30 am\t3 disks\n"
              "\tfirst.box\tA1\t\\\t100 Bytes\tMar 5,1994\t9:30 am\n"
              "\tfirst.box\tA2\t\\Docs\\\t100 Bytes\tMar 5,1994\t9:30 am\n"
              "\tsecond.box\tB1\t\\Old\\Pack.zip\\\t100 Bytes\tMar 5,1994\t9:30 am\n");
    // The key given here only chooses the columns. The group was found by name, size and date and
    // keeps its two disks, but the line for a name key shows neither size nor date.
    EXPECT_EQ(duplicateGroupLine(t.boxes, groups[0], DuplicateKey::Name, DateOrder::MonthFirst),
              "Game.exe\t2 disks");
}

// The text written in pieces as it is made is the text of the groups, over many disks (some
// empty, which the places' disks are counted past) and sizes of either sign, which order
// as numbers.
TEST(Duplicates, TextWrittenInPiecesIsTheWholeText) {
    StorageBox box;
    box.path = "/x/many.box";
    // Each filled disk holds every name twice. Entries f and f + 10 share a name but differ in
    // size: F0.DAT has -150 bytes from f = 0 and 50 from f = 10, as 10 % 4 is 2. That makes 10
    // groups by name and 20 by name and size. The date depends on f alone, so adding it to the key
    // splits nothing further.
    for (int d = 0; d < 300; ++d) {
        auto disk = DiskRecord::create("Disk " + std::to_string(d), "/h");
        int dir = disk->directoryIndexFor("\\Dir" + std::to_string(d % 7) + "\\");
        if (d % 50 != 3)
            for (int f = 0; f < 20; ++f)
                disk->files.append(
                    FileEntry::make(attr::Archive, kDay1 + (f % 3) * 2, (f % 4) * 100 - 150,
                                    "F" + std::to_string(f % 10) + ".DAT", 1, dir, -1));
        box.disks.append(std::move(disk));
    }
    const StorageBox* boxes[] = {&box};
    for (DuplicateKey key :
         {DuplicateKey::Name, DuplicateKey::NameSize, DuplicateKey::NameSizeDate}) {
        SCOPED_TRACE(std::string(duplicateKeyText(key)));
        std::string streamed;
        int pieces = 0;
        writeDuplicatesText(boxes, key, DateOrder::DayFirst, [&](std::string_view piece) {
            streamed += piece;
            ++pieces;
        });
        auto groups = findDuplicates(boxes, key);
        EXPECT_EQ(groups.size(), key == DuplicateKey::Name ? 10u : 20u);
        EXPECT_EQ(streamed, duplicatesText(boxes, groups, key, DateOrder::DayFirst));
        // With a single piece the comparison above would say nothing about text put together from
        // several.
        EXPECT_GT(pieces, 1);
    }
    // F0.dat is -150 bytes long and 50: by size, the negative one first.
    auto bySize = findDuplicates(boxes, DuplicateKey::NameSize);
    EXPECT_EQ(box.disks[0]->files[bySize[0].places[0].entry].size, -150);
    EXPECT_EQ(box.disks[0]->files[bySize[1].places[0].entry].size, 50);
    // Each filled disk has one F0.DAT of this size, so the places run over disks 0, 1, 2 and 4.
    EXPECT_EQ(bySize[0].places[1].disk, 1);
    EXPECT_EQ(bySize[0].places[3].disk, 4); // disk 3 is empty
}
