// The disk window and File Information decided without widgets: the entry order, the
// comment rules, stepping, the places of the window's parts.
#include "catalogue/boxfile.h"
#include "catalogue/damage.h"
#include "catalogue/sidecar.h"
#include "platform/codepage.h"
#include "shell/diskwindow.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace floppex {
namespace {

using test::TempDir;

std::unique_ptr<DiskRecord> sampleDisk() {
    // Two entries of the same name in two directories, and equal keys for every order.
    auto d = DiskRecord::create("Sample", "/h");
    int root = d->directoryIndexFor("\\");
    int dos = d->directoryIndexFor("\\DOS\\");
    int c = d->addComment("Boot");
    d->files.append(
        FileEntry::make(0x20, packDateTime(1994, 12, 21, 14, 5), 120, "README.TXT", 1, root, -1));
    d->files.append(FileEntry::make(0x20, 0, 20, "CONFIG.SYS", 1, root, -1));
    d->files.append(FileEntry::make(0x20, 0, 30, "AUTOEXEC.BAT", 1, root, c));
    d->files.append(FileEntry::make(0x10, 0, 0, "DOS", 1, root, -1));
    d->files.append(FileEntry::make(0x20, 0, 40, "README.TXT", 2, dos, -1));
    d->files.append(FileEntry::make(0x20, 0, 50, "SYS.COM", 2, dos, -1));
    return d;
}

std::vector<std::string> names(const DiskRecord& d, const std::vector<int>& order) {
    std::vector<std::string> out;
    out.reserve(order.size());
    for (int i : order)
        out.push_back(d.files[i].name.str() + "#" + std::to_string(i));
    return out;
}

TEST(DiskWindow, EntryOrderOfTheThreeSortOrders) {
    auto d = sampleDisk();
    struct Case {
        SortOrder order;
        std::vector<std::string> lines;
    } cases[] = {
        {SortOrder::Disk,
         {"Readme.txt#0", "Config.sys#1", "Autoexec.bat#2", "Dos#3", "Readme.txt#4", "Sys.com#5"}},
        // Equal keys stand in reverse FileList order: the later Readme.txt first.
        {SortOrder::Name,
         {"Autoexec.bat#2", "Config.sys#1", "Dos#3", "Readme.txt#4", "Readme.txt#0", "Sys.com#5"}},
        // No extension sorts as three blanks, before every extension.
        {SortOrder::Extension,
         {"Dos#3", "Autoexec.bat#2", "Sys.com#5", "Config.sys#1", "Readme.txt#4", "Readme.txt#0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.order));
        EntryOrder o = entryOrder(*d, c.order);
        EXPECT_FALSE(o.message);
        EXPECT_EQ(names(*d, o.entries), c.lines);
    }
    EntryOrder refused = entryOrder(*d, SortOrder::Name, [](std::size_t) { return false; });
    EXPECT_TRUE(refused.entries.empty());
    ASSERT_TRUE(refused.message);
    EXPECT_EQ(refused.message->text, "Failed to Expand TCollection");
    EXPECT_EQ(refused.message->caption, "Error");
    EXPECT_EQ(refused.message->owner, Owner::None);
}

class DiskWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = std::make_unique<FrameModel>("/home/me", profile);
        frame->setScreen({16, 20, 1280, 1024, {}});
        auto d = sampleDisk();
        d->comment = "Old comment";
        d->freeSpace = 2048;
        d->entryDate = packDateTime(1994, 12, 21);
        d->updateDate = packDateTime(1995, 1, 2);
        box.disks.append(DiskRecord::create("sample", "/h"));
        box.disks.append(std::move(d));
        box.markAllSaved();
    }
    Profile profile;
    std::unique_ptr<FrameModel> frame;
    StorageBox box;
};

TEST_F(DiskWindowTest, TheDiskByExactTitleAndThePlacesOfItsParts) {
    DiskWindowModel m(box, "Sample", *frame);
    ASSERT_TRUE(m.valid());
    EXPECT_EQ(m.disk(), box.disks[1].get()); // "sample" differs in letter case
    EXPECT_FALSE(DiskWindowModel(box, "SAMPLE", *frame).valid());
    EXPECT_EQ(m.caption(), "Sample");
    EXPECT_EQ(DiskWindowModel::windowRect(), (Rect{100, 90, 400, 400}));
    EXPECT_EQ(m.fileListRect(), (Rect{90, 95, 300, 280})); // 11 x 20 = 220, at most 210
    EXPECT_EQ(m.commentRect(), (Rect{65, 42, 250, 66}));   // two lines + 10; 1.5 lines
    EXPECT_EQ(DiskWindowModel::iconRect(), (Rect{65, 5, 97, 37}));
    frame->setScreen({13, 12, 640, 480, {}});
    DiskWindowModel narrow(box, "Sample", *frame);
    EXPECT_EQ(narrow.fileListRect(), (Rect{90, 95, 222, 280}));
    EXPECT_EQ(narrow.commentRect(), (Rect{65, 36, 250, 56})); // 19.5 rounds to 20
    EXPECT_EQ(m.texts(DateOrder::MonthFirst),
              (std::vector<PlacedText>{{{100, 5}, "Sample"},
                                       {{100, 21}, "2 K Bytes Free"},
                                       {{8, 180}, "Added"},
                                       {{8, 196}, "Dec 21,1994"},
                                       {{8, 220}, "Updated"},
                                       {{8, 236}, "Jan 2,1995"}}));
    Bitmap picture{4, 4, std::vector<Colour>(16, kBlack)};
    picture.pixels[3 * 4 + 3] = rgbColour(1, 2, 3);
    EXPECT_EQ(DiskWindowModel::textBackground(picture), rgbColour(1, 2, 3));
    EXPECT_EQ(DiskWindowModel::textBackground({}), kWhite);
}

TEST_F(DiskWindowTest, ClosingKeepsTheCommentAndOnlyAnEditClearsTheSavedFlag) {
    DiskWindowModel m(box, "Sample", *frame);
    EXPECT_EQ(m.comment(), "Old comment");
    m.close("Old comment", false);
    EXPECT_FALSE(box.hasUnsavedChanges());
    m.close(std::string(45, 'x'), true);
    EXPECT_EQ(m.disk()->comment.view(), std::string(40, 'x'));
    EXPECT_TRUE(box.hasUnsavedChanges());
}

TEST_F(DiskWindowTest, AChosenIconBecomesTheDisksAndMarksTheBoxChanged) {
    DiskWindowModel m(box, "Sample", *frame);
    EXPECT_EQ(m.iconRequest().kind, FileKind::Icon);
    EXPECT_EQ(m.iconRequest().path, "/home/me/icons/");
    m.setIconFile("/home/me/icons/" + std::string(90, 'a') + ".ico");
    EXPECT_EQ(m.disk()->iconFile.length(), 79u);
    EXPECT_TRUE(box.hasUnsavedChanges());
}

TEST_F(DiskWindowTest, NamesInTheDisksCodePageAndDamagedEntriesMarked) {
    DiskRecord& d = *box.disks[1];
    d.files.append(FileEntry::make(0, 0, 5, "CAF\x90.TXT", 0, 0, -1));
    const int cafe = d.files.size() - 1;
    DiskFacts& f = changeFacts(box, d);
    f.damageKnown = true;
    f.damage = {{DamageArea::File, "\\CAF\x90.TXT", DamageCause::Fill, 1}};
    DiskWindowModel plain(box, "Sample", *frame);
    const int row = plain.rowOfEntry(cafe);
    ASSERT_GE(row, 0);
    // Without a code page of its own the disk has the box's 1252, where 0x90 is none.
    EXPECT_EQ(plain.shownText(row), "Caf\xEF\xBF\xBD.txt  (damaged)");
    EXPECT_TRUE(plain.damaged(row));
    EXPECT_FALSE(plain.damaged(plain.rowOfEntry(0)));
    f.codePage = 850;
    EXPECT_EQ(DiskWindowModel(box, "Sample", *frame).shownText(row), "Caf\xC3\x89.txt  (damaged)");
    // The profile's choice is the default of every disk without its own.
    f.codePage = 0;
    profile.writeString("Floppex", "CodePage", "437");
    EXPECT_EQ(DiskWindowModel(box, "Sample", *frame).codePage(), 437);
}

TEST_F(DiskWindowTest, TheChosenCodePageRereadsTheNamesAndIsKeptInTheSidecar) {
    TempDir dir;
    box.path = dir.file("shelf.box");
    box.clean = false;
    ASSERT_TRUE(saveBox(box).ok());
    DiskRecord& d = *box.disks[1];
    d.files.append(FileEntry::make(0, 0, 5, "\x94\x80\x89\x8B.TXT", 0, 0, -1)); // ФАЙЛ in 866
    box.clean = false;
    ASSERT_TRUE(saveBox(box).ok());
    const std::vector<std::uint8_t> before = TempDir::read(box.path);

    DiskWindowModel m(box, "Sample", *frame);
    const int row = m.rowOfEntry(d.files.size() - 1);
    ASSERT_EQ(m.codePageChoices().size(), knownCodePages().size());
    EXPECT_EQ(m.codePageChoices()[static_cast<std::size_t>(m.codePageChoice())],
              "1252 (Windows, Western)");
    EXPECT_EQ(m.chooseCodePage(866), std::nullopt);
    EXPECT_EQ(m.shownText(row), "\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B.txt");
    EXPECT_EQ(m.codePageChoices()[static_cast<std::size_t>(m.codePageChoice())],
              "866 (DOS, Cyrillic)");
    // A saved box keeps the choice in its sidecar at once; the box file stays as it was.
    EXPECT_EQ(readSidecarCodePages(box.path), (DiskCodePages{{"SAMPLE", 866}}));
    EXPECT_EQ(TempDir::read(box.path), before);
    EXPECT_FALSE(box.hasUnsavedChanges());

    // With changes unsaved, the choice waits for the Save that writes the box.
    m.setIconFile("/home/me/icons/disk.ico");
    EXPECT_EQ(m.chooseCodePage(437), std::nullopt);
    EXPECT_EQ(readSidecarCodePages(box.path), (DiskCodePages{{"SAMPLE", 866}}));
    ASSERT_TRUE(saveBox(box).ok());
    EXPECT_EQ(readSidecarCodePages(box.path), (DiskCodePages{{"SAMPLE", 437}}));
}

// A file dragged out carries the disk's title where DOS has the drive, then its path; a
// member of an archive goes through the archive it follows.
TEST(DiskWindow, DraggedFilesCarryTheTitleAndTheirPath) {
    auto d = sampleDisk();
    int dos = d->directoryIndexFor("\\DOS\\");
    d->files.append(FileEntry::make(0x20, 0, 9, "PACK.ZIP", 2, dos, -1));
    d->files.append(FileEntry::make(0x20 | attr::ArchiveMember, 0, 9, "INSIDE.TXT", 0, 0, -1));
    d->files.append(FileEntry::make(0x20, 0, 9, "LOOSE.TXT", 0, -1, -1)); // no folder kept
    const std::pair<int, const char*> cases[] = {
        {0, "Sample:\\Readme.txt"},      {3, "Sample:\\Dos"},
        {4, "Sample:\\DOS\\Readme.txt"}, {7, "Sample:\\DOS\\Pack.zip\\Inside.txt"},
        {8, "Sample:\\Loose.txt"},       {99, "Sample:"},
    };
    for (const auto& [entry, text] : cases) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(draggedFileText(*d, entry), text);
    }
    StorageBox box;
    box.disks.append(std::move(d));
    Profile profile;
    FrameModel frame("/home/me", profile);
    DiskWindowModel m(box, "Sample", frame);
    // Lines of the window in its order (as catalogued here), one a line; no line past the end.
    const int rows[] = {4, 0, 42};
    EXPECT_EQ(m.dragText(rows), "Sample:\\DOS\\Readme.txt\nSample:\\Readme.txt");
}

