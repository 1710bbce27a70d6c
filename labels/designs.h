// Label designs and their design objects: the model, millimetres <-> device pixels,
// bounds, hit-testing, cloning, and the file label.des. Drawing lives elsewhere: a renderer
// reads the public geometry (device rectangle, mapping, stored fields) of each object.
#pragma once

#include "catalogue/stream.h"
#include "labels/desformat.h"
#include "labels/sortedlist.h"
#include "platform/atomicfile.h"
#include "platform/fixedtext.h"
#include "platform/logfont.h"
#include "platform/surface.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace floppex {

/// Run-time only: device pixels per millimetre and the device position of the label's
/// top-left corner.
struct DeviceMapping {
    double scaleX = 1.0;
    double scaleY = 1.0;
    double originX = 0.0;
    double originY = 0.0;
    friend bool operator==(const DeviceMapping&, const DeviceMapping&) = default;
};

struct DevicePoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const DevicePoint&, const DevicePoint&) = default;
};

/// Corner 1 and corner 2 in device pixels; every value stays within 16 bits.
struct DeviceRect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    friend bool operator==(const DeviceRect&, const DeviceRect&) = default;
};

struct MmPoint {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const MmPoint&, const MmPoint&) = default;
};

// LogFont (the 50-byte LOGFONT record) is platform/logfont.h, shared with the surfaces.

/// The font of a TextObject or FileRectObject: item byte, LOGFONT, point size and the
/// vertical pixels per inch the LOGFONT height was last computed for.
struct TextFont {
    std::uint8_t item = 0;
    LogFont logFont;
    std::int16_t pointSize = 0;
    std::int16_t resolution = 0;
    friend bool operator==(const TextFont&, const TextFont&) = default;
};

/// Disk-information items of a TextObject.
enum class DiskInfoItem : std::uint8_t {
    Title = 0,
    Comments = 1,
    FreeSpace = 2,
    EntryDate = 3,
    UpdateDate = 4
};

/// The order of a FileRectObject's files. The stored byte is kept as read, so a file
/// round-trips whatever it holds; a value past Date lists as the tree.
enum class FileRectSort : std::uint8_t { Tree = 0, Name = 1, Extension = 2, Size = 3, Date = 4 };

struct FileRectOptions {
    FileRectSort sortKind = FileRectSort::Tree;
    std::uint8_t includeSubdirs = 0;  // 1: list directories for the other sort kinds too
    std::uint8_t includeArchives = 0; // 1: list archive members
    std::uint8_t columnCount = 0;     // 1..5 once the user has confirmed the dialog
    std::array<std::uint8_t, desformat::kColumnKinds> columns{}; // 0 name, 1 date, 2 size,
                                                                 // 3 time, 4 comments
    friend bool operator==(const FileRectOptions&, const FileRectOptions&) = default;
};

/// Stream type numbers of the design objects.
enum class DesignKind : std::uint16_t {
    Base = 1010,
    Line = 1011,
    Border = 1012,
    Graphic = 1013,
    Text = 1014,
    FileRect = 1015
};

namespace handleid {
/// The numbers of the handles: the corners and centre of the rectangle kinds, the ends and
/// midpoint of a line. Dragging the centre or the midpoint moves the object.
enum Number : int {
    TopRight = 0,
    BottomRight = 1,
    TopLeft = 2,
    BottomLeft = 3,
    Centre = 4,
    LineMidpoint = 5,
    LineStart = 6,
    LineEnd = 7,
};
inline constexpr int None = -1;
} // namespace handleid

/// A handle of an object: its number (a handleid::Number) and where it is drawn.
struct Handle {
    int number = handleid::None;
    DevicePoint point;
};

struct HitResult {
    /// Device pixels to the nearest handle, at most kHitFar.
    int distance = 0;
    /// The handle's number, handleid::None when none is nearer than kHitFar.
    int handle = handleid::None;
};
inline constexpr int kHitFar = 5000;

/// Distance between device points, rounded to the nearest pixel.
int deviceDistance(DevicePoint a, DevicePoint b);
/// x = min + |(b - a) div 2| for both axes: the centre handle and the line midpoint.
DevicePoint handleCentre(const DeviceRect& r);
/// round(origin) + round(mm * scale), halves away from zero, kept within 16 bits.
int mmToDevice(double mm, double scale, double origin);

/// Base of all design objects (stream type 1010; no tool makes one, but files may hold it).
class DesignObject {
public:
    explicit DesignObject(std::uint32_t colour = 0) : colour(colour) {}
    virtual ~DesignObject() = default;
    DesignObject(const DesignObject&) = delete;
    DesignObject& operator=(const DesignObject&) = delete;

