// Storage-box files: byte-exact layout, recognition, reading with its messages, saving.
#include "catalogue/boxfile.h"

#include "support/boxbytes.h"
#include "support/importbytes.h"
#include "support/tempdir.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace floppex;
using namespace floppex::test;

namespace {

// Builds storage boxes in memory, encodes them and checks the bytes, then reads intact, damaged
// and foreign data back and checks status, message and flags. The 287-byte encoding of one disk
// with one file is the base for most damage cases, which patch it at fixed offsets, so a change to
// the record layout moves those offsets too. The codec tests stay in memory, while the tests of
// readBoxFile, saveBox and saveBoxAs work on real files in a TempDir. Reading takes its path from
// the StorageBox, so the path must be set before the call.
std::vector<std::uint8_t> oneDiskBox() {
    DiskList disks(100, 50);
    disks.append(oneFileDisk());
    return encodeDiskList(disks);
}

} // namespace

// The offsets follow from the widths: an 8-byte list header, 156 bytes of disk fields, the
// FileList header at 164, a 29-byte entry at 172, the empty CommentList header at 201, the
// DirectoryList header at 209 and a 70-byte directory record at 217, which ends at 287.
TEST(BoxFile, OneDiskOneFileIs287BytesAtTheDocumentedOffsets) {
    auto b = oneDiskBox();
    ASSERT_EQ(b.size(), 287u);
    // There is no bounds check here, so the size assertion above has to stop the test before a
    // short buffer is read past its end.
    auto at = [&](std::size_t off, const std::vector<std::uint8_t>& want) {
        return std::vector<std::uint8_t>(b.data() + off, b.data() + off + want.size()) == want;
    };
    EXPECT_TRUE(at(0, {0x32, 0, 1, 0, 0x64, 0, 0x32, 0}));
    EXPECT_TRUE(at(8, {0xE9, 0x03, 'D', 'i', 's', 'k', ' ', '1', 0}));
    EXPECT_TRUE(at(8 + 23, {'/', 'h', 'o', 'm', 'e'}));      // icon before comment
    EXPECT_EQ(b[8 + 103], 0);                                // empty comment
    // Numbers are stored low byte first, so these four bytes are 0x00163E00.
    EXPECT_TRUE(at(8 + 144, {0x00, 0x3E, 0x16, 0x00}));      // free space 1457664
    EXPECT_TRUE(at(164, {0x32, 0, 1, 0, 0x14, 0, 0x0A, 0})); // FileList
    EXPECT_TRUE(at(172, {0xEA, 0x03, 0x20}));                // FileEntry
    // Size 0x04D2 is 1234, then come depth 1 and the name in its capitalised form.
    EXPECT_TRUE(at(172 + 7, {0xD2, 0x04, 0, 0, 1, 'R', 'e', 'a', 'd', 'm', 'e'}));
    EXPECT_TRUE(at(172 + 25, {0x00, 0x00, 0xFF, 0xFF}));     // dir 0, comment -1
    EXPECT_TRUE(at(201, {0x32, 0, 0, 0, 0x14, 0, 0x0A, 0})); // empty CommentList
    EXPECT_TRUE(at(209, {0x32, 0, 1, 0, 0x14, 0, 0x0A, 0})); // DirectoryList
    EXPECT_TRUE(at(217, {0xEC, 0x03, '\\', 0}));
}

TEST(BoxFile, FileEntryIndicesAndTitleWidth) {
    OutStream out;
    writeFileEntry(out, FileEntry::make(0x20, 0, 0, "A", 1, 3, -1));
    // 2 bytes of tag, 1 of attribute, 4 of date and time, 4 of size, 1 of depth, 13 of name and
    // two 2-byte indices make 29.
    ASSERT_EQ(out.bytes().size(), 29u);
    EXPECT_EQ(out.bytes()[25], 0x03);
    EXPECT_EQ(out.bytes()[26], 0x00);
    EXPECT_EQ(out.bytes()[27], 0xFF);
    EXPECT_EQ(out.bytes()[28], 0xFF);
    DiskList disks(100, 50);
    disks.append(DiskRecord::create("A", "/h"));
    disks.append(DiskRecord::create("A much longer title!", "/h"));
    // A disk without files takes 156 bytes of fields and three empty list headers of 8, which is
    // 180. The title has a fixed width, so its length does not change the total.
    EXPECT_EQ(encodeDiskList(disks).size(), 8u + 2 * 180);
}

