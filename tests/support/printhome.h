// A home directory for the printing commands: label.typ with one sheet, label.des with a
// design of all five object kinds, a 16-colour icon and a box of three disks.
#pragma once

#include "catalogue/boxfile.h"
#include "labels/designs.h"
#include "printing/labeltypes.h"
#include "support/labelfixtures.h"
#include "support/labelsheet.h"
#include "support/shell.h"
#include "support/tempdir.h"

#include <memory>
#include <string>

namespace floppex::test {

/// Three across, six down: labels 64 x 38 mm, 68 mm and 40 mm apart, the first at
/// (9, 15) mm.
inline LabelType sheetType() {
    return labelSheet({.name = "Sheet 3x6",
                       .across = 3,
                       .count = 18,
                       .tt = 40,
                       .ll = 68,
                       .h = 38,
                       .w = 64,
                       .ts = 15,
                       .ls = 9,
                       .sheetSize = SheetSize::A4});
}

inline std::unique_ptr<LabelDesign> standardDesign() {
    auto d = std::make_unique<LabelDesign>("Standard", 38, 64);
    auto border =
        std::make_unique<BorderObject>(DevicePoint{0, 0}, DevicePoint{0, 0}, rgbColour(0, 0, 160));
    border->corner1 = {0, 0};
    border->corner2 = {64, 38};
    border->hatchStyle = 5;
    border->bandWidth = 3;
    auto title = std::make_unique<TextObject>(DevicePoint{0, 0}, 0, 96);
    title->corner1 = {4, 3};
    title->font.logFont.setFace("helv");
    title->font.logFont.weight = 700;
    title->font.pointSize = 14;
    auto date = std::make_unique<TextObject>(DevicePoint{0, 0}, rgbColour(160, 0, 0), 96);
    date->corner1 = {4, 10};
    date->font.item = 3;
    date->font.pointSize = 8;
    auto icon = std::make_unique<GraphicObject>(DevicePoint{0, 0}, DevicePoint{0, 0});
    icon->corner1 = {50, 3};
    icon->corner2 = {60, 13};
    auto line = std::make_unique<LineObject>(DevicePoint{0, 0}, DevicePoint{0, 0}, 0);
    line->corner1 = {4, 15};
    line->corner2 = {60, 15};
    line->penWidth = 3;
    auto files = std::make_unique<FileRectObject>(DevicePoint{0, 0}, DevicePoint{0, 0}, 0, 96);
    files->corner1 = {4, 16.5};
    files->corner2 = {60, 35.5};
    files->font.logFont.setFace("Courier");
    files->font.pointSize = 7;
    files->options.sortKind = FileRectSort::Name;
    files->options.includeArchives = 1;
    files->options.columnCount = 2;
    files->options.columns = {0, 2, 0, 0, 0, 0};
    d->objects.append(std::move(border));
    d->objects.append(std::move(title));
    d->objects.append(std::move(date));
    d->objects.append(std::move(icon));
    d->objects.append(std::move(line));
    d->objects.append(std::move(files));
    return d;
}

/// Writes label.typ, label.des, icons/disk.ico and box.box (disks "Work", "Games",
/// "Apps" in that order) into home; returns the box path.
inline std::string writePrintHome(const TempDir& home) {
    LabelTypeList types;
    auto t = std::make_unique<LabelType>(sheetType());
    types.insert(t);
    home.write("label.typ", encodeLabelTypes(types));
    LabelDesignList designs;
    auto d = standardDesign();
    designs.insert(d);
    auto wide = std::make_unique<LabelDesign>("Wide", 38, 100);
    designs.insert(wide);
    home.write("label.des", encodeLabelDesigns(designs));
    std::string icon = home.write("icons/disk.ico", iconFile());
    DiskList disks(100, 50);
    for (const char* title : {"Work", "Games", "Apps"}) {
        auto disk = sampleDisk(title);
        disk->iconFile = "C:\\FLOPPEX\\ICONS\\DISK.ICO";
        for (int i = 0; i < 12; ++i)
            disk->files.append(FileEntry::make(
                0x20, packDateTime(1995, 3, 1 + i), 1000 * (i + 1),
                std::string(title).substr(0, 3) + "DAT" + std::to_string(i) + ".BIN", 0, -1, -1));
        disks.append(std::move(disk));
    }
    return home.write("box.box", encodeDiskList(disks));
}

/// A print home in a temporary folder, and the global options that point a command at it.
struct PrintHome {
    TempDir home;
    std::string box = writePrintHome(home);
    std::string args(const std::string& command) const {
        return "--home " + shellQuote(home.path()) + " --profile " +
               shellQuote(home.file("win.ini")) + " " + command;
    }
};

} // namespace floppex::test
