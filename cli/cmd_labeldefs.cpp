// floppex-cli labeldefs: the label types of label.typ and the label designs of label.des
// in the home directory, read as the label centre reads them.
#include "cli/commands.h"
#include "cli/output.h"
#include "labels/designs.h"
#include "listings/textforms.h"
#include "platform/charset.h"
#include "printing/labeltypes.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace floppex::cli {
namespace {

// Loads the two definition lists into memory, then prints them either as indented text or as one
// JSON object. The callback set up by registerLabeldefs owns both lists and hands them to
// printText, or walks them itself through typeJson and objectJson. Output starts only after both
// files have loaded without error. Names and font faces pass through u8 on their way into JSON,
// because nlohmann's dump() throws on a string that is not valid UTF-8.
std::string u8(std::string_view cp1252) {
    return cp1252ToUtf8(cp1252);
}

/// Millimetres as JSON numbers: the 40-bit mantissa of a stored 25.4 is not exactly 25.4,
/// so the value is given to the nanometre.
double mm(double v) {
    // Scaling up, rounding and scaling back keeps six decimals: 25.399999999976 becomes
    // 25399999.999976, rounds to 25400000 and comes out as 25.4.
    return std::round(v * 1e6) / 1e6;
}

const char* kindName(DesignKind k) {
    // There is no default case, so a compiler can warn when an enumerator has no word here. A
    // value outside the enumeration leaves the switch and gets the same word as Base.
    switch (k) {
    case DesignKind::Base:
        return "object";
    case DesignKind::Line:
        return "line";
    case DesignKind::Border:
        return "border";
    case DesignKind::Graphic:
        return "graphic";
    case DesignKind::Text:
        return "text";
    case DesignKind::FileRect:
        return "files";
    }
    return "object";
}

// Keys appear in the order they are assigned, as ordered_json keeps it. Only the four fractional
// lengths go through mm; h and w are whole numbers already.
nlohmann::ordered_json typeJson(const LabelType& t) {
    nlohmann::ordered_json j;
    j["name"] = u8(t.name.view());
    j["across"] = t.across;
    j["count"] = t.count;
    j["tt"] = mm(t.tt);
    j["ll"] = mm(t.ll);
    j["h"] = t.h;
    j["w"] = t.w;
    j["ts"] = mm(t.ts);
    j["ls"] = mm(t.ls);
    // The bare index, where the text form prints the sheet's name.
    j["sheet"] = t.sheetSize;
    j["map"] = t.map;
    return j;
}

// Adds the font's keys beside the object's own instead of nesting them, so text and file-list
// objects share one flat form.
void fontJson(nlohmann::ordered_json& j, const TextFont& f) {
    j["item"] = f.item;
    j["face"] = u8(f.logFont.faceName.view());
    j["point_size"] = f.pointSize;
    j["resolution"] = f.resolution;
    j["logfont_height"] = f.logFont.height;
}

// Writes the keys common to every object, then those of the first class whose dynamic_cast
// succeeds. An object of none of the four classes keeps just the common keys.
nlohmann::ordered_json objectJson(const DesignObject& o) {
    nlohmann::ordered_json j;
    j["kind"] = static_cast<int>(o.kind());
    j["colour"] = o.colour;
    j["x1"] = mm(o.corner1.x);
    j["y1"] = mm(o.corner1.y);
    j["x2"] = mm(o.corner2.x);
    j["y2"] = mm(o.corner2.y);
    if (auto* l = dynamic_cast<const LineObject*>(&o)) {
        j["pen_style"] = l->penStyle;
        j["pen_width"] = l->penWidth;
    } else if (auto* b = dynamic_cast<const BorderObject*>(&o)) {
        j["hatch"] = b->hatchStyle;
        j["band"] = b->bandWidth;
    } else if (auto* t = dynamic_cast<const TextObject*>(&o)) {
        fontJson(j, t->font);
    } else if (auto* f = dynamic_cast<const FileRectObject*>(&o)) {
        fontJson(j, f->font);
        j["sort"] = static_cast<int>(f->options.sortKind);
        j["subdirs"] = f->options.includeSubdirs;
        j["archives"] = f->options.includeArchives;
        auto columns = nlohmann::ordered_json::array();
        // The count is stored apart from the array, so it is capped at the array's size: a count
        // of 20 over 8 columns would write 8.
        std::size_t n = std::min<std::size_t>(f->options.columnCount, f->options.columns.size());
        for (std::size_t i = 0; i < n; ++i)
            columns.push_back(f->options.columns[i]);
        j["columns"] = std::move(columns);
    }
    return j;
}

void printText(const LabelTypeList& types, const LabelDesignList& designs) {
    // Indexed by sheetSize: 2 gives A4, while 4 and above print "?" instead of reading past the
    // table.
    static const char* kSheets[] = {"Letter", "Legal", "A4", "6\""};
    std::printf("Label types: %d\n", types.size());
    for (const auto& t : types) {
        std::printf("  %s: %u across, %u on the sheet, tt %s ll %s h %d w %d TS %s LS %s mm, %s\n",
                    shownText(t->name.view()).c_str(), unsigned(t->across), unsigned(t->count),
                    decimalText(t->tt).c_str(), decimalText(t->ll).c_str(), t->h, t->w,
                    decimalText(t->ts).c_str(), decimalText(t->ls).c_str(),
                    t->sheetSize < 4 ? kSheets[t->sheetSize] : "?");
        // Draws the position map, rows and columns counted from 1, with a space between rows and
        // none after the last. With two columns, a first row marked on the left only starts the
        // text with "x. ".
        std::string rows;
        for (int r = 1; r <= kMapRows; ++r) {
            for (int c = 1; c <= kMapColumns; ++c)
                rows += t->marks(r, c) ? 'x' : '.';
            rows += r < kMapRows ? " " : "";
        }
        std::printf("    positions %s\n", rows.c_str());
    }
    std::printf("Label designs: %d\n", designs.size());
    for (const auto& d : designs) {
        std::printf("  %s: %d x %d mm, %d objects\n", shownText(d->name.view()).c_str(), d->height,
                    d->width, d->objects.size());
        // The width of 7 fits "graphic", the longest kind name, and so keeps the corners aligned.
        for (const auto& o : d->objects)
            std::printf("    %-7s (%s, %s) to (%s, %s) colour 0x%06X\n", kindName(o->kind()),
                        decimalText(o->corner1.x).c_str(), decimalText(o->corner1.y).c_str(),
                        decimalText(o->corner2.x).c_str(), decimalText(o->corner2.y).c_str(),
                        unsigned(o->colour));
    }
}

} // namespace

