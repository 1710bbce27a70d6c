// Storage-box files: byte-exact layout, recognition, reading with its messages, saving.
#include "catalogue/boxfile.h"

#include "catalogue/boxbytes.h"
#include "support/scriptedport.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <filesystem>

using namespace floppex;
using namespace floppex::test;

namespace {

std::vector<std::uint8_t> oneDiskBox() {
    DiskList disks(100, 50);
    disks.append(oneFileDisk());
    return encodeDiskList(disks);
}

} // namespace

TEST(BoxFile, OneDiskOneFileIs287BytesAtTheDocumentedOffsets) {
    auto b = oneDiskBox();
    ASSERT_EQ(b.size(), 287u);
    auto at = [&](std::size_t off, std::vector<std::uint8_t> want) {
        return std::vector<std::uint8_t>(b.begin() + off, b.begin() + off + want.size()) == want;
    };
    EXPECT_TRUE(at(0, {0x32, 0, 1, 0, 0x64, 0, 0x32, 0}));
    EXPECT_TRUE(at(8, {0xE9, 0x03, 'D', 'i', 's', 'k', ' ', '1', 0}));
    EXPECT_TRUE(at(8 + 23, {'/', 'h', 'o', 'm', 'e'}));       // icon before comment
    EXPECT_EQ(b[8 + 103], 0);                                  // empty comment
    EXPECT_TRUE(at(8 + 144, {0x00, 0x3E, 0x16, 0x00}));        // free space 1457664
    EXPECT_TRUE(at(164, {0x32, 0, 1, 0, 0x14, 0, 0x0A, 0}));   // FileList
    EXPECT_TRUE(at(172, {0xEA, 0x03, 0x20}));                  // FileEntry
    EXPECT_TRUE(at(172 + 7, {0xD2, 0x04, 0, 0, 1, 'R', 'e', 'a', 'd', 'm', 'e'}));
    EXPECT_TRUE(at(172 + 25, {0x00, 0x00, 0xFF, 0xFF}));       // dir 0, comment -1
    EXPECT_TRUE(at(201, {0x32, 0, 0, 0, 0x14, 0, 0x0A, 0}));   // empty CommentList
    EXPECT_TRUE(at(209, {0x32, 0, 1, 0, 0x14, 0, 0x0A, 0}));   // DirectoryList
    EXPECT_TRUE(at(217, {0xEC, 0x03, '\\', 0}));
}

TEST(BoxFile, FileEntryIndicesAndTitleWidth) {
    OutStream out;
    writeFileEntry(out, FileEntry::make(0x20, 0, 0, "A", 1, 3, -1));
    ASSERT_EQ(out.bytes().size(), 29u);
    EXPECT_EQ(out.bytes()[25], 0x03);
    EXPECT_EQ(out.bytes()[26], 0x00);
    EXPECT_EQ(out.bytes()[27], 0xFF);
    EXPECT_EQ(out.bytes()[28], 0xFF);
    DiskList disks(100, 50);
    disks.append(DiskRecord::create("A", "/h"));
    disks.append(DiskRecord::create("A much longer title!", "/h"));
    EXPECT_EQ(encodeDiskList(disks).size(), 8u + 2 * 180);
}

TEST(BoxFile, RoundTripKeepsEveryFieldAndListHeader) {
    DiskList disks(100, 50);
    auto d = oneFileDisk();
    d->comment = "A disk comment";
    for (int i = 0; i < 25; ++i)
        d->files.append(FileEntry::make(0x21, 77, i, "F.TXT", 2, 0, d->addComment("c")));
    disks.append(std::move(d));
    auto bytes = encodeDiskList(disks);
    DiskList back(100, 50);
    ASSERT_EQ(decodeDiskList(bytes, back), status::Ok);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0]->files.capacity(), 30);
    EXPECT_EQ(back[0]->comments.size(), 25);
    EXPECT_EQ(back[0]->comment.view(), "A disk comment");
    EXPECT_EQ(back[0]->files[25].size, 24);
    EXPECT_EQ(encodeDiskList(back), bytes);
}

