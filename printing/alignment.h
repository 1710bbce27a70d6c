// The alignment sheet, which prints the outlines of a label type's labels on one plain
// page, and the geometry of the label preview window.
#pragma once

#include "labels/render.h"
#include "platform/units.h"
#include "printing/labeltypes.h"
#include "printing/printjob.h"

#include <vector>

namespace floppex {

inline constexpr const char* kAlignJobName = "Floppex Align Labels";

/// The outlines of the count labels of a type on a page of the given scale (pixels per
/// millimetre), moved by the printing offset and kept on the printable area.
std::vector<Rect> alignmentRectangles(const LabelType& type, double scaleX, double scaleY,
                                      Point offset);

/// Prints the alignment sheet, one page: black one-pixel outlines, white inside. A device
/// that cannot give its printing offset is taken as having none. False when the job did
/// not start.
bool printAlignmentSheet(PrintJob& job, const LabelType& type);

/// Where a preview window and its parts go, in screen pixels.
struct PreviewGeometry {
    int x = 80; // outer window position
    int y = 90;
    int width = 0; // outer size
    int height = 0;
    Rect label;     // in client pixels
    Point okButton; // top-left of the OK button, client pixels
    double scaleX = 1.0;
    double scaleY = 1.0;
};

/// The preview of a design of w x h millimetres on a screen of the given logical pixels
/// per inch; the design is mapped with (scale, label top-left).
PreviewGeometry previewGeometry(int w, int h, int logPixelsX, int logPixelsY);

/// The preview draws its label as a 300-dpi page prints it, into a picture that the window
/// shows at the screen's size: what the preview shows is what prints (a listing column
/// that fits on paper is listed, one that does not is left out, as on paper).
inline constexpr double kPreviewPixelsPerMm = kReferencePixelsPerMm;

/// Maps the design's objects for the preview's picture, once, when the window is made:
/// kPreviewPixelsPerMm, with the picture's corner as origin.
void mapPreview(LabelDesign& design);
/// Paints the preview's picture of the label: white, then every object drawn for the disk
/// with the mapping mapPreview gave it.
void paintPreview(Surface& picture, LabelDesign& design, const DiskRecord& disk,
                  const RenderContext& ctx);

} // namespace floppex
