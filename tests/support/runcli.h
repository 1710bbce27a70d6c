// Runs floppex-cli as a user does and captures its exit code, stdout and stderr.
#pragma once

#include "support/shell.h"
#include "support/tempdir.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/wait.h>

#ifndef FLOPPEX_CLI_DRAWS
#define FLOPPEX_CLI_DRAWS 1
#endif

namespace floppex::test {

/// Whether floppex-cli-print stands beside floppex-cli, so that the commands that draw
/// (labels, align, render, report --pdf) run; a build without Qt has only the others.
inline constexpr bool kCliDraws = FLOPPEX_CLI_DRAWS;

/// Whether this build's floppex-cli runs a command line (what follows the global options):
/// everything where floppex-cli-print is built, else all but the commands that draw.
inline bool cliRuns(std::string_view command) {
    if (kCliDraws) return true;
    const std::string_view name = command.substr(0, command.find(' '));
    const bool pdfReport = name == "report" && command.find(" --pdf") != std::string_view::npos;
    return name != "labels" && name != "align" && name != "render" && !pdfReport;
}

struct CliResult {
    int code = -1;
    std::string out;
    std::string err;
};

/// Runs a shell line with its stdout and stderr captured.
inline CliResult runShell(const std::string& line) {
    TempDir io;
    std::string cmd =
        "( " + line + " ) >" + shellQuote(io.file("out")) + " 2>" + shellQuote(io.file("err"));
    int st = std::system(cmd.c_str());
    CliResult r;
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    auto o = TempDir::read(io.file("out"));
    auto e = TempDir::read(io.file("err"));
    r.out.assign(o.begin(), o.end());
    r.err.assign(e.begin(), e.end());
    return r;
}

/// args are passed to the shell as they stand; quote paths with shellQuote.
inline CliResult runCli(const std::string& args, const std::string& cwd = {}) {
    return runShell((cwd.empty() ? "" : "cd " + shellQuote(cwd) + " && ") +
                    shellQuote(FLOPPEX_CLI) + " " + args);
}

} // namespace floppex::test