TEST(BoxFile, RoundTripKeepsEveryFieldAndListHeader) {
    DiskList disks(100, 50);
    auto d = oneFileDisk();
    d->comment = "A disk comment";
    // The helper's own file stands at index 0, so the entry of step i lands at i + 1 and files[25]
    // has size 24. The 26 entries outgrow the first 20 places, which takes the capacity to 30.
    for (int i = 0; i < 25; ++i)
        d->files.append(FileEntry::make(0x21, 77, i, "F.TXT", 2, 0, d->addComment("c")));
    disks.append(std::move(d));
    auto bytes = encodeDiskList(disks);
    DiskList back(100, 50);
    ASSERT_EQ(decodeDiskList(bytes, back), status::Ok);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0]->files.capacity(), 30);
    // Adding the same text 25 times gives 25 records; equal comments are not merged.
    EXPECT_EQ(back[0]->comments.size(), 25);
    EXPECT_EQ(back[0]->comment.view(), "A disk comment");
    EXPECT_EQ(back[0]->files[25].size, 24);
    // Encoding again and comparing covers the fields and list headers that are not checked one by
    // one above.
    EXPECT_EQ(encodeDiskList(back), bytes);
}

// Each case damages its own copy of the good bytes. A tag that does not belong gives GetError,
// while a count or a length that the data cannot satisfy gives ReadError.
TEST(BoxFile, DamagedBytesAreRejectedKeepingDisksReadBefore) {
    auto good = oneDiskBox();
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int status;
    } cases[] = {
        {"cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 200),
         status::ReadError},
        {"unregistered type",
         [&] {
             auto b = good;
             putLe16(b, 172, 999);
             return b;
         }(),
         status::GetError},
        {"wrong record in list",
         [&] {
             auto b = good;
             // File entries carry tag 1002. Another number from the same range is refused just
             // like the unknown 999 above.
             putLe16(b, 172, 1003);
             return b;
         }(),
         status::GetError},
        {"negative count",
         [&] {
             auto b = good;
             // Offset 166 is the count in the FileList header at 164; 0xFFFF reads as -1 in a
             // signed 16-bit field.
             putLe16(b, 166, 0xFFFF);
             return b;
         }(),
         status::ReadError},
        {"count beyond limit",
         [&] {
             auto b = good;
             // One more than kMaxListItems, which is 16380.
             putLe16(b, 2, 16381);
             return b;
         }(),
         status::ReadError},
        {"count beyond bytes",
         [&] {
             auto b = good;
             // Five entries of 29 bytes need 145, but only 115 bytes follow offset 172. The
             // expected ReadError means the shortage is found before the list header at 201 is
             // taken for a record, since its first bytes, 0x0032, would give GetError as a tag.
             putLe16(b, 166, 5);
             return b;
         }(),
         status::ReadError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DiskList disks(100, 50);
        EXPECT_EQ(decodeDiskList(c.bytes, disks), c.status);
        EXPECT_EQ(disks.size(), 0);
        // Reading the disks' headers alone finds the same faults.
        InStream in(c.bytes);
        DiskList headers(100, 50);
        EXPECT_EQ(readDiskList(in, headers, ReadDepth::Headers), c.status);
        EXPECT_EQ(headers.size(), 0);
    }
    // Two disks, the second cut short: the first is kept.
    DiskList two(100, 50);
    two.append(oneFileDisk());
    two.append(oneFileDisk());
    auto bytes = encodeDiskList(two);
    // Two disks take 8 + 2 * 279 = 566 bytes. Dropping 10 cuts into the directory record of the
    // second disk, so the first is already complete.
    bytes.resize(bytes.size() - 10);
    DiskList disks(100, 50);
    EXPECT_EQ(decodeDiskList(bytes, disks), status::ReadError);
    EXPECT_EQ(disks.size(), 1);
}

