// The drive services of the program: drive letters through the drive table, the scanner,
// the update of a disk and the volume label commands.
#include "shell/diskcommands.h"

#include "catalogue/damage.h"
#include "diskread/diskupdate.h"
#include "diskread/scanfacts.h"
#include "diskread/titles.h"
#include "diskread/volumelabel.h"
#include "platform/openvolume.h"
#include "shell/framemodel.h"

namespace floppex {

// Builds the set of functions through which the disk commands reach drives, paths, the scanner and
// the label writer. One drive opener serves both the plain and the asking way into a drive, and it
// turns any failure to open into nullptr. A scan or an update runs, fills the shared report and
// then shows the messages drawn from that report. The profile is held by pointer, so the frame's
// profile must outlive the returned services, while the home path is a copy.
DiskServices standardDiskServices(FrameModel& frame) {
    DiskServices s;
    Profile* profile = &frame.profile();
    std::string home = frame.home();
    // A letter that stands for nothing readable is a drive that is not ready.
    DriveOpener open = [profile](char letter) -> std::unique_ptr<Volume> {
        auto opened = openDriveVolume(letter, *profile);
        return opened ? std::move(*opened) : nullptr;
    };
    s.enterDrive = [open](char letter) { return enterDriveRoot(letter, open); };
    s.enterPath = [](const std::string& path) { return openPathVolume(path); };
    s.driveReady = [open](char letter, UserInterfacePort& port) {
        return floppex::driveReady(letter, open, port);
    };
    auto optionsFor = [](bool archCat, const std::function<void(int)>& progress) {
        ScanOptions options;
        options.archives = archCat ? ArchiveMode::Catalogue : ArchiveMode::Skip;
        // The callback is captured by value because the options are returned from here and used
        // after this call has ended.
        options.progress = [progress](const ScanProgress& p) { progress(p.entries); };
        return options;
    };
    auto reportLimits = [](const ScanReport& report, UserInterfacePort& port) {
        std::string text = limitMessage(report);
        if (!text.empty()) port.message(text, "Floppex", Buttons::Ok, Icon::Information);
        std::string damage = damageWarning(report.damage);
        if (!damage.empty()) port.message(damage, "Floppex", Buttons::Ok, Icon::Exclamation);
    };
    // One report serves both scan and update, and lastReport hands the same object to the caller.
    // What it says therefore belongs to the latest run, and must be read before the next one.
    auto last = std::make_shared<ScanReport>();
    s.lastReport = last;
    s.scan = [home, optionsFor, reportLimits,
              last](Volume& v, const std::string& title, bool archCat,
                    const std::function<void(int)>& progress, UserInterfacePort& port) {
        auto disk = scanNewDisk(v, title, home, optionsFor(archCat, progress), port, last.get());
        reportLimits(*last, port);
        return disk;
    };
    s.update = [home, optionsFor, reportLimits,
                last](StorageBox& box, int index, Volume& v, bool archCat,
                      const std::function<void(int)>& progress, UserInterfacePort& port) {
        bool ok = updateDisk(box, index, v, home, optionsFor(archCat, progress), port, last.get());
        reportLimits(*last, port);
        // Facts are kept only after a successful update, when the new record stands last in the
        // DiskList. After a false result, back() would name a disk these facts do not belong to.
        if (ok) keepScanFacts(box, *box.disks.back(), *last);
        return ok;
    };
    s.writeTitle = [](Volume& v, const std::string& label, TitlePair pair,
                      UserInterfacePort& port) { return writeTitleToDisk(v, label, pair, port); };
    return s;
}

} // namespace floppex
