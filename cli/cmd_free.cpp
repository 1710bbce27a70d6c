// floppex-cli free: the free-space list of a box, largest first.
#include "cli/commands.h"
#include "cli/openbox.h"
#include "listings/freespace.h"
#include "platform/charset.h"

#include <cstdio>
#include <memory>

namespace floppex::cli {

// Opens one box and prints its free-space list line by line, in the order freeSpaceList gives and
// converted to UTF-8; an unreadable box prints nothing. The callback shares ownership of the path,
// as it runs after registration.
void registerFree(CLI::App& app, Context& ctx) {
    auto* cmd = app.add_subcommand("free", "list the disks of a box by free space, largest first");
    auto box = std::make_shared<std::string>();
    cmd->add_option("BOX", *box, "storage-box file")->required();
    cmd->callback([&ctx, box] {
        StorageBox b;
        if (openBox(*box, b, ctx).grade() == ReadGrade::Unreadable) return;
        for (const FreeSpaceLine& line : freeSpaceList(b))
            std::printf("%s\n", cp1252ToUtf8(freeSpaceLineText(line)).c_str());
    });
}

} // namespace floppex::cli
