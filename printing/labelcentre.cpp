// The label centre model: opening, refresh, the First Label grid, copies, the Label Type
// and Label Design commands, Print's arithmetic, OK and Cancel.
#include "printing/labelcentre.h"

#include "printing/starterlabels.h"

#include "listings/textforms.h"
#include "platform/systemsettings.h"

#include <algorithm>
#include <cstdlib>

namespace floppex {
namespace {

// Holds the state of the label dialog and turns its selections into plans for printing and
// previewing. open() loads both lists, and refresh() rebuilds the First Label grid and the design
// box from the selected type, so it has to follow every change of type. A line of the type box has
// the same index as its entry in m_typeList, whereas designs are found by name because their box
// shows only those that fit. Plans point into the design list and the disk records, so they must
// not outlive them; cancel() empties the design list.
constexpr std::size_t kNameChars = 20;

std::string cutName(std::string_view s) {
    return std::string(s.substr(0, kNameChars));
}

constexpr const char* kUniqueText = "Please enter unique Name";
constexpr const char* kUniqueCaption = "Duplicate names not allowed";

} // namespace

// --- ListBoxModel --------------------------------------------------------------------------

int ListBoxModel::add(const std::string& text) {
    // upper_bound places a sorted entry after those that compare equal, so equal names keep the
    // order in which they were added. The flag goes in at the same index as the text, which keeps
    // existing selections on their own lines when later entries shift down. The returned index is
    // the final one and can be passed straight to select().
    std::size_t at = m_items.size();
    if (m_order == Order::Sorted)
        at = static_cast<std::size_t>(
            std::upper_bound(
                m_items.begin(), m_items.end(), text,
                [](const std::string& a, const std::string& b) { return compareNames(a, b) < 0; }) -
            m_items.begin());
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), text);
    m_selected.insert(m_selected.begin() + static_cast<std::ptrdiff_t>(at), false);
    return static_cast<int>(at);
}

void ListBoxModel::remove(int index) {
    // Both vectors must lose the same index, or every later line would take its neighbour's
    // selection. The removed line's selection goes with it and no other line is selected instead.
    if (index < 0 || index >= size()) return;
    m_items.erase(m_items.begin() + index);
    m_selected.erase(m_selected.begin() + index);
}

void ListBoxModel::clear() {
    m_items.clear();
    m_selected.clear();
}

int ListBoxModel::indexOf(std::string_view text) const {
    for (int i = 0; i < size(); ++i)
        if (m_items[static_cast<std::size_t>(i)] == text) return i;
    return -1;
}

// With several lines selected this gives the topmost; -1 means none, and select() accepts that
// same value to clear the box.
int ListBoxModel::selected() const {
    for (int i = 0; i < size(); ++i)
        if (m_selected[static_cast<std::size_t>(i)]) return i;
    return -1;
}

void ListBoxModel::select(int index) {
    std::fill(m_selected.begin(), m_selected.end(), false);
    if (index >= 0 && index < size()) m_selected[static_cast<std::size_t>(index)] = true;
}

bool ListBoxModel::isSelected(int index) const {
    return index >= 0 && index < size() && m_selected[static_cast<std::size_t>(index)];
}

void ListBoxModel::setSelected(int index, bool on) {
    if (index >= 0 && index < size()) m_selected[static_cast<std::size_t>(index)] = on;
}

bool ListBoxModel::anySelected() const {
    return selected() >= 0;
}

// --- Print arithmetic ----------------------------------------------------------------------

int firstLabelPosition(const LabelType& type, const std::array<GridState, kMapSize>& grid) {
    // The counter numbers only the marked positions, row by row: with boxes 1, 2 and 4 marked,
    // checking box 4 gives 3. When the type has more labels across than the grid has columns, the
    // grid cannot show whole rows, so the position is worked out from across: row 2, column 3
    // gives across + 3. A checked box that is not marked in the map is passed over, and with no
    // other box checked the result is 1.
    int counter = 1;
    for (int row = 1; row <= kMapRows; ++row) {
        for (int col = 1; col <= kMapColumns; ++col) {
            auto i = static_cast<std::size_t>((row - 1) * kMapColumns + col - 1);
            if (!type.map[i]) continue;
            if (grid[i] == GridState::Checked)
                return type.across > kMapColumns ? (row - 1) * type.across + col : counter;
            ++counter;
        }
    }
    return 1;
}

