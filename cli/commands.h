// The commands of floppex-cli: each adds its subcommand to the application, and its
// callback sets ctx.exitCode. main.cpp adds them in the order --help lists them.
#pragma once

#include "cli/context.h"

namespace floppex::cli {

void registerDump(CLI::App& app, Context& ctx);
void registerScan(CLI::App& app, Context& ctx); // scan and update
void registerScanImages(CLI::App& app, Context& ctx);
void registerLabel(CLI::App& app, Context& ctx);
void registerDrives(CLI::App& app, Context& ctx);
void registerSearch(CLI::App& app, Context& ctx);
void registerFind(CLI::App& app, Context& ctx);
void registerDuplicates(CLI::App& app, Context& ctx);
void registerDamaged(CLI::App& app, Context& ctx);
void registerReport(CLI::App& app, Context& ctx);
void registerFree(CLI::App& app, Context& ctx);
void registerLabels(CLI::App& app, Context& ctx);
void registerLabeldefs(CLI::App& app, Context& ctx);
void registerImport(CLI::App& app, Context& ctx);
void registerAlign(CLI::App& app, Context& ctx);
void registerRender(CLI::App& app, Context& ctx);

} // namespace floppex::cli
