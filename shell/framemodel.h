// The frame window's state without its widget: the home directory, the frame settings,
// the menu state, the open-box list with the active box, start-up and the desktop.
#pragma once

#include "platform/uiport.h"
#include "platform/profile.h"
#include "printing/printsettings.h"
#include "shell/boxdocument.h"
#include "shell/framemenu.h"
#include "shell/settings.h"

#include <functional>
#include <string>
#include <vector>

namespace floppex {

class FrameModel {
public:
    /// Reads the frame settings from the profile (Profile stays the caller's).
    FrameModel(std::string homeDir, Profile& profile);

    const std::string& home() const { return m_home; }
    Profile& profile() { return m_profile; }
    FrameSettings& settings() { return m_settings; }
    const FrameSettings& settings() const { return m_settings; }
    MenuState& menu() { return m_menu; }
    /// The report and label fonts and colours, read from the home directory at start.
    PrintSettings& printSettings() { return m_print; }
    const MenuState& menu() const { return m_menu; }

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
    MenuState m_menu;
    PrintSettings m_print;
    std::vector<BoxDocument*> m_open;
    BoxDocument* m_active = nullptr;
};

} // namespace floppex