LabelCell cellOfPosition(const LabelType& type, int n) {
    // Positions count from 1, so the last column leaves remainder 0 and must be moved back to the
    // row it ends. With 3 across, n = 7 gives column 1 and r = 2, the third row; n = 6 gives c = 0
    // and r = 2, corrected to column 3 and r = 1. Raising across to at least 1 prevents a division
    // by zero.
    int across = std::max<int>(type.across, 1);
    int c = n % across;
    int r = n / across;
    if (c == 0) {
        c = across;
        r -= 1;
    }
    return {(c - 1) * type.ll + type.ls, r * type.tt + type.ts, c};
}

bool isPrintable(const LabelType& type) {
    return type.across >= 1 && type.count >= 1 && type.hasMarkedPosition();
}

std::string unprintableText(const LabelType& type) {
    return "Labels cannot be printed on the label type \"" + type.name.str() +
           "\": it needs at least one label across, at least one label on the sheet and a "
           "label position in its First Label grid";
}

bool LabelSheetCursor::beginLabel(double pageHeightMm) {
    // advance() only moves the cell and may leave it below the page, so this test has to come
    // before each label is placed. A label that ends exactly at the page's foot still fits: on a
    // 297 mm page with labels 50 mm high, y = 247 stays and y = 248 starts a new sheet. A new
    // sheet begins at its first label, not at the position chosen for the first sheet.
    if (m_cell.y > pageHeightMm - m_type.h) {
        m_cell = {m_type.ls, m_type.ts, 1};
        return true;
    }
    return false;
}

void LabelSheetCursor::advance() {
    m_cell.column += 1;
    if (m_cell.column > m_type.across) {
        m_cell.column = 1;
        m_cell.x = m_type.ls;
        m_cell.y += m_type.tt;
    } else {
        m_cell.x += m_type.ll;
    }
}

std::vector<LabelPlacement> layOutLabels(const LabelType& type, LabelCell first, int diskCount,
                                         int copies, double pageHeightMm) {
    std::vector<LabelPlacement> out;
    LabelSheetCursor cursor(type, first);
    int page = 0;
    for (int disk = 0; disk < diskCount; ++disk)
        for (int copy = 0; copy < copies; ++copy) {
            // Copies form the inner loop, so those of one disk lie next to each other: two disks
            // with two copies come out as 0/0, 0/1, 1/0, 1/1. The page number counts from 0 and
            // rises before the label is recorded, so the label that opens a sheet already carries
            // that sheet's number.
            if (cursor.beginLabel(pageHeightMm)) ++page;
            out.push_back({page, disk, copy, cursor.cell()});
            cursor.advance();
        }
    return out;
}

DeviceMapping labelCellMapping(const LabelCell& cell, double scaleX, double scaleY, double offsetX,
                               double offsetY) {
    // The offset is in pixels, so it is subtracted after scaling. A cell that starts inside the
    // unprintable margin is moved to the edge: 2 mm at 12 pixels per mm with an offset of 30 gives
    // 24 - 30 = -6, taken as 0.
    return {scaleX, scaleY, std::max(0.0, cell.x * scaleX - offsetX),
            std::max(0.0, cell.y * scaleY - offsetY)};
}

DeviceMapping designerMapping(int pixelsPerInch) {
    double scale = pixelsPerMillimetre(pixelsPerInch);
    return {scale, scale, 15 * scale + 72, 10 * scale};
}

// --- LabelCentre ---------------------------------------------------------------------------

LabelCentre::LabelCentre(const DiskList& disks, std::string homeDir, Profile& profile,
                         UserInterfacePort& port, LabelCentreHooks hooks)
    : m_diskRecords(disks), m_home(std::move(homeDir)), m_profile(profile), m_port(port),
      m_hooks(std::move(hooks)) {}

