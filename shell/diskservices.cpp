// The drive services of the program: the drive layer, the scanner and the label functions.
#include "shell/diskcommands.h"

#include "shell/frame.h"

namespace floppex {

// FIXME: wired to the drive layer and the scanner once they are in the tree; until then
// every drive reads as not ready.
DiskServices standardDiskServices(FrameModel& /*frame*/) {
    DiskServices s;
    s.enterDrive = [](char) -> std::unique_ptr<Volume> { return nullptr; };
    s.driveReady = [](char, UserInterfacePort&) -> std::unique_ptr<Volume> { return nullptr; };
    s.titleFromLabel = [](Volume&) { return std::string("No Label"); };
    s.nextTitle = [](const std::string&, UserInterfacePort&) -> std::optional<std::string> {
        return std::nullopt;
    };
    s.scan = [](Volume&, const std::string&, bool, const std::function<void(int)>&) {
        return std::unique_ptr<DiskRecord>();
    };
    s.rescan = [](Volume&, const DiskRecord&, bool, const std::function<void(int)>&) {
        return std::unique_ptr<DiskRecord>();
    };
    s.writeTitle = [](Volume&, const std::string&, LabelMessages, UserInterfacePort&) {
        return false;
    };
    return s;
}

} // namespace floppex
