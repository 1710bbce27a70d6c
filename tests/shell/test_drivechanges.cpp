// The drive buttons and letters the frame shows, and what the status bar says as media come
// and go, over drive tables of images mapped in the profile.
#include "shell/drivechanges.h"

#include "support/tempdir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace floppex {
namespace {

using test::TempDir;

TEST(DriveChanges, ButtonsLettersAndTheStatusOfMediaThatCameAndWent) {
    TempDir dir;
    const std::string a = dir.write("a.img", std::string(1024, '\0'));
    const std::string e = dir.write("e.img", std::string(1024, '\0'));
    std::filesystem::create_directories(dir.file("plain"));
    SystemPaths paths;
    paths.mountInfo = dir.write("mountinfo", ""); // no media mounted: the profile alone
    auto table = [&](const std::string& drives) {
        return DriveTable::build(Profile(dir.write("win.ini", "[Drives]\n" + drives)), paths);
    };
    const DriveTable before = table("A=" + a + "\nC=" + dir.file("plain") + "\nE=" + e + "\n");
    // A folder on no removable medium is a letter without a button; E: is past D:.
    EXPECT_EQ(driveLetters(before), (DriveLetters{{'A'}, {'A', 'C', 'E'}}));
    EXPECT_EQ(driveChangeStatus(before, before), "");

    const std::string b = dir.write("b.img", std::string(1024, '\0'));
    const DriveTable plugged = table("A=" + a + "\nB=" + b + "\nC=" + dir.file("plain") + "\n");
    EXPECT_EQ(driveLetters(plugged).buttons, (std::vector<char>{'A', 'B'}));
    EXPECT_EQ(driveChangeStatus(before, plugged),
              "Drive B: is ready (" + b + "); Drive E: was taken out");

    // An image that is gone is a letter without a medium; a letter now standing for another
    // medium is ready anew.
    std::filesystem::remove(a);
    const DriveTable moved = table("A=" + a + "\nB=" + e + "\nC=" + dir.file("plain") + "\n");
    EXPECT_EQ(driveLetters(moved), (DriveLetters{{'B'}, {'A', 'B', 'C'}}));
    EXPECT_EQ(driveChangeStatus(plugged, moved),
              "Drive A: was taken out; Drive B: is ready (" + e + ")");
}

} // namespace
} // namespace floppex
