// A volume for tests: directories and files given in code, in the listing order given,
// with any attribute bits and listing failures a real disk could show.
#pragma once

#include "catalogue/records.h"
#include "platform/volume.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace floppex::test {

class ScriptedVolume : public Volume {
public:
    struct Dir {
        std::vector<DirEntry> entries;
        bool failAfter = false; // the listing reports an error after its entries
    };

    std::string description() const override { return "scripted"; }
    bool ready() override { return true; }
    std::int64_t freeBytes() override { return free; }
    bool list(std::string_view dosPath, std::vector<DirEntry>& out) override {
        ++listings;
        auto it = dirs.find(key(dosPath));
        if (it == dirs.end()) return false;
        out.insert(out.end(), it->second.entries.begin(), it->second.entries.end());
        return !it->second.failAfter;
    }
    std::unique_ptr<VolumeFile> open(std::string_view dosPath, std::string_view name) override {
        auto it = files.find(key(dosPath) + key(name));
        if (it == files.end()) return nullptr;
        opened.push_back(std::string(dosPath) + std::string(name));
        return std::make_unique<MemoryFile>(it->second);
    }

    /// Adds an entry to directory dosPath ("\", "\A\"); a directory entry gets its own
    /// (empty) listing.
    void add(std::string_view dosPath, const std::string& name, std::uint8_t attribute,
             std::vector<std::uint8_t> content = {}, PackedDateTime when = 0) {
        DirEntry e;
        e.name = name;
        e.attribute = attribute;
        e.dateTime = when;
        e.size = static_cast<std::int32_t>(content.size());
        dirs[key(dosPath)].entries.push_back(e);
        if (attribute & attr::Directory)
            dirs[key(dosPath) + key(name) + "\\"];
        else
            files[key(dosPath) + key(name)] = std::move(content);
    }
    void addText(std::string_view dosPath, const std::string& name, std::uint8_t attribute,
                 const std::string& text) {
        add(dosPath, name, attribute, std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    std::optional<std::string> readLabel() override {
        ++labelReads;
        return label;
    }

    static std::string key(std::string_view s) { return asciiUpper(s); }

    std::map<std::string, Dir> dirs{{"\\", {}}};
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::vector<std::string> opened;
    std::int64_t free = 1457664;
    int listings = 0;
    std::optional<std::string> label;
    int labelReads = 0;
};

} // namespace floppex::test
