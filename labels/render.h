// Drawing a label design for one disk on a surface: lines, hatched borders, the disk's
// icon, one item of disk information, and the rectangle that lists the disk's files.
#pragma once

#include "catalogue/records.h"
#include "labels/designs.h"
#include "labels/icons.h"
#include "listings/rows.h"
#include "platform/surface.h"
#include "platform/systemsettings.h"
#include "platform/uiport.h"

#include <functional>
#include <optional>
#include <span>
#include <string>

namespace floppex {

/// What drawing needs beyond the surface and the disk.
struct RenderContext {
    /// Shows the bounded insert's message when a file rectangle holds too many entries.
    UserInterfacePort& port;
    /// The date order of the system settings, for the date text form.
    DateOrder dateOrder = DateOrder::MonthFirst;
    /// Where icons named by DOS paths are looked for (homeDir/icons).
    std::string homeDir;
    RowMemoryProbe memoryProbe = {};
    /// The code page of a disk's names and comments (a file rectangle draws them in the 1252
    /// of the surface); empty: 1252.
    std::function<int(const DiskRecord&)> codePageOf = {};
};

/// The disks' code pages of a box: their own, else defaultCodePage.
std::function<int(const DiskRecord&)> boxCodePages(const StorageBox& box, int defaultCodePage);

/// The text a TextObject prints for a disk.
std::string diskInfoText(DiskInfoItem item, const DiskRecord& disk, DateOrder dateOrder);

/// Draws one object with its current device rectangle (MapToDevice must have run). The
/// drawing colour is white while the object's blank flag is set. A TextObject takes its
/// new bottom-right corner from the text extent. The surface's pen, brush, font, colours
/// and mix mode are left as they were; a file rectangle restores the clip box it found.
void drawObject(DesignObject& object, Surface& surface, const DiskRecord& disk,
                const RenderContext& ctx);
/// Draws the object in white (to erase it), leaving its blank flag clear.
void drawObjectBlank(DesignObject& object, Surface& surface, const DiskRecord& disk,
                     const RenderContext& ctx);

/// Maps every object to the surface's mapping, then draws every object, in list order.
void renderDesign(LabelDesign& design, Surface& surface, const DeviceMapping& mapping,
                  const DiskRecord& disk, const RenderContext& ctx);

} // namespace floppex
