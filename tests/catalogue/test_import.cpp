// Older boxes and Orbilog catalogues, built byte by byte, read through the box-file
// recognition as a box window reads them.
#include "catalogue/boxfile.h"
#include "catalogue/import.h"
#include "support/boxbytes.h"
#include "support/importbytes.h"
#include "support/scriptedport.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

using namespace floppex;
using namespace floppex::test;

namespace {

// Builds older boxes and Orbilog catalogues as bytes and checks the disks, files, directories and
// comments they turn into. Some tests call convertLegacyBox or importOrbilog directly with the
// fixed time kNow, so that the dates can be compared; others write a file and go through openAs,
// which covers recognition, messages and box flags as well. Messages land in a ScriptedPort, so an
// empty list of shown messages proves that the import was silent. Both routes fill the StorageBox
// passed in, and a damaged legacy file leaves in it the disks read before the fault.
const PackedDateTime kNow = packDateTime(2026, 12, 22, 2, 30);

// Reads as a box window does: the reader's message goes to the port.
BoxReadResult openAs(const std::string& path, StorageBox& box, ScriptedPort& port) {
    // readBoxFile has no path parameter and reads whatever box.path names, so this must come
    // first.
    box.path = path;
    BoxReadResult r = readBoxFile(box, {"/home/me"});
    if (r.message) port.messageBox(*r.message);
    return r;
}

// The items give attribute, date and time, size, name and depth in that order. The damage test
// works out an offset from the number of items here, so adding one means changing that sum too.
const std::vector<LegacyDisk> kThreeItems = {
    {"Old Disk 7",
     123456,
     {{0x20, packDateTime(1992, 4, 1, 10, 0), 2048, "AUTOEXEC.BAT", 1},
      {0x10, packDateTime(1992, 4, 2), 0, "DOS", 1},
      {0x21, packDateTime(1993, 5, 6, 23, 59), 77, "README", 2}}}};

} // namespace

TEST(ImportLegacy, OneDiskOfThreeItems) {
    StorageBox box;
    ASSERT_EQ(convertLegacyBox(legacyBox(kThreeItems), box, "/home/me", kNow), status::Ok);
    ASSERT_EQ(box.disks.size(), 1);
    const DiskRecord& d = *box.disks[0];
    EXPECT_EQ(d.title.view(), "Old Disk 7");
    EXPECT_EQ(d.freeSpace, 123456);
    EXPECT_EQ(d.entryDate, kNow);
    EXPECT_EQ(d.updateDate, kNow);
    // Converted disks are marked unsaved one by one, unlike those from an Orbilog catalogue, which
    // come out as saved.
    EXPECT_FALSE(d.saved);
    EXPECT_EQ(d.iconFile.view(), "/home/me/icons/none.ico");
    EXPECT_TRUE(d.comment.empty());
    EXPECT_TRUE(d.comments.empty());
    EXPECT_TRUE(d.directories.empty());
    ASSERT_EQ(d.files.size(), 3);
    // The names arrive in capitals and are stored with only the first letter kept large.
    const char* names[] = {"Autoexec.bat", "Dos", "Readme"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const FileEntry& e = d.files[i];
        const LegacyItem& it = kThreeItems[0].items[std::size_t(i)];
        EXPECT_EQ(e.name.view(), names[i]);
        EXPECT_EQ(e.attribute, it.attribute);
        EXPECT_EQ(e.dateTime, it.dateTime);
        EXPECT_EQ(e.size, it.size);
        EXPECT_EQ(e.depth, it.depth);
        // Older items hold neither a directory nor a comment, and -1 stands for none in both index
        // fields.
        EXPECT_EQ(e.directoryIndex, -1);
        EXPECT_EQ(e.commentIndex, -1);
    }
}

