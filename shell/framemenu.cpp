// Menu resource 100, accelerator table 100, menu graying and the desktop geometry.
#include "shell/framemenu.h"

#include "catalogue/records.h"

#include <algorithm>

namespace floppex {

// Holds the frame's menu and its two shortcut tables as data keyed by command, keeps which
// commands are enabled, and works out the window placements to store and restore. MenuState starts
// with every menu item on; applyMenuUpdate then sets the commands that depend on a box, and
// applyDeactivation turns such commands off. The tables are built at the first call and handed out
// by reference, so pointers and references into them stay good.
const std::vector<Menu>& frameMenu() {
    static const std::vector<Menu> menu = {
        {"&Storage Box",
         {{cmd::Open, "&Open..."},
          {cmd::New, "&New\tF3", true},
          {cmd::Save, "&Save"},
          {cmd::SaveAs, "S&ave As...", true},
          {cmd::Search, "Search For &File...", true},
          {cmd::FindDuplicates, "Find &Duplicates"},
          {cmd::VerifyDumps, "&Verify Dumps..."},
          {cmd::Report, "&Report..."},
          {cmd::FreeSpace, "Fr&ee Space", true},
          {cmd::Exit, "E&xit"}}},
        {"&Edit", {{cmd::Find, "&Find..."}}},
        {"&Disk",
         {{cmd::OpenDisk, "&Open\tEnter"},
          {cmd::Add, "&Add...\tF2"},
          {cmd::AddImages, "Add &Images..."},
          {cmd::Delete, "&Delete"},
          {cmd::ManualUpdate, "&Manual Update\tF4"},
          {cmd::AutoUpdate, "Auto &Update\tF5"},
          {cmd::ChangeTitle, "&Change Disk Title", true},
          {cmd::PrintLabels, "&Print Labels..."}}},
        {"&Configure",
         {{cmd::ReportConfigure, "&Report..."},
          {cmd::DiskDrive, "&Disk Drive...", true},
          {cmd::SaveDeskTop, "&Save DeskTop"}}},
        {"&Window",
         {{cmd::Cascade, "&Cascade\tShift+F5"},
          {cmd::Tile, "&Tile\tShift+F4"},
          {cmd::ArrangeIcons, "Arrange &Icons"},
          {cmd::CloseAll, "Close &all"}}},
        {"&Help",
         {{cmd::HelpIndex, "&Floppex Help"},
          {cmd::HelpOnHelp, "&Using Help", true},
          {cmd::About, "&About Floppex"}},
         true},
    };
    return menu;
}

// Null for a command that has no menu item, such as Cut, Copy and Paste, which are reached by keys
// alone.
const MenuItem* findMenuItem(int id) {
    for (const Menu& m : frameMenu())
        for (const MenuItem& i : m.items)
            if (i.id == id) return &i;
    return nullptr;
}

// The menu texts spell most of these keys out after their tab, as in "&New\tF3", so a key changed
// here must be changed in frameMenu too.
const std::vector<Accelerator>& frameAccelerators() {
    static const std::vector<Accelerator> table = {
        {Key::F2, Modifier::None, cmd::Add},          {Key::F3, Modifier::None, cmd::New},
        {Key::F4, Modifier::None, cmd::ManualUpdate}, {Key::F5, Modifier::None, cmd::AutoUpdate},
        {Key::F4, Modifier::Shift, cmd::Tile},        {Key::F5, Modifier::Shift, cmd::Cascade},
        {Key::Delete, Modifier::Shift, cmd::Cut},     {Key::Insert, Modifier::Shift, cmd::Copy},
        {Key::Insert, Modifier::Ctrl, cmd::Paste},
    };
    return table;
}

// These keys do not stand in the menu texts; menuLabel adds them, so a change here shows in the
// labels by itself.
const std::vector<Accelerator>& desktopAccelerators() {
    static const std::vector<Accelerator> table = {
        {Key::O, Modifier::Ctrl, cmd::Open},        {Key::S, Modifier::Ctrl, cmd::Save},
        {Key::N, Modifier::Ctrl, cmd::New},         {Key::F, Modifier::Ctrl, cmd::Find},
        {Key::F, Modifier::CtrlShift, cmd::Search}, {Key::P, Modifier::Ctrl, cmd::PrintLabels},
        {Key::Q, Modifier::Ctrl, cmd::Exit},        {Key::F1, Modifier::None, cmd::HelpIndex},
    };
    return table;
}

std::string keyText(const Accelerator& a) {
    // Indexed by the number of the Key, so the names must stand in the order of that enumeration,
    // and a new key needs its name at the matching place.
    static constexpr std::string_view names[] = {"F1", "F2", "F3", "F4", "F5", "Del", "Insert",
                                                 "F",  "N",  "O",  "P",  "Q",  "S"};
    std::string text = a.modifier == Modifier::Shift       ? "Shift+"
                       : a.modifier == Modifier::Ctrl      ? "Ctrl+"
                       : a.modifier == Modifier::CtrlShift ? "Ctrl+Shift+"
                                                           : "";
    return text + std::string(names[static_cast<int>(a.key)]);
}

std::string menuLabel(const MenuItem& item) {
    std::string label(item.text);
    for (const Accelerator& a : desktopAccelerators()) {
        if (a.command != item.id) continue;
        // The first key of an item without one goes behind a tab, a further one behind a comma:
        // "&Open..." becomes "&Open...\tCtrl+O", and "&New\tF3" becomes "&New\tF3, Ctrl+N".
        label += label.find('\t') == std::string::npos ? "\t" : ", ";
        label += keyText(a);
    }
    return label;
}

// Picks from both tables the keys of box commands, and those of New, which is no box command. That
// leaves F2, F3, F4 and F5 from the first table and Ctrl+S, Ctrl+N and Ctrl+P from the second.
std::vector<Accelerator> diskWindowAccelerators() {
    std::vector<Accelerator> keys;
    for (const auto* table : {&frameAccelerators(), &desktopAccelerators()})
        for (const Accelerator& a : *table)
            if (isBoxCommand(a.command) || a.command == cmd::New) keys.push_back(a);
    return keys;
}

// A command added here also brings its shortcuts into diskWindowAccelerators.
bool isBoxCommand(int id) {
    switch (id) {
    case cmd::Save:
    case cmd::SaveAs:
    case cmd::PrintLabels:
    case cmd::Add:
    case cmd::Delete:
    case cmd::ManualUpdate:
    case cmd::Report:
    case cmd::FreeSpace:
    case cmd::ChangeTitle:
    case cmd::AutoUpdate:
    case cmd::OpenDisk:
    case cmd::VerifyDumps:
        return true;
    default:
        return false;
    }
}

MenuState::MenuState() {
    for (const Menu& m : frameMenu())
        for (const MenuItem& i : m.items)
            m_enabled[i.id] = true;
}

// A command that was never set counts as disabled, so Cut, Copy and Paste, which have no menu
// item, are off until set turns them on.
bool MenuState::enabled(int id) const {
    auto it = m_enabled.find(id);
    return it != m_enabled.end() && it->second;
}

void MenuState::set(int id, bool enabled) {
    m_enabled[id] = enabled;
}

void applyMenuUpdate(MenuState& menu, const StorageBox& box) {
    menu.set(cmd::SaveAs, true);
    menu.set(cmd::Add, true);
    menu.set(cmd::AddImages, true);
    // An untitled box can be saved only through Save As.
    menu.set(cmd::Save, !box.untitled);
    // A box without disks keeps Save As, Add and Add Images, while the commands below, which work
    // on disks, go gray.
    bool hasDisks = !box.disks.empty();
    for (int id :
         {cmd::PrintLabels, cmd::Search, cmd::FindDuplicates, cmd::VerifyDumps, cmd::Report,
          cmd::Delete, cmd::ManualUpdate, cmd::AutoUpdate, cmd::ChangeTitle, cmd::OpenDisk})
        menu.set(id, hasDisks);
}

// Everything turned off here is set again by applyMenuUpdate, so that has to run once a box is
// active again. Open and New are not touched.
void applyDeactivation(MenuState& menu) {
    for (int id : {cmd::PrintLabels, cmd::Search, cmd::FindDuplicates, cmd::VerifyDumps,
                   cmd::Report, cmd::Save, cmd::SaveAs, cmd::Add, cmd::AddImages, cmd::Delete,
                   cmd::ManualUpdate, cmd::AutoUpdate, cmd::OpenDisk})
        menu.set(id, false);
}

FramePlacement framePlacementToSave(const ScreenRect& f) {
    // Only the corner is moved to 0; the size comes from the edges as they were. A frame from -8
    // to 792 is stored with x 0 and width 800.
    return {std::max(0, f.left), std::max(0, f.top), f.right - f.left, f.bottom - f.top};
}

FramePlacement frameOnScreen(const FramePlacement& stored, const ScreenRect& available,
                             const FrameMargins& m) {
    constexpr int kMinW = 200, kMinH = 150;
    const int outerW = m.left + m.right, outerH = m.top + m.bottom;
    // The stored size leaves out the margins, so they come off the screen first. At least 1 is
    // kept, so the clamps below have a range even on a tiny area.
    const int availW = std::max(1, available.right - available.left - outerW);
    const int availH = std::max(1, available.bottom - available.top - outerH);
    FramePlacement p;
    // The minimum gives way when the screen is smaller than it, since std::clamp needs its lower
    // bound not above the upper. With 1016 available, 1200 becomes 1016 and 50 becomes 200.
    p.w = std::clamp(stored.w, std::min(kMinW, availW), availW);
    p.h = std::clamp(stored.h, std::min(kMinH, availH), availH);
    // Uses the width just settled, so the size must come first. On a screen from 0 to 1024, with
    // width 800 and margins of 8 together, a stored x of 900 becomes 216. The inner max keeps the
    // left edge when there is no room to spare.
    p.x = std::clamp(stored.x, available.left,
                     std::max(available.left, available.right - p.w - outerW));
    p.y = std::clamp(stored.y, available.top,
                     std::max(available.top, available.bottom - p.h - outerH));
    return p;
}

namespace {
std::int16_t clamp16(int v) {
    // Holds a value at the nearest end of the 16-bit range: 40000 becomes 32767, where a bare cast
    // would wrap it to -25536.
    return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}
} // namespace

DesktopEntry desktopEntryFor(const std::string& path, bool minimised, const FramePlacement& created,
                             const ScreenRect& f, const ScreenRect& b) {
    DesktopEntry e;
    e.path = path;
    // A minimised window is stored with the placement it was created with; its present rectangle
    // is not read.
    if (minimised) {
        e.minimised = 1;
        e.x = clamp16(created.x);
        e.y = clamp16(created.y);
        e.w = clamp16(created.w);
        e.h = clamp16(created.h);
        return e;
    }
    // The position is kept relative to the frame's corner, less a fixed offset, so whoever reads
    // the entry back must add both again.
    e.x = clamp16(b.left - f.left - kDesktopOffsetX);
    e.y = clamp16(b.top - f.top - kDesktopOffsetY);
    e.w = clamp16(b.right - b.left);
    e.h = clamp16(b.bottom - b.top);
    return e;
}

} // namespace floppex
