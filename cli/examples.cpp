// The examples of the commands' help, one place for all of them.
#include "cli/examples.h"

#include <array>
#include <string>

namespace floppex::cli {

// One table pairs command names with example lines, and addExamples hangs each line under the help
// of the subcommand with that name. The span stays valid after the call because the array is
// static and its views point at string literals.
std::span<const std::pair<std::string_view, std::string_view>> commandExamples() {
    // The size is written out and must follow the table: one entry too many does not compile, one
    // too few leaves an empty pair at the end.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 21> examples{{
        {"dump", "floppex-cli dump boxes/main.box --json"},
        {"scan", "floppex-cli scan A: --box boxes/main.box --title 'Disk 12' --write-label"},
        {"update", "floppex-cli update boxes/main.box --title 'Disk 12' A: --changes"},
        {"scan-images",
         "floppex-cli scan-images ~/floppies --recursive --box boxes/shelf.box --jobs 8"},
        {"label", "floppex-cli label ~/floppies/disk07.img --set Taxes.v3"},
        {"drives", "floppex-cli drives"},
        {"search", "floppex-cli search '*.TXT' boxes/main.box boxes/old.box"},
        {"find", "floppex-cli find 'ext:zip size:>100K -disk:backup' boxes/*.box --sort size"},
        {"index", "floppex-cli index boxes/*.box"},
        {"duplicates", "floppex-cli duplicates boxes/main.box boxes/old.box --by name+size+date"},
        {"damaged", "floppex-cli damaged boxes/shelf.box"},
        {"codepage", "floppex-cli codepage boxes/shelf.box --disk 'Disk 12' 850"},
        {"verify", "floppex-cli verify boxes/shelf.box --dat tosec-ibm-pc.dat --retitle"},
        {"rehash", "floppex-cli rehash boxes/shelf.box --jobs 4"},
        {"report", "floppex-cli report boxes/main.box --sort name --out main.asc"},
        {"free", "floppex-cli free boxes/main.box"},
        {"labels", "floppex-cli labels boxes/main.box --type 'Sheet 3x6' --design Standard "
                   "--disk 'Disk 12' --copies 2 --pdf labels.pdf"},
        {"labeldefs", "floppex-cli labeldefs --json"},
        {"import", "floppex-cli import old/games.dta --out boxes/games.box"},
        {"align", "floppex-cli align --type 'Sheet 3x6' --pdf align.pdf --page letter"},
        {"render", "floppex-cli render boxes/main.box --design Standard --disk 'Disk 12' "
                   "--png label.png"},
    }};
    return examples;
}

// Must run after the commands are registered, since it finds them through the application.
void addExamples(CLI::App& app) {
    app.footer("Each command's --help shows its options and an example, e.g. floppex-cli "
               "scan-images --help. The manual page floppex-cli(1) tells the whole story.");
    // The empty filter asks for all subcommands; without an argument CLI11 would give only those
    // parsed so far. An entry that matches no command is passed over silently, and a command
    // without an entry gets no example.
    for (const auto& [name, example] : commandExamples())
        for (CLI::App* cmd : app.get_subcommands({}))
            if (cmd->get_name() == name) cmd->footer("Example:\n  " + std::string(example));
}

} // namespace floppex::cli
