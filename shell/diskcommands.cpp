// The disk commands' flows: questions, title checks, list and box updates.
#include "shell/diskcommands.h"

#include "diskread/imageshelf.h"
#include "diskread/scanfacts.h"
#include "diskread/titles.h"
#include "diskread/volumelabel.h"
#include "platform/charset.h"
#include "shell/changelist.h"
#include "shell/framemodel.h"
#include "shell/statustexts.h"

#include <algorithm>
#include <filesystem>

namespace floppex {

namespace {

// Runs the commands that add, update, delete, find and retitle the disks of an open storage box.
// Questions go through the port and disk access through the services; the results then go to the
// box's records, its title list and its view, which have to stay in step. The title list has its
// own line numbers, so a selected title is looked up among the records before a record is touched.
// Cancelling a dialog returns before any record changes.
constexpr const char* kDriveNotReady = "Drive Not Ready";
constexpr const char* kAddDiskCaption = "Add Disk to Storage Box";

// The root directory as the Add Disk dialog's list shows it: files in lower case,
// directories in brackets.
std::vector<std::string> rootListing(Volume& volume) {
    std::vector<DirEntry> entries;
    volume.list("\\", entries);
    std::vector<std::string> lines;
    for (const DirEntry& e : entries) {
        if (e.attribute & attr::VolumeLabel) continue;
        lines.push_back(e.attribute & attr::Directory ? "[" + asciiLower(e.name) + "]"
                                                      : asciiLower(e.name));
    }
    return lines;
}

// Shows the busy state for as long as the object lives. The destructor ends it on every way out,
// exceptions included, so callers put it in an inner block that closes before the next message or
// dialog.
class BusyScope {
public:
    explicit BusyScope(DiskServices& s) : m_s(s) {
        if (m_s.busy) m_s.busy(true);
    }
    ~BusyScope() {
        if (m_s.busy) m_s.busy(false);
    }

private:
    DiskServices& m_s;
};

// Falls back to a function that does nothing, so the reading code can be given a callable whether
// or not progress is shown.
std::function<void(int)> progressOf(DiskServices& s) {
    return s.progress ? s.progress : [](int) {};
}

PackedDateTime nowOf(DiskServices& s) {
    return s.now ? s.now() : packLocalTime(std::time(nullptr));
}

// Leads from a line of the title list to its record. Titles are compared exactly, case included;
// the first match counts, and -1 means that no record has the title.
int findDiskExact(const StorageBox& box, std::string_view title) {
    for (int i = 0; i < box.disks.size(); ++i)
        if (box.disks[i]->title.view() == title) return i;
    return -1;
}

// Update disk: the box's report windows and the disk's own window close first, as they
// show the record that the update replaces.
void updateDisk(BoxDocument& box, int index, Volume& volume, DiskServices& services,
                UserInterfacePort& port) {
    box.view().closeReportWindows();
    // This has to come before the copy below: a disk window keeps its comment into the record as
    // it closes, so the copy includes that text.
    box.view().closeDiskWindow(*box.box().disks[index]);
    // The old reading, kept to tell what the new one changed.
    DiskRecord old = *box.box().disks[index];
    bool updated = false;
    {
        BusyScope busy(services);
        updated = services.update(box.box(), index, volume, box.frame().settings().archCat,
                                  progressOf(services), port);
    }
    if (!updated) return;
    // After a successful update the new record is the last one in the box, so index must not be
    // used for it any more.
    DiskChanges changes = diskChanges(old, *box.box().disks.back());
    box.frame().showStatus(updatedStatus(old.title.view(), changes));
    if (changes.anything())
        port.changeListDialog(
            changeListRequest(old.title.view(), changes, box.frame().system().dateOrder));
}

} // namespace

// Makes a volume label comparable with titles: padding at the end goes and each '@' becomes a dot,
// so "GAMES@2   " gives "GAMES.2".
std::string searchTextFromLabel(std::string_view label) {
    std::string s(label);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    std::replace(s.begin(), s.end(), '@', '.');
    return s;
}

namespace {

// Add from a volume entered already: the proposal, the Add Disk dialog until a good title,
// the scan, and the label written when asked. where names the disk in the status bar
// ("A:", or a dropped file's name); nameTitle is proposed in place of "No Label".
void addFromVolume(BoxDocument& box, Volume& volume, const std::string& where,
                   const std::string& nameTitle, UserInterfacePort& port, DiskServices& services) {
    FrameModel& frame = box.frame();
    FrameSettings& settings = frame.settings();
    // The desktop program counts on from the last title added in this run.
    std::string lastTitle = settings.lastTitle.str();
    std::string proposal = proposeTitle(numberingOf(settings.autoInc), lastTitle, volume);
    // Stored back at once, so a change that the proposal makes to the last title stays even when
    // the dialog is cancelled.
    settings.lastTitle = lastTitle;
    if (proposal == kNoLabel && !nameTitle.empty()) proposal = nameTitle;

    AddDiskRequest request{proposal, settings.autoInc, settings.writeToDisk, settings.archCat,
                           rootListing(volume)};
    std::string title;
    // Only Cancel or an accepted title leaves the loop. Each round puts the answers back into the
    // request, so the dialog reopens with what the user chose.
    for (;;) {
        std::optional<AddDiskAnswer> answer = port.addDiskDialog(request);
        if (!answer) return;
        // OK writes the three settings whatever becomes of the title.
        settings.autoInc = answer->autoInc;
        settings.writeToDisk = answer->writeToDisk;
        settings.archCat = answer->archCat;
        Profile& profile = frame.profile();
        profile.writeString(kSection, "AutoInc", boolText(answer->autoInc));
        profile.writeString(kSection, "WritetoDisk", boolText(answer->writeToDisk));
        profile.writeString(kSection, "ArchCat", boolText(answer->archCat));
        request.autoInc = answer->autoInc;
        request.writeToDisk = answer->writeToDisk;
        request.archCat = answer->archCat;

        TitleCheck check = checkNewTitle(box.box(), answer->title, title);
        // Taken over before the result is looked at, so a refused title is what the dialog shows
        // next.
        request.title = title;
        if (check == TitleCheck::Ok) break;
        if (auto m = titleCheckMessage(check)) port.messageBox(*m);
    }
    // Set before the scan, so the next proposal counts on from this title even if the scan fails.
    settings.lastTitle = title;

    std::unique_ptr<DiskRecord> disk;
    {
        BusyScope busy(services);
        disk = services.scan(volume, title, settings.archCat, progressOf(services), port);
    }
    if (!disk) return;
    // Counted now because the record is moved into the box below and disk is empty after that.
    int entries = disk->files.size();
    PackedDateTime now = nowOf(services);
    disk->entryDate = now;
    disk->updateDate = now;
    // A full box refuses the record. The title list is changed only after this succeeds, so it
    // gets no line without a record.
    if (!box.box().disks.append(std::move(disk))) {
        port.message("This storage box holds as many disks as it can", "Error", Buttons::Ok,
                     Icon::Stop);
        return;
    }
    // The facts are tied to the record in its final place, which is the last one after the append.
    if (services.lastReport)
        keepScanFacts(box.box(), *box.box().disks.back(), *services.lastReport);
    int line = box.titles().add(title);
    box.titles().select(line);
    box.box().clean = false;
    box.view().titlesChanged();
    box.menuUpdate();
    std::string status = addedStatus(title, entries);
    frame.showStatus(status);

    // The label is written last. The disk is in the box by then, so a failed write changes only
    // the status text.
    if (settings.writeToDisk) {
        std::string label = labelFromTitle(title, LabelCase::Upper);
        bool written = services.writeTitle(volume, label, TitlePair::Adding, port);
        frame.showStatus(status + ". " + labelStatus(where, label, written));
    }
}

} // namespace

void addDisk(BoxDocument& box, const std::string& driveRoot, UserInterfacePort& port,
             DiskServices& services) {
    // Only the first character of the root counts: "b:\" gives drive B, and an empty root means
    // the default drive.
    char letter =
        asciiUpper(driveRoot.empty() ? box.frame().settings().defaultDrive : driveRoot[0]);
    std::unique_ptr<Volume> volume = services.enterDrive(letter);
    if (!volume) {
        port.message("Insert Disk or Select Another Drive", kDriveNotReady, Buttons::Ok,
                     Icon::Stop);
        return;
    }
    addFromVolume(box, *volume, std::string(1, letter) + ":", "", port, services);
}

void addDiskFrom(BoxDocument& box, const std::string& path, UserInterfacePort& port,
                 DiskServices& services) {
    const std::filesystem::path p(path);
    // A path ending in a separator has an empty filename, so the name comes from its parent:
    // "/disks/games/" gives "games".
    const std::string name =
        p.filename().empty() ? p.parent_path().filename().string() : p.filename().string();
    // Starts as a failure, so without an enterPath service the user gets the same message as for a
    // path that cannot be opened.
    Result<std::unique_ptr<Volume>> opened = Status::failure(status::InitError, path);
    if (services.enterPath) opened = services.enterPath(path);
    // Three cases end here: opening failed, it gave no volume, or the volume is not ready. Only
    // the first has a status text to show.
    if (!opened || !*opened || !(*opened)->ready()) {
        std::string why = opened ? "it cannot be read" : opened.status.text();
        port.message(utf8ToCp1252(name) + " cannot be added as a disk:\n" + utf8ToCp1252(why),
                     kAddDiskCaption, Buttons::Ok, Icon::Stop);
        return;
    }
    std::error_code ec;
    // With ec, a failed query counts as "not a folder" instead of throwing, and the title is then
    // made from a file name.
    const bool folder = std::filesystem::is_directory(p, ec);
    addFromVolume(box, **opened, utf8ToCp1252(name),
                  folder ? titleFromFolderName(name) : titleFromFileName(name), port, services);
}

void deleteDisk(BoxDocument& box, UserInterfacePort& port) {
    std::string title = box.titles().selectedTitle();
    if (box.titles().selected() < 0) {
        port.message("Please Select Volume to Delete", "No Volume Selected");
        return;
    }
    if (port.message(title + " will be deleted", "", Buttons::OkCancel, Icon::Information) !=
        Answer::Ok)
        return;
    // The windows that show the record close while it still exists: a disk window keeps
    // its comment into the record as it closes.
    int index = findDiskExact(box.box(), title);
    box.view().closeReportWindows();
    // A title without a record still loses its line in the list below.
    if (index >= 0) {
        box.view().closeDiskWindow(*box.box().disks[index]);
        box.box().disks.removeAt(index);
    }
    // Removed by the list's own selection, since index counts records and may differ from the
    // line.
    box.titles().removeAt(box.titles().selected());
    box.box().clean = false;
    box.view().titlesChanged();
    box.menuUpdate();
    box.frame().showStatus(deletedStatus(title));
}

// Updates the record of the selected title from the default drive. The choice of disk is the
// user's: no label is compared here, unlike in autoUpdate.
void manualUpdate(BoxDocument& box, UserInterfacePort& port, DiskServices& services) {
    if (box.titles().selected() < 0) {
        port.message("Please Select Disk to Update", "No Disk Selected");
        return;
    }
    std::string title = box.titles().selectedTitle();
    std::unique_ptr<Volume> volume =
        services.enterDrive(asciiUpper(box.frame().settings().defaultDrive));
    if (!volume) {
        port.message("Please insert " + title, kDriveNotReady, Buttons::Ok, Icon::Stop);
        return;
    }
    int index = findDiskExact(box.box(), title);
    if (index >= 0) updateDisk(box, index, *volume, services, port);
}

void autoUpdate(FrameModel& frame, UserInterfacePort& port, DiskServices& services) {
    std::unique_ptr<Volume> volume = services.enterDrive(asciiUpper(frame.settings().defaultDrive));
    if (!volume) {
        port.message("Please insert disk in default drive", kDriveNotReady, Buttons::Ok,
                     Icon::Stop);
        return;
    }
    // The label as the disk commands know it: its 11 characters, as Add made titles of it.
    VolumeLabelText label = readVolumeLabel(*volume);
    // Both sides are put in upper case and the label may stand anywhere in a title: "GAMES.2"
    // finds "My Games.2". A disk without a label searches for "NO LABEL".
    std::string search = asciiUpper(searchTextFromLabel(label.found ? label.text : "No Label"));

    // A copy of the list: bringing a window forward may reorder nothing, but an update
    // must not disturb the walk.
    std::vector<BoxDocument*> boxes = frame.openBoxes();
    for (BoxDocument* box : boxes) {
        StorageBox& sb = box->box();
        // Each match is offered in turn, through all open boxes. No goes on to the next match; Yes
        // and Cancel end the command.
        for (int i = 0; i < sb.disks.size(); ++i) {
            std::string title = sb.disks[i]->title.str();
            if (asciiUpper(title).find(search) == std::string::npos) continue;
            box->view().bringToFront();
            box->titles().select(box->titles().indexOf(title));
            box->view().titlesChanged();
            Answer a = port.message("Is this the correct disk to update?", "", Buttons::YesNoCancel,
                                    Icon::Question);
            if (a == Answer::Yes) {
                // The return must follow directly, as an update rearranges the records that this
                // loop is counting through.
                updateDisk(*box, i, *volume, services, port);
                return;
            }
            if (a == Answer::Cancel) return;
        }
    }
    // Also reached when titles did match but the user answered No to each.
    port.message("Please choose manual update", "Disk Label does not match any Disk Titles",
                 Buttons::Ok, Icon::Information);
}

std::optional<std::string> diskToOpen(const BoxDocument& box, UserInterfacePort& port) {
    if (box.titles().selected() < 0) {
        port.message("Please Select Disk", "No Disk Selected");
        return std::nullopt;
    }
    return box.titles().selectedTitle();
}

// Looks for the record by its address, not its title, so a record of another box gives false even
// if the titles are equal.
bool selectDisk(BoxDocument& box, const DiskRecord& disk) {
    for (const auto& d : box.box().disks)
        if (d.get() == &disk) {
            box.titles().select(box.titles().indexOf(disk.title.view()));
            box.view().titlesChanged();
            return true;
        }
    return false;
}

void changeDiskTitle(BoxDocument& box, UserInterfacePort& port, DiskServices& services) {
    if (box.titles().selected() < 0) {
        port.message("Please Select Disk", "No Disk Selected");
        return;
    }
    // Passed through DiskTitle so that the text has the same form as the titles in the records it
    // is compared with.
    std::string old = DiskTitle(box.titles().selectedTitle()).str();
    int index = findDiskExact(box.box(), old);
    std::string text = old;
    std::string title;
    for (;;) {
        auto answer = port.inputText(
            {"Change Disk Title", "Please enter new disk title", text, DiskTitle::width});
        if (!answer) return;
        TitleCheck check = checkNewTitle(box.box(), *answer, title);
        // A refused title is offered again for correction, in the form the check gave it.
        text = title;
        if (check == TitleCheck::Ok) break;
        if (auto m = titleCheckMessage(check)) port.messageBox(*m);
    }
    if (index >= 0) {
        box.box().disks[index]->title = title;
        box.box().disks[index]->saved = false;
    }
    // The line is removed and added again instead of changed in place, and add() tells which line
    // to select.
    box.titles().removeAt(box.titles().selected());
    box.titles().select(box.titles().add(title));
    box.view().titlesChanged();
    std::string status = retitledStatus(old, title);
    box.frame().showStatus(status);

    FrameSettings& settings = box.frame().settings();
    // The new title already stands in the box here, so a drive that is not ready leaves only the
    // label on the disk unchanged.
    if (settings.writeToDisk) {
        char letter = asciiUpper(settings.defaultDrive);
        if (auto volume = services.driveReady(letter, port)) {
            std::string label = labelFromTitle(title, LabelCase::AsTyped);
            bool written = services.writeTitle(*volume, label, TitlePair::Changing, port);
            box.frame().showStatus(status + ". " +
                                   labelStatus(std::string(1, letter) + ":", label, written));
        }
    }
}

void driveButtonPressed(FrameModel& frame, int buttonId, UserInterfacePort& port,
                        DiskServices& services) {
    if (frame.openBoxes().empty()) {
        port.message("Please open a Storage Box", "Error - No Storage Box Opened", Buttons::Ok,
                     Icon::None, Owner::Frame);
        return;
    }
    // Boxes can be open without one being active; the button then does nothing.
    BoxDocument* box = frame.activeBox();
    if (!box) return;
    // The distance from the first button gives the letter: DriveButtonA + 1 becomes "b:\", which
    // addDisk turns into drive B.
    std::string root(1, static_cast<char>('a' + (buttonId - cmd::DriveButtonA)));
    addDisk(*box, root + ":\\", port, services);
}

} // namespace floppex
