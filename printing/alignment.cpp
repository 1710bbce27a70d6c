// The alignment sheet and the preview geometry.
#include "printing/alignment.h"

#include "platform/units.h"

#include <algorithm>
#include <cmath>

namespace floppex {

// Turns a label type's millimetre measures into pixel outlines and prints them on one page, and
// separately sizes the preview window and paints its picture. The outline walk goes along a row by
// ll, then returns to ls and steps down by tt, and the sheet printer draws what it yields. For the
// preview, mapPreview must run before paintPreview, which draws the objects with whatever mapping
// they hold.
std::vector<Rect> alignmentRectangles(const LabelType& type, double sx, double sy, Point offset) {
    std::vector<Rect> out;
    out.reserve(type.count);
    double x = type.ls * sx;
    double y = type.ts * sy;
    int column = 1;
    for (int i = 0; i < type.count; ++i) {
        // The far edges are measured from the clamped near ones, so a label pushed against the
        // edge keeps its full size. With x at 29.5 and an offset of 50, left is 29 - 50 = -21,
        // raised to 0.
        int left = std::max(static_cast<int>(std::trunc(x)) - offset.x, 0);
        int top = std::max(static_cast<int>(std::trunc(y)) - offset.y, 0);
        int right = static_cast<int>(std::trunc(left + type.w * sx));
        int bottom = static_cast<int>(std::trunc(top + type.h * sy));
        out.push_back({left, top, right, bottom});
        if (++column > type.across) {
            column = 1;
            x = type.ls * sx;
            y += type.tt * sy;
        } else {
            x += type.ll * sx;
        }
    }
    return out;
}

bool printAlignmentSheet(PrintJob& job, const LabelType& type) {
    if (!job.start(kAlignJobName)) return false;
    Point offset = job.printingOffset().value_or(Point{0, 0});
    Surface& s = job.surface();
    {
        PenScope pen(s, {PenStyle::Solid, penPixels(1, job.scaleX()), kBlack});
        BrushScope brush(s, Brush::solid(kWhite));
        for (const Rect& r : alignmentRectangles(type, job.scaleX(), job.scaleY(), offset))
            s.rectangle(r);
    }
    return job.end();
}

PreviewGeometry previewGeometry(int w, int h, int logPixelsX, int logPixelsY) {
    PreviewGeometry g;
    g.scaleX = logPixelsX / 25.4;
    g.scaleY = logPixelsY / 25.4;
    auto rx = [&g](double mm) { return static_cast<int>(std::lround(mm * g.scaleX)); };
    auto ry = [&g](double mm) { return static_cast<int>(std::lround(mm * g.scaleY)); };
    g.width = rx(w + 20);
    // For h = 54 at 96 pixels per inch this is 70 * 3.78 + 70, about 335; small designs stop at
    // 156.
    g.height = std::max(156, static_cast<int>(std::lround((h + 16) * g.scaleY + 30 + 40)));
    g.label.left = rx(10);
    g.label.top = ry(8);
    g.label.right = g.label.left + rx(w);
    g.label.bottom = g.label.top + ry(h);
    g.okButton = {g.width / 2 - 31, g.height - 75};
    return g;
}

} // namespace floppex

namespace floppex {

void mapPreview(LabelDesign& design) {
    design.mapToDevice({kPreviewPixelsPerMm, kPreviewPixelsPerMm, 0, 0});
}

void paintPreview(Surface& picture, LabelDesign& design, const DiskRecord& disk,
                  const RenderContext& ctx) {
    const Size size = labelPictureSize(design, kPreviewPixelsPerMm);
    {
        PenScope pen(picture, {PenStyle::Null, 1, kWhite});
        BrushScope brush(picture, Brush::solid(kWhite));
        picture.rectangle({0, 0, size.width, size.height});
    }
    for (auto& o : design.objects)
        drawObject(*o, picture, disk, ctx);
}

} // namespace floppex