    virtual DesignKind kind() const { return DesignKind::Base; }

    /// Stores m and derives the millimetre corners from the device rectangle.
    virtual void mapFromDevice(const DeviceMapping& m);
    /// Stores m, clears the blank flag and derives the device rectangle from the corners.
    virtual void mapToDevice(const DeviceMapping& m);
    /// New device corners by the kind's rule; the millimetre corners follow with the
    /// stored mapping.
    virtual void setBounds(DevicePoint p1, DevicePoint p2);
    /// Handle points in the order hit-testing visits them.
    virtual std::vector<Handle> handles() const;
    HitResult hitTest(DevicePoint p) const;
    /// Same kind, colour, millimetre corners and stored fields; run-time fields are left
    /// for the caller to set.
    virtual std::unique_ptr<DesignObject> clone() const;
    /// Writes the record: type number, colour, corners, kind part.
    void store(OutStream& out) const;

    // Run-time fields, never stored.
    bool blank = false;
    DeviceMapping mapping;
    DeviceRect device;
    // Stored fields.
    std::uint32_t colour = 0;
    MmPoint corner1;
    MmPoint corner2;

protected:
    virtual void storeKindPart(OutStream&) const {}
    virtual void loadKindPart(InStream&) {}
    void millimetresFromDevice();
    void copyStoredTo(DesignObject& other) const;
    std::vector<Handle> rectangleHandles() const;
    void setNormalisedBounds(DevicePoint p1, DevicePoint p2);

    friend std::unique_ptr<DesignObject> readDesignObject(InStream& in);
};

class LineObject : public DesignObject {
public:
    /// Pen style 0 solid, 1 dashed, 2 dotted, 3 dash-dot; pen width 1, 2, 3 device pixels.
    LineObject(DevicePoint press, DevicePoint release, std::uint32_t colour);
    DesignKind kind() const override { return DesignKind::Line; }
    void setBounds(DevicePoint p1, DevicePoint p2) override;
    std::vector<Handle> handles() const override;
    std::unique_ptr<DesignObject> clone() const override;

    std::uint8_t penStyle = 0;
    std::uint8_t penWidth = 1;

protected:
    void storeKindPart(OutStream& out) const override;
    void loadKindPart(InStream& in) override;
};

class BorderObject : public DesignObject {
public:
    /// Hatch style 0..5; band width code 2, 3, 4 for bands of 1, 1.5, 2 mm.
    BorderObject(DevicePoint press, DevicePoint release, std::uint32_t colour);
    DesignKind kind() const override { return DesignKind::Border; }
    void setBounds(DevicePoint p1, DevicePoint p2) override;
    std::unique_ptr<DesignObject> clone() const override;

    std::uint8_t hatchStyle = 5;
    std::uint8_t bandWidth = 2;

protected:
    void storeKindPart(OutStream& out) const override;
    void loadKindPart(InStream& in) override;
};

class GraphicObject : public DesignObject {
public:
    GraphicObject(DevicePoint press, DevicePoint release);
    DesignKind kind() const override { return DesignKind::Graphic; }
    void setBounds(DevicePoint p1, DevicePoint p2) override;
    std::unique_ptr<DesignObject> clone() const override;

    /// Run time: whatever the renderer loaded for the current drawing; never copied.
    std::shared_ptr<void> bitmap;
};

class TextObject : public DesignObject {
public:
    /// Top-left at the click point, item Title, "Tms Rmn" 12 points for the resolution.
    TextObject(DevicePoint click, std::uint32_t colour, int screenResolution);
    DesignKind kind() const override { return DesignKind::Text; }
    void mapToDevice(const DeviceMapping& m) override;
    /// Moves, never resizes: corner 1 becomes p1 and corner 2 moves with it.
    void setBounds(DevicePoint p1, DevicePoint p2) override;
    std::unique_ptr<DesignObject> clone() const override;
    DiskInfoItem item() const { return static_cast<DiskInfoItem>(font.item); }

    TextFont font;

protected:
    void storeKindPart(OutStream& out) const override;
    void loadKindPart(InStream& in) override;
};

class FileRectObject : public GraphicObject {
public:
    /// "Tms Rmn" 8 points for the resolution, item byte 0, all options zero.
    FileRectObject(DevicePoint press, DevicePoint release, std::uint32_t colour,
                   int screenResolution);
    DesignKind kind() const override { return DesignKind::FileRect; }
    void mapToDevice(const DeviceMapping& m) override;
    std::unique_ptr<DesignObject> clone() const override;

    TextFont font;
    FileRectOptions options;

protected:
    void storeKindPart(OutStream& out) const override;
    void loadKindPart(InStream& in) override;
};

