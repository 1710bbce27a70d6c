// The label centre as a model: the disks, label types and label designs the user chooses
// from, the First Label grid, copies, the Label Type and Label Design commands, OK and
// Cancel, and the arithmetic of Print (first label, cells, pages, label origins). Widgets
// bind to it by control id; the print loop and drawing use what Print hands back.
#pragma once

#include "catalogue/records.h"
#include "labels/designs.h"
#include "platform/profile.h"
#include "platform/uiport.h"
#include "printing/labeltypes.h"
#include "printing/sheetdesign.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace floppex {

/// The ids the label centre's widgets bind to, then the commands of its Label Type and
/// Label Design menus (a numbering of their own).
namespace centreid {
inline constexpr int Disks = 101;
inline constexpr int Types = 120;
inline constexpr int Designs = 121;
inline constexpr int FirstGridBox = 122; // 122..139, row by row, three per row
inline constexpr int LastGridBox = 139;
inline constexpr int Copies = 303;
inline constexpr int CopiesArrows = 304;
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Preview = 152;
inline constexpr int Print = 153;
inline constexpr int Help = 998;
inline constexpr int HelpContext = 100;
// The menu commands.
inline constexpr int TypeNew = 101;
inline constexpr int TypeChange = 102;
inline constexpr int TypeDelete = 103;
inline constexpr int DesignNew = 201;
inline constexpr int DesignChange = 202;
inline constexpr int DesignDelete = 203;
inline constexpr int DesignDuplicate = 204;
} // namespace centreid

inline constexpr const char* kDefaultTypeKey = "Default Type";
inline constexpr int kMaxCopies = 99;
/// A design fits a type when height and width are each within this many millimetres.
inline constexpr int kDesignFitMm = 1;

/// A list box: its lines, and which are selected (one, or several for the disks).
class ListBoxModel {
public:
    /// Sorted lists keep their lines in case-blind order; the others in the order added.
    enum class Order { Sorted, AsAdded };
    explicit ListBoxModel(Order order = Order::Sorted) : m_order(order) {}
    const std::vector<std::string>& items() const { return m_items; }
    int size() const { return static_cast<int>(m_items.size()); }
    bool empty() const { return m_items.empty(); }
    const std::string& operator[](int i) const { return m_items[static_cast<std::size_t>(i)]; }

    /// Adds a line (in case-blind order when sorted, after equal lines); selections stay
    /// with their lines. Returns the line's position.
    int add(const std::string& text);
    void remove(int index);
    void clear();
    int indexOf(std::string_view text) const;

    /// Single-selection lists: the selected line or -1.
    int selected() const;
    void select(int index);
    /// Multiple-selection lists.
    bool isSelected(int index) const;
    void setSelected(int index, bool on);
    bool anySelected() const;

private:
    Order m_order;
    std::vector<std::string> m_items;
    std::vector<bool> m_selected;
};

enum class GridState { Unchecked, Checked, Greyed };

/// One label cell of a sheet: its top-left corner in millimetres from the sheet's
/// top-left corner, and its column (1-based).
struct LabelCell {
    double x = 0.0;
    double y = 0.0;
    int column = 1;
};

/// The first-label position (1-based, in row order of the sheet) chosen by the checked
/// grid box: the marked positions are counted row by row up to the checked one. On a
/// sheet more than three across, a row of the grid stands for a row of across labels.
/// 1 when the checked box is no marked position.
int firstLabelPosition(const LabelType& type, const std::array<GridState, kMapSize>& grid);
/// The cell of label n: column ((n - 1) mod across) + 1, row ((n - 1) div across) + 1.
/// across must be at least 1.
LabelCell cellOfPosition(const LabelType& type, int n);
/// A type labels can be printed on: across and count at least 1, a marked position.
bool isPrintable(const LabelType& type);
/// The message for a type that is not printable.
std::string unprintableText(const LabelType& type);

/// Walks the cells of the sheets from a first cell: a new page whenever the next cell's
/// top would be lower than the page height minus the label height.
class LabelSheetCursor {
public:
    LabelSheetCursor(const LabelType& type, LabelCell first) : m_type(type), m_cell(first) {}
    /// Before a label: true (and back to the first cell of a sheet) when it needs a new page.
    bool beginLabel(double pageHeightMm);
    const LabelCell& cell() const { return m_cell; }
    /// After a label: the next cell to the right, or the first of the next row.
    void advance();

private:
    LabelType m_type;
    LabelCell m_cell;
};

struct LabelPlacement {
    int page = 0; // 0-based
    int disk = 0; // index into the plan's disks
    int copy = 0; // 0-based
    LabelCell cell;
};

/// Every label of a print run, in the order they print.
std::vector<LabelPlacement> layOutLabels(const LabelType& type, LabelCell first, int diskCount,
                                         int copies, double pageHeightMm);

/// The mapping of a label cell on a printer: origin = cell corner x scale - printing
/// offset, and 0 where that is negative (kept unrounded).
DeviceMapping labelCellMapping(const LabelCell& cell, double scaleX, double scaleY, double offsetX,
                               double offsetY);
/// The designer's mapping for a screen of the given pixels per inch: the drawing area
/// sits 15 mm + 72 pixels from the left and 10 mm from the top.
DeviceMapping designerMapping(int pixelsPerInch);

