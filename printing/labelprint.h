// The label centre's Print: the first cell from the chosen grid position, then every
// chosen disk's copies rendered cell after cell and page after page.
#pragma once

#include "labels/render.h"
#include "printing/labeltypes.h"
#include "printing/printjob.h"

#include <span>

namespace floppex {

inline constexpr const char* kLabelJobName = "Floppex Labels";
inline constexpr const char* kNoPrinterOffsetText = "Could not compute Printer offset";

/// A label cell: its top-left corner in millimetres from the sheet's corner and its column.
struct LabelCell {
    double x = 0.0;
    double y = 0.0;
    int column = 1;
    friend bool operator==(const LabelCell&, const LabelCell&) = default;
};

/// The first-label position of a grid whose box checked (0 to 17, row by row) is given:
/// the marked positions are counted up to the checked one. 1 when the checked box is not
/// a marked position.
int firstLabelPosition(const LabelType& type, int checkedBox);

/// The number of positions the type's map marks.
int markedPositions(const LabelType& type);

/// The cell of label position n (from 1) of a sheet. A type with across 0 is taken as one
/// label across, so that there is a column to count.
LabelCell cellOfPosition(const LabelType& type, int n);

/// One label cell printed: the mapping of the label at cell (x, y) mm on the job's page,
/// less the printing offset (0 where it cannot be had, after the message).
DeviceMapping labelMapping(PrintJob& job, double xMm, double yMm, UserInterfacePort& port);

/// Prints copies labels of design for each disk, in the order given, from label position
/// firstPosition of the first sheet, on a job started as "Floppex Labels"; the job is
/// ended. False when the job did not start.
bool printLabels(PrintJob& job, const LabelType& type, LabelDesign& design,
                 std::span<const DiskRecord* const> disks, int copies, int firstPosition,
                 const RenderContext& ctx);

} // namespace floppex
