// The Report Configure dialog's work: choosing the report title and body fonts through
// the port, and OK writing catalog.fnt and "Catalog Header".
#pragma once

#include "platform/uiport.h"

#include <optional>
#include <string>

namespace floppex {

class FrameModel;

enum class ReportFont { Title = 0, Body = 1 };

struct FontShown {
    std::string faceName;
    int points = 0;
};

/// What the dialog shows for a font record: its face and its size in points, counted at
/// the resolution the records are kept in (so the size it prints at on any printer).
FontShown reportFontShown(FrameModel& frame, ReportFont which);
/// "Report Title" (13) or "Body Text" (14): the font dialog with the printer's fonts; on
/// OK the record in memory changes at once. std::nullopt when cancelled.
std::optional<FontShown> chooseReportFont(FrameModel& frame, ReportFont which,
                                          UserInterfacePort& port);
/// OK: writes catalog.fnt anew, then "Catalog Header" (the first 29 characters of typed)
/// and the frame's heading. When catalog.fnt cannot be written nothing else is written
/// and the user is told; false then.
bool commitReportConfigure(FrameModel& frame, const std::string& typed, UserInterfacePort& port);

} // namespace floppex