void LabelCentre::open() {
    m_typeList = LabelTypeList();
    m_designList = LabelDesignList();
    // A new home starts with sheets and designs to print on at once.
    installStarterLabels(m_home);
    LabelFileRead types = loadLabelTypes(m_home, m_typeList);
    // Remembered for save(), which must not replace an unreadable file with a list the user has
    // not worked on.
    m_typesUnreadable = !types.ok();
    if (m_typesUnreadable) m_port.message(types.status.reason, "Error", Buttons::Ok, Icon::Stop);
    LabelFileRead designs = loadLabelDesigns(m_home, m_designList);
    m_designsUnreadable = !designs.ok();
    if (m_designsUnreadable)
        m_port.message(designs.status.reason, "Error", Buttons::Ok, Icon::Stop);
    m_copies = 1;
    m_changed = m_typesTouched = m_designsTouched = false;
    m_closed = false;

    m_disks.clear();
    for (const auto& d : m_diskRecords)
        m_disks.add(d->title.str());
    // The profile holds a line index, not a name, and the list may have become shorter since it
    // was written. An index out of range selects nothing.
    int position = m_profile.getInt(kSection, kDefaultTypeKey, 0);
    showTypeNames(position >= 0 && position < m_typeList.size() ? position : -1);
    refresh();
}

GridState LabelCentre::gridBox(int id) const {
    int i = id - centreid::FirstGridBox;
    return i >= 0 && i < kMapSize ? m_grid[static_cast<std::size_t>(i)] : GridState::Greyed;
}

LabelType* LabelCentre::selectedType() {
    return m_typeList.at(m_types.selected());
}

LabelDesign* LabelCentre::selectedDesign() {
    int sel = m_designs.selected();
    return sel < 0 ? nullptr : m_designList.find(m_designs[sel]);
}

bool LabelCentre::fits(const LabelDesign& d, const LabelType& t) {
    return std::abs(d.height - t.h) <= kDesignFitMm && std::abs(d.width - t.w) <= kDesignFitMm;
}

void LabelCentre::refresh() {
    if (const LabelType* t = selectedType()) {
        // The old states are dropped entirely, since a choice made on another type's grid has no
        // meaning here.
        for (std::size_t i = 0; i < m_grid.size(); ++i)
            m_grid[i] = t->map[i] ? GridState::Unchecked : GridState::Greyed;
        m_designs.clear();
        for (const auto& d : m_designList)
            if (fits(*d, *t)) m_designs.add(d->name.str());
    } else {
        // Nothing selected: the boxes keep their states, but only the first stays checked.
        for (auto& g : m_grid)
            if (g == GridState::Checked) g = GridState::Unchecked;
    }
    // The first box is checked even where the type's map does not mark it. firstLabelPosition()
    // then passes over it and falls back to position 1, and clickGridBox() turns it grey again
    // once another box is chosen.
    m_grid[0] = GridState::Checked;
    m_designs.select(m_designs.empty() ? -1 : 0);
}

void LabelCentre::selectType(int index) {
    m_types.select(index);
    refresh();
}

void LabelCentre::clickGridBox(int id) {
    int i = id - centreid::FirstGridBox;
    // Only an unchecked box reacts, so grey boxes stay out of reach and a click on the checked box
    // cannot leave the grid without a choice.
    if (i < 0 || i >= kMapSize || m_grid[static_cast<std::size_t>(i)] != GridState::Unchecked)
        return;
    // A box that was checked although its position is not on the sheet (the first box
    // after a refresh) goes back to grey, so that it cannot be chosen later.
    const LabelType* t = selectedType();
    for (std::size_t k = 0; k < m_grid.size(); ++k)
        if (m_grid[k] == GridState::Checked)
            m_grid[k] = !t || t->map[k] ? GridState::Unchecked : GridState::Greyed;
    m_grid[static_cast<std::size_t>(i)] = GridState::Checked;
}

void LabelCentre::copiesUp() {
    if (m_copies < kMaxCopies) ++m_copies;
}

void LabelCentre::copiesDown() {
    if (m_copies > 1) --m_copies;
}

void LabelCentre::command(int id) {
    switch (id) {
    case centreid::TypeNew:
        return newType();
    case centreid::TypeChange:
        return changeType();
    case centreid::TypeDelete:
        return deleteType();
    case centreid::DesignNew:
        return newDesign();
    case centreid::DesignChange:
        return changeDesign();
    case centreid::DesignDelete:
        return deleteDesign();
    case centreid::DesignDuplicate:
        return duplicateDesign();
    default:
        return;
    }
}

