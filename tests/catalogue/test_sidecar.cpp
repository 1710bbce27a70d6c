// The sidecar beside a box: facts kept through save and open, following retitles, leaving
// with deleted disks, set aside when another program changed the disk, never touching the
// box file's bytes, and always one plain file.
#include "catalogue/boxfile.h"
#include "catalogue/sidecar.h"
#include "support/tempdir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace floppex;
using namespace floppex::test;

namespace {

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Shelf {
    TempDir dir;
    std::string path = dir.file("main.box");

    StorageBox make(std::initializer_list<const char*> titles) {
        StorageBox box;
        box.path = path;
        for (const char* t : titles) {
            auto d = DiskRecord::create(t, dir.path());
            d->entryDate = d->updateDate = 0x2A2A0000u;
            d->files.append(FileEntry::make(0, 0, 10, "A.TXT", 1, -1, -1));
            box.disks.append(std::move(d));
        }
        box.clean = false;
        return box;
    }
    StorageBox open() {
        StorageBox box;
        box.path = path;
        EXPECT_EQ(readBoxFile(box, BoxReadOptions{dir.path()}).grade(), ReadGrade::Ok);
        return box;
    }
};

DiskFacts sample() {
    DiskFacts f;
    f.imagePath = "/shelf/caf\xC3\xA9.imd";
    f.imageKind = "ImageDisk";
    f.damageKnown = true;
    f.damage = {{DamageArea::File, "\\CAF\x90.TXT", DamageCause::DataError, 2},
                {DamageArea::FreeSpace, "", DamageCause::Missing, 18}};
    f.codePage = 850;
    f.imageSize = 1474560;
    f.crc32 = "0123abcd";
    f.md5 = std::string(32, 'a');
    f.sha1 = std::string(40, 'b');
    f.fileCrcs = {{"\\CAF\x90.TXT", 0xDEADBEEF, 10}};
    f.verdict = Verdict::Differs;
    f.datEntry = "Game (1990)(Maker)(Disk 1 of 2)";
    f.datFile = "tosec.dat";
    f.verifyNote = "CAF\x90.TXT differs";
    return f;
}

// Whatever SQLite may keep beside a database: none of it stays beside a box.
bool anythingBeside(const std::string& sidecar) {
    for (const char* end : {"-wal", "-shm", "-journal"})
        if (std::filesystem::exists(sidecar + end)) return true;
    return false;
}

std::uint64_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Runs sql on the sidecar as a writer in write-ahead mode that stopped before folding its
// log into the database, as an earlier Floppex could leave it.
void leaveInLog(const std::string& sidecar, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(sidecar.c_str(), &db), SQLITE_OK);
    int off = 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, &off);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

} // namespace

TEST(Sidecar, FactsComeBackFollowTitlesAndLeaveWithTheirDisk) {
    Shelf s;
    StorageBox box = s.make({"One", "Two", "Three"});
    changeFacts(box, *box.disks[0]) = sample();
    changeFacts(box, *box.disks[2]).codePage = 437;
    ASSERT_TRUE(saveBox(box).ok());
    ASSERT_TRUE(std::filesystem::exists(sidecarPath(s.path)));

    StorageBox again = s.open();
    const DiskFacts* f = factsOf(again, *again.disks[0]);
    ASSERT_NE(f, nullptr);
    DiskFacts want = sample();
    want.entryDate = want.updateDate = 0x2A2A0000u;
    want.entries = 1;
    EXPECT_EQ(*f, want);
    EXPECT_EQ(factsOf(again, *again.disks[1]), nullptr);
    EXPECT_EQ(codePageOf(again, *again.disks[2]), 437);

    // Retitle the first, delete the third: the facts go with the title, and away.
    again.disks[0]->title = "Renamed";
    again.disks.removeAt(2);
    again.clean = false;
    ASSERT_TRUE(saveBox(again).ok());
    StorageBox third = s.open();
    ASSERT_EQ(third.disks.size(), 2);
    ASSERT_NE(factsOf(third, *third.disks[0]), nullptr);
    EXPECT_EQ(factsOf(third, *third.disks[0])->codePage, 850);
    // A disk added later under the deleted one's title starts without its facts.
    auto d = DiskRecord::create("Three", s.dir.path());
    third.disks.append(std::move(d));
    third.clean = false;
    ASSERT_TRUE(saveBox(third).ok());
    StorageBox fourth = s.open();
    EXPECT_EQ(codePageOf(fourth, *fourth.disks[2]), 0);
}

