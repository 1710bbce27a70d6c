// floppex-cli scan and update: a drive catalogued into a storage box, or a catalogued
// disk read again, as Add and Update do without their dialogs.
#include "cli/commands.h"
#include "cli/openbox.h"
#include "diskread/diskupdate.h"
#include "diskread/titles.h"
#include "diskread/volumelabel.h"
#include "platform/charset.h"
#include "platform/openvolume.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace floppex::cli {
namespace {

// Progress on a terminal only, at most ten lines a second, overwritten in place.
class TerminalProgress {
public:
    TerminalProgress() : m_enabled(::isatty(STDERR_FILENO) == 1) {}
    ~TerminalProgress() { finish(); }
    ProgressCallback callback() {
        if (!m_enabled)
            return {};
        return [this](const ScanProgress& p) {
            auto now = std::chrono::steady_clock::now();
            if (now - m_last < std::chrono::milliseconds(100))
                return;
            m_last = now;
            std::string dir = cp1252ToUtf8(p.directory);
            std::fprintf(stderr, "\r\x1b[K%d entries  %s", p.entries, dir.c_str());
            m_shown = true;
        };
    }
    void finish() {
        if (m_shown)
            std::fprintf(stderr, "\r\x1b[K");
        m_shown = false;
    }

private:
    bool m_enabled;
    bool m_shown = false;
    std::chrono::steady_clock::time_point m_last{};
};

// What a missing box (without a catalogue twin to import) is to a command.
enum class MissingBox { New, Refused };

// Reads BOX into box.
bool loadBox(Context& ctx, const std::string& path, StorageBox& box, MissingBox missing) {
    std::error_code ec;
    box.path = std::filesystem::absolute(path, ec).string();
    bool exists = std::filesystem::exists(box.path, ec) ||
                  recogniseBoxFile(box.path) != BoxFormat::Unrecognised;
    if (!exists) {
        if (missing == MissingBox::Refused) {
            std::fprintf(stderr, "Error: No such storage box: %s\n", path.c_str());
            ctx.exitCode = kExitRefused;
            return false;
        }
        return true;
    }
    return openBox(path, box, ctx).grade() == ReadGrade::Ok;
}

std::unique_ptr<Volume> openDrive(Context& ctx, const std::string& drive) {
    std::string error;
    auto volume = openVolume(drive, ctx.profile, error);
    if (!volume) {
        std::fprintf(stderr, "Error: %s\n", error.c_str());
        ctx.exitCode = kExitBadInput;
        return nullptr;
    }
    if (!volume->ready()) {
        ctx.port.message("Insert Disk or Select Another Drive", "Drive Not Ready", Buttons::Ok,
                         Icon::Stop);
        ctx.exitCode = kExitBadInput;
        return nullptr;
    }
    return volume;
}

void reportLimits(const ScanReport& report) {
    std::string text = limitMessage(report);
    if (!text.empty())
        std::fprintf(stderr, "Warning: %s\n", text.c_str());
}

// The title Add proposes: counting on from the box's last disk when AutoInc is on, else
// the title from the volume label.
std::string proposedTitle(Context& ctx, const StorageBox& box, Volume& volume) {
    std::string last = box.disks.empty() ? std::string() : box.disks.back()->title.str();
    return proposeTitle(ctx.frame.autoInc, last, volume.readLabel());
}

struct ScanArgs {
    std::string drive, box, title;
    bool archives = false, noArchives = false;
    bool writeLabel = false;
};

ArchiveMode archiveMode(const Context& ctx, const ScanArgs& a) {
    if (a.archives)
        return ArchiveMode::Catalogue;
    if (a.noArchives)
        return ArchiveMode::Skip;
    return ctx.frame.archCat ? ArchiveMode::Catalogue : ArchiveMode::Skip;
}

void runScan(Context& ctx, const ScanArgs& a, bool titleGiven) {
    StorageBox box;
    if (!loadBox(ctx, a.box, box, MissingBox::New))
        return;
    auto volume = openDrive(ctx, a.drive);
    if (!volume)
        return;
    std::string title = titleGiven ? a.title : proposedTitle(ctx, box, *volume);
    title = utf8ToCp1252(title).substr(0, 20);
    if (title.empty()) {
        std::fprintf(stderr, "Error: The disk title is empty\n");
        ctx.exitCode = kExitRefused;
        return;
    }
    if (box.findDisk(title)) {
        ctx.port.message("This disk title already exists", "Error", Buttons::Ok, Icon::Information);
        ctx.exitCode = kExitRefused;
        return;
    }
    ScanOptions options;
    options.archives = archiveMode(ctx, a);
    TerminalProgress progress;
    options.progress = progress.callback();
    ScanReport report;
    auto disk = scanNewDisk(*volume, title, ctx.home, options, ctx.port, &report);
    progress.finish();
    reportLimits(report);
    int entries = disk->files.size();
    if (!appendDisk(box, std::move(disk))) {
        std::fprintf(stderr, "Error: The storage box already holds %d disks\n", kMaxListItems);
        ctx.exitCode = kExitRefused;
        return;
    }
    if (!saveOpenedBox(box, ctx, kExitBadInput))
        return;
    std::printf("Added disk \"%s\" (%d entries) to %s\n", cp1252ToUtf8(title).c_str(), entries,
                box.path.c_str());
    if (a.writeLabel) {
        // As Add does with WritetoDisk on; nobody is there to retry, so a failure gives up.
        ctx.port.okCancelAnswer = Answer::Cancel;
        if (!writeTitleToDisk(*volume, labelFromTitle(title, LabelCase::Upper), TitlePair::Adding,
                              ctx.port))
            ctx.exitCode = kExitRefused;
    }
}

void runUpdate(Context& ctx, const ScanArgs& a) {
    StorageBox box;
    if (!loadBox(ctx, a.box, box, MissingBox::Refused))
        return;
    std::string title = utf8ToCp1252(a.title);
    int index = box.indexOfDisk(title);
    if (index < 0) {
        std::fprintf(stderr, "Error: No disk titled \"%s\" in %s\n", a.title.c_str(), a.box.c_str());
        ctx.exitCode = kExitRefused;
        return;
    }
    auto volume = openDrive(ctx, a.drive);
    if (!volume)
        return;
    ScanOptions options;
    options.archives = archiveMode(ctx, a);
    TerminalProgress progress;
    options.progress = progress.callback();
    ScanReport report;
    updateDisk(box, index, *volume, ctx.home, options, ctx.port, &report);
    progress.finish();
    reportLimits(report);
    if (!saveOpenedBox(box, ctx, kExitBadInput))
        return;
    std::printf("Updated disk \"%s\" (%d entries) in %s\n",
                cp1252ToUtf8(box.disks.back()->title.view()).c_str(), box.disks.back()->files.size(),
                box.path.c_str());
}

void addArchiveFlags(CLI::App* cmd, ScanArgs& a) {
    auto* on = cmd->add_flag("--archives", a.archives, "list the members of archive files");
    auto* off = cmd->add_flag("--no-archives", a.noArchives, "catalogue archives as plain files");
    on->excludes(off);
}

} // namespace