Measure LabelCentre::measure() const {
    return readSystemSettings(m_profile).measure;
}

void LabelCentre::runSheetDesign(SheetDesign& dialog) {
    if (m_hooks.runSheetDesign) m_hooks.runSheetDesign(dialog);
    // A missing hook, or one that returns without closing the dialog, counts as Cancel, so callers
    // never see a dialog that is still open.
    if (dialog.result() == DialogResult::Open) dialog.pressCancel();
}

void LabelCentre::showTypeNames(int select) {
    m_types.clear();
    for (const auto& t : m_typeList)
        m_types.add(t->name.str());
    m_types.select(select);
}

void LabelCentre::newType() {
    m_changed = m_typesTouched = true;
    for (;;) {
        // Each round makes a new type and a new dialog, so nothing entered under a rejected name
        // carries over.
        auto type = std::make_unique<LabelType>();
        SheetDesign dialog(*type, measure(), m_port, m_hooks.printAlignment);
        runSheetDesign(dialog);
        if (dialog.result() == DialogResult::Ok) fillPositionMap(*type);
        if (m_typeList.search(type->name.view()).found) {
            if (m_port.message(kUniqueText, kUniqueCaption, Buttons::OkCancel) == Answer::Ok)
                continue;
            break;
        }
        int at = m_typeList.insert(type);
        // The list decides where the type goes, so the box is filled again from it and the
        // returned index selects the same type in both.
        if (at >= 0) showTypeNames(at);
        break;
    }
    refresh();
}

void LabelCentre::changeType() {
    m_changed = m_typesTouched = true;
    int position = m_types.selected();
    if (!m_typeList.at(position)) return;
    // The type leaves the list while it is edited; otherwise the search below would find it under
    // its own name and report a duplicate. The loop ends only with a name no other type has,
    // whichever way the dialog was closed.
    std::unique_ptr<LabelType> type = m_typeList.remove(position);
    m_types.remove(position);
    for (;;) {
        SheetDesign dialog(*type, measure(), m_port, m_hooks.printAlignment);
        runSheetDesign(dialog);
        if (!m_typeList.search(type->name.view()).found) break;
        m_port.message(kUniqueText, kUniqueCaption);
    }
    fillPositionMap(*type);
    // Copied before the insert, because type is handed over to the list there. A new name can move
    // the type to another line, hence the refilled box.
    m_currentType = *type;
    showTypeNames(m_typeList.insert(type));
    refresh();
}

void LabelCentre::deleteType() {
    m_changed = m_typesTouched = true;
    int position = m_types.selected();
    if (!m_typeList.at(position)) {
        m_port.message("Please select Label Type to Delete", "No Label Selected");
        return;
    }
    if (m_port.message("Delete This Label Type Permanently?", "Are You Sure?", Buttons::YesNo,
                       Icon::Question) != Answer::Yes)
        return;
    m_typeList.remove(position);
    m_types.remove(position);
    refresh();
}

std::optional<std::string> LabelCentre::askNewDesignName(const std::string& initial) {
    for (;;) {
        // Every round starts from initial again, not from the name just rejected.
        auto answer = askName("New Label Name", "Please enter name", initial);
        // A cancelled dialog hands back the text it started with, and that text is checked
        // before the cancel ends the loop.
        std::string entered = answer.value_or(initial);
        bool exists = m_designList.search(entered).found;
        if (exists) m_port.message(kUniqueText, kUniqueCaption, Buttons::OkCancel);
        if (!answer) return std::nullopt;
        if (!exists) return entered;
    }
}

std::optional<std::string> LabelCentre::askName(const char* caption, const char* prompt,
                                                const std::string& initial) {
    // Cut on the way in and again on the way out, so that callers compare and store at most 20
    // characters whatever the port returns.
    auto answer = m_port.inputText({caption, prompt, cutName(initial), kNameChars + 1});
    if (answer) *answer = cutName(*answer);
    return answer;
}

int LabelCentre::addDesignName(const LabelDesign& d) {
    return m_designs.add(d.name.str());
}

