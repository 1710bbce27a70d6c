// Frame settings state and the home directory rule.
#include "shell/settings.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

using namespace floppex;
using floppex::test::TempDir;

// Checks how the frame settings are read from a profile, how the home directory's text is trimmed,
// and how the startup options become full paths. Settings missing from the profile take fixed
// defaults, and text that is present goes through its own conversion. The tests share no state:
// those that need files on disk make them in a temporary directory of their own.
TEST(Settings, DefaultsWithoutAFloppexSection) {
    Profile empty;
    auto s = readFrameSettings(empty);
    EXPECT_EQ(s.defaultDrive, 'A');
    EXPECT_EQ(s.catalogHeader.view(), "Floppex Catalog");
    EXPECT_EQ(s.sortOrder, SortOrder::Disk);
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 0);
    EXPECT_EQ(s.w, 600);
    EXPECT_EQ(s.h, 400);
    EXPECT_TRUE(s.autoInc);
    EXPECT_FALSE(s.writeToDisk);
    EXPECT_TRUE(s.archCat);
    EXPECT_TRUE(s.lastTitle.empty());
}

TEST(Settings, ValuesAndTheirTextForms) {
    TempDir dir;
    // The drive keeps only its first letter, in the case given: "bcd" gives 'b'. The catalog
    // header is cut to 30 characters, so the 33 written here lose "XYZ".
    auto path = dir.write("win.ini", "[Floppex]\nDefault_Drive=bcd\nCatalog Header="
                                     "123456789012345678901234567890XYZ\nSort Order=Extension\n"
                                     "X=10\nY=abc\nW=800\nH=500\nAutoInc=true\nWritetoDisk=True\n"
                                     "ArchCat=TRUE\n");
    auto s = readFrameSettings(Profile(path));
    EXPECT_EQ(s.defaultDrive, 'b');
    EXPECT_EQ(s.catalogHeader.view(), "123456789012345678901234567890");
    EXPECT_EQ(s.sortOrder, SortOrder::Extension);
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ(s.y, 0);
    EXPECT_EQ(s.w, 800);
    EXPECT_FALSE(s.autoInc); // "true" in lower case is false
    EXPECT_TRUE(s.writeToDisk);
    // Each flag ends up opposite to its default, so these results come from the text and not from
    // a fallback; of the three spellings only "True" counts as true.
    EXPECT_FALSE(s.archCat);

    // Names match by exact case, and unknown or empty text falls back to Disk: "name" gives Disk,
    // not Name.
    struct Case {
        const char* text;
        SortOrder order;
    } orders[] = {{"Disk", SortOrder::Disk},           {"Name", SortOrder::Name},
                  {"Extension", SortOrder::Extension}, {"name", SortOrder::Disk},
                  {"Size", SortOrder::Disk},           {"", SortOrder::Disk}};
    for (const auto& c : orders)
        EXPECT_EQ(sortOrderFromText(c.text), c.order) << c.text;
}

TEST(Settings, HomeDirectoryRule) {
    EXPECT_EQ(homeDirectoryFrom("C:\\"), "C:");
    EXPECT_EQ(homeDirectoryFrom("/"), "");
    EXPECT_EQ(homeDirectoryFrom("/home/me/fx/"), "/home/me/fx");
    EXPECT_EQ(homeDirectoryFrom("/home/me/fx"), "/home/me/fx");
    // The root becomes empty text so that a path starting with a slash can be appended; keeping
    // "/" would give "//boxes/main.box".
    EXPECT_EQ(homeDirectoryFrom("/") + "/boxes/main.box", "/boxes/main.box");
}

namespace floppex {
namespace {

// --home and --profile belong to the directory the program was started in, not to the home
// it then changes into.
TEST(StartupPaths, RelativeOptionsFollowTheStartDirectory) {
    // The user data directory serves as home only when no home option is given: the fourth row
    // sets userData, yet "../cat/" still resolves to /start/cat. An empty profile option stays
    // empty.
    struct Case {
        const char* home;
        const char* profile;
        bool userData;
        const char* wantHome;
        const char* wantProfile;
    } cases[] = {
        {"", "", false, "/start/here", ""},
        {"", "", true, "/data/floppex", ""},
        {"cat", "my.ini", false, "/start/here/cat", "/start/here/my.ini"},
        {"../cat/", "cfg/../win.ini", true, "/start/cat", "/start/here/win.ini"},
        {"/abs/home", "/abs/win.ini", false, "/abs/home", "/abs/win.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.home) + " " + c.profile);
        StartupPaths p =
            startupPaths("/start/here", c.home, c.profile, c.userData, "/data/floppex");
        EXPECT_EQ(p.home, c.wantHome);
        EXPECT_EQ(p.profile, c.wantProfile);
    }
}

TEST(StartupPaths, AProfileThatCannotBeReadIsReported) {
    test::TempDir dir;
    EXPECT_FALSE(profileReadMessage(Profile(dir.file("missing.ini")))); // made on first write
    EXPECT_FALSE(profileReadMessage(Profile(dir.write("win.ini", "[Floppex]\n"))));
    // A directory under the profile's name exists but cannot be read as a file, unlike the missing
    // file above, which is no error.
    std::filesystem::create_directory(dir.file("folder.ini"));
    auto m = profileReadMessage(Profile(dir.file("folder.ini")));
    // Stops the test here when there is no message, since the lines below dereference it.
    ASSERT_TRUE(m);
    EXPECT_EQ(m->text, "Cannot read the settings file " + dir.file("folder.ini") +
                           "; the defaults are used");
    EXPECT_EQ(m->details, dir.file("folder.ini") + ": is a directory");
}

} // namespace
} // namespace floppex
