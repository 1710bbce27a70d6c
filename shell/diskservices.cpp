// The drive services of the program: drive letters through the drive table, the scanner,
// the update of a disk and the volume label commands.
#include "shell/diskcommands.h"

#include "diskread/diskupdate.h"
#include "diskread/titles.h"
#include "diskread/volumelabel.h"
#include "platform/drives.h"
#include "platform/fatimage.h"
#include "platform/hostvolume.h"
#include "shell/framemodel.h"

namespace floppex {

std::unique_ptr<Volume> openDriveVolume(char letter, const Profile& profile) {
    DriveTable table = DriveTable::build(profile);
    const Drive* drive = table.find(letter);
    if (!drive) return nullptr;
    std::unique_ptr<Volume> volume;
    if (drive->kind == DriveKind::Image) {
        std::string error;
        volume = FatImageVolume::open(drive->path, error);
    } else if (drive->kind == DriveKind::Directory) {
        volume = std::make_unique<HostVolume>(drive->path);
        // Mounted media carry their label on the device.
        if (!drive->fromProfile) volume = withMountedDeviceLabel(std::move(volume), drive->path);
    }
    if (!volume || !volume->ready()) return nullptr;
    return volume;
}

DiskServices standardDiskServices(FrameModel& frame) {
    DiskServices s;
    Profile* profile = &frame.profile();
    std::string home = frame.home();
    s.enterDrive = [profile](char letter) {
        return enterDriveRoot(letter, [profile](char l) { return openDriveVolume(l, *profile); });
    };
    s.driveReady = [profile](char letter, UserInterfacePort& port) {
        return floppex::driveReady(
            letter, [profile](char l) { return openDriveVolume(l, *profile); }, port);
    };
    s.titleFromLabel = [](Volume& v) {
        VolumeLabelText label = readVolumeLabel(v);
        return titleFromLabel(label.found ? std::optional<std::string>(label.text) : std::nullopt);
    };
    s.nextTitle = [](const std::string& previous, UserInterfacePort&) {
        return nextTitle(previous);
    };
    auto optionsFor = [](bool archCat, const std::function<void(int)>& progress) {
        ScanOptions options;
        options.archives = archCat ? ArchiveMode::Catalogue : ArchiveMode::Skip;
        options.progress = [progress](const ScanProgress& p) { progress(p.entries); };
        return options;
    };
    auto reportLimits = [](const ScanReport& report, UserInterfacePort& port) {
        std::string text = limitMessage(report);
        if (!text.empty()) port.message(text, "Floppex", Buttons::Ok, Icon::Information);
    };
    s.scan = [home, optionsFor, reportLimits](Volume& v, const std::string& title, bool archCat,
                                              const std::function<void(int)>& progress,
                                              UserInterfacePort& port) {
        ScanReport report;
        auto disk = scanNewDisk(v, title, home, optionsFor(archCat, progress), port, &report);
        reportLimits(report, port);
        return disk;
    };
    s.update = [home, optionsFor, reportLimits](StorageBox& box, int index, Volume& v, bool archCat,
                                                const std::function<void(int)>& progress,
                                                UserInterfacePort& port) {
        ScanReport report;
        bool ok = updateDisk(box, index, v, home, optionsFor(archCat, progress), port, &report);
        reportLimits(report, port);
        return ok;
    };
    s.writeTitle = [](Volume& v, const std::string& label, LabelMessages pair,
                      UserInterfacePort& port) {
        return writeTitleToDisk(
            v, label, pair == LabelMessages::Adding ? TitlePair::Adding : TitlePair::Changing,
            port);
    };
    return s;
}

} // namespace floppex
