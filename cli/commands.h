// The commands of floppex-cli: each adds its subcommand to the application, and its
// callback sets ctx.exitCode. main.cpp adds them in the order --help lists them.
#pragma once

#include "cli/context.h"

namespace floppex::cli {

/// --codepage N of the commands that read disks.
inline void addCodePageOption(CLI::App* cmd, int& codePage) {
    cmd->add_option("--codepage", codePage,
                    "the code page of the disk's names, label and descriptions (437, 850, 852, "
                    "866, 932 or 1252); default: CodePage of the profile, else 1252")
        ->check(CLI::IsMember({437, 850, 852, 866, 932, 1252}));
}

void registerDump(CLI::App& app, Context& ctx);
void registerScan(CLI::App& app, Context& ctx); // scan and update
void registerScanImages(CLI::App& app, Context& ctx);
void registerLabel(CLI::App& app, Context& ctx);
void registerDrives(CLI::App& app, Context& ctx);
void registerSearch(CLI::App& app, Context& ctx);
void registerFind(CLI::App& app, Context& ctx);
void registerIndex(CLI::App& app, Context& ctx);
void registerDuplicates(CLI::App& app, Context& ctx);
void registerDamaged(CLI::App& app, Context& ctx);
void registerCodePage(CLI::App& app, Context& ctx);
void registerVerify(CLI::App& app, Context& ctx);
void registerRehash(CLI::App& app, Context& ctx);
void registerReport(CLI::App& app, Context& ctx);
void registerFree(CLI::App& app, Context& ctx);
void registerLabels(CLI::App& app, Context& ctx);
void registerLabeldefs(CLI::App& app, Context& ctx);
void registerImport(CLI::App& app, Context& ctx);
void registerAlign(CLI::App& app, Context& ctx);
void registerRender(CLI::App& app, Context& ctx);

} // namespace floppex::cli
