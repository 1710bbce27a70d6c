// What every floppex-cli command shares: the home directory, the profile and the port.
#pragma once

#include "cli/consoleport.h"
#include "platform/filelock.h"
#include "platform/profile.h"
#include "shell/settings.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <string>
#include <vector>

namespace floppex::cli {

/// Exit codes: 0 ok; 1 usage error or refused operation; 2 unreadable or damaged input;
/// 3 output could not be written (nothing changed).
inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitBadInput = 2;
inline constexpr int kExitWriteFailed = 3;

struct Context {
    std::string homeOption;
    std::string profileOption;
    // Filled after parsing, before a command runs:
    std::string home;
    Profile profile;
    SystemSettings system;
    FrameSettings frame;
    ConsolePort port;
    int exitCode = kExitOk;
    /// How long a command that changes a box waits for another holding its lock (--wait).
    std::chrono::seconds lockWait = kDefaultLockWait;
    /// The command line as given, for a command handed to floppex-cli-print.
    std::vector<std::string> arguments;
};

} // namespace floppex::cli