TEST(BoxFile, ReadingGivesTheMessageOfEachOutcome) {
    TempDir dir;
    auto good = oneDiskBox();
    // A file counts as Current when the first record tag at offset 8 fits or the list is empty.
    // From there on damage is reported as corruption and closes the window, as with the 100 bytes
    // of short.box. If the tag does not fit, or there are too few bytes to tell, the file is
    // merely unreadable and the window stays.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes; // empty: no file
        BoxFormat format;
        const char* text;
        const char* caption;
        bool closes;
        int disks;
    } cases[] = {
        {"good.box", good, BoxFormat::Current, nullptr, nullptr, false, 1},
        {"empty.box",
         {0x32, 0, 0, 0, 0x64, 0, 0x32, 0},
         BoxFormat::Current,
         nullptr,
         nullptr,
         false,
         0},
        {"short.box", std::vector<std::uint8_t>(good.begin(), good.begin() + 100),
         BoxFormat::Current, kCorruptedText, "Read beyond end of stream", true, 0},
        {"alien.box",
         [&] {
             auto b = good;
             putLe16(b, 172, 2000);
             return b;
         }(),
         BoxFormat::Current, kCorruptedText, "Get of unregistered object type", true, 0},
        {"other.box",
         {0x32, 0, 1, 0, 0x64, 0, 0x32, 0, 0x41, 0x41},
         BoxFormat::Unrecognised,
         kUnreadableText,
         "Error",
         false,
         0},
        {"tiny.box", {0x32, 0, 1}, BoxFormat::Unrecognised, kUnreadableText, "Error", false, 0},
        {"missing.box", {}, BoxFormat::Unrecognised, kUnreadableText, "Error", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.empty()) dir.write(c.name, c.bytes);
        StorageBox box;
        box.path = dir.file(c.name);
        auto r = readBoxFile(box, {dir.path()});
        EXPECT_EQ(r.format, c.format);
        EXPECT_EQ(r.windowCloses, c.closes);
        EXPECT_EQ(box.disks.size(), c.disks);
        EXPECT_EQ(box.path, dir.file(c.name));
        if (c.text) {
            ASSERT_TRUE(r.message);
            EXPECT_EQ(r.message->text, c.text);
            EXPECT_EQ(r.message->caption, c.caption);
            // A message for a window that is about to close must not be owned by it.
            EXPECT_EQ(r.message->owner, c.closes ? Owner::None : Owner::Window);
            EXPECT_EQ(r.grade(), ReadGrade::Unreadable);
        } else {
            EXPECT_FALSE(r.message);
            EXPECT_EQ(r.grade(), ReadGrade::Ok);
            EXPECT_FALSE(box.hasUnsavedChanges());
        }
    }
}

TEST(BoxFile, RecognitionImportsOlderAndForeignFormatsFromTheRightFile) {
    // Each file holds one disk named after the file, so the disk read shows where it came
    // from; a .box path without a file of its own is read from its .dta twin.
    TempDir dir;
    dir.write("old.box", legacyBox({{"old", 0, {}}}));
    auto dta = [](const char* title, bool longKind) {
        return dtaFile({{"A.TXT", "\\", title, "........", 1, ""}}, longKind);
    };
    dir.write("cat.dta", dta("cat", false));
    dir.write("long.dta", dta("long", true));
    dir.write("noext.dta", dta("noext", false));
    dir.write("both.box", legacyBox({{"both box", 0, {}}}));
    dir.write("both.dta", dta("both dta", false));
    auto bad = dta("bad", false);
    // Byte 57 tells the two catalogue kinds apart, and 31 stands for neither.
    bad[57] = 31;
    dir.write("bad.dta", bad);
    // With 57 bytes the last index is 56, so the kind byte is just missing.
    dir.write("stub.dta", std::vector<std::uint8_t>(57, ' '));
    // Named on a DOS disk: the extension in capitals or mixed, the name kept as it is.
    dir.write("GAMES.DTA", dta("GAMES", false));
    dir.write("Mixed.Dta", dta("Mixed", true));
    dir.write("two.dta", dta("two lower", false));
    // Both spellings can exist side by side only where the file system tells case apart; the
    // lower-case extension is then preferred.
    dir.write("two.DTA", dta("two upper", false));

    struct Case {
        const char* box;
        BoxFormat format;
        const char* title; // of the disk imported; nullptr: "Unable to Read this File"
    } cases[] = {
        {"old.box", BoxFormat::Legacy, "old"},
        {"cat.box", BoxFormat::Orbilog88, "cat"},
        {"long.box", BoxFormat::Orbilog101, "long"},
        {"noext", BoxFormat::Orbilog88, "noext"},
        {"both.box", BoxFormat::Legacy, "both box"},
        {"bad.box", BoxFormat::Unrecognised, nullptr},
        {"stub.box", BoxFormat::Unrecognised, nullptr},
        {"GAMES.box", BoxFormat::Orbilog88, "GAMES"},
        {"Mixed.box", BoxFormat::Orbilog101, "Mixed"},
        {"two.box", BoxFormat::Orbilog88, "two lower"},
        {"games.box", BoxFormat::Unrecognised, nullptr}, // the name's own case counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        StorageBox box;
        box.path = dir.file(c.box);
        auto r = readBoxFile(box, {"/home/me", packDateTime(2026, 12, 24)});
        EXPECT_EQ(r.format, c.format);
        EXPECT_EQ(recogniseBoxFile(dir.file(c.box)), c.format);
        EXPECT_EQ(box.path, dir.file(c.box)); // the box path itself is not changed
        if (c.title) {
            EXPECT_FALSE(r.message);
            ASSERT_EQ(box.disks.size(), 1);
            EXPECT_EQ(box.disks[0]->title.view(), c.title);
            EXPECT_EQ(box.disks[0]->iconFile.view(), "/home/me/icons/none.ico");
            EXPECT_TRUE(box.untitled);
        } else {
            ASSERT_TRUE(r.message);
            EXPECT_EQ(r.message->text, kUnreadableText);
        }
    }
    // The dot in a folder name is not an extension, so .dta is appended here instead of replacing
    // anything.
    EXPECT_EQ(dtaTwinPath("/a.b/box"), "/a.b/box.dta");
    EXPECT_EQ(dtaTwinPath("/a/X.box"), "/a/X.dta");
    // The twin takes the spelling found on disk; where no such file exists, as in the two lines
    // above, it ends in lower-case .dta.
    EXPECT_EQ(dtaTwinPath(dir.file("GAMES.box")), dir.file("GAMES.DTA"));
    EXPECT_EQ(dtaTwinPath(boxPathFor(dir.file("Mixed.Dta"))), dir.file("Mixed.Dta"));
    EXPECT_EQ(boxPathFor("/a/X.DTA"), "/a/X.box");
    EXPECT_EQ(boxPathFor("/a.dta/file"), "/a.dta/file");
}