TEST(BoxFile, DamagedBytesAreRejectedKeepingDisksReadBefore) {
    auto good = oneDiskBox();
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int status;
    } cases[] = {
        {"cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 200), status::ReadError},
        {"unregistered type", [&] { auto b = good; putLe16(b, 172, 999); return b; }(), status::GetError},
        {"wrong record in list", [&] { auto b = good; putLe16(b, 172, 1003); return b; }(), status::GetError},
        {"negative count", [&] { auto b = good; putLe16(b, 166, 0xFFFF); return b; }(), status::ReadError},
        {"count beyond limit", [&] { auto b = good; putLe16(b, 2, 16381); return b; }(), status::ReadError},
        {"count beyond bytes", [&] { auto b = good; putLe16(b, 166, 5); return b; }(), status::ReadError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DiskList disks(100, 50);
        EXPECT_EQ(decodeDiskList(c.bytes, disks), c.status);
        EXPECT_EQ(disks.size(), 0);
    }
    // Two disks, the second cut short: the first is kept.
    DiskList two(100, 50);
    two.append(oneFileDisk());
    two.append(oneFileDisk());
    auto bytes = encodeDiskList(two);
    bytes.resize(bytes.size() - 10);
    DiskList disks(100, 50);
    EXPECT_EQ(decodeDiskList(bytes, disks), status::ReadError);
    EXPECT_EQ(disks.size(), 1);
}

TEST(BoxFile, ReadingShowsTheMessagesOfEachOutcome) {
    TempDir dir;
    auto good = oneDiskBox();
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
        {"empty.box", {0x32, 0, 0, 0, 0x64, 0, 0x32, 0}, BoxFormat::Current, nullptr, nullptr, false, 0},
        {"short.box", std::vector<std::uint8_t>(good.begin(), good.begin() + 100), BoxFormat::Current,
         kCorruptedText, "Read beyond end of stream", true, 0},
        {"alien.box", [&] { auto b = good; putLe16(b, 172, 2000); return b; }(), BoxFormat::Current,
         kCorruptedText, "Get of unregistered object type", true, 0},
        {"other.box", {0x32, 0, 1, 0, 0x64, 0, 0x32, 0, 0x41, 0x41}, BoxFormat::Unrecognised,
         kUnreadableText, "Error", false, 0},
        {"tiny.box", {0x32, 0, 1}, BoxFormat::Unrecognised, kUnreadableText, "Error", false, 0},
        {"missing.box", {}, BoxFormat::Unrecognised, kUnreadableText, "Error", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.empty())
            dir.write(c.name, c.bytes);
        ScriptedPort port;
        StorageBox box;
        box.path = dir.file(c.name);
        auto r = readBoxFile(box, port);
        EXPECT_EQ(r.format, c.format);
        EXPECT_EQ(r.windowCloses, c.closes);
        EXPECT_EQ(box.disks.size(), c.disks);
        EXPECT_EQ(box.path, dir.file(c.name));
        if (c.text) {
            ASSERT_EQ(port.shown.size(), 1u);
            EXPECT_EQ(port.lastText(), c.text);
            EXPECT_EQ(port.lastCaption(), c.caption);
            EXPECT_EQ(port.shown[0].owner, c.closes ? Owner::None : Owner::Window);
        } else {
            EXPECT_TRUE(port.shown.empty());
            EXPECT_FALSE(box.hasUnsavedChanges());
        }
    }
}

