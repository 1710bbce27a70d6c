// floppex-cli index: the index of each box in the user's cache, built or brought up to date.
#include "cli/commands.h"
#include "cli/openbox.h"
#include "listings/boxindex.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace floppex::cli {
namespace {

// Builds, extends or removes the index of each box given and prints a line for each one built,
// extended or found current. A box that fails is reported and the loop goes on; its exit code
// stays in the context, so the last failure decides it.
struct IndexOptions {
    std::vector<std::string> boxes;
    bool remove = false;
};

// Decimal megabytes: 2500000 bytes give "2.5 MB". Even the largest 64-bit number needs only 19
// characters, well within the buffer.
std::string megabytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / 1e6);
    return text;
}

void runIndex(const IndexOptions& o, Context& ctx) {
    for (const std::string& arg : o.boxes) {
        std::error_code ec;
        // Must match the path runFind makes, or find will not look where the index was written.
        std::string path = std::filesystem::absolute(arg, ec).string();
        if (ec) path = arg;
        const std::string index = boxIndexPath(path);
        if (o.remove) {
            // Removing a file that does not exist sets no error, so --remove passes quietly over a
            // box without an index.
            std::filesystem::remove(index, ec);
            if (ec) {
                ctx.port.message("The index " + index + " could not be removed: " + ec.message(),
                                 "Error");
                ctx.exitCode = kExitWriteFailed;
            }
            continue;
        }
        Result<IndexBuild> built = buildBoxIndex(path, index);
        if (!built) {
            ctx.port.message("No index for " + path + ": " + built.status.text(), "Error");
            // Tells an index that could not be written from a box that could not be used.
            ctx.exitCode =
                built.status.code == status::WriteError ? kExitWriteFailed : kExitBadInput;
            continue;
        }
        const IndexBuild& b = *built;
        if (b.kind == IndexBuild::Kind::Extended)
            std::printf("%s: index extended by %d disks to %d disks, %llu entries, %s\n",
                        arg.c_str(), b.addedDisks, b.disks,
                        static_cast<unsigned long long>(b.entries), megabytes(b.bytes).c_str());
        else
            std::printf("%s: index %s, %d disks, %llu entries, %s\n", arg.c_str(),
                        b.kind == IndexBuild::Kind::Built ? "built" : "current", b.disks,
                        static_cast<unsigned long long>(b.entries), megabytes(b.bytes).c_str());
    }
}

} // namespace

void registerIndex(CLI::App& app, Context& ctx) {
    auto* cmd = app.add_subcommand(
        "index", "build the index of each box in the user's cache, or bring it up to date, so "
                 "that find reads only the entries that can match");
    auto o = std::make_shared<IndexOptions>();
    cmd->add_option("BOX", o->boxes, "storage-box files")->required();
    cmd->add_flag("--remove", o->remove, "remove the boxes' indexes instead");
    cmd->callback([&ctx, o] { runIndex(*o, ctx); });
}

} // namespace floppex::cli
