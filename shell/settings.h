// The program's settings: section "Floppex" of the profile read into the frame settings
// state, the system settings it reads, and the home directory.
#pragma once

#include "catalogue/fixedtext.h"
#include "platform/profile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace floppex {

inline constexpr const char* kSection = "Floppex";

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
    FixedText<21> lastTitle;
};

/// Reads "Default_Drive", "Catalog Header", "Sort Order", "X", "Y", "W", "H", "AutoInc",
/// "WritetoDisk", "ArchCat" in that order, with their defaults.
FrameSettings readFrameSettings(const Profile& profile);

/// "True" exactly gives true, anything else false.
bool profileBool(std::string_view text);
inline const char* boolText(bool v) { return v ? "True" : "False"; }
/// "Disk" 0, "Name" 1, "Extension" 2 (with letter case); any other text gives Disk.
SortOrder sortOrderFromText(std::string_view text);

/// Settings of the system that the program reads and never writes.
struct SystemSettings {
    int dateOrder = 0;   // "iDate": 1 puts the day before the month
    int measure = 1;     // "imeasure": 0 metric, 1 inches
    std::string device;  // "device": printer,driver,port
};

/// Sections "intl" and "windows" of the profile win when they hold the key; otherwise the
/// locale decides the date order and the measurement system, and the default printer
/// (lpoptions/CUPS) the device. In the C locale: iDate 0, imeasure 1, device ",,".
SystemSettings readSystemSettings(const Profile& profile);

/// The home directory from the directory current at start: without a trailing
/// separator; a drive root "C:\" gives "C:", the root "/" gives "".
std::string homeDirectoryFrom(std::string_view currentDirectory);

} // namespace floppex