void LabelCentre::newDesign() {
    m_changed = m_designsTouched = true;
    const LabelType* type = selectedType();
    if (!type) return;
    auto asked = askNewDesignName("");
    if (!asked) return;
    std::string name = *asked;
    auto design = std::make_unique<LabelDesign>(name, type->h, type->w);
    // The plain pointer is taken before the insert, since the list takes over design there; the
    // object itself is still needed for its box line and the designer.
    LabelDesign* d = design.get();
    if (m_designList.insert(design) < 0) return;
    // The new design is the one the user goes on with: Preview and Print take it.
    m_designs.select(addDesignName(*d));
    openDesigner(*d);
}

void LabelCentre::changeDesign() {
    m_changed = m_designsTouched = true;
    LabelDesign* d = selectedDesign();
    if (!d) {
        m_port.message("Please select Label Design to Change", "No Label Design Selected");
        return;
    }
    auto answer = askName("Label Name", "", d->name.str());
    if (!answer) return;
    std::string entered = *answer;
    // A change of letter case alone is not applied.
    if (compareNames(entered, d->name.view()) != 0) {
        std::string oldName = d->name.str();
        // Taking the design out first keeps its own name from counting as a duplicate. d stays
        // valid throughout, because owned holds the same object until it goes back into the list.
        std::unique_ptr<LabelDesign> owned = m_designList.remove(m_designList.indexOf(d));
        m_designs.remove(m_designs.indexOf(oldName));
        while (m_designList.search(entered).found) {
            m_port.message(kUniqueText, kUniqueCaption);
            auto again = askName("Label Name", "", entered);
            if (!again) {
                // Giving up the rename puts the design back under its old name. The box line comes
                // first because it reads owned, which the next call hands to the list.
                addDesignName(*owned);
                m_designList.insert(owned);
                return;
            }
            entered = *again;
        }
        owned->name = entered;
        addDesignName(*owned);
        m_designList.insert(owned);
    }
    d->mapToDevice(designerMapping(m_hooks.screenPixelsPerInch));
    openDesigner(*d);
}

// A design of a size no sheet has (from a hostile label.typ or label.des) gets no window of
// that size.
void LabelCentre::openDesigner(LabelDesign& d) {
    if (std::string problem = designSizeProblem(d); !problem.empty()) {
        m_port.message(problem, "Error", Buttons::Ok, Icon::Stop);
        return;
    }
    if (m_hooks.openDesigner) m_hooks.openDesigner(d);
}

void LabelCentre::deleteDesign() {
    m_changed = m_designsTouched = true;
    LabelDesign* d = selectedDesign();
    if (!d) {
        m_port.message("Please select Label Design to Delete", "No Label Design Selected");
        return;
    }
    if (m_port.message("Delete This Label Type Permanently?", "Are You Sure?", Buttons::YesNo,
                       Icon::Question) != Answer::Yes)
        return;
    // The hook needs a living design, so it is called before the removal. The box line goes next,
    // and the design last, as d still serves to find its index.
    if (m_hooks.designRemoved) m_hooks.designRemoved(*d);
    m_designs.remove(m_designs.selected());
    m_designList.remove(m_designList.indexOf(d));
}

void LabelCentre::duplicateDesign() {
    m_changed = m_designsTouched = true;
    const LabelDesign* source = selectedDesign();
    if (!source) {
        m_port.message("Please select Label Design to Change", "No Label Design Selected");
        return;
    }
    // 15 characters plus the 5 of " Copy" make exactly the 20 that askName() keeps, so the ending
    // is never cut off: "Games and Tools Disk" becomes "Games and Tools Copy".
    std::string proposal = source->name.str().substr(0, 15) + " Copy";
    auto asked = askNewDesignName(proposal);
    if (!asked) return;
    std::string name = *asked;
    auto copy = std::make_unique<LabelDesign>(name, source->height, source->width);
    for (const auto& o : source->objects)
        copy->objects.append(o->clone());
    LabelDesign* c = copy.get();
    if (m_designList.insert(copy) >= 0) addDesignName(*c);
}

