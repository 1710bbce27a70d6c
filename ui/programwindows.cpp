// The windows the frame opens for its commands.
#include "ui/programwindows.h"

#include "shell/addimages.h"
#include "ui/boxwindow.h"
#include "ui/diskwindow.h"
#include "ui/duplicateswindow.h"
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
    w.commands[cmd::AddImages] = [&port](FrameWindow&, BoxWindow* active) {
        if (active) addImages(active->document(), port);
    };
    w.commands[cmd::FindDuplicates] = [](FrameWindow& frame, BoxWindow*) {
        if (!frame.model().openBoxes().empty()) DuplicatesWindow::open(frame);
    };
    return w;
}

} // namespace floppex
