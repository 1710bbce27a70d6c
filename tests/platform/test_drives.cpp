// Drive letters from a profile and a mount table over a sysfs fixture; device labels
// read by libblkid from images made by mkfs.fat.
#include "platform/drives.h"
#include "platform/mountwatch.h"
#include "support/fatfixture.h"
#include "support/mountns.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

using namespace floppex;
using namespace floppex::test;
namespace fs = std::filesystem;

namespace {

// Checks how mount-table lines and drive names are parsed, how profile entries and mounted media
// become drive letters, how mount changes are noticed, and how labels are read. DriveFixture
// builds a small sysfs tree and a mount table under a TempDir, and SystemPaths hands their places
// to the code under test, so the letters do not depend on the machine's own disks. The mount watch
// is the exception: it sees real mounts, made in a private namespace.
TEST(MountInfo, FieldsEscapesAndBadLines) {
    const char* text =
        "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
        "36 35 8:17 / /media/my\\040stick rw,nosuid shared:1 master:2 - vfat /dev/sdb1 rw\n"
        "garbage line\n"
        "40 35 x:1 / /bad rw - ext4 /dev/x rw\n"
        "41 35 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro";
    // Two of the five lines are dropped, the one without fields and the one whose device number is
    // x:1, and parsing goes on after them, so m[2] is the fifth line. That line has no newline at
    // its end and still counts.
    auto m = parseMountInfo(text);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].major, 0u);
    EXPECT_EQ(m[0].mountPoint, "/proc");
    EXPECT_EQ(m[1].major, 8u);
    EXPECT_EQ(m[1].minor, 17u);
    // The table writes a space as a backslash and its octal code: 040 is 32.
    EXPECT_EQ(m[1].mountPoint, "/media/my stick");
    // The optional fields before the lone dash vary in number, two on this line and none on the
    // others, so the type and source have to be found from the dash and not by a fixed position.
    EXPECT_EQ(m[1].fsType, "vfat");
    EXPECT_EQ(m[1].source, "/dev/sdb1");
    EXPECT_EQ(m[2].mountPoint, "/media/cdrom");
    EXPECT_EQ(m[2].fsType, "iso9660");
}

TEST(DriveLetter, Forms) {
    // The letter comes back in upper case. After the colon there may be nothing or one slash of
    // either kind; anything more, as in a:x, makes the text a path and not a drive.
    const std::pair<const char*, std::optional<char>> cases[] = {
        {"A:", 'A'},
        {"a:", 'A'},
        {"a:\\", 'A'},
        {"B:/", 'B'},
        {"z:", 'Z'},
        {"A", std::nullopt},
        {"A:\\x", std::nullopt},
        {"1:", std::nullopt},
        {"disk.img", std::nullopt},
        {"", std::nullopt},
        {"a:x", std::nullopt},
    };
    for (const auto& [text, letter] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(driveLetterOf(text), letter);
    }
}