TEST(Sidecar, TheBoxBytesAreTheSameWithAndWithoutIt) {
    Shelf with, without;
    StorageBox a = with.make({"One", "Two"});
    StorageBox b = without.make({"One", "Two"});
    // The icon path names the home: the same in both.
    for (auto* box : {&a, &b})
        for (auto& d : box->disks)
            d->iconFile = "icons/none.ico";
    changeFacts(a, *a.disks[1]) = sample();
    ASSERT_TRUE(saveBox(a).ok());
    ASSERT_TRUE(saveBox(b).ok());
    EXPECT_EQ(bytesOf(with.path), bytesOf(without.path));
    EXPECT_FALSE(std::filesystem::exists(sidecarPath(without.path)));
}

TEST(Sidecar, ADiskChangedElsewhereOrAnUnreadableSidecarIsSetAside) {
    Shelf s;
    StorageBox box = s.make({"One"});
    changeFacts(box, *box.disks[0]) = sample();
    ASSERT_TRUE(saveBox(box).ok());

    // Another program updated the disk without the sidecar: new dates, more entries.
    StorageBox other = s.open();
    other.disks[0]->updateDate += 1;
    other.disks[0]->files.append(FileEntry::make(0, 0, 5, "B.TXT", 1, -1, -1));
    other.facts.clear(); // as a program without the sidecar would save it
    other.clean = false;
    ASSERT_TRUE(saveBox(other).ok());
    StorageBox seen = s.open();
    EXPECT_EQ(factsOf(seen, *seen.disks[0]), nullptr);
    // Only the code page belongs to the disk whatever its record says.
    EXPECT_EQ(codePageOf(seen, *seen.disks[0]), 850);

    // A sidecar that is no database: the box opens and saves, the problem is told.
    std::ofstream(sidecarPath(s.path), std::ios::trunc) << "not a database at all";
    StorageBox broken = s.open();
    EXPECT_EQ(broken.disks.size(), 1);
    EXPECT_FALSE(broken.sidecarProblem.empty());
    changeFacts(broken, *broken.disks[0]).codePage = 437;
    broken.clean = false;
    EXPECT_TRUE(saveBox(broken).ok());
    EXPECT_FALSE(broken.sidecarProblem.empty());
    EXPECT_EQ(bytesOf(sidecarPath(s.path)), "not a database at all");
}

TEST(Sidecar, ASaveWhoseSidecarFailsSaysSoAndTheBoxIsSavedAllTheSame) {
    Shelf s;
    // A folder where the sidecar would be: it can be neither read nor replaced.
    std::filesystem::create_directory(sidecarPath(s.path));
    StorageBox box = s.make({"One"});
    changeFacts(box, *box.disks[0]).codePage = 850;
    ASSERT_TRUE(saveBox(box).ok());
    std::optional<MessageRequest> warning = sidecarFailureMessage(box);
    ASSERT_TRUE(warning.has_value());
    EXPECT_EQ(warning->text.rfind(s.path + " was saved, but its extra data", 0), 0u)
        << warning->text;
    EXPECT_NE(warning->text.find(sidecarPath(s.path) + ": "), std::string::npos) << warning->text;
    EXPECT_EQ(warning->icon, Icon::Exclamation);
    EXPECT_EQ(s.open().disks.size(), 1);
    EXPECT_TRUE(std::filesystem::is_directory(sidecarPath(s.path)));

    // Save As to a place where the sidecar can go: no warning, the facts are there.
    const std::string copy = s.dir.file("copy.box");
    ASSERT_TRUE(saveBoxAs(box, copy).ok());
    EXPECT_FALSE(sidecarFailureMessage(box).has_value()) << sidecarFailureMessage(box)->text;
    EXPECT_TRUE(std::filesystem::is_regular_file(sidecarPath(copy)));

    // A problem met when the box was opened is not told again by a save that did not need
    // the sidecar (it went away in between, and nothing was to be kept).
    std::filesystem::remove(sidecarPath(s.path));
    StorageBox plain = s.make({"Two"});
    ASSERT_TRUE(saveBox(plain).ok());
    std::filesystem::create_directory(sidecarPath(s.path));
    StorageBox reopened = s.open();
    ASSERT_FALSE(reopened.sidecarProblem.empty());
    std::filesystem::remove(sidecarPath(s.path));
    reopened.clean = false;
    ASSERT_TRUE(saveBox(reopened).ok());
    EXPECT_FALSE(sidecarFailureMessage(reopened).has_value());
}

TEST(Sidecar, SaveAsCarriesEveryFactToTheNewSidecar) {
    Shelf s;
    StorageBox box = s.make({"One"});
    changeFacts(box, *box.disks[0]) = sample();
    ASSERT_TRUE(saveBox(box).ok());
    StorageBox opened = s.open();
    ASSERT_TRUE(saveBoxAs(opened, s.dir.file("copy.box")).ok());
    s.path = s.dir.file("copy.box");
    StorageBox copy = s.open();
    ASSERT_NE(factsOf(copy, *copy.disks[0]), nullptr);
    EXPECT_EQ(factsOf(copy, *copy.disks[0])->sha1, std::string(40, 'b'));
}

