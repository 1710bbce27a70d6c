// Drawing each kind of design object for a disk.
#include "labels/render.h"

#include "catalogue/iconpath.h"
#include "listings/textforms.h"
#include "platform/bytes.h"
#include "platform/units.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

namespace floppex {
namespace {

// The .ico layout read here: a 6-byte directory header (type at offset 2), 16-byte
// entries from offset 6 with the image's file offset at entry bytes 12..15; at that
// offset a 40-byte bitmap header, a 16-colour palette of 4-byte entries, then pixels.
constexpr std::size_t kIcoTypeOffset = 2;
constexpr std::size_t kIcoEntryOffset = 6;
constexpr std::size_t kIcoEntrySize = 16;
constexpr std::size_t kIcoImageOffsetInEntry = 12;
constexpr std::size_t kDibHeaderSize = 40;
constexpr std::size_t kPaletteSize = std::size_t{16} * 4;
constexpr int kIconSide = 32;
constexpr std::size_t kPixelBytes = kIconSide * kIconSide / 2; // width x 32 / 2

Colour drawingColour(const DesignObject& o) {
    return o.blank ? kWhite : Colour(o.colour);
}

PenStyle penStyleOf(std::uint8_t code) {
    switch (code) {
    case 1:
        return PenStyle::Dash;
    case 2:
        return PenStyle::Dot;
    case 3:
        return PenStyle::DashDot;
    default:
        return PenStyle::Solid;
    }
}

HatchStyle hatchStyleOf(std::uint8_t code) {
    return code <= 5 ? static_cast<HatchStyle>(code) : HatchStyle::DiagonalCross;
}

void drawLine(LineObject& o, Surface& s) {
    MixModeScope mix(s, o.blank ? MixMode::White : MixMode::CopyPen);
    const int width = penPixels(std::max<int>(1, o.penWidth), o.mapping.scaleX);
    PenScope pen(s, {penStyleOf(o.penStyle), width, drawingColour(o)});
    s.line({o.device.x1, o.device.y1}, {o.device.x2, o.device.y2});
}

void drawBorder(BorderObject& o, Surface& s) {
    const DeviceRect& d = o.device;
    int bx = static_cast<int>(std::lround(o.bandWidth * o.mapping.scaleX / 2));
    int by = static_cast<int>(std::lround(o.bandWidth * o.mapping.scaleY / 2));
    Colour c = drawingColour(o);
    MixModeScope mix(s, o.blank ? MixMode::White : MixMode::CopyPen);
    BackgroundColourScope bk(s, kWhite);
    {
        PenScope pen(s, {PenStyle::Null, 1, c});
        BrushScope brush(s, Brush::hatched(hatchStyleOf(o.hatchStyle), c));
        s.rectangle({d.x1, d.y1, d.x2, d.y1 + by});
        s.rectangle({d.x1, d.y2 - by, d.x2, d.y2});
        s.rectangle({d.x1, d.y1 + by, d.x1 + bx, d.y2 - by});
        s.rectangle({d.x2 - bx, d.y1 + by, d.x2, d.y2 - by});
    }
    PenScope pen(s, {PenStyle::Solid, penPixels(1, o.mapping.scaleX), c});
    const Point outer[] = {{d.x1, d.y1}, {d.x1, d.y2}, {d.x2, d.y2}, {d.x2, d.y1}, {d.x1, d.y1}};
    const Point inner[] = {{d.x1 + bx, d.y1 + by},
                           {d.x1 + bx, d.y2 - by},
                           {d.x2 - bx, d.y2 - by},
                           {d.x2 - bx, d.y1 + by},
                           {d.x1 + bx, d.y1 + by}};
    s.polyline(outer);
    s.polyline(inner);
}

void drawGraphic(GraphicObject& o, Surface& s, const DiskRecord& disk, const RenderContext& ctx) {
    const DeviceRect& d = o.device;
    Rect dest{d.x1, d.y1, d.x2, d.y2};
    if (o.blank) {
        PenScope pen(s, {PenStyle::Null, 1, kWhite});
        BrushScope brush(s, Brush::solid(kWhite));
        s.rectangle(dest);
        return;
    }
    std::string path = resolveIconPath(disk.iconFile.view(), ctx.homeDir);
    if (path.empty()) return;
    auto image = readIconImage(path);
    if (!image) return; // an unreadable icon leaves the rectangle untouched
    o.bitmap = std::make_shared<Bitmap>(std::move(*image));
    s.stretchBitmap(*std::static_pointer_cast<Bitmap>(o.bitmap), dest);
    o.bitmap.reset(); // held only for this drawing
}

void drawText(TextObject& o, Surface& s, const DiskRecord& disk, const RenderContext& ctx) {
    TextColourScope colour(s, drawingColour(o));
    std::string text = diskInfoText(o.item(), disk, ctx.dateOrder);
    FontScope font(s, o.font.logFont);
    BackgroundColourScope bk(s, kWhite);
    s.textOut({o.device.x1, o.device.y1}, text);
    Size ext = s.textExtent(text);
    o.device.x2 = o.device.x1 + ext.width;
    o.device.y2 = o.device.y1 + ext.height;
}

ReportSort fileRectSort(FileRectSort kind) {
    switch (kind) {
    case FileRectSort::Name:
        return ReportSort::Name;
    case FileRectSort::Extension:
        return ReportSort::Extension;
    case FileRectSort::Size:
        return ReportSort::Size;
    case FileRectSort::Date:
        return ReportSort::Date;
    case FileRectSort::Tree:
    default: // a stored kind past Date lists as the tree too
        return ReportSort::Catalogue;
    }
}

std::string columnText(std::uint8_t kind, const ReportRow& r, DateOrder dateOrder) {
    switch (kind) {
    case 0:
        return std::string(r.name);
    case 1:
        return dateText(r.dateTime, dateOrder);
    case 2:
        return sizeText(r.size);
    case 3:
        return timeText(r.dateTime);
    case 4:
        return r.comment ? std::string(*r.comment) : std::string();
    default:
        return {};
    }
}

void drawFileRect(FileRectObject& o, Surface& s, const DiskRecord& disk, const RenderContext& ctx) {
    const DeviceRect& d = o.device;
    const FileRectOptions& opt = o.options;
    Rect noted = s.clipBox();
    // Within the rectangle, and within whatever the surface is clipped to already (the
    // label of a designer).
    s.setClipRect({std::max(d.x1, noted.left), std::max(d.y1, noted.top),
                   std::min(d.x2, noted.right), std::min(d.y2, noted.bottom)});
    {
        TextColourScope colour(s, drawingColour(o));
        FontScope font(s, o.font.logFont);
        BackgroundColourScope bk(s, kWhite);

        const ReportSort key = fileRectSort(opt.sortKind);
        bool tree = key == ReportSort::Catalogue;
        // A label shows the head of a long listing, so only the rows drawn are made and put
        // in order, a few columns' worth at a time. Where the order reads the entries alone
        // they are gathered as they are; otherwise as rows, as a report gathers them.
        const bool byEntry = ordersByEntry(key);
        std::vector<const FileEntry*> listed;
        RowBudget budget(50, 10, 72, ctx.memoryProbe);
        ReportRowList rows(key, 50, 10, 72, ctx.memoryProbe);
        for (const FileEntry& e : disk.files) {
            if (e.isDirectory() && !tree && opt.includeSubdirs == 0) continue;
            if (e.isArchiveMember() && opt.includeArchives == 0) continue;
            const int count = byEntry ? static_cast<int>(listed.size()) : rows.size();
            InsertOutcome o = InsertOutcome::Inserted;
            if (!byEntry) {
                o = rows.tryInsert(ReportRow::make(disk, e));
            } else if (o = budget.check(count); o == InsertOutcome::Inserted) {
                try {
                    listed.push_back(&e);
                    budget.added(count);
                } catch (const std::bad_alloc&) {
                    o = InsertOutcome::RefusedMemory;
                }
            }
            if (o != InsertOutcome::Inserted) {
                ctx.port.messageBox(rowRefusalMessage(count));
                break; // the entries gathered so far are drawn
            }
        }
        const int total = byEntry ? static_cast<int>(listed.size()) : rows.size();

        // Only the kinds within the column count are used; a count of 0 lists nothing.
        int columns = std::min<int>(opt.columnCount, static_cast<int>(opt.columns.size()) - 1);
        int h = s.textExtent("MM").height;
        // The gaps between columns and between listing columns keep their printed width.
        const int gap = referencePixels(10, o.mapping.scaleX);
        const int listingGap = referencePixels(5, o.mapping.scaleX);
        int perColumn = h > 0 ? (d.y2 - d.y1) / h : 0;
        if (columns > 0 && perColumn > 0) {
            std::vector<const ReportRow*> ordered;
            std::vector<ReportRow> made;
            auto rowAt = [&](int i) -> const ReportRow& {
                const auto at = static_cast<std::size_t>(i);
                if (at >= ordered.size()) {
                    const std::size_t more =
                        std::max(2 * ordered.size(), static_cast<std::size_t>(4 * perColumn));
                    if (byEntry) {
                        made.clear();
                        for (const FileEntry* e : leadingEntries(listed, key, more))
                            made.push_back(ReportRow::make(disk, *e));
                        ordered.clear();
                        for (const ReportRow& r : made)
                            ordered.push_back(&r);
                    } else {
                        ordered = rows.leading(more);
                    }
                }
                return *ordered[at];
            };
            int x = d.x1;
            int next = 0;
            std::vector<std::string> kept;
            kept.reserve(static_cast<std::size_t>(std::min(perColumn, total)));
            // A column whose stops reach the right edge is not drawn, and none after it can
            // be: measuring stops there, whatever the disk still holds.
            bool pastEdge = false;
            while (next < total && x < d.x2 && !pastEdge) {
                std::array<int, 6> t{};
                kept.clear();
                for (int k = 0; k < perColumn && next < total && !pastEdge; ++k, ++next) {
                    const ReportRow& r = rowAt(next);
                    std::string row = tree ? std::string(std::min<int>(r.depth, 65), ' ') : "";
                    if (r.attribute & attr::Directory) {
                        row += '\\';
                        row += r.name;
                        row += '\t';
                        t[1] = std::max(t[1], x + s.textExtent(row).width);
                    } else {
                        for (int i = 0; i < columns; ++i) {
                            std::string text = columnText(opt.columns[static_cast<std::size_t>(i)],
                                                          r, ctx.dateOrder);
                            t[0] = x;
                            t[static_cast<std::size_t>(i) + 1] = std::max(
                                t[static_cast<std::size_t>(i) + 1],
                                t[static_cast<std::size_t>(i)] + gap + s.textExtent(text).width);
                            row += text;
                            row += '\t';
                        }
                    }
                    kept.push_back(std::move(row));
                    pastEdge = *std::max_element(t.begin(), t.begin() + columns + 1) >= d.x2;
                }
                // A listing column ends at its last stop; one whose rows set no later stop
                // (directory rows only) ends at the widest stop it has.
                int end = *std::max_element(t.begin(), t.begin() + columns + 1);
                if (!pastEdge && end < d.x2) {
                    int y = d.y1;
                    std::span<const int> stops(t.data(), static_cast<std::size_t>(columns));
                    for (const auto& row : kept) {
                        s.tabbedTextOut({x, y}, row, stops);
                        y += h;
                    }
                }
                x = end + listingGap;
            }
        }
    }
    s.setClipRect(noted);
}

} // namespace

namespace {

// The picture at the image offset: header, palette, pixels (kPictureBytes in all).
constexpr std::size_t kPictureBytes = kDibHeaderSize + kPaletteSize + kPixelBytes;

std::optional<Bitmap> decodePicture(std::span<const std::uint8_t> picture) {
    if (picture.size() < kPictureBytes) return std::nullopt;
    const std::uint8_t* header = picture.data();
    const std::uint8_t* palette = header + kDibHeaderSize;
    const std::uint8_t* pixels = palette + kPaletteSize;
    ByteCursor h(std::span<const std::uint8_t>(header, kDibHeaderSize));
    std::uint32_t headerSize = h.u32();
    std::int32_t width = h.i32();
    h.i32(); // the height counts the mask too; the colour part is 32 rows
    std::uint16_t planes = h.u16();
    std::uint16_t bits = h.u16();
    std::uint32_t compression = h.u32();
    if (headerSize != kDibHeaderSize || width != kIconSide || planes != 1 || bits != 4 ||
        compression != 0)
        return std::nullopt; // only 16-colour 32 x 32 pictures are drawn
    std::array<Colour, 16> colours{};
    for (std::size_t i = 0; i < 16; ++i) // blue, green, red, reserved
        colours[i] = rgbColour(palette[4 * i + 2], palette[4 * i + 1], palette[4 * i]);
    Bitmap b;
    b.width = kIconSide;
    b.height = kIconSide;
    b.pixels.resize(std::size_t{kIconSide} * kIconSide);
    constexpr std::size_t stride = kIconSide / 2;
    for (int y = 0; y < kIconSide; ++y) {
        // Rows are stored from the bottom up.
        const std::uint8_t* row = pixels + static_cast<std::size_t>(kIconSide - 1 - y) * stride;
        for (int x = 0; x < kIconSide; ++x) {
            std::uint8_t byte = row[x / 2];
            std::uint8_t index = (x % 2 == 0) ? byte >> 4 : byte & 0x0F;
            b.pixels[static_cast<std::size_t>(y) * kIconSide + static_cast<std::size_t>(x)] =
                colours[index];
        }
    }
    return b;
}

/// The image offset of an icon file's first image, from the first bytes of the file.
std::optional<std::uint32_t> imageOffset(std::span<const std::uint8_t> head) {
    ByteCursor c(head);
    if (!c.seek(kIcoTypeOffset) || c.u8() != 1) return std::nullopt;
    c.seek(kIcoEntryOffset + kIcoImageOffsetInEntry);
    std::uint32_t at = c.u32();
    if (!c.ok()) return std::nullopt;
    return at;
}

} // namespace

std::optional<Bitmap> decodeIconImage(std::span<const std::uint8_t> file) {
    auto at = imageOffset(file);
    if (!at || *at > file.size() || file.size() - *at < kPictureBytes) return std::nullopt;
    return decodePicture(file.subspan(*at, kPictureBytes));
}

std::optional<Bitmap> readIconImage(const std::string& path) {
    // The path comes from a box file: a device or a pipe named there must not block a print.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::array<std::uint8_t, kIcoEntryOffset + kIcoEntrySize> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size())))
        return std::nullopt;
    auto at = imageOffset(head);
    if (!at) return std::nullopt;
    // Only the picture is read, wherever the directory says it is.
    std::array<std::uint8_t, kPictureBytes> picture{};
    in.seekg(static_cast<std::streamoff>(*at));
    if (!in || !in.read(reinterpret_cast<char*>(picture.data()),
                        static_cast<std::streamsize>(picture.size())))
        return std::nullopt;
    return decodePicture(picture);
}

std::string diskInfoText(DiskInfoItem item, const DiskRecord& disk, DateOrder dateOrder) {
    switch (item) {
    case DiskInfoItem::Title:
        return disk.title.str();
    case DiskInfoItem::Comments:
        return disk.comment.str();
    case DiskInfoItem::FreeSpace:
        return sizeText(disk.freeSpace);
    case DiskInfoItem::EntryDate:
        return dateText(disk.entryDate, dateOrder);
    case DiskInfoItem::UpdateDate:
        return dateText(disk.updateDate, dateOrder);
    }
    return {};
}

void drawObject(DesignObject& object, Surface& surface, const DiskRecord& disk,
                const RenderContext& ctx) {
    switch (object.kind()) {
    case DesignKind::Line:
        drawLine(static_cast<LineObject&>(object), surface);
        break;
    case DesignKind::Border:
        drawBorder(static_cast<BorderObject&>(object), surface);
        break;
    case DesignKind::Graphic:
        drawGraphic(static_cast<GraphicObject&>(object), surface, disk, ctx);
        break;
    case DesignKind::Text:
        drawText(static_cast<TextObject&>(object), surface, disk, ctx);
        break;
    case DesignKind::FileRect:
        drawFileRect(static_cast<FileRectObject&>(object), surface, disk, ctx);
        break;
    case DesignKind::Base:
        break; // the base record draws nothing
    }
}

void drawObjectBlank(DesignObject& object, Surface& surface, const DiskRecord& disk,
                     const RenderContext& ctx) {
    object.blank = true;
    drawObject(object, surface, disk, ctx);
    object.blank = false;
}

void renderDesign(LabelDesign& design, Surface& surface, const DeviceMapping& mapping,
                  const DiskRecord& disk, const RenderContext& ctx) {
    for (auto& o : design.objects)
        o->mapToDevice(mapping);
    for (auto& o : design.objects)
        drawObject(*o, surface, disk, ctx);
}

} // namespace floppex
