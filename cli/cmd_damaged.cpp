// floppex-cli damaged: the disks of the boxes whose images are damaged, with what the damage
// hits, so that the user knows which disks to dump again.
#include "catalogue/damage.h"
#include "catalogue/entrypaths.h"
#include "catalogue/sidecar.h"
#include "cli/commands.h"
#include "cli/openboxes.h"
#include "cli/output.h"
#include "platform/charset.h"

#include <cstdio>

namespace floppex::cli {
namespace {

void runDamaged(const std::vector<std::string>& boxes, Context& ctx) {
    auto opened = openBoxes(boxes, ctx);
    if (!opened) return;
    int damaged = 0, unknown = 0, disks = 0;
    for (const StorageBox* box : opened->order) {
        for (const auto& d : box->disks) {
            ++disks;
            const DiskFacts* facts = factsOf(*box, *d);
            if (!facts || !facts->damageKnown) {
                ++unknown;
                continue;
            }
            if (facts->damage.empty()) continue;
            ++damaged;
            // Names and paths from disks and file systems reach no terminal as they stand.
            std::printf("%s\t%s\t%s\t%u damaged sectors\n", escapeControlsUtf8(box->path).c_str(),
                        shownText(d->title.view()).c_str(),
                        escapeControlsUtf8(facts->imagePath).c_str(),
                        damagedSectors(facts->damage));
            for (const DiskDamage& dm : facts->damage)
                std::printf("\t%s\n", shownText(damageLine(dm)).c_str());
            // Members of a damaged archive are damaged with it.
            std::vector<bool> hit = damagedEntries(*d, facts->damage);
            EntryPaths paths(*d);
            for (int i = 0; i < d->files.size(); ++i)
                if (hit[static_cast<std::size_t>(i)] && d->files[i].isArchiveMember())
                    std::printf("\tfile %s%s: in a damaged archive\n",
                                shownText(paths.folderOf(i)).c_str(),
                                shownText(d->files[i].name.view()).c_str());
        }
    }
    std::fprintf(stderr, "%d of %d disks damaged", damaged, disks);
    if (unknown > 0)
        std::fprintf(stderr, "; %d not read from an image, or read before damage was noted",
                     unknown);
    std::fprintf(stderr, "\n");
}

} // namespace

void registerDamaged(CLI::App& app, Context& ctx) {
    auto* cmd = app.add_subcommand(
        "damaged", "list the disks whose images are damaged (sectors missing, unreadable, "
                   "deleted or holding a dumper's bad-sector fill): a line for each disk (box, "
                   "title, image, damaged sectors), then a line beginning with a TAB for each "
                   "thing hit");
    auto boxes = std::make_shared<std::vector<std::string>>();
    cmd->add_option("BOX", *boxes, "storage-box files")->required();
    cmd->callback([&ctx, boxes] { runDamaged(*boxes, ctx); });
}

} // namespace floppex::cli
