// Catalogue records: text fields, case rules, list limits, date packing, lookups.
#include "catalogue/records.h"

#include <gtest/gtest.h>

using namespace floppex;

// Checks the building blocks of the catalogue: fixed-width text, ASCII case rules, lists with a
// growth step and a hard limit, packed dates, and the disk and box records made from them. File
// entries refer to directories and comments by their index in the lists of their DiskRecord, with
// -1 for none. A StorageBox owns the disks and reports unsaved changes from its own flag and from
// those of its disks.
TEST(FixedText, CutsToWidthMinusOne) {
    struct Case {
        const char* text;
        const char* stored;
    } cases[] = {
        {"12345678901234567890", "12345678901234567890"},  // 20 characters: whole
        {"123456789012345678901", "12345678901234567890"}, // 21st cut off
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FixedText<21> t(c.text);
        EXPECT_EQ(t.view(), c.stored);
        EXPECT_EQ(t.raw()[20], '\0');
    }
    FixedText<41> comment(std::string(45, 'x'));
    EXPECT_EQ(comment.length(), 40u);
}

TEST(FixedText, RawBytesAfterZeroCarryNoMeaning) {
    std::uint8_t raw[13] = {'A', 'B', 0, 'j', 'u', 'n', 'k', 'x', 'x', 'x', 'x', 'x', 'x'};
    FixedText<13> t;
    t.setRaw(raw);
    EXPECT_EQ(t.view(), "AB");
    // All 13 bytes are letters, so the last one has to give way to the terminator and 12 remain.
    std::uint8_t full[13];
    std::fill(std::begin(full), std::end(full), 'Z'); // no terminator at all
    t.setRaw(full);
    EXPECT_EQ(t.view(), std::string(12, 'Z'));
}

TEST(CaseRules, CapitaliseAndCompareTouchOnlyAsciiLetters) {
    EXPECT_EQ(capitalise("README.TXT"), "Readme.txt");
    EXPECT_EQ(capitalise("_ABC.DOC"), "_abc.doc");
    // The bytes after \x must not be followed by a hex digit in the literal, or the compiler would
    // take it into the escape; T and the dot are not hex digits.
    EXPECT_EQ(capitalise("\xC9T\xC9.TXT"), "\xC9t\xC9.txt"); // É stays É
    EXPECT_EQ(capitalise(""), "");
    EXPECT_TRUE(equalsIgnoreCase("Games", "GAMES"));
    EXPECT_FALSE(equalsIgnoreCase("Games 1", "Games 2"));
    EXPECT_FALSE(equalsIgnoreCase("\xE9", "\xC9")); // é and É differ
    EXPECT_LT(compareIgnoreCase("abc", "ABD"), 0);
    EXPECT_LT(compareIgnoreCase("ab", "ABC"), 0);
    EXPECT_EQ(compareIgnoreCase("aBc", "AbC"), 0);
    // Folding to capitals gives A as 0x41, below the underscore at 0x5F; folding to small letters
    // would reverse the order.
    EXPECT_GT(compareIgnoreCase("_x", "ab"), 0); // a-z fold up, so "_" sorts after letters
}

TEST(FileEntry, ConstructionCapitalisesAndKeepsIndices) {
    // The entry belongs to no disk yet, so directory index 3 is stored as given without a list to
    // check it against.
    auto e = FileEntry::make(0x20, 0x1234, 99, "COMMAND.COM", 1, 3, -1);
    EXPECT_EQ(e.name.view(), "Command.com");
    EXPECT_EQ(e.directoryIndex, 3);
    EXPECT_EQ(e.commentIndex, -1);
    EXPECT_FALSE(e.isDirectory());
}

TEST(RecordList, GrowsByStepAndRefusesBeyondLimit) {
    RecordList<int> list(20, 10);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(list.append(i));
    EXPECT_EQ(list.capacity(), 20);
    list.append(20);
    EXPECT_EQ(list.capacity(), 30);
    // Each value equals its index, so the last must be 16379; a refused append that still wrote
    // would show up as -7.
    while (list.size() < kMaxListItems)
        ASSERT_TRUE(list.append(list.size()));
    EXPECT_EQ(list.capacity(), kMaxListItems);
    EXPECT_FALSE(list.append(-7));
    EXPECT_EQ(list.size(), kMaxListItems);
    EXPECT_EQ(list.back(), kMaxListItems - 1); // nothing overwritten
}

