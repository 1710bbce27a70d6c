// floppex-cli codepage: the code page a disk's names, labels and descriptions are read in,
// kept in the box's sidecar; the box file itself is not touched.
#include "catalogue/sidecar.h"
#include "cli/boxlock.h"
#include "cli/commands.h"
#include "cli/openbox.h"
#include "cli/output.h"
#include "platform/charset.h"
#include "platform/codepage.h"

#include <cstdio>

namespace floppex::cli {
namespace {

// Prints the code page of one disk, or sets it first when a number was given. The arguments are
// filled by the command line parser and handed to runCodePage, which locks and opens the box,
// finds the disk, stores a new choice in the sidecar and prints the page now in force. Each
// failure returns early, before the result line.
struct CodePageArgs {
    std::string box, disk;
    int codePage = 0;
};

void runCodePage(Context& ctx, const CodePageArgs& a, bool set) {
    // Checked before the lock, so a mistyped number never waits for another program.
    if (set && !isKnownCodePage(a.codePage)) {
        std::fprintf(stderr, "Error: Code page %d is not one Floppex knows (", a.codePage);
        for (int c : knownCodePages())
            std::fprintf(stderr, "%s%d", c == knownCodePages().front() ? "" : ", ", c);
        std::fprintf(stderr, ")\n");
        ctx.exitCode = kExitRefused;
        return;
    }
    // Held until the function returns, so reading the box and replacing its sidecar count as one
    // change.
    auto lock = lockBox(ctx, a.box);
    if (!lock) return;
    StorageBox box;
    if (openBox(a.box, box, ctx).grade() != ReadGrade::Ok) return;
    const DiskRecord* disk = box.findDisk(utf8ToCp1252(a.disk));
    if (!disk) {
        std::fprintf(stderr, "Error: No disk titled \"%s\" in %s\n", a.disk.c_str(), a.box.c_str());
        ctx.exitCode = kExitRefused;
        return;
    }
    if (set) {
        // This changes only the facts in memory; syncSidecar puts them on disk.
        changeFacts(box, *disk).codePage = a.codePage;
        if (Status s = syncSidecar(box); !s.ok()) {
            std::fprintf(stderr, "Error: Cannot keep the code page: %s\n", s.reason.c_str());
            ctx.exitCode = kExitWriteFailed;
            return;
        }
    }
    // Zero means no choice of its own, so the profile's default is shown and marked as such.
    const int own = codePageOf(box, *disk);
    const int shown = own != 0 ? own : defaultCodePage(ctx.profile);
    std::printf("%s\t%s%s\n", shownText(disk->title.view()).c_str(), codePageTitle(shown).c_str(),
                own != 0 ? "" : " (the default)");
}

} // namespace

void registerCodePage(CLI::App& app, Context& ctx) {
    auto* cmd = app.add_subcommand(
        "codepage", "print or set the code page a disk's names, volume label and descriptions "
                    "are read in (437, 850, 852, 866, 932 or 1252), kept in the box's sidecar");
    // Shared with the callback, which runs after this function has returned and still needs the
    // fields the options write to.
    auto a = std::make_shared<CodePageArgs>();
    cmd->add_option("BOX", a->box, "storage-box file")->required();
    cmd->add_option("--disk", a->disk, "title of the disk")->required();
    auto* page = cmd->add_option("N", a->codePage, "the code page to set; without it, print it");
    cmd->callback([&ctx, a, page] { runCodePage(ctx, *a, page->count() > 0); });
}

} // namespace floppex::cli
