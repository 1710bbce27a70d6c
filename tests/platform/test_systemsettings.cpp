// System settings: the profile's "intl" and "windows" sections, else the locale.
#include "platform/systemsettings.h"

#include "support/tempdir.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace floppex;
using floppex::test::TempDir;

TEST(SystemSettings, SystemSectionsWinOverTheLocale) {
    TempDir dir;
    auto path =
        dir.write("win.ini", "[intl]\niDate=1\nimeasure=0\n[windows]\ndevice=Laser,drv,LPT1:\n");
    auto s = readSystemSettings(Profile(path));
    EXPECT_EQ(s.dateOrder, DateOrder::DayFirst);
    EXPECT_EQ(s.measure, Measure::Metric);
    EXPECT_EQ(s.device, "Laser,drv,LPT1:");
    // The test main runs in the C locale: month first, inches, no printer.
    ::unsetenv("PRINTER");
    auto d = readSystemSettings(Profile());
    EXPECT_EQ(d.dateOrder, DateOrder::MonthFirst);
    EXPECT_EQ(d.measure, Measure::Inches);
    EXPECT_EQ(d.device, ",,");
}

TEST(SystemSettings, OnlyOneMeansDayFirstOrInches) {
    EXPECT_EQ(measureFromIMeasure(0), Measure::Metric);
    EXPECT_EQ(measureFromIMeasure(1), Measure::Inches);
    EXPECT_EQ(measureFromIMeasure(2), Measure::Metric);
    EXPECT_EQ(dateOrderFromIDate(0), DateOrder::MonthFirst);
    EXPECT_EQ(dateOrderFromIDate(1), DateOrder::DayFirst);
    EXPECT_EQ(dateOrderFromIDate(2), DateOrder::MonthFirst);
}
