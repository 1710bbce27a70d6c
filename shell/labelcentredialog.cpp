// The label centre dialog's model: opening with the run's last choices, the grid's names,
// the disks of search hits, and Print, Preview and Test.
#include "shell/labelcentredialog.h"

#include "platform/codepage.h"
#include "printing/labelprint.h"

#include <algorithm>

namespace floppex {

// Turns search hits into groups of disks per open box, and runs a label centre over the disks of
// one box. open brings back the choices that print stored in the frame, so they outlast a single
// dialog. print and preview first let the centre check and plan, and stop if it gives no plan;
// then they find the design by its name in the centre's list. Labels and the alignment sheet are
// printed through jobs built from the same settings, port, chooser and cursor.
GridBoxPlace gridBoxPlace(int id) {
    int i = id - centreid::FirstGridBox;
    // An id outside the grid gives row 0, column 0, which no real box has, since both count from
    // 1.
    if (i < 0 || i >= kMapSize) return {};
    // The boxes are numbered row by row: with three columns, index 5 gives 5 / 3 + 1 = row 2 and 5
    // % 3 + 1 = column 3.
    return {i / kMapColumns + 1, i % kMapColumns + 1};
}

std::string gridBoxName(int id) {
    GridBoxPlace p = gridBoxPlace(id);
    return "Row " + std::to_string(p.row) + ", column " + std::to_string(p.column);
}

std::vector<LabelDisks> labelDisksOfHits(const FrameModel& frame,
                                         std::span<const SearchResult* const> hits) {
    std::vector<LabelDisks> out;
    for (const SearchResult* hit : hits) {
        // A label is for the disk, so a disk that was read again since the search (its
        // entries moved) still counts; only its box and its title must still be there.
        auto box =
            std::find_if(frame.openBoxes().begin(), frame.openBoxes().end(),
                         [&](const BoxDocument* b) { return b->box().path == hit->boxPath; });
        // The end test comes first because the iterator may be dereferenced only when a box was
        // found.
        if (box == frame.openBoxes().end() || !(*box)->box().findDiskExact(hit->diskTitle))
            continue;
        auto group = std::find_if(out.begin(), out.end(),
                                  [&](const LabelDisks& g) { return g.box == *box; });
        // insert may move the vector's storage, so group takes the iterator it returns.
        if (group == out.end()) group = out.insert(out.end(), LabelDisks{*box, {}});
        // Several hits on one disk add its title once, at the place of the first hit.
        if (std::find(group->titles.begin(), group->titles.end(), hit->diskTitle) ==
            group->titles.end())
            group->titles.push_back(hit->diskTitle);
    }
    return out;
}

std::vector<LabelDisks> labelDisksToPrint(const FrameModel& frame,
                                          std::span<const SearchResult* const> hits,
                                          UserInterfacePort& port) {
    std::vector<LabelDisks> groups = labelDisksOfHits(frame, hits);
    // With no hits chosen there is nothing to explain, so the empty result stays silent.
    if (groups.empty() && !hits.empty())
        port.message("The disks of the chosen files are no longer in an open storage box.",
                     "Print Labels", Buttons::Ok, Icon::Information);
    return groups;
}

LabelCentreHooks LabelCentreDialogModel::withTest(LabelCentreHooks hooks,
                                                  LabelCentreDialogModel& self) {
    // A Test hook from the caller is kept. The one added here captures this model by reference, so
    // the model must stay at its address for as long as the centre can call it.
    if (!hooks.printAlignment)
        hooks.printAlignment = [&self](const LabelType& type) { self.printAlignment(type); };
    return hooks;
}

// m_centre is declared last, so the port, chooser and cursor that the Test hook uses are set
// before the centre receives it.
LabelCentreDialogModel::LabelCentreDialogModel(BoxDocument& box, UserInterfacePort& port,
                                               LabelCentreHooks hooks, PrinterChooser chooser,
                                               CursorSetter cursor)
    : m_box(box), m_port(port), m_chooser(chooser ? std::move(chooser) : printerFrom(port)),
      m_cursor(std::move(cursor)),
      m_centre(box.box().disks, box.frame().home(), box.frame().profile(), port,
               withTest(std::move(hooks), *this)) {}

void LabelCentreDialogModel::open(const std::vector<std::string>& preselected) {
    m_centre.open();
    const LabelChoice& last = m_box.frame().labelChoice();
    // An empty name means nothing was printed in this run, and a negative index that the type is
    // gone; either way the centre's own choice from open stands.
    if (int line = m_centre.typeNames().indexOf(last.type); !last.type.empty() && line >= 0)
        m_centre.selectType(line);
    if (int line = m_centre.designNames().indexOf(last.design); !last.design.empty() && line >= 0)
        m_centre.selectDesign(line);
    // The copies are raised a step at a time: from 1, a remembered 3 takes two calls. The second
    // condition ends the loop when the remembered count is above the limit.
    while (m_centre.copies() < last.copies && m_centre.copies() < kMaxCopies)
        m_centre.copiesUp();
    const ListBoxModel& disks = m_centre.diskList();
    for (int i = 0; i < disks.size(); ++i)
        if (std::find(preselected.begin(), preselected.end(), disks[i]) != preselected.end())
            m_centre.selectDisk(i, true);
}

RenderContext LabelCentreDialogModel::renderContext() {
    FrameModel& frame = m_box.frame();
    RenderContext ctx{m_port, frame.system().dateOrder, frame.home()};
    ctx.codePageOf = boxCodePages(m_box.box(), frame.defaultCodePage());
    return ctx;
}

bool LabelCentreDialogModel::print() {
    std::optional<LabelPrintPlan> plan = m_centre.print();
    if (!plan) return false;
    // The choices are stored before the job starts, so they are remembered even if the printing
    // then fails.
    m_box.frame().labelChoice() = {plan->type.name.str(), plan->design->name.str(), plan->copies};
    LabelDesign* design = m_centre.designs().find(plan->design->name.view());
    PrintJob job(m_box.frame().printSettings(), m_port, m_chooser, m_cursor);
    return printLabels(job, *plan, *design, renderContext());
}

std::vector<LabelPreviewWindow> LabelCentreDialogModel::preview(int logPixelsX, int logPixelsY) {
    std::optional<LabelPreviewPlan> plan = m_centre.preview();
    if (!plan) return {};
    LabelDesign* design = m_centre.designs().find(plan->design->name.view());
    // All the windows show the same design at the same resolution, so one geometry serves them
    // all.
    PreviewGeometry g = previewGeometry(design->width, design->height, logPixelsX, logPixelsY);
    std::vector<LabelPreviewWindow> out;
    // The windows hold plain pointers and own neither disk nor design, so both must outlive them.
    for (const DiskRecord* disk : plan->disks)
        out.push_back({disk, design, g});
    return out;
}

bool LabelCentreDialogModel::printAlignment(const LabelType& type) {
    PrintJob job(m_box.frame().printSettings(), m_port, m_chooser, m_cursor);
    return printAlignmentSheet(job, type);
}

} // namespace floppex
