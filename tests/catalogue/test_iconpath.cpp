// Finding a disk's icon file: host paths as they stand, DOS paths by file name in icons/.
#include "catalogue/iconpath.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

using namespace floppex;
using floppex::test::TempDir;

TEST(IconPath, HostPathsAndDosPathsFoundCaseBlind) {
    TempDir home;
    auto disk = home.write("icons/disk.ico", "x");
    auto none = home.write("icons/none.ico", "x");
    EXPECT_EQ(resolveIconPath(disk, home.path()), disk);
    EXPECT_EQ(resolveIconPath("C:\\FLOPPEX\\ICONS\\DISK.ICO", home.path()), disk);
    EXPECT_EQ(resolveIconPath("C:\\FLOPPEX\\ICONS\\NONE.ICO", home.path()), none);
    EXPECT_EQ(resolveIconPath("C:\\FLOPPEX\\ICONS\\GONE.ICO", home.path()), "");
    EXPECT_EQ(resolveIconPath("/elsewhere/Disk.ICO", home.path()), disk);
    EXPECT_EQ(resolveIconPath("", home.path()), "");
}
