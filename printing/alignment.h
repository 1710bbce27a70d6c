// The alignment sheet, which prints the outlines of a label type's labels on one plain
// page, and the geometry of the label preview window.
#pragma once

#include "labels/render.h"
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

/// Maps the design's objects for the preview, once, when the window is made: the screen
/// scale, with the label rectangle's top-left as origin.
void mapPreview(LabelDesign& design, const PreviewGeometry& g);
/// Paints a preview: the label rectangle, black one-pixel outline, white inside, then every
/// object drawn for the disk with the mapping mapPreview gave it.
void paintPreview(Surface& surface, const PreviewGeometry& g, LabelDesign& design,
                  const DiskRecord& disk, const RenderContext& ctx);

} // namespace floppex
