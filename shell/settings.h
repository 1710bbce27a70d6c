// The program's settings: section "Floppex" of the profile read into the frame settings
// state, the system settings it reads, and the home directory.
#pragma once

#include "catalogue/records.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/systemsettings.h"

#include <optional>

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
inline const char* boolText(bool v) {
    return v ? "True" : "False";
}
/// "Disk" 0, "Name" 1, "Extension" 2 (with letter case); any other text gives Disk.
SortOrder sortOrderFromText(std::string_view text);

/// Where the desktop program keeps its files, from its command line: --home and --profile
/// resolved against the directory it was started in (startDir), before it changes into its
/// home; without --home, the data folder with --user-data, else startDir.
struct StartupPaths {
    std::string home;
    std::string profile; // empty: the default profile path
};
StartupPaths startupPaths(const std::string& startDir, const std::string& homeOption,
                          const std::string& profileOption, bool userData,
                          const std::string& userDataHome);

/// The message for a settings file that exists but cannot be read; none when it was read.
std::optional<MessageRequest> profileReadMessage(const Profile& profile);

/// The home directory from the directory current at start: without a trailing
/// separator; a drive root "C:\" gives "C:", the root "/" gives "".
std::string homeDirectoryFrom(std::string_view currentDirectory);

} // namespace floppex
