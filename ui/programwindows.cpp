// The windows the frame opens for its commands.
#include "ui/programwindows.h"

#include "ui/boxwindow.h"
#include "ui/diskwindow.h"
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
    return w;
}

} // namespace floppex
