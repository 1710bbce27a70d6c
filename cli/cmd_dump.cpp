// floppex-cli dump: a storage box read exactly as a box window opens it.
#include "cli/commands.h"
#include "cli/openbox.h"
#include "listings/textforms.h"
#include "platform/charset.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace floppex::cli {
namespace {

std::string u8(std::string_view cp1252) { return cp1252ToUtf8(cp1252); }

nlohmann::ordered_json diskJson(const DiskRecord& d) {
    nlohmann::ordered_json j;
    j["title"] = u8(d.title.view());
    j["comment"] = u8(d.comment.view());
    j["icon"] = u8(d.iconFile.view());
    j["free"] = d.freeSpace;
    j["entry"] = d.entryDate;
    j["update"] = d.updateDate;
    auto files = nlohmann::ordered_json::array();
    for (const auto& e : d.files) {
        nlohmann::ordered_json f;
        f["name"] = u8(e.name.view());
        f["attr"] = e.attribute;
        f["datetime"] = e.dateTime;
        f["size"] = e.size;
        f["depth"] = e.depth;
        f["dir"] = e.directoryIndex;
        f["comment"] = e.commentIndex;
        files.push_back(std::move(f));
    }
    j["files"] = std::move(files);
    auto comments = nlohmann::ordered_json::array();
    for (const auto& c : d.comments)
        comments.push_back(u8(c.text.view()));
    j["comments"] = std::move(comments);
    auto dirs = nlohmann::ordered_json::array();
    for (const auto& r : d.directories)
        dirs.push_back(u8(r.path.view()));
    j["dirs"] = std::move(dirs);
    return j;
}

void printText(const StorageBox& box, BoxFormat format, DateOrder dateOrder) {
    std::printf("Box: %s (%s, %d disks)\n", box.path.c_str(),
                std::string(boxFormatName(format)).c_str(), box.disks.size());
    for (const auto& dp : box.disks) {
        const DiskRecord& d = *dp;
        std::printf("\nDisk: %s\n", u8(d.title.view()).c_str());
        std::printf("  Comment: %s\n", u8(d.comment.view()).c_str());
        std::printf("  Icon: %s\n", u8(d.iconFile.view()).c_str());
        std::printf("  Free: %s (%d)\n", freeSpaceText(d.freeSpace).c_str(), d.freeSpace);
        std::printf("  Entered: %s %s\n", dateText(d.entryDate, dateOrder).c_str(),
                    timeText(d.entryDate).c_str());
        std::printf("  Updated: %s %s\n", dateText(d.updateDate, dateOrder).c_str(),
                    timeText(d.updateDate).c_str());
        std::printf("  Entries: %d\n", d.files.size());
        for (const auto& e : d.files)
            std::printf("  %-12s\t0x%02X\t%s\t%u\t%s\t%s\t%s\t%s\n", u8(e.name.view()).c_str(),
                        e.attribute, sizeText(e.size).c_str(), unsigned(e.depth),
                        dateText(e.dateTime, dateOrder).c_str(), timeText(e.dateTime).c_str(),
                        u8(d.directoryOf(e)).c_str(), u8(d.commentOf(e)).c_str());
    }
}

} // namespace

void registerDump(CLI::App& app, Context& ctx) {
    auto* cmd = app.add_subcommand("dump", "print the disks and entries of a storage box");
    auto box = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    cmd->add_option("BOX", *box, "storage-box file (.box; a .dta twin is imported)")->required();
    cmd->add_flag("--json", *json, "print JSON (texts converted to UTF-8)");
    cmd->callback([&ctx, box, json] {
        StorageBox b;
        BoxReadResult r = openBox(*box, b, ctx);
        if (r.grade() == ReadGrade::Unreadable) return;
        if (*json) {
            nlohmann::ordered_json j;
            j["format"] = boxFormatName(r.format);
            auto disks = nlohmann::ordered_json::array();
            for (const auto& d : b.disks)
                disks.push_back(diskJson(*d));
            j["disks"] = std::move(disks);
            std::printf("%s\n", j.dump(2).c_str());
        } else {
            printText(b, r.format, ctx.system.dateOrder);
        }
    });
}

} // namespace floppex::cli
