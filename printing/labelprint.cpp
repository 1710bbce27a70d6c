// The label print loop.
#include "printing/labelprint.h"

#include <algorithm>

namespace floppex {
namespace {

int acrossOf(const LabelType& t) { return t.across > 0 ? t.across : 1; }

} // namespace

int markedPositions(const LabelType& type) {
    return static_cast<int>(std::count(type.map.begin(), type.map.end(), true));
}

int firstLabelPosition(const LabelType& type, int checkedBox) {
    int counter = 1;
    for (int box = 0; box < kMapSize; ++box) {
        if (!type.map[static_cast<std::size_t>(box)])
            continue;
        if (box == checkedBox)
            return counter;
        ++counter;
    }
    return 1;
}

LabelCell cellOfPosition(const LabelType& type, int n) {
    int across = acrossOf(type);
    if (n < 1)
        n = 1;
    int c = n % across;
    int r = n / across;
    if (c == 0) {
        c = across;
        r -= 1;
    }
    return {(c - 1) * type.ll + type.ls, r * type.tt + type.ts, c};
}

DeviceMapping labelMapping(PrintJob& job, double xMm, double yMm, UserInterfacePort& port) {
    Point offset{0, 0};
    if (auto o = job.printingOffset())
        offset = *o;
    else
        port.message(kNoPrinterOffsetText, "Error", Buttons::Ok, Icon::None, Owner::None);
    double ox = std::max(0.0, xMm * job.scaleX() - offset.x);
    double oy = std::max(0.0, yMm * job.scaleY() - offset.y);
    return {job.scaleX(), job.scaleY(), ox, oy};
}

bool printLabels(PrintJob& job, const LabelType& type, LabelDesign& design,
                 std::span<const DiskRecord* const> disks, int copies, int firstPosition,
                 const RenderContext& ctx) {
    LabelCell cell = cellOfPosition(type, firstPosition);
    if (!job.start(kLabelJobName))
        return false;
    int across = acrossOf(type);
    for (const DiskRecord* disk : disks) {
        if (!disk)
            continue;
        for (int i = 0; i < copies; ++i) {
            if (cell.y > job.pageHeight() - type.h) {
                job.newPage();
                cell = {type.ls, type.ts, 1};
            }
            renderDesign(design, job.surface(), labelMapping(job, cell.x, cell.y, ctx.port), *disk,
                         ctx);
            if (++cell.column > across) {
                cell.column = 1;
                cell.x = type.ls;
                cell.y += type.tt;
            } else {
                cell.x += type.ll;
            }
        }
    }
    job.end();
    return true;
}

} // namespace floppex