TEST(DiskWindow, OnlyLinesOfAFileNameOpenFileInformation) {
    EXPECT_EQ(DiskWindowModel::fileInfoName("Autoexec.bat"), "Autoexec.bat"); // 12 characters
    EXPECT_FALSE(DiskWindowModel::fileInfoName("Autoexec.bat1"));
}

TEST(FileInformation, TheFirstEntryOfTheNameAndItsFields) {
    auto d = sampleDisk();
    FileInfoModel m(*d, "readme.txt", DateOrder::DayFirst);
    ASSERT_TRUE(m.valid());
    EXPECT_EQ(m.current(), 0); // the Readme.txt of the root, found first
    EXPECT_EQ(m.fields(),
              (FileInfoFields{"", "Readme.txt", "\\", "21 Dec 1994", "2:05 pm", "120 Bytes", ""}));
    EXPECT_FALSE(FileInfoModel(*d, "nothing", DateOrder::MonthFirst).valid());
}

TEST(FileInformation, CommentRules) {
    struct Case {
        const char* name;
        std::optional<std::string> typed; // none: the field is left as it was
        std::string kept;
        int comments; // the disk's comment records afterwards
        bool saved;
    } cases[] = {
        {"an existing comment emptied stays a blank", "", " ", 1, false},
        {"an existing comment changed", "Starts DOS", "Starts DOS", 1, false},
        {"a new comment gets a record", "Setup", "Setup", 2, false},
        {"an emptied field without a comment changes nothing", "", "", 1, false},
        {"an untouched field changes nothing", std::nullopt, "Boot", 1, true},
        {"forty characters are stored whole", std::string(40, 'c'), std::string(40, 'c'), 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = sampleDisk();
        d->saved = true;
        bool hasComment = std::string_view(c.name).find("existing") != std::string_view::npos ||
                          std::string_view(c.name).find("untouched") != std::string_view::npos;
        FileInfoModel m(*d, hasComment ? "AUTOEXEC.BAT" : "CONFIG.SYS", DateOrder::MonthFirst);
        if (c.typed) m.editComment(*c.typed);
        m.ok();
        const FileEntry& e = d->files[m.current()];
        EXPECT_EQ(d->commentOf(e), c.kept);
        EXPECT_EQ(d->comments.size(), c.comments);
        EXPECT_EQ(d->saved, c.saved);
    }
}

TEST(FileInformation, SteppingKeepsTheCommentAndClosesPastEitherEnd) {
    auto d = sampleDisk();
    FileInfoModel m(*d, "SYS.COM", DateOrder::MonthFirst);
    ASSERT_EQ(m.current(), 5);
    m.editComment("Last one");
    EXPECT_EQ(m.next(), FileInfoModel::Step::Closes);
    EXPECT_EQ(d->commentOf(d->files[5]), "Last one");
    EXPECT_EQ(m.previous(), FileInfoModel::Step::Stays);
    // From an entry with a directory to one with another, and back to the first.
    EXPECT_EQ(m.current(), 4);
    EXPECT_EQ(m.fields().subdirectory, "\\DOS\\");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m.previous(), FileInfoModel::Step::Stays);
    EXPECT_EQ(m.current(), 0);
    EXPECT_EQ(m.fields().subdirectory, "\\");
    EXPECT_EQ(m.previous(), FileInfoModel::Step::Closes);
    EXPECT_EQ(m.current(), 0);
    // An entry without a directory shows none after one that had one.
    d->files[1].directoryIndex = -1;
    EXPECT_EQ(m.next(), FileInfoModel::Step::Stays);
    EXPECT_EQ(m.fields().subdirectory, "");
}

