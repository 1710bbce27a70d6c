// Design objects: mapping, bounds, hit-testing, cloning; label designs and label.des.
#include "labels/designs.h"

#include "labels/real48.h"
#include "listings/textforms.h"
#include "platform/atomicfile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace floppex {
namespace {

// Keeps each design object in two forms: corners in millimetres, which label.des stores, and a
// device rectangle in 16-bit range, which handles and hit-testing use. mapToDevice derives the
// device form and remembers the mapping; setBounds goes the other way through that remembered
// mapping, so the mapping must be current before bounds change. On disk an object is a common part
// followed by its kind part, and the load and store methods must agree on the order. Designs and
// their list nest these records, and a failed stream ends the reading at every level.
constexpr int kInt16Min = -32768;
constexpr int kInt16Max = 32767;

// Takes 64 bits so that a caller can add two values first and have the sum, not an overflowed int,
// brought into range.
int clampInt16(long long v) {
    return static_cast<int>(std::clamp<long long>(v, kInt16Min, kInt16Max));
}

/// Nearest integer, halves away from zero, within 16 bits (device values are 16-bit; a
/// damaged file's huge millimetres must not overflow the conversion).
int roundClamped(double v) {
    // std::clamp would pass NaN through, and lround has no defined value for it.
    if (std::isnan(v)) return 0;
    v = std::clamp(v, double(kInt16Min), double(kInt16Max));
    return static_cast<int>(std::lround(v));
}

// Undoes mmToDevice apart from its rounding: device 110 with origin 10 and scale 4 gives 25 mm.
// The scale must not be zero.
double deviceToMm(int device, double origin, double scale) {
    return (device - origin) / scale;
}

// The order must match readTextFont. The record has no field marks, so a change on one side alone
// would shift everything read after it.
void writeTextFont(OutStream& out, const TextFont& f) {
    out.u8(f.item);
    const auto record = f.logFont.encode();
    out.write(record.data(), record.size());
    out.i16(f.pointSize);
    out.i16(f.resolution);
}

void readTextFont(InStream& in, TextFont& f) {
    f.item = in.u8();
    // A record cut short fails the stream (-3), and the object it belongs to is dropped.
    if (const std::uint8_t* p = in.take(LogFont::kSize))
        LogFont::decode({p, LogFont::kSize}, f.logFont);
    f.pointSize = in.i16();
    f.resolution = in.i16();
}

// The resolution may be 0, as when readDesignObject makes an object to fill; the height is then 0
// until the stored font replaces it.
TextFont defaultFont(int points, int resolution) {
    TextFont f;
    f.logFont.faceName = "Tms Rmn";
    f.pointSize = static_cast<std::int16_t>(points);
    f.resolution = static_cast<std::int16_t>(clampInt16(resolution));
    f.logFont.height = fontHeightFor(points, resolution);
    return f;
}

/// Device rectangle with left <= right and top <= bottom.
DeviceRect normalised(DevicePoint a, DevicePoint b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

/// The point with the smaller x is the start; on equal x the second point given.
DeviceRect lineRect(DevicePoint first, DevicePoint second) {
    // Whole points are swapped, never single coordinates, so y1 may be greater than y2 and the
    // line keeps its slope. Press (5,1) and release (5,9) give (5,9) to (5,1).
    if (first.x < second.x) return {first.x, first.y, second.x, second.y};
    return {second.x, second.y, first.x, first.y};
}

// Each edge is clamped by itself. An ordered rectangle stays ordered, but one lying beyond the
// range collapses to no width or height.
DeviceRect clampRect(DeviceRect r) {
    return {clampInt16(r.x1), clampInt16(r.y1), clampInt16(r.x2), clampInt16(r.y2)};
}

} // namespace

int deviceDistance(DevicePoint a, DevicePoint b) {
    // 64-bit squares: two 16-bit extremes apart overflow 32 bits.
    long long dx = static_cast<long long>(a.x) - b.x;
    long long dy = static_cast<long long>(a.y) - b.y;
    double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    // The cap makes the rounded long fit an int wherever the points lie.
    return static_cast<int>(std::min(std::lround(d), 1L << 30));
}

// The minimum and the absolute half let this serve lines too, whose y may run backwards: y1 = 10,
// y2 = 3 gives 3 + 3 = 6, the half being cut toward zero.
DevicePoint handleCentre(const DeviceRect& r) {
    return {std::min(r.x1, r.x2) + std::abs((r.x2 - r.x1) / 2),
            std::min(r.y1, r.y2) + std::abs((r.y2 - r.y1) / 2)};
}

// Origin and offset are rounded separately and then added, so the result can differ by one from
// rounding the sum: origin 0.5 and offset 2.5 give 1 + 3 = 4, not 3. An object's size in device
// units therefore does not depend on the fraction of the origin.
int mmToDevice(double mm, double scale, double origin) {
    return clampInt16(static_cast<long long>(roundClamped(origin)) + roundClamped(mm * scale));
}

std::int16_t fontHeightFor(int pointSize, int resolution) {
    // The product is formed in 32 bits as the file's writers did; both factors are 16-bit.
    std::int32_t product = static_cast<std::int32_t>(pointSize) * resolution;
    // A negative LOGFONT height asks for the height of the characters, not of the cell. The
    // division drops the fraction: 12 points at 96 dpi give -16, and 8 points give 768 / 72 = 10,
    // so -10.
    return static_cast<std::int16_t>(clampInt16(-(product / 72)));
}

// Device units per millimetre times the millimetres in an inch give dots per inch. The vertical
// scale is used because the result serves font heights.
std::int16_t resolutionOf(const DeviceMapping& m) {
    return static_cast<std::int16_t>(roundClamped(m.scaleY * millimetresFromInches(1)));
}

// --- DesignObject --------------------------------------------------------------------------

void DesignObject::millimetresFromDevice() {
    // Working back from whole device units moves the corners onto the device grid: with origin 0
    // and 4 units a millimetre, 10.1 mm is mapped to 40 and comes back as 10 mm.
    corner1 = {deviceToMm(device.x1, mapping.originX, mapping.scaleX),
               deviceToMm(device.y1, mapping.originY, mapping.scaleY)};
    corner2 = {deviceToMm(device.x2, mapping.originX, mapping.scaleX),
               deviceToMm(device.y2, mapping.originY, mapping.scaleY)};
}

// Gives a newly drawn object its stored corners, since the constructors taking device points fill
// only the device rectangle.
void DesignObject::mapFromDevice(const DeviceMapping& m) {
    mapping = m;
    millimetresFromDevice();
}

void DesignObject::mapToDevice(const DeviceMapping& m) {
    mapping = m;
    blank = false;
    // The millimetres are only read here, so an object can be mapped to one device after another
    // without gathering rounding errors.
    device = {
        mmToDevice(corner1.x, m.scaleX, m.originX), mmToDevice(corner1.y, m.scaleY, m.originY),
        mmToDevice(corner2.x, m.scaleX, m.originX), mmToDevice(corner2.y, m.scaleY, m.originY)};
}

void DesignObject::setNormalisedBounds(DevicePoint p1, DevicePoint p2) {
    // Clamped before the conversion, so that the stored millimetres describe the rectangle that
    // was really kept.
    device = clampRect(normalised(p1, p2));
    millimetresFromDevice();
}

void DesignObject::setBounds(DevicePoint p1, DevicePoint p2) {
    setNormalisedBounds(p1, p2);
}

std::vector<Handle> DesignObject::rectangleHandles() const {
    const DeviceRect& r = device;
    return {{handleid::TopRight, {r.x2, r.y1}},
            {handleid::BottomRight, {r.x2, r.y2}},
            {handleid::TopLeft, {r.x1, r.y1}},
            {handleid::BottomLeft, {r.x1, r.y2}},
            {handleid::Centre, handleCentre(r)}};
}

std::vector<Handle> DesignObject::handles() const {
    return rectangleHandles();
}

HitResult DesignObject::hitTest(DevicePoint p) const {
    HitResult best{kHitFar, handleid::None};
    for (const Handle& h : handles()) {
        int d = std::min(deviceDistance(p, h.point), kHitFar);
        // Strictly nearer, so on a tie the handle listed first wins: on a rectangle of no size
        // that is TopRight. With every handle kHitFar or more away, the result keeps None.
        if (d < best.distance) best = {d, h.number};
    }
    return best;
}

// Copies only what every kind stores in common. The device rectangle and the mapping stay behind,
// so a clone has to be mapped before its handles mean anything; what a kind adds is copied by its
// own clone.
void DesignObject::copyStoredTo(DesignObject& other) const {
    other.colour = colour;
    other.corner1 = corner1;
    other.corner2 = corner2;
}

std::unique_ptr<DesignObject> DesignObject::clone() const {
    auto c = std::make_unique<DesignObject>(colour);
    copyStoredTo(*c);
    return c;
}

void DesignObject::store(OutStream& out) const {
    // When the type number is refused the rest is left out too, as a record without its type could
    // not be read back.
    if (!out.typeNumber(static_cast<std::uint16_t>(kind()))) return;
    out.u32(colour);
    writeReal48(out, corner1.x);
    writeReal48(out, corner1.y);
    writeReal48(out, corner2.x);
    writeReal48(out, corner2.y);
    // The kind part comes last: the type, the colour and four 6-byte reals before it take 30 bytes
    // for every kind.
    storeKindPart(out);
}

// --- LineObject ----------------------------------------------------------------------------

LineObject::LineObject(DevicePoint press, DevicePoint release, std::uint32_t colour)
    : DesignObject(colour) {
    device = clampRect(lineRect(press, release));
}

void LineObject::setBounds(DevicePoint p1, DevicePoint p2) {
    device = clampRect(lineRect(p1, p2));
    millimetresFromDevice();
}

std::vector<Handle> LineObject::handles() const {
    return {{handleid::LineStart, {device.x1, device.y1}},
            {handleid::LineMidpoint, handleCentre(device)},
            {handleid::LineEnd, {device.x2, device.y2}}};
}

std::unique_ptr<DesignObject> LineObject::clone() const {
    auto c = std::make_unique<LineObject>(DevicePoint{}, DevicePoint{}, colour);
    copyStoredTo(*c);
    c->penStyle = penStyle;
    c->penWidth = penWidth;
    return c;
}

// These two bytes complete a record of 32, and loadKindPart takes them in the same order; a
// border's record is built alike.
void LineObject::storeKindPart(OutStream& out) const {
    out.u8(penStyle);
    out.u8(penWidth);
}

void LineObject::loadKindPart(InStream& in) {
    penStyle = in.u8();
    penWidth = in.u8();
}

// --- BorderObject --------------------------------------------------------------------------

BorderObject::BorderObject(DevicePoint press, DevicePoint release, std::uint32_t colour)
    : DesignObject(colour) {
    device = clampRect(normalised(press, release));
}

void BorderObject::setBounds(DevicePoint p1, DevicePoint p2) {
    setNormalisedBounds(p1, p2);
}

std::unique_ptr<DesignObject> BorderObject::clone() const {
    auto c = std::make_unique<BorderObject>(DevicePoint{}, DevicePoint{}, colour);
    copyStoredTo(*c);
    c->hatchStyle = hatchStyle;
    c->bandWidth = bandWidth;
    return c;
}

void BorderObject::storeKindPart(OutStream& out) const {
    out.u8(hatchStyle);
    out.u8(bandWidth);
}

void BorderObject::loadKindPart(InStream& in) {
    hatchStyle = in.u8();
    bandWidth = in.u8();
}

// --- GraphicObject -------------------------------------------------------------------------

GraphicObject::GraphicObject(DevicePoint press, DevicePoint release) : DesignObject(0) {
    device = clampRect(normalised(press, release));
}

void GraphicObject::setBounds(DevicePoint p1, DevicePoint p2) {
    setNormalisedBounds(p1, p2);
}

std::unique_ptr<DesignObject> GraphicObject::clone() const {
    auto c = std::make_unique<GraphicObject>(DevicePoint{}, DevicePoint{});
    copyStoredTo(*c);
    return c;
}

// --- TextObject ----------------------------------------------------------------------------

TextObject::TextObject(DevicePoint click, std::uint32_t colour, int screenResolution)
    : DesignObject(colour), font(defaultFont(12, screenResolution)) {
    // A click gives a position but no extent, so the box starts with no size.
    device = clampRect({click.x, click.y, click.x, click.y});
}

void TextObject::mapToDevice(const DeviceMapping& m) {
    DesignObject::mapToDevice(m);
    // Set before the height, which is computed from it. The point size stays fixed and the height
    // follows the device: 12 points become -100 at 600 dpi.
    font.resolution = resolutionOf(m);
    font.logFont.height = fontHeightFor(font.pointSize, font.resolution);
}

// Moves the text and keeps its size; the second point is ignored. A box (10,10)-(50,20) given
// (15,8) becomes (15,8)-(55,18). Near the 16-bit limits the clamp can still shrink it.
void TextObject::setBounds(DevicePoint p1, DevicePoint) {
    long long dx = static_cast<long long>(p1.x) - device.x1;
    long long dy = static_cast<long long>(p1.y) - device.y1;
    device =
        clampRect({p1.x, p1.y, static_cast<int>(device.x2 + dx), static_cast<int>(device.y2 + dy)});
    millimetresFromDevice();
}

std::unique_ptr<DesignObject> TextObject::clone() const {
    auto c = std::make_unique<TextObject>(DevicePoint{}, colour, font.resolution);
    copyStoredTo(*c);
    c->font = font;
    return c;
}

void TextObject::storeKindPart(OutStream& out) const {
    writeTextFont(out, font);
}
void TextObject::loadKindPart(InStream& in) {
    readTextFont(in, font);
}

// --- FileRectObject ------------------------------------------------------------------------

FileRectObject::FileRectObject(DevicePoint press, DevicePoint release, std::uint32_t colour,
                               int screenResolution)
    : GraphicObject(press, release), font(defaultFont(8, screenResolution)) {
    // GraphicObject's constructor takes no colour and sets 0, so the colour is put in afterwards.
    this->colour = colour;
}

void FileRectObject::mapToDevice(const DeviceMapping& m) {
    DesignObject::mapToDevice(m);
    font.resolution = resolutionOf(m);
    font.logFont.height = fontHeightFor(font.pointSize, font.resolution);
}

std::unique_ptr<DesignObject> FileRectObject::clone() const {
    auto c =
        std::make_unique<FileRectObject>(DevicePoint{}, DevicePoint{}, colour, font.resolution);
    copyStoredTo(*c);
    c->font = font;
    // The font is copied whole and then its item is cleared, whereas the clone of a TextObject
    // keeps it.
    c->font.item = 0;
    c->options = options;
    return c;
}

void FileRectObject::storeKindPart(OutStream& out) const {
    // The font's 55 bytes, four option bytes and the columns follow the common part, 95 bytes in
    // all; loadKindPart must mirror this order.
    writeTextFont(out, font);
    out.u8(static_cast<std::uint8_t>(options.sortKind));
    out.u8(options.includeSubdirs);
    out.u8(options.includeArchives);
    out.u8(options.columnCount);
    out.write(options.columns.data(), options.columns.size());
}

void FileRectObject::loadKindPart(InStream& in) {
    readTextFont(in, font);
    options.sortKind = static_cast<FileRectSort>(in.u8());
    options.includeSubdirs = in.u8();
    options.includeArchives = in.u8();
    options.columnCount = in.u8();
    in.read(options.columns.data(), options.columns.size());
}

// --- Designs and the file ------------------------------------------------------------------

void LabelDesign::mapToDevice(const DeviceMapping& m) {
    for (auto& o : objects)
        o->mapToDevice(m);
}

std::unique_ptr<DesignObject> readDesignObject(InStream& in) {
    std::uint16_t type = in.typeNumber();
    if (!in.ok()) return nullptr;
    // The zero points, colours and resolutions given below are only placeholders: the record's own
    // values replace the stored fields, and the device rectangle stays unset until the object is
    // mapped.
    std::unique_ptr<DesignObject> o;
    switch (type) {
    case static_cast<std::uint16_t>(DesignKind::Base):
        o = std::make_unique<DesignObject>();
        break;
    case static_cast<std::uint16_t>(DesignKind::Line):
        o = std::make_unique<LineObject>(DevicePoint{}, DevicePoint{}, 0);
        break;
    case static_cast<std::uint16_t>(DesignKind::Border):
        o = std::make_unique<BorderObject>(DevicePoint{}, DevicePoint{}, 0);
        break;
    case static_cast<std::uint16_t>(DesignKind::Graphic):
        o = std::make_unique<GraphicObject>(DevicePoint{}, DevicePoint{});
        break;
    case static_cast<std::uint16_t>(DesignKind::Text):
        o = std::make_unique<TextObject>(DevicePoint{}, 0, 0);
        break;
    case static_cast<std::uint16_t>(DesignKind::FileRect):
        o = std::make_unique<FileRectObject>(DevicePoint{}, DevicePoint{}, 0, 0);
        break;
    default:
        // A registered type that is no design object (or a nil object) cannot stand here.
        in.fail(status::GetError);
        return nullptr;
    }
    o->colour = in.u32();
    o->corner1.x = readReal48(in);
    o->corner1.y = readReal48(in);
    o->corner2.x = readReal48(in);
    o->corner2.y = readReal48(in);
    o->loadKindPart(in);
    // One check after the whole record catches a cut at any field, and the half-filled object is
    // freed.
    if (!in.ok()) return nullptr;
    return o;
}

std::unique_ptr<LabelDesign> readLabelDesign(InStream& in) {
    std::uint16_t type = in.typeNumber();
    if (!in.ok()) return nullptr;
    if (type != stype::LabelDesign) {
        in.fail(status::GetError);
        return nullptr;
    }
    FixedText<21> name;
    in.text(name);
    std::int16_t height = in.i16();
    std::int16_t width = in.i16();
    std::uint16_t listType = in.typeNumber();
    // Tested only while the stream is good, so that an earlier failure keeps its own status.
    if (in.ok() && listType != stype::List) in.fail(status::GetError);
    ListHeader h;
    if (!in.ok() || !in.listHeader(h, desformat::kObjMinSize)) return nullptr;
    auto d = std::make_unique<LabelDesign>("", height, width);
    d->name = name;
    d->objects.setStoredHeader(h.count, h.capacity, h.growth);
    for (int i = 0; i < h.count; ++i) {
        auto o = readDesignObject(in);
        // Records carry no length, so the start of the next one cannot be found after a bad one.
        // The whole design is given up, with the objects already read.
        if (!o) return nullptr;
        d->objects.append(std::move(o));
    }
    return d;
}

int readLabelDesignList(InStream& in, LabelDesignList& list) {
    std::uint16_t type = in.typeNumber();
    if (in.ok() && type != stype::LabelDesignList) in.fail(status::GetError);
    ListHeader h;
    if (!in.ok() || !in.listHeader(h, desformat::kDesignMinSize)) return in.status();
    list.setStoredHeader(h.count, h.capacity, h.growth);
    for (int i = 0; i < h.count; ++i) {
        auto d = readLabelDesign(in);
        // Designs inserted before the bad one stay in the list, so a caller can get a failure
        // status together with a partly filled list.
        if (!d) return in.status();
        // Files the program writes are sorted and unique; inserting keeps the search sound
        // for any other file (a later design of a name already read is dropped).
        list.insert(d);
    }
    in.u8(); // the duplicates flag of the sorted list
    return in.status();
}

void writeLabelDesign(OutStream& out, const LabelDesign& d) {
    if (!out.typeNumber(stype::LabelDesign)) return;
    out.text(d.name);
    out.i16(d.height);
    out.i16(d.width);
    // The objects are a nested list with a type number of its own, which readLabelDesign checks
    // before it reads the count.
    out.listHeader(stype::List, d.objects.size(), d.objects.capacity(), d.objects.growth());
    for (const auto& o : d.objects)
        o->store(out);
}

void writeLabelDesignList(OutStream& out, const LabelDesignList& list) {
    out.listHeader(stype::LabelDesignList, list.size(), list.capacity(), list.growth());
    for (const auto& d : list)
        writeLabelDesign(out, *d);
    // The duplicates flag, which readLabelDesignList consumes without using.
    out.u8(0);
}

int decodeLabelDesigns(std::span<const std::uint8_t> bytes, LabelDesignList& list) {
    InStream in(bytes);
    return readLabelDesignList(in, list);
}

std::vector<std::uint8_t> encodeLabelDesigns(const LabelDesignList& list) {
    OutStream out;
    writeLabelDesignList(out, list);
    return out.bytes();
}

// An empty text means that the design can be used. The sides are judged before the number of
// objects, so a design failing both is reported for its size.
std::string designSizeProblem(const LabelDesign& d) {
    if (d.height > 0 && d.width > 0 && d.height <= kLongestLabelSideMm &&
        d.width <= kLongestLabelSideMm) {
        if (d.objects.size() <= kMostDesignObjects) return {};
        return "The label design \"" + d.name.str() + "\" holds " +
               std::to_string(d.objects.size()) + " objects, more than a label can show (at most " +
               std::to_string(kMostDesignObjects) + ")";
    }
    // The ending depends on the cause: a side of zero or less makes it no label at all, otherwise
    // a side is too long.
    return "The label design \"" + d.name.str() + "\" is " + std::to_string(d.height) + " x " +
           std::to_string(d.width) + " mm, " +
           (d.height > 0 && d.width > 0 ? "larger than any sheet of labels (at most " +
                                              std::to_string(kLongestLabelSideMm) + " mm a side)"
                                        : std::string("no label at all"));
}

std::string pictureSizeProblem(const LabelDesign& d, double pixelsPerMm, int dpi) {
    // Sides and object count come first, so the pixel sum below works on positive, bounded
    // millimetres.
    if (std::string size = designSizeProblem(d); !size.empty()) return size;
    // Kept as doubles so that the product cannot overflow an int. A label 100 mm wide and 70 mm
    // high at 1200 dpi, about 47.24 pixels a millimetre, gives 4724 x 3307, some 15.6 million
    // pixels.
    const double w = std::round(d.width * pixelsPerMm), h = std::round(d.height * pixelsPerMm);
    if (w * h <= kMostPicturePixels) return {};
    return "The label design \"" + d.name.str() + "\" would be " +
           std::to_string(static_cast<long long>(w)) + " x " +
           std::to_string(static_cast<long long>(h)) + " pixels at " + std::to_string(dpi) +
           " dpi, more than 100 megapixels; choose a lower --dpi";
}

Size labelPictureSize(const LabelDesign& d, double pixelsPerMm) {
    // A tiny label at a low scale would round to 0, so each side is at least one pixel. There is
    // no upper limit here; pictureSizeProblem is the check for that.
    return {std::max(1, static_cast<int>(std::lround(d.width * pixelsPerMm))),
            std::max(1, static_cast<int>(std::lround(d.height * pixelsPerMm)))};
}

std::string labelDesignPath(const std::string& homeDir) {
    return homeDir + "/" + kLabelDesignFile;
}

LabelFileRead loadLabelDesigns(const std::string& homeDir, LabelDesignList& list) {
    return loadLabelFile(labelDesignPath(homeDir), "label designs", list,
                         [](std::span<const std::uint8_t> b, LabelDesignList& l) {
                             return decodeLabelDesigns(b, l);
                         });
}

// The list is encoded in memory in full before the path is handed to commit.
Status saveLabelDesigns(const std::string& homeDir, const LabelDesignList& list) {
    OutStream out;
    writeLabelDesignList(out, list);
    return out.commit(labelDesignPath(homeDir));
}

} // namespace floppex
