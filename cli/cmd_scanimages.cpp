// floppex-cli scan-images: every disk image under a folder catalogued into one box, read
// by parallel workers and saved once.
#include "catalogue/damage.h"
#include "catalogue/sidecar.h"
#include "cli/boxlock.h"
#include "cli/commands.h"
#include "cli/openbox.h"
#include "cli/output.h"
#include "cli/progressline.h"
#include "diskread/imageshelf.h"
#include "platform/charset.h"
#include "platform/datetime.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace floppex::cli {
namespace {

// Lists the images under a folder, reads them into memory, appends the results to the box and
// saves it. runScanImages drives these steps in a fixed order: the listing first, then the lock,
// the box, the parallel read and the save, with the lock held until the function returns.
// registerScanImages fills a ScanImagesArgs, which runScanImages turns into ShelfOptions. Warnings
// and skipped files go to stderr, the added disks and the total to stdout.
struct ScanImagesArgs {
    std::string dir, box;
    bool recursive = false;
    std::string titleFrom = "name";
    // 0 stands for "not given": the option's range starts at 1, so a user cannot type it.
    int jobs = 0;
    bool archives = false, noArchives = false;
    int codePage = 0;
};

// The moment every disk of the run is entered at. SOURCE_DATE_EPOCH, where set, fixes it,
// so that a catalogue of the same images comes out byte for byte the same.
PackedDateTime runStamp() {
    // A variable that is set but empty counts as not set.
    if (const char* e = std::getenv("SOURCE_DATE_EPOCH"); e && *e) {
        char* end = nullptr;
        long long t = std::strtoll(e, &end, 10);
        // The number must take up the whole text and not be negative: "0" is used, while "12x" and
        // "-5" fall back to the current time.
        if (end && *end == '\0' && t >= 0) return packLocalTime(static_cast<std::time_t>(t));
    }
    return nowPacked();
}

// Reads BOX, or starts it when neither it nor a catalogue twin exists.
bool openOrStartBox(Context& ctx, const std::string& arg, StorageBox& box) {
    std::error_code ec;
    std::string path = std::filesystem::absolute(arg, ec).string();
    if (ec) path = arg;
    if (!std::filesystem::exists(path, ec) && recogniseBoxFile(path) == BoxFormat::Unrecognised) {
        // Only the path is set here; the file itself first appears when the box is saved.
        box.path = path;
        return true;
    }
    // Any grade below Ok ends the run, since this box is saved again later and records missed by a
    // partial read could be lost.
    return openBox(arg, box, ctx).grade() == ReadGrade::Ok;
}

// "images done of total, current file" on a terminal only.
ShelfProgressCallback progressOn(ProgressLine& line) {
    // Without a terminal the callback is empty, and readShelf is given nothing to call. Otherwise
    // it holds the line by reference, so the line must outlive the read.
    if (!line.enabled()) return {};
    return [&line](const ShelfProgress& p) {
        line.show(std::to_string(p.done) + "/" + std::to_string(p.total) + "  " +
                      escapeControlsUtf8(p.current),
                  p.done == p.total);
        return true;
    };
}

void runScanImages(Context& ctx, const ScanImagesArgs& a) {
    // Listed before the lock is taken, so a bad folder ends the run without touching the box.
    ShelfListing listing =
        listShelf(a.dir, a.recursive ? ShelfDepth::Recursive : ShelfDepth::TopOnly);
    if (!listing.status.ok()) {
        std::fprintf(stderr, "Error: %s\n", listing.status.text().c_str());
        ctx.exitCode = kExitBadInput;
        return;
    }
    // Held from reading the box to saving it, as scan and update hold it.
    auto lock = lockBox(ctx, a.box);
    if (!lock) return;
    StorageBox box;
    if (!openOrStartBox(ctx, a.box, box)) return;

    ShelfOptions options;
    options.titles = a.titleFrom == "label" ? ShelfTitles::Label : ShelfTitles::FileName;
    // An explicit option wins over the profile's archCat setting, the same precedence as in scan
    // and update.
    options.archives = a.archives          ? ArchiveMode::Catalogue
                       : a.noArchives      ? ArchiveMode::Skip
                       : ctx.frame.archCat ? ArchiveMode::Catalogue
                                           : ArchiveMode::Skip;
    options.jobs = a.jobs;
    options.homeDir = ctx.home;
    options.stamp = runStamp();

    ShelfRead read;
    {
        // The block ends the progress line's life as soon as the read is over, before the warnings
        // below are written.
        ProgressLine line;
        read = readShelf(listing.files, options, progressOn(line));
    }
    ShelfAdded added = addShelfToBox(box, read);
    // New disks sit at the end of the list: with 10 disks after adding 3, the loop covers indexes
    // 7 to 9. This has to come before the save for the code page to be stored with them.
    if (a.codePage != 0)
        for (int i = box.disks.size() - added.added(); i < box.disks.size(); ++i)
            changeFacts(box, *box.disks[i]).codePage = a.codePage;

    // What each image's scan had to say, in file order.
    for (const ShelfImage& image : read.images) {
        // Told after the parallel read has finished, so the lines of different images do not mix.
        // Each line carries the image's relative path.
        for (const std::string& text :
             {limitMessage(image.report), damageWarning(image.report.damage)})
            if (!text.empty())
                std::fprintf(stderr, "Warning: %s: %s\n",
                             escapeControlsUtf8(image.file.relative).c_str(),
                             shownText(text).c_str());
        for (const MessageRequest& m : image.messages)
            std::fprintf(stderr, "%s: %s: %s\n", escapeControlsUtf8(image.file.relative).c_str(),
                         shownText(m.caption).c_str(), shownText(m.text).c_str());
    }
    // Joins the files the listing could not read with the images that were not added to the box,
    // so both count in the total and the exit code.
    std::vector<ShelfSkip> skipped = listing.unreadable;
    skipped.insert(skipped.end(), added.skipped.begin(), added.skipped.end());
    for (const ShelfSkip& s : skipped)
        std::fprintf(stderr, "Skipped %s: %s\n",
                     escapeControlsUtf8(s.relative.empty() ? a.dir : s.relative).c_str(),
                     escapeControlsUtf8(s.reason).c_str());

    // With nothing added the save is left out, so a run that finds no usable image neither creates
    // nor rewrites the box. A failed save returns before any disk is reported as added.
    if (added.added() > 0) {
        if (!saveOpenedBox(box, ctx, kExitWriteFailed)) return;
        int first = box.disks.size() - added.added();
        for (int i = 0; i < added.added(); ++i) {
            const DiskRecord& d = *box.disks[first + i];
            std::printf("Added disk \"%s\" (%d entries)\n", shownText(d.title.view()).c_str(),
                        d.files.size());
        }
    }
    std::printf("%d disks added to %s, %zu files skipped\n", added.added(), box.path.c_str(),
                skipped.size());
    // One skipped file is enough for this exit code, even though the other disks have been saved.
    if (!skipped.empty()) ctx.exitCode = kExitBadInput;
}

} // namespace