// File Information says what the image's damage does to the entry shown, and follows it
// when stepping; a disk without a damage map shows no Damage line at all.
TEST(FileInformation, TheDamageOfTheEntryShown) {
    auto d = sampleDisk();
    int dos = d->directoryIndexFor("\\DOS\\");
    d->files.append(FileEntry::make(0x20, 0, 9, "PACK.ZIP", 2, dos, -1));
    d->files.append(FileEntry::make(0x20 | attr::ArchiveMember, 0, 9, "INSIDE.TXT", 0, 0, -1));
    const std::vector<DiskDamage> damage = {
        {DamageArea::File, "\\readme.txt", DamageCause::DataError, 2},
        {DamageArea::Fat, "\\README.TXT", DamageCause::Missing, 1},
        {DamageArea::Directory, "\\DOS\\", DamageCause::Missing, 1},
        {DamageArea::File, "\\DOS\\PACK.ZIP", DamageCause::Fill, 1},
        {DamageArea::FreeSpace, "", DamageCause::Missing, 9},
    };
    const std::pair<int, const char*> cases[] = {
        {0, "2 sectors read with data errors; its FAT chain runs through a damaged FAT sector"},
        {1, ""}, // CONFIG.SYS: sound
        {3, "its listing is uncertain: 1 sector missing"},
        {4, ""}, // \DOS\README.TXT: a name like a damaged one, elsewhere
        {6, "1 sector holding a dumper's bad-sector fill"},
        {7, "it lies in a damaged archive"},
    };
    const std::vector<bool> marked = damagedEntries(*d, damage);
    for (const auto& [entry, text] : cases) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(entryDamageText(*d, entry, damage), text);
        // The window's mark and the dialog's text agree.
        EXPECT_EQ(marked[static_cast<std::size_t>(entry)], *text != '\0');
    }

    FileInfoModel m(*d, "README.TXT", DateOrder::MonthFirst, damage);
    EXPECT_TRUE(m.showsDamage());
    EXPECT_EQ(m.fields().damage.rfind("2 sectors read", 0), 0u);
    EXPECT_EQ(m.next(), FileInfoModel::Step::Stays);
    EXPECT_EQ(m.fields().damage, "");
    FileInfoModel plain(*d, "README.TXT", DateOrder::MonthFirst);
    EXPECT_FALSE(plain.showsDamage());
    EXPECT_EQ(plain.fields().damage, "");
}

