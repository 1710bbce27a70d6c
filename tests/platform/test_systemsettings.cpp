// System settings: the profile's "intl" and "windows" sections, else the locale.
#include "platform/systemsettings.h"

#include "support/tempdir.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace floppex;
using floppex::test::TempDir;

TEST(SystemSettings, SystemSectionsWinOverTheLocale) {
    TempDir dir;
    auto path = dir.write("win.ini", "[intl]\niDate=1\nimeasure=0\n[windows]\ndevice=Laser,drv,LPT1:\n");
    auto s = readSystemSettings(Profile(path));
    EXPECT_EQ(s.dateOrder, 1);
    EXPECT_EQ(s.measure, 0);
    EXPECT_EQ(s.device, "Laser,drv,LPT1:");
    // The test main runs in the C locale: month first, inches, no printer.
    ::unsetenv("PRINTER");
    auto d = readSystemSettings(Profile());
    EXPECT_EQ(d.dateOrder, 0);
    EXPECT_EQ(d.measure, 1);
    EXPECT_EQ(d.device, ",,");
}
