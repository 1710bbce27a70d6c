// floppex-cli scan and update: a drive catalogued into a storage box, or a catalogued
// disk read again, as Add and Update do without their dialogs.
#include "catalogue/damage.h"
#include "cli/boxlock.h"
#include "cli/changes.h"
#include "cli/commands.h"
#include "cli/openbox.h"
#include "cli/output.h"
#include "cli/progressline.h"
#include "diskread/diskupdate.h"
#include "diskread/scanfacts.h"
#include "diskread/titles.h"
#include "diskread/volumelabel.h"
#include "platform/charset.h"
#include "platform/openvolume.h"

#include <cstdio>
#include <filesystem>

namespace floppex::cli {
namespace {

// The entries so far and the folder being read, on a terminal only.
class TerminalProgress {
public:
    ProgressCallback callback() {
        if (!m_line.enabled()) return {};
        return [this](const ScanProgress& p) {
            m_line.show(std::to_string(p.entries) + " entries  " + shownText(p.directory));
        };
    }
    void finish() { m_line.clear(); }

private:
    ProgressLine m_line;
};

// What a missing box (without a catalogue twin to import) is to a command.
enum class MissingBox { New, Refused };

// Reads BOX into box.
bool loadBox(Context& ctx, const std::string& path, StorageBox& box, MissingBox missing,
             ReadDepth depth = ReadDepth::Whole) {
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
    return openBox(path, box, ctx, depth).grade() == ReadGrade::Ok;
}

std::unique_ptr<Volume> openDrive(Context& ctx, const std::string& drive) {
    auto opened = openVolume(drive, ctx.profile);
    if (!opened) {
        std::fprintf(stderr, "Error: %s\n", opened.status.reason.c_str());
        ctx.exitCode = kExitBadInput;
        return nullptr;
    }
    std::unique_ptr<Volume> volume = std::move(*opened);
    if (!volume->ready()) {
        ctx.port.message("Insert Disk or Select Another Drive", "Drive Not Ready", Buttons::Ok,
                         Icon::Stop);
        ctx.exitCode = kExitBadInput;
        return nullptr;
    }
    return volume;
}

void reportLimits(const ScanReport& report) {
    for (const std::string& text : {limitMessage(report), damageWarning(report.damage)})
        if (!text.empty()) std::fprintf(stderr, "Warning: %s\n", shownText(text).c_str());
}

// The title Add proposes; a command line has no run to remember the last title added in,
// so it counts on from the box's last disk.
std::string proposedTitle(Context& ctx, const StorageBox& box, Volume& volume) {
    std::string last = box.disks.empty() ? std::string() : box.disks.back()->title.str();
    return proposeTitle(numberingOf(ctx.frame.autoInc), last, volume);
}

struct ScanArgs {
    std::string drive, box, title;
    bool titleGiven = false;
    bool archives = false, noArchives = false;
    bool writeLabel = false;
    bool changes = false;
    int codePage = 0;
};

ArchiveMode archiveMode(const Context& ctx, const ScanArgs& a) {
    if (a.archives) return ArchiveMode::Catalogue;
    if (a.noArchives) return ArchiveMode::Skip;
    return ctx.frame.archCat ? ArchiveMode::Catalogue : ArchiveMode::Skip;
}

// A read of the disk as the command line runs it: the archive setting of the options or the
// profile, a progress line on a terminal, and the limits it hit told once at its end.
class CommandScan {
public:
    CommandScan(const Context& ctx, const ScanArgs& a) {
        m_options.archives = archiveMode(ctx, a);
        m_options.progress = m_progress.callback();
    }
    const ScanOptions& options() const { return m_options; }
    ScanReport* report() { return &m_report; }
    void finish() {
        m_progress.finish();
        reportLimits(m_report);
    }

private:
    TerminalProgress m_progress;
    ScanOptions m_options;
    ScanReport m_report;
};

// Whether a title may be given to a new disk; says why not.
bool titleAccepted(Context& ctx, TitleCheck check) {
    switch (check) {
    case TitleCheck::Ok:
        return true;
    case TitleCheck::Empty:
        std::fprintf(stderr, "Error: The disk title is empty\n");
        break;
    case TitleCheck::Duplicate:
    case TitleCheck::ControlCharacter:
        ctx.port.messageBox(*titleCheckMessage(check));
        break;
    }
    ctx.exitCode = kExitRefused;
    return false;
}

bool addDisk(Context& ctx, StorageBox& box, std::unique_ptr<DiskRecord> disk) {
    if (appendDisk(box, std::move(disk))) return true;
    std::fprintf(stderr, "Error: The storage box already holds %d disks\n", kMaxListItems);
    ctx.exitCode = kExitRefused;
    return false;
}

void runScan(Context& ctx, const ScanArgs& a) {
    auto lock = lockBox(ctx, a.box);
    if (!lock) return;
    // A new disk goes after the others: their headers are all that is read (the titles),
    // and the save appends it to the file.
    StorageBox box;
    if (!loadBox(ctx, a.box, box, MissingBox::New, ReadDepth::Headers)) return;
    auto volume = openDrive(ctx, a.drive);
    if (!volume) return;
    std::string title;
    if (!titleAccepted(ctx, checkNewTitle(box,
                                          a.titleGiven ? utf8ToCp1252(a.title)
                                                       : proposedTitle(ctx, box, *volume),
                                          title)))
        return;
    CommandScan scan(ctx, a);
    auto disk = scanNewDisk(*volume, title, ctx.home, scan.options(), ctx.port, scan.report());
    scan.finish();
    int entries = disk->files.size();
    if (!addDisk(ctx, box, std::move(disk))) return;
    if (box.headersOnly && !canAppendNewDisks(box)) {
        // The file is not as it was read (another program wrote it): the disk goes into
        // the box as the file now holds it, read whole.
        disk = std::move(box.disks.items().back());
        StorageBox whole;
        if (!loadBox(ctx, a.box, whole, MissingBox::New)) return;
        std::string again;
        if (!titleAccepted(ctx, checkNewTitle(whole, title, again))) return;
        box = std::move(whole);
        if (!addDisk(ctx, box, std::move(disk))) return;
    }
    keepScanFacts(box, *box.disks.back(), *scan.report(), a.codePage);
    if (!saveOpenedBox(box, ctx, kExitWriteFailed)) return;
    std::printf("Added disk \"%s\" (%d entries) to %s\n", shownText(title).c_str(), entries,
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
    auto lock = lockBox(ctx, a.box);
    if (!lock) return;
    StorageBox box;
    if (!loadBox(ctx, a.box, box, MissingBox::Refused)) return;
    std::string title = utf8ToCp1252(a.title);
    int index = box.indexOfDisk(title);
    if (index < 0) {
        std::fprintf(stderr, "Error: No disk titled \"%s\" in %s\n", a.title.c_str(),
                     a.box.c_str());
        ctx.exitCode = kExitRefused;
        return;
    }
    auto volume = openDrive(ctx, a.drive);
    if (!volume) return;
    CommandScan scan(ctx, a);
    DiskChanges changes;
    updateDisk(box, index, *volume, ctx.home, scan.options(), ctx.port, scan.report(), &changes);
    scan.finish();
    keepScanFacts(box, *box.disks.back(), *scan.report());
    if (!saveOpenedBox(box, ctx, kExitWriteFailed)) return;
    std::printf("Updated disk \"%s\" (%d entries) in %s\n",
                shownText(box.disks.back()->title.view()).c_str(), box.disks.back()->files.size(),
                box.path.c_str());
    printChanges(changes, a.changes);
}

void addArchiveFlags(CLI::App* cmd, ScanArgs& a) {
    auto* on = cmd->add_flag("--archives", a.archives, "list the members of archive files");
    auto* off = cmd->add_flag("--no-archives", a.noArchives, "catalogue archives as plain files");
    on->excludes(off);
}

} // namespace

void registerScan(CLI::App& app, Context& ctx) {
    auto* cmd = app.add_subcommand("scan", "catalogue a drive (a directory, a FAT disk image or a "
                                           "drive letter) as a new disk of a box");
    auto a = std::make_shared<ScanArgs>();
    cmd->add_option("DRIVE", a->drive,
                    "the disk: a directory, a FAT disk image, or a drive letter (A:)")
        ->required();
    cmd->add_option("--box", a->box, "storage box to append to (created when missing)")->required();
    auto* title = cmd->add_option("--title", a->title, "disk title (default: the proposal of Add)");
    addArchiveFlags(cmd, *a);
    addCodePageOption(cmd, a->codePage);
    cmd->add_flag("--write-label", a->writeLabel,
                  "write the title to the disk as its volume label after adding it");
    addWaitOption(*cmd, ctx);
    cmd->callback([&ctx, a, title] {
        a->titleGiven = title->count() > 0;
        runScan(ctx, *a);
    });

    auto* up = app.add_subcommand("update", "read a catalogued disk again from a drive");
    up->add_option("BOX", a->box, "storage box")->required();
    up->add_option("--title", a->title, "title of the disk to update")->required();
    up->add_option("DRIVE", a->drive, "the disk: a directory, a FAT disk image, or a drive letter")
        ->required();
    addArchiveFlags(up, *a);
    addWaitOption(*up, ctx);
    up->add_flag("--changes", a->changes,
                 "list what changed as TAB-separated lines: + added, - removed, ~ changed (size "
                 "or date), ! a comment left without a file; then the folder and the name");
    up->callback([&ctx, a] { runUpdate(ctx, *a); });
}

} // namespace floppex::cli
