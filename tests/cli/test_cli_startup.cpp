// floppex-cli starts without Qt: only the commands that draw run the drawing program, and
// without it they say so.
#include "support/printhome.h"
#include "support/runcli.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace floppex::test {
namespace {

TEST(CliStartup, TheProgramNeedsNoQtLibrary) {
    auto needed = runShell("readelf -d " + shellQuote(FLOPPEX_CLI) + " | grep NEEDED");
    ASSERT_EQ(needed.code, 0) << needed.err;
    EXPECT_NE(needed.out.find("libc.so"), std::string::npos) << needed.out;
    EXPECT_EQ(needed.out.find("Qt"), std::string::npos) << needed.out;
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
