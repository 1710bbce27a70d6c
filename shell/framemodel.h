// The frame window's state without its widget: the home directory, the frame settings,
// the menu state, the open-box list with the active box, start-up and the desktop.
#pragma once

#include "listings/rows.h"
#include "platform/profile.h"
#include "platform/surface.h"
#include "platform/uiport.h"
#include "printing/printsettings.h"
#include "shell/boxdocument.h"
#include "shell/framemenu.h"
#include "shell/recentboxes.h"
#include "shell/settings.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace floppex {

/// The widths of a font's characters, by their Windows-1252 byte: a text's extent is the
/// sum of its characters' widths, as the screen measures lines without kerning.
struct CharWidths {
    std::array<int, 256> advance{};
    int width(std::string_view text) const {
        int w = 0;
        for (char c : text)
            w += advance[static_cast<unsigned char>(c)];
        return w;
    }
};

/// The screen as the frame measures it once at set-up: the height of a line of the
/// system font, the width of its widest character, the widths of its characters, and the
/// screen's size in pixels. Windows that size themselves from text lines use them.
struct ScreenMetrics {
    int textHeight = 16;
    int maxCharWidth = 16;
    int screenWidth = 640;
    int screenHeight = 480;
    CharWidths font;
};

/// The Report dialog's choices, kept for the run.
struct ReportChoice {
    ReportSort key = ReportSort::Disk;
    ReportDestination destination = ReportDestination::Screen;
    friend bool operator==(const ReportChoice&, const ReportChoice&) = default;
};

/// What Print Labels chose at its last Print in this run: the label type and design by
/// name, and the copies. A label centre opens with them where they still exist.
struct LabelChoice {
    std::string type;
    std::string design;
    int copies = 1;
};

class FrameModel {
public:
    /// Reads the frame settings from the profile (Profile stays the caller's).
    FrameModel(std::string homeDir, Profile& profile);

    const std::string& home() const { return m_home; }
    Profile& profile() { return m_profile; }
    /// The code page of disks without one of their own: the profile's CodePage, else 1252.
    int defaultCodePage() const;
    FrameSettings& settings() { return m_settings; }
    const FrameSettings& settings() const { return m_settings; }
    /// The system's date order, measurement system and printer, read at start.
    const SystemSettings& system() const { return m_system; }
    /// The default printer as the print system names it (what `lpstat -d` shows), for
    /// "device" when section "windows" of the profile does not name one.
    void setDefaultPrinter(const std::string& name);
    MenuState& menu() { return m_menu; }
    /// The report and label fonts and colours, read from the home directory at start.
    PrintSettings& printSettings() { return m_print; }
    /// The label centre's choices at its last Print in this run; nothing at start.
    LabelChoice& labelChoice() { return m_labelChoice; }

    /// The Report dialog's choices of its last OK in this run.
    ReportChoice& reportChoice() { return m_reportChoice; }
    /// Set once when the frame window is set up.
    const ScreenMetrics& screen() const { return m_screen; }
    void setScreen(const ScreenMetrics& metrics) { m_screen = metrics; }
    /// The disk windows' background picture, loaded when the frame is set up.
    const Bitmap& backgroundPicture() const { return m_background; }
    void setBackgroundPicture(Bitmap picture) { m_background = std::move(picture); }
    const MenuState& menu() const { return m_menu; }

    /// What the last command did, for the status bar; the listener hears each new text.
    const std::string& status() const { return m_status; }
    void showStatus(std::string text) {
        m_status = std::move(text);
        if (m_statusListener) m_statusListener(m_status);
    }
    void setStatusListener(std::function<void(const std::string&)> listener) {
        m_statusListener = std::move(listener);
    }
    /// The folder and choices of the last Add Images of this run.
    ImageFolderRequest& imageFolderChoice() { return m_imageFolder; }

    /// The box windows in opening order.
    const std::vector<BoxDocument*>& openBoxes() const { return m_open; }
    BoxDocument* activeBox() const { return m_active; }
    void setActiveBox(BoxDocument* box) { m_active = box; }

    std::string boxesFolder() const { return m_home + "/boxes"; }
    /// New: home + "/boxes/NoName", caption name "NoName.box", new.
    BoxCreation newBox() const;
    /// The file-open dialog of Open: the boxes folder, an empty name.
    FileDialogRequest openRequest() const;
    /// Open of a chosen path: its file name as caption name, position 0, 0, default size.
    BoxCreation openedBox(const std::string& chosen) const;

    /// The boxes to open at start-up: the desktop's entries, or main.box (0, 0, 500, 300)
    /// when there is no desktop file (or one that cannot be read), or none.
    std::vector<BoxCreation> startupBoxes() const;

    /// The box window that already shows the box at path (the same file, however the path
    /// spells it), or nullptr: a box opened twice would lose one window's changes at Save.
    BoxDocument* alreadyOpen(const std::string& path) const;

    /// Asks every box window in order whether it may close; stops at the first refusal.
    bool canCloseAll(UserInterfacePort& port);

    /// Storage Box | Open Recent: the boxes opened and saved last.
    RecentBoxes& recent() { return m_recent; }

    /// Writes the frame's place and size ("X", "Y", "W", "H") as Save DeskTop does; the
    /// frame does so when it closes, too. False when the profile cannot be written.
    bool saveFramePlacement(const ScreenRect& frame);

    /// Save DeskTop: frame is the frame's screen rectangle for the profile; entries come
    /// from the box windows (desktopEntryFor). Writes "X", "Y", "W", "H" and DeskTop.cfg;
    /// a failure is reported through port.
    bool saveDesktop(const ScreenRect& frame, const std::vector<DesktopEntry>& entries,
                     UserInterfacePort& port);

    // Used by BoxDocument's lifetime.
    void enter(BoxDocument* box);
    void leave(BoxDocument* box);

private:
    std::string m_home;
    Profile& m_profile;
    FrameSettings m_settings;
    SystemSettings m_system;
    MenuState m_menu;
    PrintSettings m_print;
    ScreenMetrics m_screen;
    ReportChoice m_reportChoice;
    LabelChoice m_labelChoice;
    Bitmap m_background;
    std::string m_status;
    std::function<void(const std::string&)> m_statusListener;
    ImageFolderRequest m_imageFolder;
    RecentBoxes m_recent;
    std::vector<BoxDocument*> m_open;
    BoxDocument* m_active = nullptr;
};

} // namespace floppex
