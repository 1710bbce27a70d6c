// The frame's state: settings, open boxes, start-up boxes, closing all, Save DeskTop.
#include "shell/framemodel.h"

#include "catalogue/boxfile.h"
#include "platform/codepage.h"
#include "platform/filelock.h"

#include <algorithm>
#include <filesystem>

namespace floppex {

// Keeps the settings read at construction and the list of open box windows, and answers from them
// which boxes to open, whether a box is already shown and whether the frame may close. newBox,
// openedBox and startupBoxes only fill in BoxCreation records; a window joins the list through
// enter and drops out through leave. saveDesktop writes the desktop file that startupBoxes looks
// for at the next start.
FrameModel::FrameModel(std::string homeDir, Profile& profile)
    : m_home(std::move(homeDir)), m_profile(profile), m_settings(readFrameSettings(profile)),
      m_system(readSystemSettings(profile)), m_print(readPrintSettings(m_home)), m_recent(profile) {
}

void FrameModel::setDefaultPrinter(const std::string& name) {
    // A device named in the profile wins. The commas leave the driver and port fields of a
    // "name,driver,port" entry empty, so "Laser" becomes "Laser,,". Only the copy in memory
    // changes.
    if (!name.empty() && !m_profile.value("windows", "device")) m_system.device = name + ",,";
}

BoxCreation FrameModel::newBox() const {
    BoxCreation c;
    c.path = boxesFolder() + "/NoName";
    c.captionName = "NoName.box";
    c.isNew = true;
    return c;
}

FileDialogRequest FrameModel::openRequest() const {
    return {FileKind::BoxOpen, boxesFolder() + "/"};
}

BoxCreation FrameModel::openedBox(const std::string& chosen) const {
    BoxCreation c;
    c.path = chosen;
    c.captionName = fileNameOf(chosen);
    return c;
}

std::vector<BoxCreation> FrameModel::startupBoxes() const {
    std::vector<BoxCreation> boxes;
    if (auto desk = findDesktopFile(m_home)) {
        // A desktop file that cannot be read counts as none.
        if (auto entries = readDesktopFile(*desk)) {
            for (const DesktopEntry& e : *entries) {
                BoxCreation c;
                c.path = e.path;
                c.captionName = fileNameOf(e.path);
                c.placement = {e.x, e.y, e.w, e.h};
                c.minimised = e.minimised != 0;
                boxes.push_back(std::move(c));
            }
            // A desktop file that was read settles the matter even with no entries: the empty list
            // is returned and main.box is not tried.
            return boxes;
        }
    }
    std::string main = boxesFolder() + "/main.box";
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as no main.box instead of
    // throwing at start-up.
    if (std::filesystem::is_regular_file(main, ec)) {
        BoxCreation c;
        c.path = main;
        c.captionName = "main.box";
        c.placement = {0, 0, 500, 300};
        boxes.push_back(std::move(c));
    }
    return boxes;
}

BoxDocument* FrameModel::alreadyOpen(const std::string& path) const {
    const std::string boxPath = boxPathFor(path);
    std::error_code ec;
    auto normal = [&ec](const std::string& p) {
        return std::filesystem::absolute(p, ec).lexically_normal().string();
    };
    const std::optional<FileStamp> file = fileStamp(boxPath);
    for (BoxDocument* b : m_open) {
        // newBox gives every new box the same path, boxes/NoName, so the path of an untitled box
        // does not tell which box it is.
        if (b->box().untitled) continue;
        std::optional<FileStamp> other = fileStamp(b->box().path);
        // Device and inode match one file through links and different spellings. When either file
        // has no stamp, the absolute paths are compared as text with their dots resolved, so
        // "/a/../b.box" equals "/b.box".
        bool same = file && other ? file->device == other->device && file->inode == other->inode
                                  : normal(b->box().path) == normal(boxPath);
        if (same) return b;
    }
    return nullptr;
}

bool FrameModel::canCloseAll(UserInterfacePort& port) {
    // A copy: answering can run Save As, which must not disturb the walk.
    std::vector<BoxDocument*> boxes = m_open;
    // A refusal ends the walk at once, so the boxes after it are not asked; what earlier boxes did
    // while answering is not undone.
    for (BoxDocument* b : boxes)
        if (!b->canClose(port)) return false;
    return true;
}

bool FrameModel::saveFramePlacement(const ScreenRect& frame) {
    FramePlacement p = framePlacementToSave(frame);
    return m_profile.writeStrings(kSection, {{"X", std::to_string(p.x)},
                                             {"Y", std::to_string(p.y)},
                                             {"W", std::to_string(p.w)},
                                             {"H", std::to_string(p.h)}});
}

bool FrameModel::saveDesktop(const ScreenRect& frame, const std::vector<DesktopEntry>& entries,
                             UserInterfacePort& port) {
    // A failed profile write is reported but does not stop the desktop file from being written; it
    // still makes the final result false.
    bool profileOk = saveFramePlacement(frame);
    if (!profileOk)
        port.message("Cannot write the settings to " + m_profile.path(), "Error", Buttons::Ok,
                     Icon::Stop, Owner::Frame);
    std::string path = desktopFilePath(m_home);
    DesktopWriteResult r = writeDesktopFile(path, entries);
    if (!r.ok()) {
        port.message("Cannot save " + path +
                         (r.status.reason.empty() ? "" : ": " + r.status.reason),
                     "Error", Buttons::Ok, Icon::Stop, Owner::Frame);
        return false;
    }
    // A path that is too long costs only that box its entry: the user is told, and the result
    // stays as the profile write left it.
    for (const std::string& tooLong : r.pathsTooLong)
        port.message("The path " + tooLong +
                         " is longer than the desktop file can hold; that box is not restored",
                     "Save DeskTop", Buttons::Ok, Icon::Information, Owner::Frame);
    return profileOk;
}

void FrameModel::enter(BoxDocument* box) {
    m_open.push_back(box);
}

void FrameModel::leave(BoxDocument* box) {
    std::erase(m_open, box);
    // The active box must not outlive its place in the list, or activeBox would hand out a pointer
    // to a box that has left.
    if (m_active == box) m_active = nullptr;
}

int FrameModel::defaultCodePage() const {
    // The namespace is spelled out because the member of the same name hides the free function
    // here.
    return floppex::defaultCodePage(m_profile);
}

} // namespace floppex
