// floppex-cli: the command-line companion of the cataloguer.
#include "cli/commands.h"
#include "cli/examples.h"
#include "cli/output.h"
#include "platform/filebytes.h"
#include "platform/notice.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>

using namespace floppex;

namespace {

// The first argument that is neither an option nor the value of --home or --profile.
std::string_view commandNamed(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--home" || a == "--profile") {
            ++i;
        } else if (!a.starts_with("-")) {
            return a;
        }
    }
    return {};
}

int run(int argc, char** argv) {
    const std::string version = std::string("floppex-cli ") + FLOPPEX_VERSION + "\n" +
                                std::string(kCopyright) + "\n" + std::string(kLicenceNotice);
    // The version alone is answered before the command table is built, which is most of
    // what a start costs.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts(version.c_str());
        return 0;
    }
    keepFreedMemory();
    cli::Context ctx;
    ctx.arguments.assign(argv, argv + argc);
    CLI::App app{"floppex-cli: catalogue removable disks into storage boxes, search and report "
                 "on them, print disk labels."};
    app.set_version_flag("--version", version);
    app.add_option("--home", ctx.homeOption,
                   "home directory (boxes/, icons/, label files); default: the current directory");
    app.add_option("--profile", ctx.profileOption,
                   "profile file; default: $FLOPPEX_PROFILE or $XDG_CONFIG_HOME/floppex/win.ini");
    app.require_subcommand(1);
    app.parse_complete_callback([&ctx] {
        // The locale only for a command that runs, and only the parts the commands use: the
        // character set (the terminal's, for conversions and case) and the language of the
        // system's error texts. Numbers stay C; dates and measures are asked of the locale
        // where they are needed. Each further part is one more file to read at every start.
        std::setlocale(LC_CTYPE, "");
        std::setlocale(LC_MESSAGES, "");
        std::error_code ec;
        std::string cwd = ctx.homeOption.empty()
                              ? std::filesystem::current_path(ec).string()
                              : std::filesystem::absolute(ctx.homeOption, ec).string();
        ctx.home = homeDirectoryFrom(cwd);
        ctx.profile = Profile(Profile::defaultPath(ctx.profileOption));
        ctx.system = readSystemSettings(ctx.profile);
        ctx.frame = readFrameSettings(ctx.profile);
    });

    // The command the line names, or every command (in the order --help lists them) for a
    // line that names none or an unknown one: building all of them is most of a start.
    using Register = void (*)(CLI::App&, cli::Context&);
    static constexpr std::pair<std::string_view, Register> kCommands[] = {
        {"dump", cli::registerDump},       {"scan", cli::registerScan},
        {"update", cli::registerScan},     {"scan-images", cli::registerScanImages},
        {"label", cli::registerLabel},     {"drives", cli::registerDrives},
        {"search", cli::registerSearch},   {"find", cli::registerFind},
        {"index", cli::registerIndex},     {"duplicates", cli::registerDuplicates},
        {"damaged", cli::registerDamaged}, {"codepage", cli::registerCodePage},
        {"verify", cli::registerVerify},   {"rehash", cli::registerRehash},
        {"report", cli::registerReport},   {"free", cli::registerFree},
        {"labels", cli::registerLabels},   {"labeldefs", cli::registerLabeldefs},
        {"import", cli::registerImport},   {"align", cli::registerAlign},
        {"render", cli::registerRender},
    };
    const std::string_view named = commandNamed(argc, argv);
    const auto* only = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [named](const auto& c) { return c.first == named; });
    if (only != std::end(kCommands)) {
        only->second(app, ctx);
    } else {
        Register last = nullptr;
        for (const auto& [name, add] : kCommands)
            if (add != last) add(app, ctx), last = add;
    }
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

} // namespace

int main(int argc, char** argv) {
    // What no command foresaw ends the run with its reason, not with an abort and a core.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "Error: Out of memory\n";
    } catch (const std::exception& e) {
        std::cerr << "Error: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "Error: an unexpected failure\n";
    }
    return cli::kExitRefused;
}
