// floppex-cli duplicates: the files that occur on more than one disk of the boxes given.
#include "cli/commands.h"
#include "cli/openboxes.h"
#include "listings/duplicates.h"
#include "platform/charset.h"

#include <cstdio>
#include <vector>

namespace floppex::cli {
namespace {

struct DuplicatesOptions {
    std::vector<std::string> boxes;
    std::string by = "name+size";
};

void runDuplicates(const DuplicatesOptions& o, Context& ctx) {
    auto opened = openBoxes(o.boxes, ctx);
    if (!opened) return;
    DuplicateKey key = duplicateKeyFromText(o.by).value_or(DuplicateKey::NameSize);
    // Written as it is made: the text of a box of copies is several times the box.
    std::vector<char> utf8;
    writeDuplicatesText(opened->order, key, ctx.system.dateOrder, [&](std::string_view piece) {
        if (utf8.size() < 3 * piece.size()) utf8.resize(3 * piece.size());
        std::fwrite(utf8.data(), 1, cp1252ToUtf8(piece, utf8.data()), stdout);
    });
}

} // namespace

void registerDuplicates(CLI::App& app, Context& ctx) {
    auto* cmd = app.add_subcommand(
        "duplicates", "list the files that occur on more than one disk of the boxes (directories "
                      "and empty files left out): a line for each file, then a line beginning "
                      "with a TAB for each place: box, disk title, folder, size, date, time");
    auto o = std::make_shared<DuplicatesOptions>();
    cmd->add_option("BOX", o->boxes, "storage-box files")->required();
    cmd->add_option("--by", o->by,
                    "what makes two files the same: name (letter case aside), name+size or "
                    "name+size+date (the date with its time of day); default: name+size")
        ->check(CLI::IsMember({"name", "name+size", "name+size+date"}));
    cmd->callback([&ctx, o] { runDuplicates(*o, ctx); });
}

} // namespace floppex::cli
