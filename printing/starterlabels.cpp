// The starter sheets and designs, and writing them into a new home.
#include "printing/starterlabels.h"

#include "platform/atomicfile.h"
#include "platform/units.h"
#include "printing/labelcentre.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace floppex {

namespace {

// The sheets as their makers publish them: labels across and on a sheet, the pitch down
// (tt) and across (ll), the first label's corner (TS, LS), all in millimetres, and the
// label's size, which a type keeps in whole millimetres: a label of 63.5 mm is given as 63,
// so that what is printed for it stays on it.
struct Sheet {
    const char* name;
    int across, count;
    double tt, ll, ts, ls;
    double height, width;
    SheetSize paper;
};

constexpr double kInch = kMillimetresPerInch;

// 3.5" disk labels: 70 mm squares two across and four down on A4; 2.75" squares three by
// three on Letter, edge to edge. Address labels: the usual A4 layouts of 21, 14 and 8 a
// sheet, and the Letter ones of 30 and 10.
constexpr Sheet kSheets[] = {
    {"3.5in disk 70mm A4", 2, 8, 70.0, 75.0, 8.5, 32.5, 70.0, 70.0, SheetSize::A4},
    {"3.5in disk 70mm Ltr", 3, 9, 2.75 * kInch, 2.75 * kInch, 0.5 * kInch, 0.125 * kInch,
     2.75 * kInch, 2.75 * kInch, SheetSize::Letter},
    {"A4 63.5x38.1mm 21", 3, 21, 38.1, 66.0, 15.15, 7.25, 38.1, 63.5, SheetSize::A4},
    {"A4 99.1x38.1mm 14", 2, 14, 38.1, 101.6, 15.15, 4.65, 38.1, 99.1, SheetSize::A4},
    {"A4 99.1x67.7mm 8", 2, 8, 67.7, 101.6, 13.1, 4.65, 67.7, 99.1, SheetSize::A4},
    {"Letter 2.625x1in 30", 3, 30, 1.0 * kInch, 2.75 * kInch, 0.5 * kInch, 0.1875 * kInch,
     1.0 * kInch, 2.625 * kInch, SheetSize::Letter},
    {"Letter 4x2in 10", 2, 10, 2.0 * kInch, 4.1875 * kInch, 0.5 * kInch, 0.15625 * kInch,
     2.0 * kInch, 4.0 * kInch, SheetSize::Letter},
};

LabelType typeOf(const Sheet& s) {
    LabelType t;
    t.name = s.name;
    t.across = static_cast<std::uint8_t>(s.across);
    t.count = static_cast<std::uint8_t>(s.count);
    t.tt = s.tt;
    t.ll = s.ll;
    t.ts = s.ts;
    t.ls = s.ls;
    t.h = static_cast<std::int16_t>(std::floor(s.height));
    t.w = static_cast<std::int16_t>(std::floor(s.width));
    t.sheetSize = static_cast<std::uint8_t>(s.paper);
    fillPositionMap(t);
    return t;
}

// The designer's screen resolution, which new text objects are made with.
constexpr int kDesignerResolution = 96;
constexpr std::uint32_t kNavyColour = 0x00800000; // 0x00BBGGRR
// The height of a line of text of p points, in millimetres, with some room below it.
double lineMm(int points) {
    return points * kMillimetresPerInch / 72.0 * 1.25;
}
// The largest whole point size that sets a title of 20 characters within width mm (bold
// sans letters average about 0.58 of the size), and no larger than most.
int titlePoints(double width, int most) {
    const double perPoint = 20 * 0.58 * kMillimetresPerInch / 72.0;
    return std::clamp(static_cast<int>(width / perPoint), 8, most);
}

std::unique_ptr<TextObject> text(DiskInfoItem item, double x, double y, int points, bool bold) {
    auto t = std::make_unique<TextObject>(DevicePoint{0, 0}, 0, kDesignerResolution);
    t->corner1 = {x, y};
    t->corner2 = {x, y};
    t->font.item = static_cast<std::uint8_t>(item);
    t->font.logFont.setFace("helv");
    t->font.logFont.weight = static_cast<std::int16_t>(bold ? 700 : 400);
    t->font.pointSize = static_cast<std::int16_t>(points);
    t->font.logFont.height = fontHeightFor(points, kDesignerResolution);
    return t;
}

std::string sizeName(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// The title alone, in the middle of the label's height.
std::unique_ptr<LabelDesign> titleDesign(int w, int h) {
    auto d = std::make_unique<LabelDesign>("Title " + sizeName(w, h), h, w);
    const int points = std::min(titlePoints(w - 6, 24), static_cast<int>(h * 0.6));
    d->objects.append(
        text(DiskInfoItem::Title, 3, std::max(1.5, (h - lineMm(points)) / 2), points, true));
    return d;
}

// The title, the entry date and the free space inside a hatched border.
std::unique_ptr<LabelDesign> datedDesign(int w, int h) {
    auto d = std::make_unique<LabelDesign>("Title, date " + sizeName(w, h), h, w);
    auto border = std::make_unique<BorderObject>(DevicePoint{0, 0}, DevicePoint{0, 0}, kNavyColour);
    border->corner1 = {0, 0};
    border->corner2 = {static_cast<double>(w), static_cast<double>(h)};
    border->hatchStyle = 5;
    border->bandWidth = 2; // 1 mm bands
    d->objects.append(std::move(border));
    const int title = std::min(titlePoints(w - 8, 18), static_cast<int>(h * 0.4));
    const int small = h < 30 ? 7 : 9;
    const double top = 2.5;
    const double second = top + lineMm(title);
    d->objects.append(text(DiskInfoItem::Title, 4, top, title, true));
    if (second + 2 * lineMm(small) <= h - 2) {
        d->objects.append(text(DiskInfoItem::EntryDate, 4, second, small, false));
        d->objects.append(text(DiskInfoItem::FreeSpace, 4, second + lineMm(small), small, false));
    } else { // a low label: both on one line
        d->objects.append(text(DiskInfoItem::EntryDate, 4, second, small, false));
        d->objects.append(text(DiskInfoItem::FreeSpace, w / 2.0, second, small, false));
    }
    return d;
}

// The title over a listing of the disk as it is catalogued, the root folder first.
std::unique_ptr<LabelDesign> filesDesign(int w, int h) {
    auto d = std::make_unique<LabelDesign>("Title, files " + sizeName(w, h), h, w);
    const int title = std::min(titlePoints(w - 6, 12), static_cast<int>(h * 0.35));
    d->objects.append(text(DiskInfoItem::Title, 3, 1.5, title, true));
    const double rule = 1.5 + lineMm(title);
    auto line = std::make_unique<LineObject>(DevicePoint{0, 0}, DevicePoint{0, 0}, 0);
    line->corner1 = {3, rule};
    line->corner2 = {w - 3.0, rule};
    d->objects.append(std::move(line));
    auto files = std::make_unique<FileRectObject>(DevicePoint{0, 0}, DevicePoint{0, 0}, 0,
                                                  kDesignerResolution);
    files->corner1 = {3, rule + 1};
    files->corner2 = {w - 3.0, h - 1.5};
    files->font.logFont.setFace("Courier");
    files->font.pointSize = static_cast<std::int16_t>(h < 30 ? 6 : 7);
    files->font.logFont.height = fontHeightFor(files->font.pointSize, kDesignerResolution);
    files->options.sortKind = FileRectSort::Tree;
    files->options.includeSubdirs = 1;
    files->options.includeArchives = 0;
    files->options.columnCount = 2;
    files->options.columns = {0, 2, 0, 0, 0, 0}; // name, size
    d->objects.append(std::move(files));
    return d;
}

} // namespace

LabelTypeList starterLabelTypes() {
    LabelTypeList list;
    for (const Sheet& s : kSheets) {
        auto t = std::make_unique<LabelType>(typeOf(s));
        list.insert(t);
    }
    return list;
}

LabelDesignList starterLabelDesigns() {
    LabelDesignList list;
    // One set a label size; sheets within the fit of a design share it.
    std::set<std::pair<int, int>> sizes;
    for (const Sheet& s : kSheets) {
        const LabelType t = typeOf(s);
        bool shared = false;
        for (auto [w, h] : sizes)
            shared =
                shared || (std::abs(w - t.w) <= kDesignFitMm && std::abs(h - t.h) <= kDesignFitMm);
        if (shared) continue;
        sizes.insert({t.w, t.h});
        for (auto make : {titleDesign, datedDesign, filesDesign}) {
            auto d = make(t.w, t.h);
            list.insert(d);
        }
    }
    return list;
}

StarterLabels installStarterLabels(const std::string& homeDir) {
    struct stat st {};
    const std::string types = labelTypePath(homeDir), designs = labelDesignPath(homeDir);
    if (::lstat(types.c_str(), &st) == 0 || ::lstat(designs.c_str(), &st) == 0)
        return StarterLabels::Kept;
    if (!writeNewFileAtomically(types, encodeLabelTypes(starterLabelTypes())).ok())
        return StarterLabels::Failed;
    if (!writeNewFileAtomically(designs, encodeLabelDesigns(starterLabelDesigns())).ok()) {
        // Not half a set: the types written a moment ago go again.
        ::unlink(types.c_str());
        return StarterLabels::Failed;
    }
    return StarterLabels::Written;
}

} // namespace floppex
