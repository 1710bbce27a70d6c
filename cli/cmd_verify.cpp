// floppex-cli verify: every disk of a box that was read from an image, judged against DAT
// files by its image's checksums and its files' CRC32s. The results go to the box's sidecar;
// the box file changes only with --retitle.
#include "catalogue/sidecar.h"
#include "cli/boxlock.h"
#include "cli/commands.h"
#include "cli/openbox.h"
#include "diskread/imageshelf.h"
#include "diskread/scanfacts.h"
#include "diskread/titles.h"
#include "diskread/verify.h"
#include "platform/atomicfile.h"
#include "platform/charset.h"
#include "platform/fatimage.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

namespace floppex::cli {
namespace {

// Two commands work on the sidecar of one box: verify judges its disks against DAT files, rehash
// takes their facts from the images anew. Both lock the box before opening it, go on only with the
// grade Ok, hand the image reading to parallel jobs and end with a single save. Only verify can
// change the box itself: a title taken from an offer clears box.clean, and that flag decides at
// the end whether the box or just the sidecar is saved.
struct VerifyArgs {
    std::string box;
    std::vector<std::string> dats;
    bool retitle = false;
    int jobs = 0;
};

void runVerify(Context& ctx, const VerifyArgs& a) {
    DatIndex index;
    for (const std::string& path : a.dats) {
        // The DAT files are read before the lock is taken, so one that fails ends the command with
        // exit code 2 while the box is still unopened.
        if (Status s = addDatFile(index, path); !s.ok()) {
            std::fprintf(stderr, "Error: %s: %s\n", path.c_str(), s.text().c_str());
            ctx.exitCode = kExitBadInput;
            return;
        }
    }
    // Taken before the box is read and held until the function returns, so reading, retitling and
    // saving happen under one lock.
    auto lock = lockBox(ctx, a.box);
    if (!lock) return;
    StorageBox box;
    // Stricter than the drawing commands, which stop only at Unreadable: a box of any lesser grade
    // than Ok never reaches the saving below.
    if (openBox(a.box, box, ctx).grade() != ReadGrade::Ok) return;

    // Zero means --jobs was not given; the option's range check starts at 1, so it cannot be
    // typed.
    BoxVerification run = verifyBox(box, index, a.jobs > 0 ? a.jobs : defaultShelfJobs());
    for (const BoxVerification::Disk& d : run.disks)
        std::printf("%s\n", verificationLine(d).c_str());
    for (const std::string& set : run.sets)
        std::printf("%s\n", set.c_str());
    const int notFromImages = run.notFromImages;
    for (const auto& [disk, offered] : run.offers) {
        // Copied before the title changes, so the "Retitled" line can still show the old one.
        std::string now = cp1252ToUtf8(disk->title.view());
        if (!a.retitle) {
            std::printf("Title offered for %s: %s (--retitle gives it)\n", now.c_str(),
                        cp1252ToUtf8(offered).c_str());
            continue;
        }
        std::string title;
        // Asked of the box as it stands now, so titles given earlier in this loop count too: of
        // two disks offered the same title, the second keeps its own with a warning.
        if (checkNewTitle(box, offered, title) != TitleCheck::Ok) {
            std::fprintf(stderr, "Warning: %s keeps its title: the box has a disk titled %s\n",
                         now.c_str(), cp1252ToUtf8(offered).c_str());
            continue;
        }
        disk->title = title;
        disk->saved = false;
        // Without this the branch below would sync only the sidecar and the new title would be
        // lost.
        box.clean = false;
        std::printf("Retitled %s as %s\n", now.c_str(), cp1252ToUtf8(title).c_str());
    }
    if (notFromImages > 0)
        std::fprintf(stderr, "%d disks not read from an image (or read before images were noted)\n",
                     notFromImages);
    if (!box.clean) {
        saveOpenedBox(box, ctx, kExitWriteFailed);
    } else if (Status s = syncSidecar(box); !s.ok()) {
        std::fprintf(stderr, "Error: Cannot keep the results: %s\n", s.reason.c_str());
        ctx.exitCode = kExitWriteFailed;
    }
}

// The facts an image gives without cataloguing it again: its damage map, its checksums and
// its files' CRC32s, and whether a flux dump lies beside it.
void runRehash(Context& ctx, const std::string& boxPath, int jobs) {
    auto lock = lockBox(ctx, boxPath);
    if (!lock) return;
    StorageBox box;
    if (openBox(boxPath, box, ctx).grade() != ReadGrade::Ok) return;
    // disks and paths grow together, so index i means the same disk in both; a disk without facts
    // or without an image path enters neither.
    std::vector<DiskRecord*> disks;
    std::vector<std::string> paths;
    for (const auto& d : box.disks)
        if (const DiskFacts* f = factsOf(box, *d); f && !f->imagePath.empty()) {
            disks.push_back(d.get());
            paths.push_back(f->imagePath);
        }
    // The results are matched to disks by index, so they must come in the order of paths,
    // whichever job ends first.
    std::vector<ImageHashes> hashes = hashImages(paths, jobs > 0 ? jobs : defaultShelfJobs());
    int done = 0, gone = 0;
    for (std::size_t i = 0; i < disks.size(); ++i) {
        const std::string title = cp1252ToUtf8(disks[i]->title.view());
        // Skipped before changeFacts is called, so the old facts stay. A missing image is only a
        // warning and leaves the exit code alone.
        if (!hashes[i].read) {
            ++gone;
            std::fprintf(stderr, "Warning: %s: image %s: %s; its facts are kept as they were\n",
                         title.c_str(), paths[i].c_str(), hashes[i].problem.c_str());
            continue;
        }
        DiskFacts& f = changeFacts(box, *disks[i]);
        f.imageSize = hashes[i].image.size;
        f.crc32 = crc32Text(hashes[i].image.crc32);
        f.md5 = hashes[i].image.md5;
        f.sha1 = hashes[i].image.sha1;
        f.fileCrcs = hashes[i].files;
        f.fluxKept = fluxBeside(paths[i]);
        // Checksums need only the bytes, the damage map needs an image that opens as a FAT volume.
        // When it does not, the three damage and kind fields keep their earlier values.
        if (auto v = FatImageVolume::open(paths[i])) {
            f.damageKnown = true;
            f.damage = (*v)->damage();
            f.imageKind = (*v)->imageKind();
        }
        ++done;
        std::printf("%s\t%s\t%s\n", title.c_str(), f.sha1.c_str(), paths[i].c_str());
    }
    if (Status s = syncSidecar(box); !s.ok()) {
        std::fprintf(stderr, "Error: Cannot keep the facts: %s\n", s.reason.c_str());
        ctx.exitCode = kExitWriteFailed;
        return;
    }
    // Sent to stderr, so stdout carries nothing but the tab-separated lines of title, SHA-1 and
    // path.
    std::fprintf(stderr, "%d disks read again from their images, %d images not at hand\n", done,
                 gone);
}

} // namespace

void registerRehash(CLI::App& app, Context& ctx) {
    auto* cmd = app.add_subcommand(
        "rehash", "read the images of a box's disks again for the sidecar: checksums, each "
                  "file's CRC32, damage map, flux dumps beside them; the catalogue is not read "
                  "again and the box file is not changed");
    // The options are bound to these variables by reference and the callback runs after this
    // function has returned; the lambda's copies of the pointers keep them alive until then.
    auto box = std::make_shared<std::string>();
    auto jobs = std::make_shared<int>(0);
    cmd->add_option("BOX", *box, "storage-box file")->required();
    cmd->add_option("--jobs", *jobs, "images read at the same time; default: the number of cores")
        ->check(CLI::Range(1, 1024));
    cmd->callback([&ctx, box, jobs] { runRehash(ctx, *box, *jobs); });
}

void registerVerify(CLI::App& app, Context& ctx) {
    auto* cmd = app.add_subcommand(
        "verify", "check every disk read from an image against DAT files (Logiqx XML): a line "
                  "for each disk (title, verified / differs / unknown / bad dump, the DAT "
                  "entry, which files differ), then the sets of several disks and the titles "
                  "the DATs offer");
    auto a = std::make_shared<VerifyArgs>();
    cmd->add_option("BOX", a->box, "storage-box file")->required();
    cmd->add_option("--dat", a->dats, "DAT files")->required();
    cmd->add_flag("--retitle", a->retitle,
                  "give each disk found in a DAT its entry's name as title");
    cmd->add_option("--jobs", a->jobs, "images read at the same time; default: the number of cores")
        ->check(CLI::Range(1, 1024));
    cmd->callback([&ctx, a] { runVerify(ctx, *a); });
}

} // namespace floppex::cli
