// A home folder with an empty profile, in which floppex-cli runs as a user runs it.
#pragma once

#include "support/runcli.h"

#include <string>

namespace floppex::test {

struct CliHome {
    TempDir dir;
    std::string profile = dir.write("win.ini", "[Floppex]\n");

    /// floppex-cli --home DIR --profile PROFILE args
    CliResult run(const std::string& args) const {
        return runCli("--home " + shellQuote(dir.path()) + " --profile " + shellQuote(profile) +
                      " " + args);
    }
};

} // namespace floppex::test