/// A sysfs tree with a fixed disk (sda), two USB sticks (sdb, sdc), an optical drive
/// (sr0), and a mount table that mounts them under the fixture's media folder.
class DriveFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.path();
        paths.sysfs = root + "/sys";
        paths.mountInfo = root + "/mountinfo";
        // disk() uses both root and paths.sysfs, so they must be set before this.
        disk("sda", "0", "sda1", "8:1");
        disk("sdb", "1", "sdb1", "8:17");
        disk("sdc", "1", "sdc1", "8:33");
        disk("sr0", "0", "", "11:0"); // optical: known by its name whatever the flag says
        for (const char* d : {"media/usb0", "media/cdrom", "media/usb1", "plain"})
            fs::create_directories(root + "/" + d);
        // 2880 sectors of 512 zero bytes: the drive table counts it as an image although it holds
        // no file system.
        dir.write("disk07.img", std::vector<std::uint8_t>(1474560, 0));
        // The entry for usb0 comes twice, as entries 3 and 6, to show that one mount point gets
        // one letter. Entry 2 has a device number with no link in the sysfs tree.
        dir.write("mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                               "2 1 0:25 / /run rw - tmpfs tmpfs rw\n"
                               "3 1 8:17 / " +
                                   root +
                                   "/media/usb0 rw - vfat /dev/sdb1 rw\n"
                                   "4 1 11:0 / " +
                                   root +
                                   "/media/cdrom ro - iso9660 /dev/sr0 ro\n"
                                   "5 1 8:33 / " +
                                   root +
                                   "/media/usb1 rw - vfat /dev/sdc1 rw\n"
                                   "6 1 8:17 / " +
                                   root + "/media/usb0 rw - vfat /dev/sdb1 rw\n");
    }

    // Lays out one disk: its folder holds the removable flag, a partition is a folder inside it
    // marked by a partition file, and dev/block/MAJOR:MINOR links to the folder that devno stands
    // for. With an empty part, as for sr0, the link goes to the disk itself.
    void disk(const std::string& name, const std::string& removable, const std::string& part,
              const std::string& devno) {
        fs::path d = fs::path(paths.sysfs) / "devices/pci0000:00/usb1" / name;
        fs::create_directories(d);
        // Takes the root and the slash after it off the path, since dir.write is given names
        // relative to the folder.
        dir.write((d / "removable").string().substr(root.size() + 1), removable + "\n");
        fs::path target = d;
        if (!part.empty()) {
            target = d / part;
            fs::create_directories(target);
            dir.write((target / "partition").string().substr(root.size() + 1), "1\n");
        }
        fs::create_directories(fs::path(paths.sysfs) / "dev/block");
        // Throws if the link is already there, so each disk needs a device number of its own.
        fs::create_symlink(target, fs::path(paths.sysfs) / "dev/block" / devno);
    }

    // Each call writes the same win.ini. The given lines come last, under [Drives], and may be
    // empty for a profile that maps nothing.
    Profile profile(const std::string& drives) {
        return Profile(dir.write("win.ini", "[Floppex]\nAutoInc=True\n[Drives]\n" + drives));
    }

    TempDir dir;
    std::string root;
    SystemPaths paths;
};

TEST_F(DriveFixture, RemovableFlagsFromSysfs) {
    EXPECT_FALSE(isRemovableDevice(8, 1, paths));
    EXPECT_TRUE(isRemovableDevice(8, 17, paths)); // through the partition's disk
    EXPECT_TRUE(isRemovableDevice(11, 0, paths));
    // The tmpfs: no block device, so there is no flag to find and the answer is no.
    EXPECT_FALSE(isRemovableDevice(0, 25, paths));
    EXPECT_FALSE(isRemovableDevice(8, 99, paths)); // not there
}

TEST_F(DriveFixture, ProfileLettersFirstThenRemovableMediaInMountOrder) {
    // The profile takes A, C (written as c) and Z. The mounts then fill the free letters in table
    // order: usb0 gets B, cdrom D since C is taken, and usb1 E. The fixed disk and the tmpfs get
    // none.
    auto t = DriveTable::build(
        profile("A=" + root + "/disk07.img\nc=" + root + "/plain\nZ=" + root + "/gone.img\n"),
        paths);
    struct Want {
        char letter;
        std::string path;
        DriveKind kind;
        bool removable;
        bool fromProfile;
    } want[] = {
        {'A', root + "/disk07.img", DriveKind::Image, true, true},
        {'B', root + "/media/usb0", DriveKind::Directory, true, false},
        {'C', root + "/plain", DriveKind::Directory, false, true},
        {'D', root + "/media/cdrom", DriveKind::Directory, true, false},
        {'E', root + "/media/usb1", DriveKind::Directory, true, false},
        {'Z', root + "/gone.img", DriveKind::Missing, false, true},
    };
    // An assertion that ends the test, because the loop below indexes the table by the rows of
    // want.
    ASSERT_EQ(t.drives().size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(want[i].letter);
        const Drive& d = t.drives()[i];
        EXPECT_EQ(d.letter, want[i].letter);
        EXPECT_EQ(d.path, want[i].path);
        EXPECT_EQ(d.kind, want[i].kind);
        EXPECT_EQ(d.removable, want[i].removable);
        EXPECT_EQ(d.fromProfile, want[i].fromProfile);
    }
    // E is removable too but not listed: the list holds the first three letters here.
    EXPECT_EQ(t.removableDrives(), (std::vector<char>{'A', 'B', 'D'}));
    EXPECT_TRUE(t.ready('a'));
    EXPECT_TRUE(t.ready('B'));
    EXPECT_FALSE(t.ready('Z')); // a path that is gone
    EXPECT_FALSE(t.ready('Q')); // maps to nothing
    EXPECT_EQ(t.find('q'), nullptr);
    ASSERT_NE(t.find('e'), nullptr);
    EXPECT_EQ(t.find('e')->letter, 'E');

    // The table is not built again: ready looks at the path when asked, so the same t now says no.
    fs::remove(root + "/disk07.img");
    EXPECT_FALSE(t.ready('A'));
}