TEST(ImportLegacy, FileListGrowsAsEntriesAreAppended) {
    // The older items have no list header; the converted FileList starts at 20 and grows by
    // 10, and that capacity is what Save As writes.
    struct Case {
        int items;
        // Growth happens only when an entry finds no room: 20 entries still fit in 20 places, the
        // 21st takes the capacity to 30 and the 31st to 40.
        int capacity;
    } cases[] = {{0, 20}, {3, 20}, {20, 20}, {21, 30}, {25, 30}, {30, 30}, {31, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        LegacyDisk disk{"Many", 0, {}};
        for (int i = 0; i < c.items; ++i)
            disk.items.push_back({0x20, 0, 1, "F" + std::to_string(i) + ".TXT", 1});
        StorageBox box;
        ASSERT_EQ(convertLegacyBox(legacyBox({disk}), box, "/home/me", kNow), status::Ok);
        ASSERT_EQ(box.disks.size(), 1);
        EXPECT_EQ(box.disks[0]->files.size(), c.items);
        EXPECT_EQ(box.disks[0]->files.capacity(), c.capacity);
        EXPECT_EQ(box.disks[0]->files.growth(), 10);
    }
}

TEST(ImportLegacy, ThroughTheRecognitionTheBoxIsUntitledAndUnsaved) {
    TempDir dir;
    std::string path = dir.write("old.box", legacyBox(kThreeItems));
    StorageBox box;
    ScriptedPort port;
    BoxReadResult r = openAs(path, box, port);
    EXPECT_EQ(r.format, BoxFormat::Legacy);
    EXPECT_EQ(r.streamStatus, status::Ok);
    EXPECT_TRUE(port.shown.empty());
    EXPECT_EQ(box.path, path);
    // An imported box keeps the path it was read from but counts as untitled and unsaved, because
    // its contents do not yet exist in the current format.
    EXPECT_TRUE(box.untitled);
    EXPECT_FALSE(box.clean);
    EXPECT_TRUE(box.hasUnsavedChanges());
    ASSERT_EQ(box.disks.size(), 1);
    EXPECT_EQ(box.disks[0]->iconFile.view(), "/home/me/icons/none.ico");
    EXPECT_FALSE(box.disks[0]->saved);
    // The source file is never written.
    EXPECT_EQ(TempDir::read(path), legacyBox(kThreeItems));
}

TEST(ImportLegacy, DamagedFilesKeepTheWholeDisksReadAndAreReported) {
    std::vector<LegacyDisk> two = {kThreeItems[0], {"Second", 5, {{0, 0, 9, "A.TXT", 1}}}};
    auto good = legacyBox(two);
    // The second disk starts after the 8-byte list header, a 30-byte disk record and three items
    // of 23 bytes, which is offset 107. The patches below count from there, so the first disk
    // stays whole in each case.
    const std::size_t secondDisk = 8 + 30 + 3 * 23;

    // The whole file has 107 + 30 + 23 = 160 bytes; without the last 5, the only item of the
    // second disk is incomplete.
    auto cut = std::vector<std::uint8_t>(good.begin(), good.end() - 5);
    auto negative = good;
    putLe16(negative, secondDisk + 24, 0xFFFF);
    auto tooMany = good;
    // Two items need 46 bytes, but only the 23 of the single item follow the disk record.
    putLe16(tooMany, secondDisk + 24, 2);
    auto wrongType = good;
    putLe16(wrongType, secondDisk, 1001); // a current DiskRecord cannot stand in this list
    auto unknownType = good;
    putLe16(unknownType, secondDisk, 77);
    auto badCount = good;
    // The list header now promises three disks where two are stored. Both are read and kept before
    // the data runs out, hence the 2 in that case.
    putLe16(badCount, 2, 3);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int status;
        const char* caption;
        int disks;
    } cases[] = {
        {"cut inside the second disk", cut, status::ReadError, "Read beyond end of stream", 1},
        {"negative item count", negative, status::ReadError, "Read beyond end of stream", 1},
        {"item count beyond the file", tooMany, status::ReadError, "Read beyond end of stream", 1},
        {"current disk type in the list", wrongType, status::GetError,
         "Get of unregistered object type", 1},
        {"unregistered type", unknownType, status::GetError, "Get of unregistered object type", 1},
        {"list count beyond the data", badCount, status::ReadError, "Read beyond end of stream", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        StorageBox box;
        ScriptedPort port;
        BoxReadResult r = openAs(dir.write("old.box", c.bytes), box, port);
        EXPECT_EQ(r.format, BoxFormat::Legacy);
        EXPECT_EQ(r.streamStatus, c.status);
        // Unlike a damaged box in the current format, a damaged older box leaves its window open
        // with the disks that could be read. The message has no owner window all the same.
        EXPECT_FALSE(r.windowCloses);
        ASSERT_EQ(port.shown.size(), 1u);
        EXPECT_EQ(port.shown[0].text, kCorruptedText);
        EXPECT_EQ(port.shown[0].caption, c.caption);
        EXPECT_EQ(port.shown[0].owner, Owner::None);
        ASSERT_EQ(box.disks.size(), c.disks);
        EXPECT_EQ(box.disks[0]->files.size(), 3);
        EXPECT_TRUE(box.untitled);
        EXPECT_FALSE(box.clean);
    }
}

TEST(ImportOrbilog, RecordsBecomeDisksDirectoriesAndComments) {
    // The fields are file name, directory, disk title, archive name, size and comment; eight dots
    // as the archive name mean that the file is not in an archive. Titles are matched without
    // regard to case, so records 0, 2 and 3 fall on one disk, and the files keep the order of
    // their records.
    const std::vector<DtaRecord> records = {
        {"README.TXT  ", "\\", "DOS", "........", 1234, "Holiday pictures"},
        {"PIC1.GIF", "\\PICS", "Games", "PICS", 999, "Holiday pictures"},
        {"DOOM.EXE", "\\PICS", "dos", "........", 5, ""},
        {"SETUP", "\\", "Dos", "GAMEARC", -1, "Rather long comment"},
        {"LAST.DAT", "\\x", "Third", "........", 7, "the last record counts"},
    };
    StorageBox box;
    auto bytes = dtaFile(records, false);
    ASSERT_EQ(bytes.size(), 5u * 88);
    // The data now has 527 bytes, which is five whole records and 87 bytes over. The fifth record
    // must still be imported, although something follows it.
    bytes.resize(bytes.size() + 87, 'Z'); // a piece shorter than a record is not one
    importOrbilog(bytes, OrbilogKind::Short88, box, "/home/me", kNow);

    ASSERT_EQ(box.disks.size(), 3);
    const DiskRecord& dos = *box.disks[0];
    EXPECT_EQ(dos.title.view(), "DOS"); // the first spelling names the disk
    EXPECT_EQ(box.disks[1]->title.view(), "Games");
    EXPECT_EQ(box.disks[2]->title.view(), "Third");
    for (const auto& d : box.disks) {
        // Here the disks themselves count as saved, so box.clean alone has to carry the unsaved
        // state of such an import.
        EXPECT_TRUE(d->saved);
        EXPECT_EQ(d->freeSpace, 0);
        EXPECT_EQ(d->entryDate, kNow);
        EXPECT_EQ(d->updateDate, kNow);
        EXPECT_EQ(d->iconFile.view(), "/home/me/icons/none.ico");
    }

    ASSERT_EQ(dos.files.size(), 3);
    // The root is used by README.TXT and again by SETUP but is stored once, so three files need
    // only two directories.
    ASSERT_EQ(dos.directories.size(), 2);
    EXPECT_EQ(dos.directories[0].path.view(), "\\");
    EXPECT_EQ(dos.directories[1].path.view(), "\\PICS");
    ASSERT_EQ(dos.comments.size(), 3); // the empty comment has its own record
    struct Want {
        const char* name;
        int dir, comment;
        std::int32_t size;
        const char* text;
    } want[] = {
        {"Readme.txt", 0, 0, 1234, "Holiday pictures"},
        {"Doom.exe", 1, 1, 5, ""},
        {"Setup", 0, 2, -1, "Archived within GAMEARC Rather long comm"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(want[i].name);
        const FileEntry& e = dos.files[i];
        EXPECT_EQ(e.name.view(), want[i].name);
        EXPECT_EQ(e.attribute, 0);
        EXPECT_EQ(e.dateTime, 0u);
        EXPECT_EQ(e.depth, 0);
        EXPECT_EQ(e.size, want[i].size);
        EXPECT_EQ(e.directoryIndex, want[i].dir);
        EXPECT_EQ(e.commentIndex, want[i].comment);
        EXPECT_EQ(dos.commentOf(e), want[i].text);
    }
    // Each disk has its own comment list, so the text shared with README.TXT is stored again here,
    // this time with the archive prefix. At 37 characters it stays whole.
    EXPECT_EQ(box.disks[1]->commentOf(box.disks[1]->files[0]),
              "Archived within PICS Holiday pictures");
    ASSERT_EQ(box.disks[2]->files.size(), 1);
    EXPECT_EQ(box.disks[2]->files[0].name.view(), "Last.dat");
}

TEST(ImportOrbilog, CommentsOfTheLongKindAreCutToForty) {
    // The first 40 characters are four runs of the digits, so a correct cut removes exactly the
    // letters ABC.
    const std::string c43 = "0123456789012345678901234567890123456789ABC";
    ASSERT_EQ(c43.size(), 43u);
    struct Case {
        const char* name;
        DtaRecord second;
        const char* comment;
    } cases[] = {
        {"43 characters",
         {"A.TXT", "\\", "T", "........", 1, c43},
         "0123456789012345678901234567890123456789"},
        {"archive prefix",
         {"B.TXT", "\\", "T", "ZIPPED", 1, c43},
         "Archived within ZIPPED 01234567890123456"},
        {"length byte above the field", {"C.TXT", "\\", "T", "........", 1, "short", 200}, "short"},
        {"length byte below the text", {"D.TXT", "\\", "T", "........", 1, "Holiday", 3}, "Hol"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StorageBox box;
        importOrbilog(dtaFile({{"FIRST", "\\", "T", "........", 1, "x"}, c.second}, true),
                      OrbilogKind::Long101, box, "/h", kNow);
        ASSERT_EQ(box.disks.size(), 1);
        ASSERT_EQ(box.disks[0]->files.size(), 2);
        EXPECT_EQ(box.disks[0]->commentOf(box.disks[0]->files[1]), c.comment);
    }
}

TEST(ImportOrbilog, FieldsAreTrimmedAndLengthBytesBounded) {
    // The first byte is the stated length and the rest is the field, so the width passed is one
    // less than the size of the vector.
    auto field = [](std::vector<std::uint8_t> b) { return dtaField(b.data(), b.size() - 1); };
    // Length 10 covers README and four blanks; the blanks are trimmed, and the x and y after them
    // are not part of the text.
    EXPECT_EQ(field({10, 'R', 'E', 'A', 'D', 'M', 'E', ' ', ' ', ' ', ' ', 'x', 'y'}), "README");
    EXPECT_EQ(field({3, ' ', ' ', ' ', 'Q'}), "");
    // A length of 255 is held to the 3 bytes of the field, and the trailing blank is then dropped.
    EXPECT_EQ(field({255, 'A', 'B', ' '}), "AB");
    EXPECT_EQ(field({0, 'A', 'B'}), "");
}

TEST(ImportOrbilog, BothKindsThroughTheTwinOfAMissingBox) {
    for (bool longKind : {false, true}) {
        SCOPED_TRACE(longKind);
        TempDir dir;
        dir.write("cat.dta", dtaFile({{"README.TXT", "\\", "Disk 1", "........", 42, "Hello"},
                                      {"B.TXT", "\\SUB", "Disk 2", "........", 1, ""}},
                                     longKind));
        StorageBox box;
        ScriptedPort port;
        // There is no cat.box on disk, so the catalogue is found through its twin, yet box.path
        // keeps the name that was asked for.
        BoxReadResult r = openAs(dir.file("cat.box"), box, port);
        EXPECT_EQ(r.format, longKind ? BoxFormat::Orbilog101 : BoxFormat::Orbilog88);
        EXPECT_EQ(r.streamStatus, status::Ok);
        EXPECT_TRUE(port.shown.empty());
        EXPECT_EQ(box.path, dir.file("cat.box"));
        EXPECT_TRUE(box.untitled);
        EXPECT_FALSE(box.clean);
        EXPECT_TRUE(box.hasUnsavedChanges());
        ASSERT_EQ(box.disks.size(), 2);
        EXPECT_EQ(box.disks[0]->commentOf(box.disks[0]->files[0]), "Hello");
        EXPECT_EQ(box.disks[1]->files[0].name.view(), "B.txt");
    }
}

TEST(ImportOrbilog, UnknownKindOrShortFileIsUnreadable) {
    auto bad = dtaFile({{"A", "\\", "T", "........", 1, "x"}}, false);
    // Only the kind byte is changed, so the rest of the record is still well formed and cannot be
    // the reason for the refusal.
    bad[57] = 29;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {{"kind byte 29", bad}, {"57 bytes", std::vector<std::uint8_t>(57, 30)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("x.dta", c.bytes);
        StorageBox box;
        ScriptedPort port;
        EXPECT_EQ(openAs(dir.file("x.box"), box, port).format, BoxFormat::Unrecognised);
        EXPECT_EQ(port.lastText(), kUnreadableText);
        EXPECT_TRUE(box.disks.empty());
    }
}

namespace {

// A catalogue larger than a box: what fits is imported, the rest counted and told, never
// dropped without a word (one disk of 20,000 entries, and 16,390 disks).
TEST(ImportOrbilog, WhatDoesNotFitIsCountedAndTold) {
    // With room for 16380, 20000 entries leave out 3620 and 16390 disks leave out 10. Entries lost
    // along with a whole disk are counted apart from those lost from a full file list, so in the
    // last case one disk with its one entry and two entries of the first disk are missing. Zero
    // counts drop their part of the message, and the singular and plural forms follow the numbers.
    struct Case {
        const char* what;
        int disks, entriesOfFirst;
        int keptDisks, keptEntries;
        ImportLeftOut left;
        const char* message;
    } cases[] = {
        {"one disk of 20,000 entries",
         1,
         20000,
         1,
         kMaxListItems,
         {0, 0, 3620, 1},
         "Not all of the catalogue could be imported: the file list of 1 disk is full (16380 "
         "entries), 3620 entries left out."},
        {"16,390 disks",
         16390,
         1,
         kMaxListItems,
         1,
         {10, 10, 0, 0},
         "Not all of the catalogue could be imported: the box is full (16380 disks), 10 disks "
         "with 10 entries left out."},
        {"both",
         16381,
         16382,
         kMaxListItems,
         kMaxListItems,
         {1, 1, 2, 1},
         "Not all of the catalogue could be imported: the box is full (16380 disks), 1 disk "
         "with 1 entry left out; the file list of 1 disk is full (16380 entries), 2 entries "
         "left out."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<DtaRecord> records;
        records.reserve(static_cast<std::size_t>(c.entriesOfFirst) +
                        static_cast<std::size_t>(c.disks));
        // The size equals the position, so the last entry kept can show below that the earliest
        // entries were kept, in order.
        for (int i = 0; i < c.entriesOfFirst; ++i)
            records.push_back({"F" + std::to_string(i), "\\", "First", "........", i, ""});
        // The loop starts at 1 because the disk named First is already number 0.
        for (int d = 1; d < c.disks; ++d)
            records.push_back({"ONE", "\\", "D" + std::to_string(d), "........", d, ""});
        StorageBox box;
        ImportLeftOut left =
            importOrbilog(dtaFile(records, false), OrbilogKind::Short88, box, "/home/me", kNow);
        EXPECT_EQ(left.disks, c.left.disks);
        EXPECT_EQ(left.entriesOfDisks, c.left.entriesOfDisks);
        EXPECT_EQ(left.entries, c.left.entries);
        EXPECT_EQ(left.fullDisks, c.left.fullDisks);
        EXPECT_EQ(importLimitMessage(left), c.message);
        ASSERT_EQ(box.disks.size(), c.keptDisks);
        EXPECT_EQ(box.disks[0]->files.size(), c.keptEntries);
        EXPECT_EQ(box.disks[0]->files[c.keptEntries - 1].size, c.keptEntries - 1);
    }
    // Nothing left out gives an empty text, which callers can take as nothing to tell.
    EXPECT_EQ(importLimitMessage({}), "");
}

} // namespace