TEST(RecordList, StoredHeaderTakesLargerOfCapacityAndCount) {
    RecordList<int> list(20, 10);
    list.setStoredHeader(30, 5, 7);
    EXPECT_EQ(list.capacity(), 30);
    EXPECT_EQ(list.growth(), 7);
    // The count of 30000 exceeds the capacity of 3 and is taken instead, then held to the limit of
    // 16380.
    list.setStoredHeader(3, 30000, 7);
    EXPECT_EQ(list.capacity(), kMaxListItems);
}

TEST(DateTime, PackUnpackAndCompareByDateOnly) {
    PackedDateTime v = packDateTime(1994, 12, 21, 14, 5, 30);
    // The date is the high half and the time the low half. Seconds are stored halved, so 30
    // becomes 15 and an odd second would be lost.
    EXPECT_EQ(v >> 16, (1994u - 1980) * 512 + 12 * 32 + 21);
    EXPECT_EQ(v & 0xFFFF, 14u * 2048 + 5 * 32 + 15);
    auto p = unpackDateTime(v);
    EXPECT_EQ(p.year, 1994);
    EXPECT_EQ(p.second, 30);
    EXPECT_EQ(compareDates(packDateTime(1994, 1, 1, 1), packDateTime(1994, 1, 1, 23)), 0);
    // The month decides before the day, so 2 January comes before 1 February.
    EXPECT_EQ(compareDates(packDateTime(1994, 1, 2), packDateTime(1994, 2, 1)), -1);
    EXPECT_EQ(compareDates(packDateTime(1995, 1, 1), packDateTime(1994, 12, 31)), 1);
    // The first moment lies before 1980 and the second after 2107, the last year that 7 bits
    // counted from 1980 can hold, so each is held to the nearest end of the range.
    EXPECT_EQ(packLocalTime(-100000000), packDateTime(1980, 1, 1));
    EXPECT_EQ(packLocalTime(static_cast<std::time_t>(5000000000LL)),
              packDateTime(2107, 12, 31, 23, 59, 58));
}

TEST(DiskRecord, NewRecordDefaultsAndLookups) {
    auto d = DiskRecord::create("Games 1", "/home/me/fx");
    EXPECT_TRUE(d->saved);
    EXPECT_EQ(d->iconFile.view(), "/home/me/fx/icons/none.ico");
    EXPECT_TRUE(d->comment.empty());
    EXPECT_TRUE(d->files.empty() && d->comments.empty() && d->directories.empty());

    // A path that is not yet known is added and its new index returned. The third call differs
    // only in case and finds the second entry, which keeps its first spelling.
    EXPECT_EQ(d->directoryIndexFor("\\"), 0);
    EXPECT_EQ(d->directoryIndexFor("\\GAMES\\"), 1);
    EXPECT_EQ(d->directoryIndexFor("\\games\\"), 1);
    int c = d->addComment("a comment");
    auto withBoth = FileEntry::make(0x20, 0, 1, "A", 2, 1, c);
    auto withNone = FileEntry::make(0x20, 0, 1, "B", 1, -1, -1);
    EXPECT_EQ(d->commentOf(withBoth), "a comment");
    EXPECT_EQ(d->directoryOf(withBoth), "\\GAMES\\");
    EXPECT_EQ(d->commentOf(withNone), "");
    EXPECT_EQ(d->directoryOf(withNone), "");

    StorageBox box;
    box.disks.append(std::move(d));
    box.disks.append(DiskRecord::create("Work", "/h"));
    EXPECT_EQ(box.findDisk("GAMES 1"), box.disks[0].get());
    // The whole title has to match, apart from case; the beginning of a title is not enough.
    EXPECT_EQ(box.findDisk("Games"), nullptr);
    EXPECT_FALSE(box.hasUnsavedChanges());
    box.disks[1]->saved = false;
    EXPECT_TRUE(box.hasUnsavedChanges());
}

TEST(StorageBox, NewBoxIsUntitledAndUnclean) {
    auto b = StorageBox::makeNew("/home/me/fx");
    EXPECT_EQ(b.path, "/home/me/fx/boxes/NoName");
    EXPECT_TRUE(b.untitled);
    // A new box counts as unsaved even without disks, since its path names a file that has not
    // been written.
    EXPECT_TRUE(b.hasUnsavedChanges());
    EXPECT_EQ(b.disks.capacity(), 100);
    EXPECT_EQ(b.disks.growth(), 50);
}
