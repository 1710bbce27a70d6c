// floppex-cli: the command-line companion of the cataloguer.
#include "cli/commands.h"
#include "cli/examples.h"
#include "cli/output.h"
#include "platform/filebytes.h"
#include "platform/notice.h"

#include <clocale>
#include <filesystem>
#include <iostream>

using namespace floppex;

int main(int argc, char** argv) {
    keepFreedMemory();
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    cli::Context ctx;
    ctx.arguments.assign(argv, argv + argc);
    CLI::App app{"floppex-cli: catalogue removable disks into storage boxes, search and report "
                 "on them, print disk labels."};
    app.set_version_flag("--version", std::string("floppex-cli ") + FLOPPEX_VERSION + "\n" +
                                          std::string(kCopyright) + "\n" +
                                          std::string(kLicenceNotice));
    app.add_option("--home", ctx.homeOption,
                   "home directory (boxes/, icons/, label files); default: the current directory");
    app.add_option("--profile", ctx.profileOption,
                   "profile file; default: $FLOPPEX_PROFILE or $XDG_CONFIG_HOME/floppex/win.ini");
    app.require_subcommand(1);
    app.parse_complete_callback([&ctx] {
        std::error_code ec;
        std::string cwd = ctx.homeOption.empty()
                              ? std::filesystem::current_path(ec).string()
                              : std::filesystem::absolute(ctx.homeOption, ec).string();
        ctx.home = homeDirectoryFrom(cwd);
        ctx.profile = Profile(Profile::defaultPath(ctx.profileOption));
        ctx.system = readSystemSettings(ctx.profile);
        ctx.frame = readFrameSettings(ctx.profile);
    });

    // Every command, in the order --help lists them.
    for (auto add :
         {cli::registerDump, cli::registerScan, cli::registerScanImages, cli::registerLabel,
          cli::registerDrives, cli::registerSearch, cli::registerDuplicates, cli::registerDamaged,
          cli::registerReport, cli::registerFree, cli::registerLabels, cli::registerLabeldefs,
          cli::registerImport, cli::registerAlign, cli::registerRender})
        add(app, ctx);
    cli::addExamples(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int rc = app.exit(e);
        return rc == 0 ? 0 : cli::kExitRefused;
    }
    cli::finishStdout(ctx);
    return ctx.exitCode;
}
