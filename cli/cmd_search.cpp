// floppex-cli search: the file search over boxes given in opening order.
#include "cli/commands.h"
#include "cli/openbox.h"
#include "listings/search.h"
#include "listings/textforms.h"
#include "platform/charset.h"
#include "platform/codepage.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace floppex::cli {
namespace {

struct SearchOptions {
    std::string text;
    std::vector<std::string> boxes;
};

std::string absolutePath(const std::string& arg) {
    std::error_code ec;
    std::string path = std::filesystem::absolute(arg, ec).string();
    return ec ? arg : path;
}

enum class Searched { Yes, Stopped, Unreadable };

// One box searched on: a current box from its file, disk by disk, else read as the box
// window reads it. A box that cannot be read gives its message and ends the search.
Searched searchBox(const std::string& arg, SearchRun& run, Context& ctx) {
    const std::string path = absolutePath(arg);
    if (std::optional<InStream> in = openCurrentBoxFile(path)) {
        if (run.searchFile(*in, path)) return Searched::Yes;
        if (in->ok()) return Searched::Stopped;
        // Damaged: its message as reading gives it.
    }
    StorageBox box;
    if (openBox(arg, box, ctx).grade() == ReadGrade::Unreadable) return Searched::Unreadable;
    return run.search(box) ? Searched::Yes : Searched::Stopped;
}

void runSearch(const SearchOptions& o, Context& ctx) {
    // As many characters as the search dialog takes.
    SearchRun run = SearchRun::forUtf8(o.text);
    run.readInCodePages(defaultCodePage(ctx.profile));
    std::size_t next = 0;
    while (next < o.boxes.size()) {
        Searched s = searchBox(o.boxes[next++], run, ctx);
        if (s == Searched::Unreadable) return;
        if (s == Searched::Stopped) break;
    }
    // The boxes a limit left unsearched are still opened, as the results window opens
    // them all before searching: one that cannot be read says so and nothing is shown.
    for (; next < o.boxes.size(); ++next) {
        StorageBox box;
        if (openBox(o.boxes[next], box, ctx, ReadDepth::Headers).grade() == ReadGrade::Unreadable)
            return;
    }
    SearchOutcome outcome = run.finish();
    if (outcome.message) ctx.port.messageBox(*outcome.message);
    for (const SearchResult& r : outcome.results) {
        std::printf("%s\n", searchLine(r, ctx.system.dateOrder).c_str());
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
