// floppex-cli label and drives: the volume label of a disk image, a mounted medium or a
// drive letter, written with the rules of writing a title to the disk; the drive letters.
#include "cli/commands.h"
#include "cli/output.h"
#include "diskread/titles.h"
#include "diskread/volumelabel.h"
#include "platform/charset.h"
#include "platform/drives.h"
#include "platform/openvolume.h"

#include <cstdio>

namespace floppex::cli {
namespace {

struct LabelArgs {
    std::string drive, text;
    bool remove = false;
};

void runLabel(Context& ctx, const LabelArgs& a, bool set) {
    auto opened = openVolume(a.drive, ctx.profile);
    if (!opened) {
        std::fprintf(stderr, "Error: %s\n", opened.status.reason.c_str());
        ctx.exitCode = kExitBadInput;
        return;
    }
    Volume* volume = opened->get();
    // Nobody sits at the retry question: a failed write gives up at once.
    ctx.port.okCancelAnswer = Answer::Cancel;
    if (set) {
        std::string label = labelFromTitle(utf8ToCp1252(a.text), LabelCase::Upper);
        if (!writeTitleToDisk(*volume, label, TitlePair::Adding, ctx.port))
            ctx.exitCode = kExitRefused;
        return;
    }
    if (a.remove) {
        if (!readVolumeLabel(*volume).found) return; // nothing to delete
        if (std::string refusal = volume->labelWriteRefusal(); !refusal.empty()) {
            ctx.port.message(refusal, messagePair(TitlePair::Changing).caption, Buttons::Ok,
                             Icon::Stop, Owner::Frame);
            ctx.exitCode = kExitRefused;
            return;
        }
        if (!deleteVolumeLabel(*volume)) {
            MessagePair m = messagePair(TitlePair::Changing);
            ctx.port.message(m.text, m.caption, Buttons::Ok, Icon::None, Owner::Frame);
            ctx.exitCode = kExitRefused;
        }
        return;
    }
    VolumeLabelText label = readVolumeLabel(*volume);
    std::printf("%s\n", label.found ? shownText(label.text).c_str() : kNoLabel);
}

} // namespace

void registerLabel(CLI::App& app, Context& ctx) {
    auto* cmd = app.add_subcommand(
        "label", "print a disk's volume label (11 characters, or \"No Label\"), or change it");
    auto a = std::make_shared<LabelArgs>();
    cmd->add_option("DRIVE", a->drive, "the disk: a FAT disk image, a directory or a drive letter")
        ->required();
    auto* set = cmd->add_option(
        "--set", a->text, "write TEXT as the label: upper case, \"@\" for \".\", 11 characters");
    auto* del = cmd->add_flag("--delete", a->remove, "delete the label");
    set->excludes(del);
    cmd->callback([&ctx, a, set] { runLabel(ctx, *a, set->count() > 0); });
}

namespace {

const char* kindText(DriveKind kind) {
    switch (kind) {
    case DriveKind::Directory:
        return "directory";
    case DriveKind::Image:
        return "image";
    case DriveKind::Missing:
        break;
    }
    return "missing";
}

} // namespace

void registerDrives(CLI::App& app, Context& ctx) {
    auto* cmd = app.add_subcommand(
        "drives", "list the drive letters (profile section [Drives], then mounted removable "
                  "media) and the removable drives A: to D: that get drive buttons");
    cmd->callback([&ctx] {
        DriveTable table = DriveTable::build(ctx.profile);
        for (const Drive& d : table.drives())
            std::printf("%c:\t%s\t%s%s%s\n", d.letter, d.path.c_str(), kindText(d.kind),
                        d.removable ? "\tremovable" : "",
                        table.ready(d.letter) ? "" : "\tnot ready");
        std::string buttons;
        for (char c : table.removableDrives())
            buttons += std::string(buttons.empty() ? "" : " ") + c + ":";
        std::printf("Drive buttons: %s\n", buttons.empty() ? "none" : buttons.c_str());
    });
}

} // namespace floppex::cli
