// Report fonts and heading.
#include "shell/reportconfig.h"

#include "shell/configdialogs.h"
#include "shell/framemodel.h"

namespace floppex {

namespace {
// Edits the two report fonts in place, in the frame's catalogFonts, with ReportFont's value as the
// index. Showing a font and choosing one work on that shared record, converting between its height
// and points at fontPixelsPerMm. Choosing changes memory only; commitReportConfigure puts the
// fonts and the heading on file.
LogFont& record(FrameModel& frame, ReportFont which) {
    return frame.printSettings().catalogFonts[static_cast<std::size_t>(which)];
}
} // namespace

FontShown reportFontShown(FrameModel& frame, ReportFont which) {
    const double r = frame.printSettings().fontPixelsPerMm;
    const LogFont& f = record(frame, which);
    return {std::string(f.face()), pointsFromHeight(f.height, r)};
}

std::optional<FontShown> chooseReportFont(FrameModel& frame, ReportFont which,
                                          UserInterfacePort& port) {
    const double r = frame.printSettings().fontPixelsPerMm;
    LogFont& f = record(frame, which);
    FontRequest request;
    request.flags = fontflag::PrinterFonts;
    request.faceName = std::string(f.face());
    // The dialog counts in tenths of a point, so a record of 12 points opens it at 120.
    request.pointTenths = pointsFromHeight(f.height < 0 ? -f.height : f.height, r) * 10;
    request.weight = f.weight;
    request.italic = f.italic;
    request.underline = f.underline;
    request.strikeOut = f.strikeOut;
    auto answer = port.chooseFont(request);
    // Cancel returns before the first assignment, so the record stays as it was.
    if (!answer) return std::nullopt;
    f.setFace(answer->faceName);
    f.weight = static_cast<std::int16_t>(answer->weight);
    f.italic = answer->italic;
    f.underline = answer->underline;
    f.strikeOut = answer->strikeOut;
    f.height = static_cast<std::int16_t>(heightFromTenths(answer->pointTenths, r));
    // The division drops the tenths: an answer of 125 shows 12 points, though the height above was
    // made from 125.
    return FontShown{std::string(f.face()), answer->pointTenths / 10};
}

bool commitReportConfigure(FrameModel& frame, const std::string& typed, UserInterfacePort& port) {
    if (!writeSettingsFile(frame.home(), SettingsFile::CatalogFonts, frame.printSettings())) {
        port.message("Cannot write " + settingsFilePath(frame.home(), SettingsFile::CatalogFonts),
                     "Error", Buttons::Ok, Icon::Stop);
        return false;
    }
    std::string header = catalogHeaderFrom(typed);
    // A heading the profile refuses is reported but still used for this run, and the result is
    // true, as the fonts are on file by now.
    if (!frame.profile().writeString(kSection, "Catalog Header", header))
        port.message("Cannot write the settings to " + frame.profile().path(), "Error", Buttons::Ok,
                     Icon::Stop);
    frame.settings().catalogHeader = header;
    return true;
}

} // namespace floppex