// A disk read in code page 866: File Information shows its name, folder and comment as the
// disk's code page has them, and keeps a comment typed in Unicode in that code page.
TEST(FileInformation, NamesAndCommentsInTheDisksCodePage) {
    auto d = DiskRecord::create("Cyrillic", "/h");
    const int folder = d->directoryIndexFor("\\\x8f\x80\x8f\x8a\x80\\"); // \ПАПКА\ (866)
    const int note = d->addComment("\x8f\xe0\xa8\xa2\xa5\xe2");          // Привет
    d->files.append(FileEntry::make(0x20, 0, 10, "\x94\x80\x89\x8b.TXT", 2, folder, note));
    FileInfoModel m(*d, "\x94\x80\x89\x8b.TXT", DateOrder::MonthFirst, {}, 866);
    ASSERT_TRUE(m.valid());
    const FileInfoFields f = m.fields();
    EXPECT_EQ(f.name, "\u0424\u0410\u0419\u041b.txt"); // ФАЙЛ.txt
    EXPECT_EQ(f.subdirectory, "\\\u041f\u0410\u041f\u041a\u0410\\");
    EXPECT_EQ(f.comment, "\u041f\u0440\u0438\u0432\u0435\u0442");

    // Typed in Unicode, kept as the disk's bytes; a character 866 lacks becomes "_".
    m.editComment("\u0414\u0430 \u20ac");
    m.ok();
    EXPECT_EQ(d->commentOf(d->files[m.current()]), "\x84\xa0 _");
    EXPECT_EQ(m.fields().comment, "\u0414\u0430 _");

    // Shift-JIS: forty bytes are kept, but never half of a character.
    FileInfoModel jis(*d, "\x94\x80\x89\x8b.TXT", DateOrder::MonthFirst, {}, 932);
    std::string typed = "a";
    for (int i = 0; i < 20; ++i)
        typed += "\u65e5"; // two bytes each in Shift-JIS
    jis.editComment(typed);
    jis.ok();
    EXPECT_EQ(d->commentOf(d->files[jis.current()]).size(), 39u);
}

} // namespace
} // namespace floppex