void registerScan(CLI::App& app, Context& ctx) {
    auto* cmd = app.add_subcommand("scan", "catalogue a drive (a directory, a FAT disk image or a drive letter) as a new disk of a box");
    auto a = std::make_shared<ScanArgs>();
    cmd->add_option("DRIVE", a->drive,
                    "the disk: a directory, a FAT disk image, or a drive letter (A:)")
        ->required();
    cmd->add_option("--box", a->box, "storage box to append to (created when missing)")->required();
    auto* title = cmd->add_option("--title", a->title, "disk title (default: the proposal of Add)");
    addArchiveFlags(cmd, *a);
    cmd->add_flag("--write-label", a->writeLabel,
                  "write the title to the disk as its volume label after adding it");
    cmd->callback([&ctx, a, title] { runScan(ctx, *a, title->count() > 0); });

    auto* up = app.add_subcommand("update", "read a catalogued disk again from a drive");
    up->add_option("BOX", a->box, "storage box")->required();
    up->add_option("--title", a->title, "title of the disk to update")->required();
    up->add_option("DRIVE", a->drive, "the disk: a directory, a FAT disk image, or a drive letter")
        ->required();
    addArchiveFlags(up, *a);
    up->callback([&ctx, a] { runUpdate(ctx, *a); });
}

} // namespace floppex::cli
