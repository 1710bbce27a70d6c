// The disk commands of a storage-box window: Add (menu, F2 and the drive buttons),
// Delete, Manual Update, Auto Update across the open boxes, and Change Disk Title.
// They run against the user-interface port and the drive services, so the whole flow of
// each command is decided here and the windows only show it.
#pragma once

#include "diskread/scanner.h"
#include "diskread/volumelabel.h"
#include "platform/profile.h"
#include "platform/result.h"
#include "platform/uiport.h"
#include "platform/volume.h"
#include "shell/boxdocument.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace floppex {

class FrameModel;

/// What the commands need of the drives and the scanner.
struct DiskServices {
    /// Enter drive root: the volume of the drive letter, or nullptr when it is not ready.
    std::function<std::unique_ptr<Volume>(char letter)> enterDrive;
    /// The volume of a folder or disk image named by its host path (UTF-8), or why there is
    /// none.
    std::function<Result<std::unique_ptr<Volume>>(const std::string& path)> enterPath;
    /// Drive ready: asks "Insert Disk or Select Another Drive" until the drive can be
    /// entered (its volume) or the user cancels (nullptr).
    std::function<std::unique_ptr<Volume>(char letter, UserInterfacePort& port)> driveReady;
    /// Scans the volume into a new record with this title; progress gets entries so far.
    std::function<std::unique_ptr<DiskRecord>(Volume&, const std::string& title, bool archCat,
                                              const std::function<void(int)>& progress,
                                              UserInterfacePort& port)>
        scan;
    /// Update disk: reads the disk anew into the record at index of box, carrying the old
    /// comments over and keeping its entry date, comment and icon file; the new record
    /// goes last in the DiskList with its saved flag clear. False when nothing changed.
    std::function<bool(StorageBox& box, int index, Volume&, bool archCat,
                       const std::function<void(int)>& progress, UserInterfacePort& port)>
        update;
    /// What the last scan or update learnt beyond the record (the image, its damage), for
    /// the box's facts; null when the services keep no report.
    std::shared_ptr<ScanReport> lastReport;
    /// Write title to disk with the retry question of its message pair.
    std::function<bool(Volume&, const std::string& label, TitlePair, UserInterfacePort&)>
        writeTitle;
    /// The current date and time, packed.
    std::function<PackedDateTime()> now;
    /// Called around a scan: the wait cursor and the progress of the window (optional).
    std::function<void(bool busy)> busy;
    std::function<void(int entries)> progress;
};

/// The drive services of this program: drive letters through the drive layer, the
/// scanner, the volume label functions.
DiskServices standardDiskServices(FrameModel& frame);

/// The Auto Update search text from a volume label: trailing blanks off, "@" as ".".
std::string searchTextFromLabel(std::string_view label);

/// Add disk from driveRoot ("A:\\" from the menu and F2, "a:\\" to "d:\\" from the buttons).
void addDisk(BoxDocument& box, const std::string& driveRoot, UserInterfacePort& port,
             DiskServices& services);
/// Add disk from a folder or disk image on the host (UTF-8 path), as Add does from a drive;
/// where Add would propose "No Label" the proposal is the folder's or file's name.
void addDiskFrom(BoxDocument& box, const std::string& path, UserInterfacePort& port,
                 DiskServices& services);
void deleteDisk(BoxDocument& box, UserInterfacePort& port);
void manualUpdate(BoxDocument& box, UserInterfacePort& port, DiskServices& services);
/// Auto Update: looks through every open box of the frame for the disk in the drive.
void autoUpdate(FrameModel& frame, UserInterfacePort& port, DiskServices& services);
void changeDiskTitle(BoxDocument& box, UserInterfacePort& port, DiskServices& services);
/// Disk | Open: the title whose disk window opens, or std::nullopt (and "Please Select
/// Disk" / "No Disk Selected") when no title is selected.
std::optional<std::string> diskToOpen(const BoxDocument& box, UserInterfacePort& port);
/// Makes the disk's title the selected line of its box (a key of the disk's window then
/// acts on that disk); false when the box no longer holds the record.
bool selectDisk(BoxDocument& box, const DiskRecord& disk);

/// A drive button (101 for A: to 104 for D:): adds from that drive to the active box, or
/// says that no box is open.
void driveButtonPressed(FrameModel& frame, int buttonId, UserInterfacePort& port,
                        DiskServices& services);

} // namespace floppex