/// LOGFONT height for a point size on a device: -((points * resolution) div 72).
std::int16_t fontHeightFor(int pointSize, int resolution);
/// The device resolution of a mapping: round(scaleY * 25.4).
std::int16_t resolutionOf(const DeviceMapping& m);

/// The objects of a design in drawing order (capacity 10, growth 5 when new).
using DesignObjectList = RecordList<std::unique_ptr<DesignObject>>;

struct LabelDesign {
    LabelDesign(std::string_view name, std::int16_t height, std::int16_t width)
        : name(name), height(height), width(width) {}

    FixedText<21> name;
    std::int16_t height = 0; // millimetres
    std::int16_t width = 0;  // millimetres
    DesignObjectList objects{10, 5};

    /// MapToDevice for every object, in list order.
    void mapToDevice(const DeviceMapping& m);
};

using LabelDesignList = SortedNameList<LabelDesign>;

/// Reads one design object record (type number included); nullptr and a stream status
/// when it is damaged or not a design object.
std::unique_ptr<DesignObject> readDesignObject(InStream& in);
std::unique_ptr<LabelDesign> readLabelDesign(InStream& in);
/// Reads a LabelDesignList object; the designs read before a fault stay in list.
/// Returns the stream status.
int readLabelDesignList(InStream& in, LabelDesignList& list);
void writeLabelDesign(OutStream& out, const LabelDesign& d);
void writeLabelDesignList(OutStream& out, const LabelDesignList& list);

int decodeLabelDesigns(std::span<const std::uint8_t> bytes, LabelDesignList& list);
std::vector<std::uint8_t> encodeLabelDesigns(const LabelDesignList& list);

/// The longest side a label can have: the long side of the largest sheet a label type
/// names (Legal, 14 inches), in whole millimetres.
inline constexpr int kLongestLabelSideMm = 356;
/// The most pixels a picture of a design may have (100 megapixels).
inline constexpr double kMostPicturePixels = 100e6;
/// The most objects a design may hold. Each object may cover the whole label, so drawing
/// costs up to one label's area per object: a label.des of half a megabyte holding 16,380
/// pictures the size of the label took minutes for each label.
inline constexpr int kMostDesignObjects = 1000;

/// Why a design is not drawn: a side longer than any sheet of labels, or not longer than 0
/// ("The label design "X" is 14883 x 11839 mm, larger than any sheet of labels (at most 356
/// mm a side)"), or more objects than kMostDesignObjects. Empty when it can be drawn; a
/// hostile label.des would otherwise have a window or a picture allocated at its size, or
/// hold the drawing for minutes.
std::string designSizeProblem(const LabelDesign& d);
/// The same for a picture of the design at pixelsPerMm (dpi for the message): its size
/// first, then more pixels than kMostPicturePixels.
std::string pictureSizeProblem(const LabelDesign& d, double pixelsPerMm, int dpi);
/// The size of a picture of the design at pixelsPerMm: its millimetres rounded to whole
/// pixels, at least one.
Size labelPictureSize(const LabelDesign& d, double pixelsPerMm);

inline constexpr const char* kLabelDesignFile = "label.des";
std::string labelDesignPath(const std::string& homeDir);

/// The outcome of reading a label file of the home directory.
struct [[nodiscard]] LabelFileRead {
    bool existed = false;
    /// For a file that exists but cannot be read: its stream status, and as the reason
    /// the text naming the file and the fault.
    Status status;
    bool ok() const { return status.ok(); }
};

/// Reads a label file at path with decode (bytes, list) -> status. A missing file leaves
/// list as it is; a damaged one leaves it too and says why, naming the file and what it holds.
template <class List, class Decode>
LabelFileRead loadLabelFile(const std::string& path, std::string_view what, List& list,
                            Decode decode) {
    LabelFileRead r;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return r;
    r.existed = true;
    auto bytes = readWholeFile(path);
    if (!bytes) {
        r.status.code = status::InitError;
    } else {
        List read;
        r.status.code = decode(*bytes, read);
        if (r.status.ok()) list = std::move(read);
    }
    if (!r.status.ok())
        r.status.reason = "The " + std::string(what) + " in " + path + " cannot be read (" +
                          std::string(streamStatusMessage(r.status.code)) + ")";
    return r;
}

/// Reads label.des of the home directory into list (which should be empty). A missing file
/// is an empty list; a damaged one leaves the list empty and says why.
LabelFileRead loadLabelDesigns(const std::string& homeDir, LabelDesignList& list);
/// Writes label.des anew, atomically.
Status saveLabelDesigns(const std::string& homeDir, const LabelDesignList& list);

} // namespace floppex