TEST(Sidecar, IsOnePlainFileWrittenOnlyWhenItChangesAndRemovedWhenEmpty) {
    Shelf s;
    const std::string meta = sidecarPath(s.path);
    StorageBox box = s.make({"One", "Two"});
    changeFacts(box, *box.disks[0]) = sample();
    ASSERT_TRUE(saveBox(box).ok());
    ASSERT_TRUE(std::filesystem::exists(meta));
    EXPECT_FALSE(anythingBeside(meta));

    // A save that leaves every fact as it was does not write the sidecar again.
    StorageBox again = s.open();
    const std::uint64_t before = inodeOf(meta);
    again.disks.append(DiskRecord::create("Three", s.dir.path()));
    again.clean = false;
    ASSERT_TRUE(saveBox(again).ok());
    EXPECT_EQ(inodeOf(meta), before);
    // One that changes a fact replaces it whole, and keeps the others.
    changeFacts(again, *again.disks[1]).codePage = 437;
    again.clean = false;
    ASSERT_TRUE(saveBox(again).ok());
    EXPECT_NE(inodeOf(meta), before);
    EXPECT_FALSE(anythingBeside(meta));
    StorageBox third = s.open();
    ASSERT_NE(factsOf(third, *third.disks[0]), nullptr);
    EXPECT_EQ(factsOf(third, *third.disks[0])->sha1, std::string(40, 'b'));
    EXPECT_EQ(codePageOf(third, *third.disks[1]), 437);

    // With the last disk that had facts gone, nothing is left to keep.
    third.disks.removeAt(1);
    third.disks.removeAt(0);
    third.clean = false;
    ASSERT_TRUE(saveBox(third).ok());
    EXPECT_FALSE(std::filesystem::exists(meta));
    EXPECT_EQ(s.open().disks.size(), 1);
}

TEST(Sidecar, ABoxThatCannotBeSavedLeavesItAsItWas) {
    Shelf s;
    const std::string meta = sidecarPath(s.path);
    StorageBox box = s.make({"One"});
    changeFacts(box, *box.disks[0]) = sample();
    ASSERT_TRUE(saveBox(box).ok());
    const std::string stored = bytesOf(meta);

    // The box's name taken by a folder meanwhile: the save fails, and the sidecar, already
    // written beside it as a temporary, is neither put in place nor left behind.
    StorageBox again = s.open();
    changeFacts(again, *again.disks[0]).codePage = 437;
    again.clean = false;
    std::filesystem::rename(s.path, s.path + ".kept");
    std::filesystem::create_directory(s.path);
    EXPECT_FALSE(saveBox(again).ok());
    EXPECT_EQ(bytesOf(meta), stored);
    for (const auto& e : std::filesystem::directory_iterator(s.dir.path()))
        EXPECT_EQ(e.path().string().find(".part"), std::string::npos) << e.path();

    // The change is still to be saved, and the next save that can write the box keeps it.
    std::filesystem::remove(s.path);
    std::filesystem::rename(s.path + ".kept", s.path);
    ASSERT_TRUE(saveBox(again).ok());
    StorageBox reopened = s.open();
    EXPECT_EQ(codePageOf(reopened, *reopened.disks[0]), 437);
    ASSERT_NE(factsOf(reopened, *reopened.disks[0]), nullptr);
    EXPECT_EQ(factsOf(reopened, *reopened.disks[0])->imageKind, "ImageDisk");
}

TEST(Sidecar, AWriteAheadLogLeftBesideItIsTakenInAndGone) {
    Shelf s;
    const std::string meta = sidecarPath(s.path);
    StorageBox box = s.make({"One", "Two"});
    changeFacts(box, *box.disks[0]) = sample();
    ASSERT_TRUE(saveBox(box).ok());
    leaveInLog(meta, "UPDATE disk SET code_page = 866 WHERE key = 'ONE'");
    ASSERT_TRUE(std::filesystem::exists(meta + "-wal"));

    StorageBox opened = s.open();
    EXPECT_EQ(codePageOf(opened, *opened.disks[0]), 866);
    changeFacts(opened, *opened.disks[1]).codePage = 437;
    opened.clean = false;
    ASSERT_TRUE(saveBox(opened).ok());
    EXPECT_FALSE(anythingBeside(meta));
    // What the log held is in the file itself now, which is no longer in write-ahead mode.
    std::string bytes = bytesOf(meta);
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(bytes[18], 1);
    StorageBox after = s.open();
    EXPECT_EQ(codePageOf(after, *after.disks[0]), 866);
    EXPECT_EQ(codePageOf(after, *after.disks[1]), 437);
    ASSERT_NE(factsOf(after, *after.disks[0]), nullptr);
    EXPECT_EQ(factsOf(after, *after.disks[0])->damage, sample().damage);
}
