// The frame window's decisions without a widget: menu resource 100, accelerator table
// 100, the enabled state of the menu items, the open-box list and the desktop geometry.
#pragma once

#include "shell/commandids.h"
#include "shell/desktop.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace floppex {

struct StorageBox;

struct MenuItem {
    int id;
    std::string_view text;
    bool separatorAfter = false;
};

struct Menu {
    std::string_view title;
    std::vector<MenuItem> items;
    /// The Help menu stands at the right end of the menu bar.
    bool rightAligned = false;
};

/// Menu resource 100 in its order; the Window menu is the fourth (index 3).
const std::vector<Menu>& frameMenu();
inline constexpr int kWindowMenuIndex = 4;
/// The menu item with this id, or nullptr.
const MenuItem* findMenuItem(int id);

enum class Key { F1, F2, F3, F4, F5, Delete, Insert, F, N, O, P, Q, S };
enum class Modifier { None, Shift, Ctrl, CtrlShift };
struct Accelerator {
    Key key;
    Modifier modifier;
    int command;
};
/// Accelerator table 100.
const std::vector<Accelerator>& frameAccelerators();
/// The keys a Linux desktop gives these commands, beside table 100 (none of them clash with
/// it): Ctrl+O, Ctrl+S, Ctrl+N, Ctrl+F (Edit | Find), Ctrl+Shift+F (Search For File),
/// Ctrl+P, Ctrl+Q and F1.
const std::vector<Accelerator>& desktopAccelerators();
/// A key as menus show it: "F1", "Ctrl+O", "Shift+F5".
std::string keyText(const Accelerator& key);
/// The text a menu shows for an item: its text, with the desktop key of its command after
/// the key it already names ("&New\tF3, Ctrl+N", "&Open...\tCtrl+O").
std::string menuLabel(const MenuItem& item);

/// Commands the frame hands to the active box window (and drops with no box open).
bool isBoxCommand(int id);
/// The keys that a disk window hands to the frame for its own box (F2 to F5, Ctrl+S, ...): a disk
/// window is a window of its own, out of reach of the frame's accelerators.
std::vector<Accelerator> diskWindowAccelerators();

/// Enabled state of every item of menu 100; all enabled at start.
class MenuState {
public:
    MenuState();
    bool enabled(int id) const;
    void set(int id, bool enabled);
    const std::map<int, bool>& items() const { return m_enabled; }

private:
    std::map<int, bool> m_enabled;
};

/// A box window's menu update: Save As, Add and Add Images on; Save unless untitled; the
/// disk items, Search and Find Duplicates only when the box holds disks.
void applyMenuUpdate(MenuState& menu, const StorageBox& box);
/// A box window's deactivation: grays the box items except Free Space and Change Disk
/// Title, which keep their state.
void applyDeactivation(MenuState& menu);

/// A rectangle in screen pixels.
struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct FramePlacement {
    int x = 0, y = 0, w = 0, h = 0;
};
/// What Save DeskTop writes to "X", "Y", "W", "H": a frame dragged off the top or left
/// edge is saved at 0.
FramePlacement framePlacementToSave(const ScreenRect& frame);
/// Where the frame opens for the stored "X", "Y", "W", "H": on the available screen area,
/// no larger than it (at least 200 x 150, where the screen has room) and moved onto it as
/// far as needed; stored values that fit are taken as they are. The profile keeps them.
FramePlacement frameOnScreen(const FramePlacement& stored, const ScreenRect& available);

/// The desktop entry of one box window. frame is the frame rectangle in the form the
/// entry's offsets (4, 42) expect: the document area begins at (left + 4, top + 42).
DesktopEntry desktopEntryFor(const std::string& path, bool minimised, const FramePlacement& created,
                             const ScreenRect& frame, const ScreenRect& box);
inline constexpr int kDesktopOffsetX = 4;
inline constexpr int kDesktopOffsetY = 42;

} // namespace floppex