void registerScanImages(CLI::App& app, Context& ctx) {
    auto* cmd = app.add_subcommand(
        "scan-images", "catalogue every FAT12/FAT16 disk image under a folder, one disk each, "
                       "into a box saved once");
    // Shared with the callback, which runs after this function has returned.
    auto a = std::make_shared<ScanImagesArgs>();
    cmd->add_option("DIR", a->dir, "the folder of images (recognised by their contents)")
        ->required();
    cmd->add_option("--box", a->box, "storage box to append to (created when missing)")->required();
    cmd->add_flag("--recursive", a->recursive, "also the images in the folder's subfolders");
    cmd->add_option("--title-from", a->titleFrom,
                    "title each disk from its file name without extension (name) or from its "
                    "volume label (label); default: name")
        ->check(CLI::IsMember({"name", "label"}));
    cmd->add_option("--jobs", a->jobs, "images read at the same time; default: the number of cores")
        ->check(CLI::Range(1, 1024));
    auto* on = cmd->add_flag("--archives", a->archives, "list the members of archive files");
    auto* off = cmd->add_flag("--no-archives", a->noArchives, "catalogue archives as plain files");
    on->excludes(off);
    addWaitOption(*cmd, ctx);
    addCodePageOption(cmd, a->codePage);
    cmd->callback([&ctx, a] { runScanImages(ctx, *a); });
}

} // namespace floppex::cli
