// The WIN.INI-style profile: case-blind lookups, defaults, rewriting that keeps the rest.
#include "platform/profile.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

using namespace floppex;
using floppex::test::TempDir;

TEST(Profile, CaseBlindLookupsAndDefaults) {
    TempDir dir;
    // Mixes both line endings and puts spaces around one equals sign. Neither the carriage return
    // nor the spaces may end up in a value.
    auto path = dir.write("win.ini", "; a comment\n[windows]\ndevice=HP,hppcl,LPT1:\n\n"
                                     "[FLOPPEX]\r\nautoinc = False\r\nX=12abc\r\nW=-5\r\n");
    Profile p(path);
    EXPECT_EQ(p.getString("Floppex", "AutoInc", "True"), "False");
    EXPECT_EQ(p.getString("floppex", "ArchCat", "True"), "True");
    // With 2 as the last argument, just the first two characters of the device line come back.
    EXPECT_EQ(p.getString("WINDOWS", "Device", ",,", 2), "HP");
    // Leading digits count and the rest is dropped, so 12abc gives 12. A negative number gives 0,
    // not the default, which is kept for a missing key.
    EXPECT_EQ(p.getInt("Floppex", "X", 7), 12);
    EXPECT_EQ(p.getInt("Floppex", "W", 600), 0);
    EXPECT_EQ(p.getInt("Floppex", "H", 400), 400);
    EXPECT_FALSE(p.value("Nothing", "X"));
}

TEST(Profile, WritingKeepsCommentsAndOtherSections) {
    TempDir dir;
    auto path = dir.write("win.ini", "; keep me\n[intl]\niDate=1\n\n[Floppex]\nAutoInc=True\n\n"
                                     "[Other]\nk=v\n");
    Profile p(path);
    // The section and key are matched without regard to case, and the file's own spelling stays:
    // the line becomes AutoInc=False.
    ASSERT_TRUE(p.writeString("floppex", "AUTOINC", "False"));
    // A new key goes after the last one of its section, before the blank line that separates it
    // from the next.
    ASSERT_TRUE(p.writeString("Floppex", "Default_Drive", "B"));
    ASSERT_TRUE(p.writeString("New", "Key", "1"));
    auto bytes = TempDir::read(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "; keep me\n[intl]\niDate=1\n\n[Floppex]\nAutoInc=False\nDefault_Drive=B\n\n"
              "[Other]\nk=v\n\n[New]\nKey=1\n");
    // A second object has to load the file itself, so this shows that the change reached the disk.
    Profile again(path);
    EXPECT_EQ(again.getString("Floppex", "default_drive", "A"), "B");
}

TEST(Profile, MissingFileAndFolderAreCreatedOnWrite) {
    TempDir dir;
    Profile p(dir.file("sub/floppex/win.ini"));
    EXPECT_EQ(p.getString("Floppex", "AutoInc", "True"), "True");
    ASSERT_TRUE(p.writeString("Floppex", "ArchCat", "False"));
    // The empty default cannot be mistaken for the stored value.
    EXPECT_EQ(Profile(dir.file("sub/floppex/win.ini")).getString("Floppex", "ArchCat", ""),
              "False");
}

TEST(Profile, DefaultPathOrder) {
    ::setenv("FLOPPEX_PROFILE", "/tmp/explicit.ini", 1);
    EXPECT_EQ(Profile::defaultPath("/given.ini"), "/given.ini");
    // Each source is unset before the next is tried, because an earlier one would win: argument,
    // FLOPPEX_PROFILE, XDG_CONFIG_HOME, then HOME.
    EXPECT_EQ(Profile::defaultPath(), "/tmp/explicit.ini");
    ::unsetenv("FLOPPEX_PROFILE");
    ::setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(Profile::defaultPath(), "/tmp/xdg/floppex/win.ini");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(Profile::defaultPath(), "/home/u/.config/floppex/win.ini");
}
