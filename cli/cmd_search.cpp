// floppex-cli search: the file search over boxes given in opening order.
#include "cli/commands.h"
#include "cli/openbox.h"
#include "listings/search.h"
#include "listings/textforms.h"
#include "platform/charset.h"

#include <cstdio>
#include <memory>

namespace floppex::cli {
namespace {

struct SearchOptions {
    std::string text;
    std::vector<std::string> boxes;
};

void runSearch(const SearchOptions& o, Context& ctx) {
    std::vector<std::unique_ptr<StorageBox>> boxes;
    for (const auto& arg : o.boxes) {
        auto box = std::make_unique<StorageBox>();
        if (openBox(arg, *box, ctx).grade() == ReadGrade::Unreadable) return;
        boxes.push_back(std::move(box));
    }
    std::vector<const StorageBox*> order;
    for (const auto& b : boxes)
        order.push_back(b.get());
    // As many characters as the search dialog takes.
    std::string text = utf8ToCp1252(o.text).substr(0, kSearchTextChars);
    SearchOutcome outcome = searchBoxes(order, text);
    if (outcome.message) ctx.port.messageBox(*outcome.message);
    for (const SearchResult& r : outcome.results) {
        std::printf("%s\n", cp1252ToUtf8(searchLine(r, ctx.system.dateOrder)).c_str());
    }
}

} // namespace

void registerSearch(CLI::App& app, Context& ctx) {
    auto* cmd = app.add_subcommand(
        "search", "search the boxes (in opening order) for a name pattern or comment text; "
                  "one line per hit: box, name, size, date, time, disk title, comment");
    auto o = std::make_shared<SearchOptions>();
    cmd->add_option("TEXT", o->text, "file name (wildcards * and ? OK) or comment text")
        ->required();
    cmd->add_option("BOX", o->boxes, "storage-box files")->required();
    cmd->callback([&ctx, o] { runSearch(*o, ctx); });
}

} // namespace floppex::cli
