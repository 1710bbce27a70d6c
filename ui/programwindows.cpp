// The windows the frame opens for its commands.
#include "ui/programwindows.h"

#include "shell/addimages.h"
#include "shell/commandids.h"
#include "ui/boxwindow.h"
#include "ui/designerwindow.h"
#include "ui/diskwindow.h"
#include "ui/duplicateswindow.h"
#include "ui/findbar.h"
#include "ui/labelcentredialog.h"
#include "ui/reportwindow.h"
#include "ui/searchwindow.h"

namespace floppex {

WindowFactories programWindows(UserInterfacePort& port) {
    WindowFactories w;
    w.diskWindow = [&port](BoxWindow& box, const std::string& title) -> QWidget* {
        return DiskWindow::open(box, title, port);
    };
    w.search = [&port](FrameWindow& frame, const std::string& text) {
        SearchWindow::open(frame, text, port);
    };
    w.report = [&port](BoxWindow& box, ReportSort key) { ReportWindow::open(box, key, port); };
    w.commands[cmd::PrintLabels] = [](FrameWindow& frame, BoxWindow* box) {
        if (box) LabelCentreDialog::open(frame, *box);
    };
    // The designer of a design the label centre made or changed: the centre's child, so it
    // goes with the centre; each change of the design counts as a change of the centre's.
    w.labelDesigner = [&port](LabelCentreDialog& centre, LabelDesign& design) -> QWidget* {
        FrameWindow& frame = centre.frame();
        DesignerSetup setup;
        setup.homeDir = frame.model().home();
        setup.dateOrder = frame.model().system().dateOrder;
        setup.help = [&frame](int context) { frame.showHelp(context); };
        auto* designer = new DesignerWindow(design, port, setup, &centre);
        designer->setChangeListener([&centre] { centre.model().centre().designEdited(); });
        return designer;
    };
    w.commands[cmd::AddImages] = [&port](FrameWindow&, BoxWindow* active) {
        if (active) addImages(active->document(), port);
    };
    w.commands[cmd::Find] = [](FrameWindow& frame, BoxWindow*) { FindBar::open(frame); };
    w.commands[cmd::FindDuplicates] = [](FrameWindow& frame, BoxWindow*) {
        if (!frame.model().openBoxes().empty()) DuplicatesWindow::open(frame);
    };
    return w;
}

} // namespace floppex
