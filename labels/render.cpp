// Drawing each kind of design object for a disk.
#include "labels/render.h"

#include "catalogue/sidecar.h"
#include "listings/textforms.h"
#include "platform/bytes.h"
#include "platform/codepage.h"
#include "platform/units.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

namespace floppex {
namespace {

// Draws a label design for one disk. renderDesign maps the objects to device pixels first, then
// passes each to drawObject, which picks a helper by the object's kind; the helpers work from the
// device rectangle and scale set by that mapping. The blank flag turns a drawing white, which is
// how drawObjectBlank erases. The file rectangle is the long case: it gathers the disk's entries,
// puts in order only as many as it needs, and measures a column of rows before drawing it.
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
    // Codes 0 to 5 are cast directly, so the values of HatchStyle have to match the stored codes;
    // 6 and above become DiagonalCross.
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
    // Each strip is half the scaled band width: bandWidth 10 at a scale of 0.6 gives 3 pixels. The
    // axes are scaled separately, so bx and by can differ.
    int bx = static_cast<int>(std::lround(o.bandWidth * o.mapping.scaleX / 2));
    int by = static_cast<int>(std::lround(o.bandWidth * o.mapping.scaleY / 2));
    Colour c = drawingColour(o);
    MixModeScope mix(s, o.blank ? MixMode::White : MixMode::CopyPen);
    BackgroundColourScope bk(s, kWhite);
    {
        PenScope pen(s, {PenStyle::Null, 1, c});
        BrushScope brush(s, Brush::hatched(hatchStyleOf(o.hatchStyle), c));
        // The null pen keeps the strips free of outlines. Top and bottom span the full width and
        // the sides fit between them, so no corner is hatched twice.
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
    auto image = diskIconPicture(disk.iconFile.view(), ctx.homeDir);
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
    // Measured while the object's font is still selected. The corner follows the disk's text, and
    // a blank drawing sets it too.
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

// A disk's text as the surface takes it: UTF-8 where it was set to it, else 1252.
std::string diskText(std::string_view bytes, int codePage, bool utf8) {
    return utf8 ? codePageToUtf8(bytes, codePage) : codePageToCp1252(bytes, codePage);
}

// An unknown kind gives empty text, as does a missing comment; drawFileRect still reserves the gap
// for such a column.
std::string columnText(std::uint8_t kind, const ReportRow& r, DateOrder dateOrder, bool utf8) {
    switch (kind) {
    case 0:
        return diskText(r.name, r.codePage, utf8);
    case 1:
        return dateText(r.dateTime, dateOrder);
    case 2:
        return sizeText(r.size);
    case 3:
        return timeText(r.dateTime);
    case 4:
        return r.comment ? diskText(*r.comment, r.codePage, utf8) : std::string();
    default:
        return {};
    }
}

// Lists the disk's files in as many side-by-side listing columns as fit. Entries that pass the
// filters go into listed or rows, depending on the sort key, and rowAt hands them out in order. A
// listing column is measured in full before its first row is drawn, since its tab stops depend on
// all of its rows.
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
            // A sorted listing leaves folders out unless includeSubdirs is set; the tree keeps
            // them whatever that option says.
            if (e.isDirectory() && !tree && opt.includeSubdirs == 0) continue;
            if (e.isArchiveMember() && opt.includeArchives == 0) continue;
            const int count = byEntry ? static_cast<int>(listed.size()) : rows.size();
            InsertOutcome o = InsertOutcome::Inserted;
            if (!byEntry) {
                o = rows.tryInsert(ReportRow::make(disk, e));
            } else if (o = budget.check(count); o == InsertOutcome::Inserted) {
                // The budget is asked before the entry is added and told afterwards, so a
                // push_back that throws isn't counted. Running out of memory here ends the
                // gathering just as a refused row does.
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
        const auto codePage =
            static_cast<std::uint16_t>(ctx.codePageOf ? ctx.codePageOf(disk) : kBoxCodePage);
        // The rows hold nothing but the disk's texts and ASCII numbers: drawn in UTF-8 where
        // the surface can, so that a code page 1252 lacks loses nothing.
        const bool utf8 = codePage != kBoxCodePage && s.drawsUtf8();
        TextEncodingScope encoding(s, utf8);

        // Only the kinds within the column count are used; a count of 0 lists nothing.
        int columns = std::min<int>(opt.columnCount, static_cast<int>(opt.columns.size()) - 1);
        int h = s.textExtent("MM").height;
        // The gaps between columns and between listing columns keep their printed width.
        const int gap = referencePixels(10, o.mapping.scaleX);
        const int listingGap = referencePixels(5, o.mapping.scaleX);
        // Whole rows only: a rectangle 100 pixels high with rows of 15 holds 6. A text height of 0
        // gives 0 rows, which skips the listing instead of dividing by zero.
        int perColumn = h > 0 ? (d.y2 - d.y1) / h : 0;
        if (columns > 0 && perColumn > 0) {
            std::vector<const ReportRow*> ordered;
            std::vector<ReportRow> made;
            // Gives row i of the ordered listing, extending the ordered part when i passes its
            // end. With 20 rows per column it asks for 80 rows at first, then 160, then 320, each
            // time from the first row again. An extension replaces the earlier rows or pointers,
            // so a returned reference should not be kept across calls. Callers must keep i below
            // total and raise it one at a time.
            auto rowAt = [&](int i) -> const ReportRow& {
                const auto at = static_cast<std::size_t>(i);
                if (at >= ordered.size()) {
                    const std::size_t more =
                        std::max(2 * ordered.size(), static_cast<std::size_t>(4 * perColumn));
                    if (byEntry) {
                        made.clear();
                        for (const FileEntry* e : leadingEntries(listed, key, more))
                            made.push_back(ReportRow::make(disk, *e));
                        // The pointers are taken in a second pass, once made has stopped growing,
                        // because push_back can move the rows already in it.
                        ordered.clear();
                        for (const ReportRow& r : made)
                            ordered.push_back(&r);
                    } else {
                        ordered = rows.leading(more);
                    }
                }
                return *ordered[at];
            };
            // The row with its disk's code page, for the texts it shows.
            auto shownRowAt = [&](int i) {
                // Works on a copy, so setting the code page leaves the row in rowAt's list as it
                // was.
                ReportRow r = rowAt(i);
                r.codePage = codePage;
                return r;
            };
            int x = d.x1;
            int next = 0;
            std::vector<std::string> kept;
            kept.reserve(static_cast<std::size_t>(std::min(perColumn, total)));
            // A column whose stops reach the right edge is not drawn, and none after it can
            // be: measuring stops there, whatever the disk still holds.
            bool pastEdge = false;
            while (next < total && x < d.x2 && !pastEdge) {
                // Slot 0 is the column's left edge and slot i + 1 the stop after text i, so six
                // slots allow for five texts at most.
                std::array<int, 6> t{};
                kept.clear();
                for (int k = 0; k < perColumn && next < total && !pastEdge; ++k, ++next) {
                    const ReportRow r = shownRowAt(next);
                    std::string row = tree ? std::string(std::min<int>(r.depth, 65), ' ') : "";
                    if (r.attribute & attr::Directory) {
                        row += '\\';
                        row += diskText(r.name, r.codePage, utf8);
                        row += '\t';
                        // A folder row widens only the first stop and skips the configured
                        // columns; a long folder name thus pushes the second text of the file rows
                        // to the right.
                        t[1] = std::max(t[1], x + s.textExtent(row).width);
                    } else {
                        for (int i = 0; i < columns; ++i) {
                            std::string text = columnText(opt.columns[static_cast<std::size_t>(i)],
                                                          r, ctx.dateOrder, utf8);
                            t[0] = x;
                            // Each stop builds on the one before it, so the texts are taken left
                            // to right. With x = 0, a gap of 4 and texts 30 and 20 wide, the stops
                            // are 0 + 4 + 30 = 34 and 34 + 4 + 20 = 58.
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
                    // Only t[0] to t[columns - 1] are handed over; t[columns] marks where the
                    // listing column ends, and no text follows it.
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

std::function<int(const DiskRecord&)> boxCodePages(const StorageBox& box, int defaultCodePage) {
    // The returned function keeps a reference to box, so box must outlive it; defaultCodePage is
    // copied.
    return [&box, defaultCodePage](const DiskRecord& disk) {
        return effectiveCodePage(box, disk, defaultCodePage);
    };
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

// The casts are unchecked, so kind() must agree with the object's real type. Lines and borders
// look the same for every disk and get neither disk nor context.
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

// Runs the full drawing with the flag set, so a file rectangle is gathered and measured again and
// may show its refusal message once more. The flag ends up clear even if it was set before the
// call.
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
    // List order is stacking order: a later object paints over an earlier one where they overlap.
    for (auto& o : design.objects)
        drawObject(*o, surface, disk, ctx);
}

} // namespace floppex
