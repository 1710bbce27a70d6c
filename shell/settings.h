// The program's settings: section "Floppex" of the profile read into the frame settings
// state, the system settings it reads, and the home directory.
#pragma once

#include "catalogue/records.h"
#include "platform/profile.h"
#include "platform/systemsettings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace floppex {

enum class SortOrder : std::uint8_t { Disk = 0, Name = 1, Extension = 2 };

/// Values read at start-up and held for the whole run.
struct FrameSettings {
    char defaultDrive = 'A';
    FixedText<31> catalogHeader{"Floppex Catalog"};
    SortOrder sortOrder = SortOrder::Disk;
    int x = 0, y = 0, w = 600, h = 400;
    bool autoInc = true;
    bool writeToDisk = false;
    bool archCat = true;
    DiskTitle lastTitle;
};

/// Reads "Default_Drive", "Catalog Header", "Sort Order", "X", "Y", "W", "H", "AutoInc",
/// "WritetoDisk", "ArchCat" in that order, with their defaults.
FrameSettings readFrameSettings(const Profile& profile);

/// "True" exactly gives true, anything else false.
bool profileBool(std::string_view text);
inline const char* boolText(bool v) { return v ? "True" : "False"; }
/// "Disk" 0, "Name" 1, "Extension" 2 (with letter case); any other text gives Disk.
SortOrder sortOrderFromText(std::string_view text);

/// The home directory from the directory current at start: without a trailing
/// separator; a drive root "C:\" gives "C:", the root "/" gives "".
std::string homeDirectoryFrom(std::string_view currentDirectory);

} // namespace floppex
