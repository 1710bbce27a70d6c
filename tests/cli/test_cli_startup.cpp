// floppex-cli starts without Qt: only the commands that draw run the drawing program, and
// without it they say so.
#include "support/printhome.h"
#include "support/runcli.h"
#include "support/strace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

namespace floppex::test {
namespace {

// Every library is loaded and bound at every start, --version included: Qt belongs to the
// drawing program, and the image digests are our own.
TEST(CliStartup, TheProgramNeedsNoQtOrCryptographyLibrary) {
    auto needed = runShell("readelf -d " + shellQuote(FLOPPEX_CLI) + " | grep NEEDED");
    ASSERT_EQ(needed.code, 0) << needed.err;
    EXPECT_NE(needed.out.find("libc.so"), std::string::npos) << needed.out;
    for (const char* lib : {"Qt", "libcrypto", "libssl", "libgnutls", "libgcrypt"})
        EXPECT_EQ(needed.out.find(lib), std::string::npos) << lib << " in\n" << needed.out;
}

// A command reads the parts of the locale it uses (the character set and the messages, and
// the date order where the profile gives none), not all thirteen.
TEST(CliStartup, ACommandReadsOnlyThePartsOfTheLocaleItUses) {
    if (!haveStrace()) GTEST_SKIP() << "strace missing";
    TempDir home;
    const std::string line = "env LC_ALL= LANG=C.UTF-8 " + shellQuote(FLOPPEX_CLI) + " --home " +
                             shellQuote(home.path()) + " --profile " +
                             shellQuote(home.file("win.ini")) + " drives";
    std::set<std::string> parts;
    bool ran = false;
    static const std::regex part("/(LC_[A-Z]+)\"");
    for (const TracedCall& c : traceCalls(line)) {
        std::smatch m;
        if (c.name == "openat" && std::regex_search(c.line, m, part)) parts.insert(m[1]);
        ran = ran || c.name == "exit_group";
    }
    ASSERT_TRUE(ran);
    // Where C.UTF-8 is not installed nothing is read, which is as good.
    for (const std::string& p : parts)
        EXPECT_TRUE(p == "LC_CTYPE" || p == "LC_MESSAGES" || p == "LC_TIME") << p;
}

TEST(CliStartup, ACommandThatDrawsSaysWhenTheDrawingProgramIsMissing) {
    TempDir home;
    const std::string box = writePrintHome(home);
    const std::string alone = home.file("floppex-cli");
    std::filesystem::copy_file(FLOPPEX_CLI, alone);
    std::filesystem::permissions(alone, std::filesystem::perms::owner_all);
    auto r = runShell(shellQuote(alone) + " --home " + shellQuote(home.path()) + " labels " +
                      shellQuote(box) + " --type 'Sheet 3x6' --design Standard --pdf " +
                      shellQuote(home.file("out.pdf")));
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.err, "Error: The drawing program could not be started: " +
                         home.file("floppex-cli-print") + ": no such file or directory\n");
    EXPECT_FALSE(std::filesystem::exists(home.file("out.pdf")));
    // What draws nothing runs alone.
    auto dump = runShell(shellQuote(alone) + " dump " + shellQuote(box));
    EXPECT_EQ(dump.code, 0) << dump.err;
}

} // namespace
} // namespace floppex::test
