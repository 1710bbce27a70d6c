// floppex-cli label and drives: the volume label of a disk image, a mounted medium or a
// drive letter, written with the rules of writing a title to the disk; the drive letters.
#include "cli/commands.h"
#include "cli/output.h"
#include "diskread/titles.h"
#include "diskread/volumelabel.h"
#include "platform/charset.h"
#include "platform/codepage.h"
#include "platform/drives.h"
#include "platform/fatformat.h"
#include "platform/openvolume.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace floppex::cli {
namespace {

struct LabelArgs {
    std::string drive, text;
    bool remove = false;
    int codePage = 0;
};

// The label a user typed, as the disk's bytes in its code page: upper case, "@"
// for ".", at most 11 bytes; std::nullopt, after saying which character the code page
// lacks, when it cannot be written there.
std::optional<std::string> labelBytes(std::string_view typed, int codePage) {
    // Upper-cased before the code page is applied: a byte of a double-byte character is
    // never a letter of its own.
    const std::string upper = utf8Upper(typed);
    std::string missing;
    std::optional<std::string> bytes = utf8ToCodePageExactly(upper, codePage, &missing);
    if (!bytes) {
        std::fprintf(stderr, "Error: The label cannot be written in code page %s: %s%s%s\n",
                     codePageTitle(codePage).c_str(), missing.empty() ? "it is not UTF-8" : "\"",
                     escapeControlsUtf8(missing).c_str(),
                     missing.empty() ? "" : "\" is not in it (choose one with --codepage)");
        return std::nullopt;
    }
    std::string label = labelFromTitle(*bytes, LabelCase::AsTyped);
    label.resize(wholeCharacterPrefix(label, fat::kLabelLength, codePage));
    return label;
}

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
    const int codePage = a.codePage != 0 ? a.codePage : defaultCodePage(ctx.profile);
    if (set) {
        std::optional<std::string> label = labelBytes(a.text, codePage);
        if (!label) {
            ctx.exitCode = kExitRefused;
            return;
        }
        if (!writeTitleToDisk(*volume, *label, TitlePair::Adding, ctx.port))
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
    std::printf("%s\n", label.found
                            ? escapeControlsUtf8(codePageToUtf8(label.text, codePage)).c_str()
                            : kNoLabel);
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
    cmd->add_option("--codepage", a->codePage,
                    "the disk's code page, in which the label is read and written (437, 850, "
                    "852, 866, 932 or 1252; default: the profile's CodePage, else 1252)")
        ->check(CLI::IsMember(std::vector<int>(knownCodePages().begin(), knownCodePages().end())));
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
