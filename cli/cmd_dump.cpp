// floppex-cli dump: a storage box read exactly as a box window opens it.
#include "catalogue/damage.h"
#include "catalogue/sidecar.h"
#include "cli/commands.h"
#include "cli/jsonwriter.h"
#include "cli/openbox.h"
#include "cli/output.h"
#include "listings/textforms.h"
#include "platform/charset.h"
#include "platform/codepage.h"

#include <cstdio>

namespace floppex::cli {
namespace {

// The text form's fields: control characters from the disk escaped.
std::string shown(std::string_view cp1252) {
    // The fields come in the box's own code page, CP1252, whatever page the disk uses. Texts in
    // the disk's page take the disk lambda of printText instead.
    return shownText(cp1252);
}

// The sidecar's facts appear only where the sidecar knows the disk, so that a box without
// one dumps as it always has.
void writeDamageJson(JsonWriter& j, const std::vector<DiskDamage>& damage, int codePage) {
    // An empty array is a statement of its own: the image was read and nothing in it was hit. A
    // disk whose damage is not known gets no key at all, as the caller then skips this call.
    j.key("damaged");
    j.beginArray();
    for (const DiskDamage& d : damage) {
        j.beginObject();
        j.key("area");
        j.value(std::string(damageAreaName(d.area)));
        j.key("path");
        // The path is made of the disk's bytes and needs the disk's code page; the area and the
        // cause are fixed names and go out as they are.
        j.value(codePageToUtf8(d.path, codePage));
        j.key("cause");
        j.value(std::string(damageCauseName(d.cause)));
        j.key("sectors");
        j.value(d.sectors);
        j.endObject();
    }
    j.endArray();
}

// Writes one disk as an object, straight into the stream, so the order of the calls is the order
// of the keys. facts may be null; codePage is the page already settled for this disk. Title,
// comment and icon go through valueCp1252 whatever that page is, as they are texts of the box and
// not of the disk.
void writeDiskJson(JsonWriter& j, const DiskRecord& d, const DiskFacts* facts, int codePage) {
    // The names, descriptions and folders are the disk's bytes, in its code page.
    auto disk = [codePage](std::string_view bytes) { return codePageToUtf8(bytes, codePage); };
    const bool damageKnown = facts && facts->damageKnown;
    // Runs parallel to d.files, one flag for each entry. With the damage not known it is all false
    // but still of full length, so the loop below can index it without a check.
    std::vector<bool> hit =
        damageKnown ? damagedEntries(d, facts->damage) : std::vector<bool>(d.files.size(), false);
    j.beginObject();
    j.key("title");
    j.valueCp1252(d.title.view());
    j.key("comment");
    j.valueCp1252(d.comment.view());
    j.key("icon");
    j.valueCp1252(d.iconFile.view());
    j.key("free");
    j.value(d.freeSpace);
    j.key("entry");
    j.value(d.entryDate);
    j.key("update");
    j.value(d.updateDate);
    // Written only where the disk departs from the box's page, so a reader takes a missing key as
    // the box's page.
    if (codePage != kBoxCodePage) {
        j.key("codepage");
        j.value(codePage);
    }
    if (damageKnown) writeDamageJson(j, facts->damage, codePage);
    j.key("files");
    j.beginArray();
    for (int i = 0; i < d.files.size(); ++i) {
        const FileEntry& e = d.files[i];
        j.beginObject();
        j.key("name");
        if (codePage == kBoxCodePage)
            j.valueCp1252(e.name.view());
        else
            j.value(disk(e.name.view()));
        j.key("attr");
        j.value(e.attribute);
        j.key("datetime");
        j.value(e.dateTime);
        j.key("size");
        j.value(e.size);
        j.key("depth");
        j.value(e.depth);
        // Directory and comment go out as the stored indexes, not as texts. The texts follow in
        // the arrays "comments" and "dirs", in the order of the record, so neither array may be
        // filtered or sorted here.
        j.key("dir");
        j.value(e.directoryIndex);
        j.key("comment");
        j.value(e.commentIndex);
        // Only true is ever written. A missing flag means not hit if the disk has a "damaged"
        // array, and not known if it has none.
        if (hit[static_cast<std::size_t>(i)]) {
            j.key("damaged");
            j.value(true);
        }
        j.endObject();
    }
    j.endArray();
    j.key("comments");
    j.beginArray();
    for (const auto& c : d.comments)
        j.value(disk(c.text.view()));
    j.endArray();
    j.key("dirs");
    j.beginArray();
    for (const auto& r : d.directories)
        j.value(disk(r.path.view()));
    j.endArray();
    j.endObject();
}

// The code page is settled for each disk, so disks of one box may be converted from different
// pages; the output is UTF-8 throughout.
void printJson(const StorageBox& box, BoxFormat format, int fallbackCodePage) {
    JsonWriter j(stdout);
    j.beginObject();
    j.key("format");
    j.value(boxFormatName(format));
    j.key("disks");
    j.beginArray();
    for (const auto& d : box.disks)
        writeDiskJson(j, *d, factsOf(box, *d), effectiveCodePage(box, *d, fallbackCodePage));
    j.endArray();
    j.endObject();
    j.finish();
}

void printText(const StorageBox& box, BoxFormat format, DateOrder dateOrder, int fallbackCodePage) {
    std::printf("Box: %s (%s, %d disks)\n", box.path.c_str(),
                std::string(boxFormatName(format)).c_str(), box.disks.size());
    for (const auto& dp : box.disks) {
        const DiskRecord& d = *dp;
        std::printf("\nDisk: %s\n", shown(d.title.view()).c_str());
        std::printf("  Comment: %s\n", shown(d.comment.view()).c_str());
        std::printf("  Icon: %s\n", shown(d.iconFile.view()).c_str());
        std::printf("  Free: %s (%d)\n", freeSpaceText(d.freeSpace).c_str(), d.freeSpace);
        std::printf("  Entered: %s %s\n", dateText(d.entryDate, dateOrder).c_str(),
                    timeText(d.entryDate).c_str());
        std::printf("  Updated: %s %s\n", dateText(d.updateDate, dateOrder).c_str(),
                    timeText(d.updateDate).c_str());
        const DiskFacts* facts = factsOf(box, d);
        const int codePage = effectiveCodePage(box, d, fallbackCodePage);
        // Names and comments from the disk: control characters escaped, as \xHH.
        auto disk = [codePage](std::string_view bytes) {
            // Conversion comes first, since the escaping works on UTF-8 and not on bytes of the
            // disk's page.
            return escapeControlsUtf8(codePageToUtf8(bytes, codePage));
        };
        if (codePage != kBoxCodePage)
            std::printf("  Code page: %s\n", codePageTitle(codePage).c_str());
        std::vector<bool> hit =
            facts ? damagedEntries(d, facts->damage) : std::vector<bool>(d.files.size(), false);
        if (facts)
            for (const DiskDamage& dm : facts->damage)
                std::printf("  Damaged: %s\n", disk(damageLine(dm)).c_str());
        std::printf("  Entries: %d\n", d.files.size());
        for (int i = 0; i < d.files.size(); ++i) {
            const FileEntry& e = d.files[i];
            // The mark "!" stands in the first column of a damaged entry. The width of 12 only
            // lines up short names: the TAB ends the field, so a longer name is printed whole and
            // the fields after it can still be split. An attribute of 32 prints as 0x20.
            std::printf("%s %-12s\t0x%02X\t%s\t%u\t%s\t%s\t%s\t%s\n",
                        hit[static_cast<std::size_t>(i)] ? "!" : " ", disk(e.name.view()).c_str(),
                        e.attribute, sizeText(e.size).c_str(), unsigned(e.depth),
                        dateText(e.dateTime, dateOrder).c_str(), timeText(e.dateTime).c_str(),
                        disk(d.directoryOf(e)).c_str(), disk(d.commentOf(e)).c_str());
        }
    }
}

} // namespace

// The callback runs when the command line is parsed, after this function has returned. The option
// values therefore live in shared pointers that the callback holds by value, while ctx is held by
// reference and must outlive the parsing.
void registerDump(CLI::App& app, Context& ctx) {
    auto* cmd = app.add_subcommand("dump", "print the disks and entries of a storage box");
    auto box = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    cmd->add_option("BOX", *box, "storage-box file (.box; a .dta twin is imported)")->required();
    cmd->add_flag("--json", *json, "print JSON (texts converted to UTF-8)");
    cmd->callback([&ctx, box, json] {
        StorageBox b;
        BoxReadResult r = openBox(*box, b, ctx);
        // Only an unreadable box ends here; with any other grade the disks that were read are
        // printed.
        if (r.grade() == ReadGrade::Unreadable) return;
        if (*json) {
            printJson(b, r.format, defaultCodePage(ctx.profile));
        } else {
            printText(b, r.format, ctx.system.dateOrder, defaultCodePage(ctx.profile));
        }
    });
}

} // namespace floppex::cli