void registerLabeldefs(CLI::App& app, Context& ctx) {
    auto* cmd = app.add_subcommand(
        "labeldefs", "print the label types (label.typ) and label designs (label.des) of the home "
                     "directory");
    // CLI11 writes the flag and runs the callback after this function has returned; the shared
    // pointer copied into the callback keeps the flag alive until then.
    auto json = std::make_shared<bool>(false);
    cmd->add_flag("--json", *json, "print JSON (texts converted to UTF-8, lengths in mm)");
    cmd->callback([&ctx, json] {
        LabelTypeList types;
        LabelDesignList designs;
        LabelFileRead t = loadLabelTypes(ctx.home, types);
        LabelFileRead d = loadLabelDesigns(ctx.home, designs);
        bool bad = false;
        // Both results are looked at before giving up, so one run reports both files when both
        // fail.
        for (const LabelFileRead* r : {&t, &d})
            if (!r->ok()) {
                ctx.port.message(r->status.reason, "Error");
                bad = true;
            }
        if (bad) {
            ctx.exitCode = kExitBadInput;
            return;
        }
        if (*json) {
            nlohmann::ordered_json j;
            // Made with array() so that an empty list prints as []; a default-constructed value
            // would print as null.
            auto ta = nlohmann::ordered_json::array();
            for (const auto& x : types)
                ta.push_back(typeJson(*x));
            auto da = nlohmann::ordered_json::array();
            for (const auto& x : designs) {
                nlohmann::ordered_json dj;
                dj["name"] = u8(x->name.view());
                dj["height"] = x->height;
                dj["width"] = x->width;
                auto objects = nlohmann::ordered_json::array();
                for (const auto& o : x->objects)
                    objects.push_back(objectJson(*o));
                dj["objects"] = std::move(objects);
                da.push_back(std::move(dj));
            }
            j["types"] = std::move(ta);
            j["designs"] = std::move(da);
            std::printf("%s\n", j.dump(2).c_str());
        } else {
            printText(types, designs);
        }
        ctx.exitCode = kExitOk;
    });
}

} // namespace floppex::cli
