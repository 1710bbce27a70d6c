// A storage-box window without its widget: the box it owns, its sorted title list, its
// caption, set-up reading, Save / Save As, Can close and the menu update it runs.
#pragma once

#include "catalogue/records.h"
#include "platform/filelock.h"
#include "platform/uiport.h"
#include "shell/framemenu.h"

#include <string>
#include <string_view>
#include <vector>

namespace floppex {

class FrameModel;

/// The title list (control 101): one line per disk, kept in the list control's own
/// order (alphabetical without regard to letter case), with one selected line or none.
class TitleList {
public:
    /// Inserts in sorted order (after equal lines) and returns the new line's index.
    int add(std::string title);
    /// Replaces every line at once (sorted here; no line selected).
    void assign(std::vector<std::string> titles);
    void removeAt(int index);
    void clear();
    int size() const { return static_cast<int>(m_lines.size()); }
    const std::string& at(int index) const { return m_lines[static_cast<std::size_t>(index)]; }
    const std::vector<std::string>& lines() const { return m_lines; }
    /// True when a line equals title ignoring letter case.
    bool containsIgnoreCase(std::string_view title) const;
    /// Index of the first line equal to title exactly, or -1.
    int indexOf(std::string_view title) const;

    int selected() const { return m_selected; }
    void select(int index) { m_selected = index >= 0 && index < size() ? index : -1; }
    /// The selected title, or empty when no line is selected.
    std::string selectedTitle() const;

private:
    std::vector<std::string> m_lines;
    int m_selected = -1;
};

/// What the widget of a box window does for the commands: the document calls it and the
/// Qt window (or a test) answers.
class BoxView {
public:
    virtual ~BoxView() = default;
    virtual void titlesChanged() {}
    virtual void captionChanged() {}
    /// Closes the report windows (TReportWindow) owned by this box window.
    virtual void closeReportWindows() {}
    /// Closes the windows that show this disk (whatever its title is now): its disk window
    /// and its label previews.
    virtual void closeDiskWindow(const DiskRecord& /*disk*/) {}
    /// Gives the window the focus and shows it in its normal state.
    virtual void bringToFront() {}
};

/// How a box window is created: by New, Open, start-up or the desktop.
struct BoxCreation {
    std::string path;
    std::string captionName;
    bool isNew = false;
    FramePlacement placement; // inside the frame's document area; w = h = 0: default size
    bool minimised = false;   // desktop restore only
};

/// The file name of a path: after its last backslash or slash, else after its colon,
/// else the whole path.
std::string fileNameOf(std::string_view path);
/// A caption from a file name: the part before its first period (main.box gives main).
std::string captionFromName(std::string_view name);

class BoxDocument {
public:
    /// Create: the caption, the box path, the flags; enters the frame's open-box list.
    BoxDocument(FrameModel& frame, const BoxCreation& creation);
    /// Leaves the frame's open-box list (and stops being its active box).
    ~BoxDocument();
    BoxDocument(const BoxDocument&) = delete;
    BoxDocument& operator=(const BoxDocument&) = delete;

    /// Reads the box file (nothing for a new box). False when the window must close
    /// (a corrupted file); an unreadable file leaves the window open and empty.
    bool setUp(UserInterfacePort& port);

    /// Save. A file that could not be read when the window opened is never written over:
    /// Save goes through Save As. A file changed on disk since it was read (by floppex-cli,
    /// or by another program) is not overwritten without asking: Overwrite, Save As or
    /// Cancel; disks another program only appended to it are taken into the box first and
    /// kept (disksTakenIn). A save waits for no other Floppex program: one changing the file
    /// now makes Save fail with the reason.
    bool save(UserInterfacePort& port);
    /// How many disks the last Save took in that another program had appended to the file.
    int disksTakenIn() const { return m_disksTakenIn; }
    /// The Save As dialog and the write; false when cancelled or not written.
    bool saveAs(UserInterfacePort& port);
    /// Writes the box's sidecar alone, for facts learnt without changing the box (Verify
    /// Dumps): only while the box has no unsaved changes and its file is as this window read
    /// it, under the box's lock. A sidecar that cannot be written is told through port.
    /// False when the facts have to wait for the next Save.
    bool keepFactsNow(UserInterfacePort& port);
    /// The file could not be read when the window opened, and is kept from a plain Save.
    bool fileUnreadable() const { return m_fileUnreadable; }
    /// Asks "Save Changes to ..." when the box has unsaved changes.
    bool canClose(UserInterfacePort& port);

    /// Makes this the frame's active box and sets the menu items' states.
    void menuUpdate();
    /// Grays the box items and clears the frame's active box.
    void deactivate();

    /// Fills the title list from the DiskList, one line per disk.
    void rebuildTitles();

    StorageBox& box() { return m_box; }
    const StorageBox& box() const { return m_box; }
    TitleList& titles() { return m_titles; }
    const TitleList& titles() const { return m_titles; }
    const std::string& caption() const { return m_caption; }
    /// Position and size with which the window was created.
    const FramePlacement& created() const { return m_created; }
    const BoxCreation& creation() const { return m_creation; }
    FrameModel& frame() { return m_frame; }

    void setView(BoxView* view) { m_view = view; }
    BoxView& view();

private:
    FrameModel& m_frame;
    BoxCreation m_creation;
    FramePlacement m_created;
    StorageBox m_box;
    TitleList m_titles;
    std::string m_caption;
    BoxView* m_view = nullptr;
    // The file as it was read or last saved (none: there was no file), to tell at Save
    // whether someone changed it since.
    std::optional<FileStamp> m_stamp;
    bool m_fileUnreadable = false;
    int m_disksTakenIn = 0;

    // Whether the file changed since it was read or saved in a way Save must ask about;
    // disks only appended to it are taken into the box instead.
    bool fileChangedOnDisk();
};

} // namespace floppex