TEST_F(DriveFixture, AMountMappedInTheProfileGetsNoSecondLetter) {
    // usb1 is already D, so its mount is passed over; usb0 and cdrom take A and B.
    auto t = DriveTable::build(profile("D=" + root + "/media/usb1\n"), paths);
    std::vector<char> letters;
    for (const auto& d : t.drives())
        letters.push_back(d.letter);
    EXPECT_EQ(letters, (std::vector<char>{'A', 'B', 'D'}));
    EXPECT_EQ(t.find('D')->path, root + "/media/usb1");
    EXPECT_TRUE(t.find('D')->removable); // a directory on a removable device
    EXPECT_EQ(t.removableDrives(), (std::vector<char>{'A', 'B', 'D'}));
}

TEST_F(DriveFixture, OnlyBRemovable) {
    // The machine whose only removable drive is B:.
    paths.mountInfo = dir.write("mountinfo2", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n");
    // plain lies on the root mount, whose device is the fixed disk, so A: is not removable; the
    // image behind B: is. This table mounts no removable media, so no further letters appear.
    auto t = DriveTable::build(profile("A=" + root + "/plain\nB=" + root + "/disk07.img\n"), paths);
    EXPECT_EQ(t.removableDrives(), (std::vector<char>{'B'}));
}

// Media as they come: each reading of the table gives the letters of the media mounted then,
// in mount order, so a stick taken out gives its letter up to the one mounted after it.
TEST_F(DriveFixture, LettersFollowTheMediaMountedAtEachReading) {
    const std::string rootLine = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
    const std::string usb0 = "3 1 8:17 / " + root + "/media/usb0 rw - vfat /dev/sdb1 rw\n";
    const std::string usb1 = "5 1 8:33 / " + root + "/media/usb1 rw - vfat /dev/sdc1 rw\n";
    // The profile stays the same and empty, so whatever changes between readings comes from the
    // mount table.
    const Profile none = profile("");
    const struct {
        std::string table;
        std::vector<std::string> paths; // of A:, B:, ...
    } readings[] = {
        {rootLine, {}},
        {rootLine + usb0, {root + "/media/usb0"}},
        {rootLine + usb0 + usb1, {root + "/media/usb0", root + "/media/usb1"}},
        {rootLine + usb1, {root + "/media/usb1"}},
    };
    for (const auto& r : readings) {
        SCOPED_TRACE(r.table);
        paths.mountInfo = dir.write("mountinfo", r.table);
        auto t = DriveTable::build(none, paths);
        // The first reading expects no drives at all: the root mount on the fixed disk gets no
        // letter.
        ASSERT_EQ(t.drives().size(), r.paths.size());
        for (std::size_t i = 0; i < r.paths.size(); ++i) {
            EXPECT_EQ(t.drives()[i].letter, static_cast<char>('A' + i));
            EXPECT_EQ(t.drives()[i].path, r.paths[i]);
        }
    }
}

// The table's change mark, seen in a mount namespace of the test's own: a tmpfs mounted and
// unmounted there marks it once each, and nothing else does.
TEST(MountWatch, SeesEachMountAndUnmountOnce) {
    // An empty string means the namespace was entered. This comes before the watch is made, so
    // that mounts elsewhere on the machine do not show up as changes.
    if (std::string why = enterPrivateMountNamespace(); !why.empty()) GTEST_SKIP() << why;
    TempDir dir;
    fs::create_directories(dir.file("stick"));
    MountWatch watch;
    ASSERT_TRUE(watch.valid());
    EXPECT_FALSE(watch.changed(0));
    ASSERT_EQ(::mount("floppex-test", dir.file("stick").c_str(), "tmpfs", 0, nullptr), 0)
        << std::strerror(errno);
    EXPECT_TRUE(watch.changed(2000));
    // The call that reported the change used it up, so asking again says no until the next one.
    EXPECT_FALSE(watch.changed(0));
    ASSERT_EQ(::umount(dir.file("stick").c_str()), 0) << std::strerror(errno);
    EXPECT_TRUE(watch.changed(2000));
    EXPECT_FALSE(watch.changed(100));
    // A table that cannot be opened counts as unchanged.
    EXPECT_FALSE(MountWatch(dir.file("no such table")).changed(0));
}

TEST(DeviceLabel, ReadByBlkidFromImages) {
    REQUIRE_FAT_TOOLS();
    TempDir dir;
    std::string labelled = dir.file("l.img"), plain = dir.file("p.img");
    ASSERT_EQ(shell("mformat -C -f 1440 -v STICK -i " + shellQuote(labelled) + " ::").code, 0);
    ASSERT_EQ(shell("mformat -C -f 1440 -i " + shellQuote(plain) + " ::").code, 0);
    EXPECT_EQ(deviceLabel(labelled).value_or("none"), "STICK");
    // An image without a label and a file that does not exist give the same empty result; a caller
    // cannot tell them apart.
    EXPECT_EQ(deviceLabel(plain), std::nullopt);
    EXPECT_EQ(deviceLabel(dir.file("missing")), std::nullopt);

    // Through the mount table: the device mounted exactly at the folder.
    fs::create_directories(dir.file("mnt/sub"));
    SystemPaths paths;
    // The image itself stands as the mount's source, and nothing is really mounted. Its path
    // occurs only in that field, so reading STICK below shows that the label is taken from the
    // source.
    paths.mountInfo =
        dir.write("mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                               "7 1 250:999 / " +
                                   dir.file("mnt") + " rw - vfat " + labelled + " rw\n");
    EXPECT_EQ(mountedDeviceLabel(dir.file("mnt"), paths).value_or("none"), "STICK");
    // sub lies within the mount and dir.path() above it; neither is the mount point itself, so
    // neither gets the label.
    EXPECT_EQ(mountedDeviceLabel(dir.file("mnt/sub"), paths), std::nullopt);
    EXPECT_EQ(mountedDeviceLabel(dir.path(), paths), std::nullopt);
}

// A minimal inner volume with answers that are easy to recognise, so the test can tell what the
// wrapper passes on from what it answers itself. Its label, INNER, must not come through.
class PlainVolume : public Volume {
public:
    std::string description() const override { return "plain"; }
    bool ready() override { return true; }
    std::int64_t freeBytes() override { return 1234; }
    bool list(std::string_view, std::vector<DirEntry>& out) override {
        out.push_back({"A.TXT", 0x20, 0, 1});
        return true;
    }
    std::unique_ptr<VolumeFile> open(std::string_view, std::string_view) override {
        return nullptr;
    }
    std::optional<std::string> readLabel() override { return "INNER"; }
};

TEST(MountedLabelVolume, ForwardsAndRefusesWrites) {
    TempDir dir;
    SystemPaths paths;
    paths.mountInfo = dir.write("mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n");
    // The wrapper takes over the inner volume. The only mount is the root, so the folder has no
    // device label of its own.
    auto v = withMountedDeviceLabel(std::make_unique<PlainVolume>(), dir.path(), paths);
    EXPECT_EQ(v->description(), "plain");
    EXPECT_EQ(v->freeBytes(), 1234);
    std::vector<DirEntry> out;
    EXPECT_TRUE(v->list("\\", out));
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(v->readLabel(), std::nullopt); // nothing mounted there
    EXPECT_EQ(v->writeLabel("X"), LabelResult::NotSupported);
    // Said at once, so that nobody is asked to try again what can never work.
    EXPECT_EQ(v->labelWriteRefusal(), "A label cannot be written on the folder " + dir.path() +
                                          "; Floppex writes labels into disk images only");
    EXPECT_EQ(v->deleteLabel(), LabelResult::NotSupported);
}

} // namespace