/// What Print hands to the print loop.
struct LabelPrintPlan {
    LabelType type;
    const LabelDesign* design = nullptr;
    /// The chosen disks still in the box, in the order of the disk list box.
    std::vector<const DiskRecord*> disks;
    int copies = 1;
    int firstPosition = 1;
    LabelCell firstCell;
    static constexpr const char* kJobName = "Floppex Labels";
};

/// What Preview hands to the preview windows: one window per disk.
struct LabelPreviewPlan {
    const LabelDesign* design = nullptr;
    /// The chosen disks still in the box (titles matched without regard to case).
    std::vector<const DiskRecord*> disks;
};

/// The parts of the label centre that are windows: the GUI supplies them, tests script them.
struct LabelCentreHooks {
    /// Shows the Sheet Design dialog modally until it closes (its result tells how).
    std::function<void(SheetDesign&)> runSheetDesign;
    /// The Test button of Sheet Design.
    SheetDesign::AlignmentPrinter printAlignment;
    /// Opens the label designer on a design, owned by the label centre.
    std::function<void(LabelDesign&)> openDesigner;
    /// A design is about to be destroyed: a designer open on it must close.
    std::function<void(const LabelDesign&)> designRemoved;
    int screenPixelsPerInch = 96;
};

class LabelCentre {
public:
    LabelCentre(const DiskList& disks, std::string homeDir, Profile& profile,
                UserInterfacePort& port, LabelCentreHooks hooks = {});

    /// Reads label.typ and label.des (a damaged one is reported once and gives an empty
    /// list), fills the lists, selects the "Default Type" and refreshes.
    void open();
    /// label.typ or label.des could not be read at open() (its message was shown).
    bool labelFilesUnreadable() const { return m_typesUnreadable || m_designsUnreadable; }

    // State.
    const ListBoxModel& diskList() const { return m_disks; }
    const ListBoxModel& typeNames() const { return m_types; }
    const ListBoxModel& designNames() const { return m_designs; }
    const std::array<GridState, kMapSize>& grid() const { return m_grid; }
    GridState gridBox(int id) const;
    int copies() const { return m_copies; }
    std::string copiesText() const { return std::to_string(m_copies); }
    bool changed() const { return m_changed; }
    /// A design was changed elsewhere (in its designer): OK asks to save label.des.
    void designEdited() { m_changed = m_designsTouched = true; }
    bool closed() const { return m_closed; }
    /// The type last taken from the type list by Change or Print.
    const LabelType& currentType() const { return m_currentType; }
    LabelTypeList& types() { return m_typeList; }
    LabelDesignList& designs() { return m_designList; }
    /// The type selected in the type list, or nullptr.
    LabelType* selectedType();
    LabelDesign* selectedDesign();

    // What the user does.
    void selectDisk(int index, bool selected) { m_disks.setSelected(index, selected); }
    /// A selection in the type list (-1 for none) refreshes the grid and the designs.
    void selectType(int index);
    void selectDesign(int index) { m_designs.select(index); }
    void clickGridBox(int id);
    void copiesUp();
    void copiesDown();
    /// A Label Type or Label Design menu command, centreid::TypeNew to DesignDuplicate.
    void command(int id);
    void newType();
    void changeType();
    void deleteType();
    void newDesign();
    void changeDesign();
    void deleteDesign();
    void duplicateDesign();
    /// The Print button: checks the choices, stores "Default Type" and works out the first
    /// cell; nothing when the user must choose first or the type cannot be printed.
    std::optional<LabelPrintPlan> print();
    /// The Preview button: checks the choices (and that a selected type can be printed on)
    /// and finds the design and the disks.
    std::optional<LabelPreviewPlan> preview();
    /// OK: asks to save when changed. Returns true when the dialog closed (a failed write
    /// is reported and keeps it open).
    bool ok();
    void cancel();

    /// The refresh for the selected type (also after every Label Type command).
    void refresh();
    /// Whether a design fits a type: height and width each within 1 mm.
    static bool fits(const LabelDesign& design, const LabelType& type);

private:
    void openDesigner(LabelDesign& d);
    Measure measure() const;
    void runSheetDesign(SheetDesign& dialog);
    void showTypeNames(int select);
    /// Adds the design's name to the design list box; its line.
    int addDesignName(const LabelDesign& d);
    /// The New and Duplicate name loop: asks until a name not yet used, or Cancel.
    std::optional<std::string> askNewDesignName(const std::string& initial);
    std::optional<std::string> askName(const char* caption, const char* prompt,
                                       const std::string& initial);
    bool reportDuplicate(Buttons buttons);
    bool save();

    const DiskList& m_diskRecords;
    std::string m_home;
    Profile& m_profile;
    UserInterfacePort& m_port;
    LabelCentreHooks m_hooks;

    LabelTypeList m_typeList;
    LabelDesignList m_designList;
    ListBoxModel m_disks;
    ListBoxModel m_types;
    ListBoxModel m_designs;
    std::array<GridState, kMapSize> m_grid{};
    LabelType m_currentType;
    int m_copies = 1;
    bool m_changed = false;
    bool m_closed = false;
    // A file that could not be read is only replaced when its list was worked on.
    bool m_typesUnreadable = false;
    bool m_designsUnreadable = false;
    bool m_typesTouched = false;
    bool m_designsTouched = false;
};

} // namespace floppex