TEST(BoxFile, RecognitionHandsOlderAndForeignFormatsToTheirImporters) {
    TempDir dir;
    std::vector<std::uint8_t> legacy = {0x32, 0, 1, 0, 0x64, 0, 0x32, 0, 0x65, 0};
    dir.write("old.box", legacy);
    std::vector<std::uint8_t> dta88(100, ' '), dta101(100, ' '), dtaBad(100, ' ');
    dta88[57] = 30;
    dta101[57] = 43;
    dtaBad[57] = 31;
    dir.write("cat.dta", dta88);
    dir.write("long.dta", dta101);
    dir.write("bad.dta", dtaBad);
    dir.write("noext.dta", dta88);
    dir.write("stub.dta", std::vector<std::uint8_t>(57, ' '));

    std::string seen;
    for (auto f : {BoxFormat::Legacy, BoxFormat::Orbilog88, BoxFormat::Orbilog101})
        setImportHook(f, [&seen, f](StorageBox& b, const std::string& src, UserInterfacePort&) {
            seen = std::string(boxFormatName(f)) + " " + src;
            b.untitled = true;
            return 0;
        });
    struct Case {
        const char* box;
        BoxFormat format;
        const char* source;
    } cases[] = {
        {"old.box", BoxFormat::Legacy, "old.box"},   {"cat.box", BoxFormat::Orbilog88, "cat.dta"},
        {"long.box", BoxFormat::Orbilog101, "long.dta"}, {"noext", BoxFormat::Orbilog88, "noext.dta"},
        {"bad.box", BoxFormat::Unrecognised, nullptr}, {"stub.box", BoxFormat::Unrecognised, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        seen.clear();
        ScriptedPort port;
        StorageBox box;
        box.path = dir.file(c.box);
        auto r = readBoxFile(box, port);
        EXPECT_EQ(r.format, c.format);
        EXPECT_EQ(box.path, dir.file(c.box)); // the box path itself is not changed
        if (c.source)
            EXPECT_EQ(seen, std::string(boxFormatName(c.format)) + " " + dir.file(c.source));
        else
            EXPECT_EQ(port.lastText(), kUnreadableText);
    }
    for (auto f : {BoxFormat::Legacy, BoxFormat::Orbilog88, BoxFormat::Orbilog101})
        setImportHook(f, nullptr);
    EXPECT_EQ(dtaTwinPath("/a.b/box"), "/a.b/box.dta");
    EXPECT_EQ(dtaTwinPath("/a/X.box"), "/a/X.dta");
}

TEST(BoxFile, SaveAndSaveAsSetFlagsAndWriteWholeFiles) {
    TempDir dir;
    ScriptedPort port;
    auto box = StorageBox::makeNew(dir.path());
    ASSERT_TRUE(saveBoxAs(box, dir.file("empty.box"), port));
    EXPECT_EQ(TempDir::read(dir.file("empty.box")),
              (std::vector<std::uint8_t>{0x32, 0, 0, 0, 0x64, 0, 0x32, 0}));
    EXPECT_FALSE(box.untitled);
    EXPECT_FALSE(box.hasUnsavedChanges());
    EXPECT_EQ(box.path, dir.file("empty.box"));

    box.disks.append(oneFileDisk());
    box.disks.append(oneFileDisk());
    box.disks[1]->saved = false;
    box.clean = false;
    ASSERT_TRUE(saveBox(box, port));
    EXPECT_FALSE(box.hasUnsavedChanges());
    box.disks.removeAt(1);
    ASSERT_TRUE(saveBox(box, port));
    // A shorter save replaces the file whole: no old bytes after the list.
    EXPECT_EQ(TempDir::read(box.path).size(), 287u);
    EXPECT_TRUE(port.shown.empty());

    StorageBox again;
    again.path = box.path;
    EXPECT_TRUE(readBoxFile(again, port).ok());
    EXPECT_EQ(again.disks.size(), 1);
}

TEST(BoxFile, FailedSaveIsReportedAndLeavesTheBoxUnsaved) {
    // The rename at the end fails when the box path has become a folder (also as root).
    TempDir dir;
    ScriptedPort port;
    auto box = StorageBox::makeNew(dir.path());
    box.disks.append(oneFileDisk());
    std::filesystem::create_directories(dir.file("b.box/inside"));
    box.path = dir.file("b.box");
    box.untitled = false;
    EXPECT_FALSE(saveBox(box, port));
    EXPECT_TRUE(box.hasUnsavedChanges());
    EXPECT_EQ(port.lastCaption(), "Error");
    EXPECT_NE(port.lastText().find(box.path), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("b.box/inside")));
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 0); // no temporary file left behind
}

TEST(BoxFile, SaveToMissingFolderIsReported) {
    TempDir dir;
    ScriptedPort port;
    auto box = StorageBox::makeNew(dir.path());
    EXPECT_FALSE(saveBoxAs(box, dir.file("no/such/dir/x.box"), port));
    EXPECT_TRUE(box.untitled);
    EXPECT_EQ(box.path, dir.path() + "/boxes/NoName");
    EXPECT_EQ(port.lastCaption(), "Error");
}
