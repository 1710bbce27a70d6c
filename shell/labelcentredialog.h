// The label centre dialog (LabelDlgWindow) without its widgets: the label centre opened
// with this run's last choices and the disks chosen elsewhere, the First Label grid as a
// screen reader names it, Print and Test on the printer the user chooses, and the preview
// windows Preview opens.
#pragma once

#include "labels/render.h"
#include "listings/search.h"
#include "printing/alignment.h"
#include "printing/labelcentre.h"
#include "shell/boxdocument.h"
#include "shell/framemodel.h"

#include <span>
#include <string>
#include <vector>

namespace floppex {

/// Where a First Label grid box (centreid::FirstGridBox to LastGridBox) stands: row 1 to 6
/// from the top, column 1 to 3 from the left.
struct GridBoxPlace {
    int row = 0;
    int column = 0;
    friend bool operator==(const GridBoxPlace&, const GridBoxPlace&) = default;
};
GridBoxPlace gridBoxPlace(int id);
/// The grid box's name for a screen reader: "Row 2, column 3".
std::string gridBoxName(int id);

/// The disks of some search hits in one box: titles in the order of their first hit,
/// each once.
struct LabelDisks {
    BoxDocument* box = nullptr;
    std::vector<std::string> titles;
};
/// The hits' disks, a group for each open box in the order of its first hit. A hit whose
/// box is closed, or whose disk is no longer in it under that title, is passed over.
std::vector<LabelDisks> labelDisksOfHits(const FrameModel& frame,
                                         std::span<const SearchResult* const> hits);
/// Print Labels of the chosen search hits: labelDisksOfHits, and when hits were chosen but
/// none of their disks is in an open box any more, the port says so.
std::vector<LabelDisks> labelDisksToPrint(const FrameModel& frame,
                                          std::span<const SearchResult* const> hits,
                                          UserInterfacePort& port);

/// A preview window to open: the disk and design it shows and where its parts go.
struct LabelPreviewWindow {
    const DiskRecord* disk = nullptr;
    LabelDesign* design = nullptr;
    PreviewGeometry geometry;
};

class LabelCentreDialogModel {
public:
    /// A label centre over the box's disks and the home's label files. Print and Test ask
    /// chooser for the printer (without one: the port's print dialog) and show the
    /// hourglass through cursor; a Test the hooks do not print themselves prints here.
    LabelCentreDialogModel(BoxDocument& box, UserInterfacePort& port, LabelCentreHooks hooks,
                           PrinterChooser chooser = {}, CursorSetter cursor = {});

    /// Opens the centre (label.typ, label.des, "Default Type"), then takes this run's last
    /// Print's type, design and copies where they still exist, and selects every line of
    /// the disk list whose title is one of preselected.
    void open(const std::vector<std::string>& preselected = {});

    LabelCentre& centre() { return m_centre; }
    const LabelCentre& centre() const { return m_centre; }
    BoxDocument& box() { return m_box; }

    /// Print: the centre's checks and arithmetic, the choices kept for the run, then the
    /// job "Floppex Labels". False when nothing was printed.
    bool print();
    /// Preview: a window for each chosen disk, all at one place; none when the centre
    /// refuses (its message is shown).
    std::vector<LabelPreviewWindow> preview(int logPixelsX, int logPixelsY);
    /// Sheet Design's Test: the alignment sheet of the type, job "Floppex Align Labels".
    bool printAlignment(const LabelType& type);

    /// What drawing a label for a disk of this box needs.
    RenderContext renderContext();

private:
    static LabelCentreHooks withTest(LabelCentreHooks hooks, LabelCentreDialogModel& self);

    BoxDocument& m_box;
    UserInterfacePort& m_port;
    PrinterChooser m_chooser;
    CursorSetter m_cursor;
    LabelCentre m_centre;
};

} // namespace floppex
