// The label print loop.
#include "printing/labelprint.h"

namespace floppex {

// Prints a plan disk by disk and copy by copy, with one sheet cursor shared by both loops so that
// labels fill consecutive cells. Each label is drawn through its own mapping, built from the
// cursor's cell and the job's scales and offset.
DeviceMapping labelMapping(PrintJob& job, const LabelCell& cell, UserInterfacePort& port) {
    Point offset{0, 0};
    if (auto o = job.printingOffset())
        offset = *o;
    else
        port.message(kNoPrinterOffsetText, "Error", Buttons::Ok, Icon::None, Owner::None);
    return labelCellMapping(cell, job.scaleX(), job.scaleY(), offset.x, offset.y);
}

bool printLabels(PrintJob& job, const LabelPrintPlan& plan, LabelDesign& design,
                 const RenderContext& ctx) {
    if (!job.start(LabelPrintPlan::kJobName)) return false;
    LabelSheetCursor cursor(plan.type, plan.firstCell);
    for (const DiskRecord* disk : plan.disks) {
        for (int i = 0; disk && i < plan.copies; ++i) {
            if (cursor.beginLabel(job.pageHeight())) job.newPage();
            renderDesign(design, job.surface(), labelMapping(job, cursor.cell(), ctx.port), *disk,
                         ctx);
            cursor.advance();
        }
    }
    // end() ejects the last page itself, so the loop asks only for pages between labels.
    return job.end();
}

} // namespace floppex