TEST(BoxFile, SaveAndSaveAsSetFlagsAndWriteWholeFiles) {
    TempDir dir;
    auto box = StorageBox::makeNew(dir.path());
    ASSERT_TRUE(saveBoxAs(box, dir.file("empty.box")).ok());
    EXPECT_EQ(TempDir::read(dir.file("empty.box")),
              (std::vector<std::uint8_t>{0x32, 0, 0, 0, 0x64, 0, 0x32, 0}));
    EXPECT_FALSE(box.untitled);
    EXPECT_FALSE(box.hasUnsavedChanges());
    EXPECT_EQ(box.path, dir.file("empty.box"));

    box.disks.append(oneFileDisk());
    box.disks.append(oneFileDisk());
    // Unsaved changes can sit in a disk's flag or in the box's, so both are set to show that one
    // save clears them.
    box.disks[1]->saved = false;
    box.clean = false;
    ASSERT_TRUE(saveBox(box).ok());
    EXPECT_FALSE(box.hasUnsavedChanges());
    // The file shrinks from 566 bytes to 287, which would show leftovers if the old file were
    // overwritten in place.
    box.disks.removeAt(1);
    ASSERT_TRUE(saveBox(box).ok());
    // A shorter save replaces the file whole: no old bytes after the list.
    EXPECT_EQ(TempDir::read(box.path).size(), 287u);

    StorageBox again;
    again.path = box.path;
    EXPECT_TRUE(readBoxFile(again, {dir.path()}).ok());
    EXPECT_EQ(again.disks.size(), 1);
}

TEST(BoxFile, FailedSaveIsReportedAndLeavesTheBoxUnsaved) {
    // The rename at the end fails when the box path has become a folder (also as root).
    TempDir dir;
    auto box = StorageBox::makeNew(dir.path());
    box.disks.append(oneFileDisk());
    // The folder inside keeps b.box from being empty, and it must still be there after the failed
    // save.
    std::filesystem::create_directories(dir.file("b.box/inside"));
    box.path = dir.file("b.box");
    box.untitled = false;
    Status s = saveBox(box);
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(box.hasUnsavedChanges());
    MessageRequest m = saveFailureMessage(box.path, s);
    EXPECT_EQ(m.caption, "Error");
    EXPECT_EQ(m.icon, Icon::Stop);
    EXPECT_EQ(m.text, "Cannot save " + box.path + ": " + s.reason);
    EXPECT_FALSE(s.reason.empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("b.box/inside")));
    int files = 0;
    // The iterator does not descend into folders, so this counts regular files beside the box
    // path.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 0); // no temporary file left behind
}

TEST(BoxFile, SaveToMissingFolderIsReported) {
    TempDir dir;
    auto box = StorageBox::makeNew(dir.path());
    // Path and title state may change only after the write has succeeded; otherwise the box would
    // claim a file that does not exist.
    Status s = saveBoxAs(box, dir.file("no/such/dir/x.box"));
    EXPECT_EQ(s.code, status::InitError);
    EXPECT_TRUE(box.untitled);
    EXPECT_EQ(box.path, dir.path() + "/boxes/NoName");
}
