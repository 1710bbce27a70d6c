// The print loop of the label centre's Print: every chosen disk's copies rendered cell
// after cell and page after page, on a job started as "Floppex Labels".
#pragma once

#include "labels/render.h"
#include "printing/labelcentre.h"
#include "printing/printjob.h"

namespace floppex {

inline constexpr const char* kNoPrinterOffsetText = "Could not compute Printer offset";

/// The mapping of the label at cell on the job's page: the cell corner in printer pixels
/// less the printing offset, held at 0. Where the device cannot give its offset the
/// message is shown and the offset taken as 0.
DeviceMapping labelMapping(PrintJob& job, const LabelCell& cell, UserInterfacePort& port);

/// Prints the plan: design is the plan's design (its objects take each label's mapping).
/// The job is ended. False when the job did not start.
bool printLabels(PrintJob& job, const LabelPrintPlan& plan, LabelDesign& design,
                 const RenderContext& ctx);

} // namespace floppex
