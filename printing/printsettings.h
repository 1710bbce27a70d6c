// The fonts and colours of printing, kept in four small files of the home directory:
// catalog.fnt, label.clr, label.fnt and catalog.clr. Read once at start; catalog.fnt is
// rewritten by the Report Configure dialog.
#pragma once

#include "platform/logfont.h"

#include <array>
#include <optional>
#include <string>

namespace floppex {

/// The resolution the font heights of catalog.fnt and label.fnt are counted in: the
/// pixels of a 300-dpi printer. A print job scales them to its own printer, so a font
/// prints at the same size on every printer and at every resolution.
inline constexpr double kDefaultPrinterPixelsPerMm = 300.0 / 25.4;

struct PrintSettings {
    /// catalog.fnt: the report title font and the report body font.
    std::array<LogFont, 2> catalogFonts;
    /// label.clr: report title text, report body text, and a third colour no output uses.
    std::array<Colour, 3> labelColours{kBlack, kBlack, kBlack};
    /// label.fnt: kept and written back; no output uses them.
    std::array<LogFont, 3> labelFonts;
    /// catalog.clr: kept and written back; no output uses them.
    std::array<Colour, 2> catalogColours{kBlack, kBlack};
    /// Vertical printer pixels per millimetre that the font heights are counted in.
    double fontPixelsPerMm = kDefaultPrinterPixelsPerMm;

    const LogFont& titleFont() const { return catalogFonts[0]; }
    const LogFont& bodyFont() const { return catalogFonts[1]; }
    Colour titleColour() const { return labelColours[0]; }
    Colour bodyColour() const { return labelColours[1]; }

    /// The defaults of every record for a default printer of pixelsPerMmY vertical
    /// pixels per millimetre: Courier 16 and 10 point in catalog.fnt, 16, 10 and 8 point
    /// in label.fnt, all colours black.
    static PrintSettings defaults(double pixelsPerMmY = kDefaultPrinterPixelsPerMm);
};

/// The default record of a "Courier" font of the given points: height
/// round(points x 25.4 x pixelsPerMmY / 72), weight 400, output precision 3, clip
/// precision 2, pitch and family 2, every other byte zero.
LogFont defaultFontRecord(int points, double pixelsPerMmY);

enum class SettingsFile { LabelFonts, LabelColours, CatalogFonts, CatalogColours };

/// "label.fnt", "label.clr", "catalog.fnt", "catalog.clr".
const char* settingsFileName(SettingsFile f);

/// The path of a settings file in dir: an existing file whose name matches without
/// regard to case, otherwise dir/name in lower case.
std::string settingsFilePath(const std::string& dir, SettingsFile f);

/// Reads the four files of dir (in the order label.fnt, label.clr, catalog.fnt,
/// catalog.clr). A file that cannot be opened keeps all its defaults; a file shorter than
/// its records keeps the defaults of the records it does not hold whole; bytes beyond the
/// records are ignored.
PrintSettings readPrintSettings(const std::string& dir);

/// A font record counted in fromPixelsPerMm, as the same size in toPixelsPerMm (height
/// and width scaled and rounded, a non-zero size kept at least one pixel).
LogFont scaledFont(const LogFont& f, double fromPixelsPerMm, double toPixelsPerMm);

/// Writes one file anew from the settings (atomically); false when it could not be written.
bool writeSettingsFile(const std::string& dir, SettingsFile f, const PrintSettings& s);

} // namespace floppex