std::optional<LabelPrintPlan> LabelCentre::print() {
    int designLine = m_designs.selected();
    if (designLine < 0 || !m_disks.anySelected()) {
        m_port.message("Please select Disk and Label Design", "Error");
        return std::nullopt;
    }
    const LabelType* type = selectedType();
    if (!type) return std::nullopt;
    if (!isPrintable(*type)) {
        m_port.message(unprintableText(*type), "Error", Buttons::Ok, Icon::Stop);
        return std::nullopt;
    }
    m_currentType = *type;
    // Saved as the line index that open() reads back, and only once the type has proved printable.
    m_profile.writeString(kSection, kDefaultTypeKey, std::to_string(m_types.selected()));
    const LabelDesign* design = m_designList.find(m_designs[designLine]);
    if (!design) return std::nullopt;
    if (std::string problem = designSizeProblem(*design); !problem.empty()) {
        m_port.message(problem, "Error", Buttons::Ok, Icon::Stop);
        return std::nullopt;
    }

    LabelPrintPlan plan;
    plan.type = *type;
    plan.design = design;
    plan.copies = fieldInteger(copiesText(), m_port);
    plan.firstPosition = firstLabelPosition(*type, m_grid);
    plan.firstCell = cellOfPosition(*type, plan.firstPosition);
    for (int i = 0; i < m_disks.size(); ++i) {
        if (!m_disks.isSelected(i)) continue;
        // A disk deleted from the box while the label centre was open is passed over.
        for (const auto& d : m_diskRecords)
            if (d->title.view() == m_disks[i]) {
                // Disks enter the plan in the order of the box, and the search stops at the first
                // record with the title.
                plan.disks.push_back(d.get());
                break;
            }
    }
    return plan;
}

std::optional<LabelPreviewPlan> LabelCentre::preview() {
    int designLine = m_designs.selected();
    if (designLine < 0 || !m_disks.anySelected()) {
        m_port.message("Please select disk and Label Design", "Error");
        return std::nullopt;
    }
    // Unlike print(), a preview goes on without a selected type, since its plan holds only the
    // design and the disks; a type that is selected must still be printable.
    if (const LabelType* type = selectedType(); type && !isPrintable(*type)) {
        m_port.message(unprintableText(*type), "Error", Buttons::Ok, Icon::Stop);
        return std::nullopt;
    }
    LabelPreviewPlan plan;
    plan.design = m_designList.find(m_designs[designLine]);
    if (!plan.design) return std::nullopt;
    if (std::string problem = designSizeProblem(*plan.design); !problem.empty()) {
        m_port.message(problem, "Error", Buttons::Ok, Icon::Stop);
        return std::nullopt;
    }
    for (int i = 0; i < m_disks.size(); ++i) {
        if (!m_disks.isSelected(i)) continue;
        for (const auto& d : m_diskRecords)
            if (equalsIgnoreCase(d->title.view(), m_disks[i])) {
                plan.disks.push_back(d.get());
                break;
            }
    }
    return plan;
}

bool LabelCentre::save() {
    bool good = true;
    // A file that could not be read is replaced only when its list was worked on.
    if (!m_typesUnreadable || m_typesTouched) {
        // A failure here does not keep the designs from being saved; each failure gets its own
        // message and either one makes the result false.
        if (Status r = saveLabelTypes(m_home, m_typeList); !r.ok()) {
            m_port.message("The label types could not be saved to " + labelTypePath(m_home) + ": " +
                               r.text(),
                           "Error", Buttons::Ok, Icon::Stop);
            good = false;
        }
    }
    if (!m_designsUnreadable || m_designsTouched) {
        if (Status r = saveLabelDesigns(m_home, m_designList); !r.ok()) {
            m_port.message("The label designs could not be saved to " + labelDesignPath(m_home) +
                               ": " + r.text(),
                           "Error", Buttons::Ok, Icon::Stop);
            good = false;
        }
    }
    return good;
}

bool LabelCentre::ok() {
    if (m_changed && m_port.message("Would you like to save your label changes?", "Save Changes",
                                    Buttons::YesNo) == Answer::Yes) {
        // After a failed save the lists stay as they are and the label centre stays open, so the
        // user can try again. Answering No goes on to cancel(), which drops the changes.
        if (!save()) return false;
    }
    cancel();
    return true;
}

void LabelCentre::cancel() {
    // The hook receives references into the design list, so it has to run for every design before
    // the lists are emptied.
    if (m_hooks.designRemoved)
        for (const auto& d : m_designList)
            m_hooks.designRemoved(*d);
    m_typeList = LabelTypeList();
    m_designList = LabelDesignList();
    m_closed = true;
}

} // namespace floppex
